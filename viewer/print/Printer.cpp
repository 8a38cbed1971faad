// SPDX-License-Identifier: GPL-2.0-or-later
#include "print/Printer.h"

#include "app/Application.h"

#include <QCoreApplication>
#include <QPageSetupDialog>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <memory>

namespace {

std::unique_ptr<QPrinter> ThePrinter;

// Shows a dialog made for this one showing and deletes it. Its parent may be closed while the
// dialog runs its own event loop, taking the dialog with it: the guard sees that.
bool ExecOnce(QDialog* dialog)
{
    const QPointer<QDialog> guard(dialog);
    const bool accepted = dialog->exec() == QDialog::Accepted;
    delete guard.data();
    return accepted;
}

} // namespace

QPrinter& Printer()
{
    if (!ThePrinter) {
        ThePrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
        // The spooler lists the job under the application's name.
        ThePrinter->setDocName(ApplicationTitle());
    }
    return *ThePrinter;
}

void FreePrinter() { ThePrinter.reset(); }

bool ExecPrintDialog(QWidget* parent) { return ExecOnce(new QPrintDialog(&Printer(), parent)); }

// Qt's page set-up dialog warns when made for a printer that prints to a file, which is all
// there is on a machine without a print server; it works all the same.
bool ExecPrinterSetupDialog(QWidget* parent) { return ExecOnce(new QPageSetupDialog(&Printer(), parent)); }

TPrintDocument::TPrintDocument(QPrinter& printer)
{
    if (!FPainter.begin(&printer))
        throw EPrinter(QCoreApplication::translate("Printer", "The print job could not be started"));
}

TPrintDocument::~TPrintDocument() { FPainter.end(); }
