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
std::optional<QPageLayout::Orientation> TheChosenOrientation;

} // namespace

// Its parent may be closed while the dialog runs its own event loop, taking the dialog with it:
// the guard sees that. An orientation that differs afterwards was the user's doing.
bool ExecPrinterDialog(QDialog* dialog)
{
    const QPageLayout::Orientation before = Printer().pageLayout().orientation();
    const QPointer<QDialog> guard(dialog);
    const bool accepted = dialog->exec() == QDialog::Accepted;
    delete guard.data();
    if (const QPageLayout::Orientation after = Printer().pageLayout().orientation(); after != before)
        ChooseOrientation(after);
    return accepted;
}

QPrinter& Printer()
{
    if (!ThePrinter) {
        ThePrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
        // The spooler lists the job under the application's name.
        ThePrinter->setDocName(ApplicationTitle());
    }
    return *ThePrinter;
}

void FreePrinter()
{
    ThePrinter.reset();
    TheChosenOrientation.reset();
}

bool ExecPrintDialog(QWidget* parent) { return ExecPrinterDialog(new QPrintDialog(&Printer(), parent)); }

// Qt's page set-up dialog warns when made for a printer that prints to a file, which is all
// there is on a machine without a print server; it works all the same. It is where the user sets
// the page up: what it shows when confirmed is the user's choice.
bool ExecPrinterSetupDialog(QWidget* parent)
{
    if (!ExecPrinterDialog(new QPageSetupDialog(&Printer(), parent)))
        return false;
    ChooseOrientation(Printer().pageLayout().orientation());
    return true;
}

std::optional<QPageLayout::Orientation> ChosenOrientation() { return TheChosenOrientation; }

void ChooseOrientation(std::optional<QPageLayout::Orientation> orientation) { TheChosenOrientation = orientation; }

TPrintDocument::TPrintDocument(QPrinter& printer)
{
    if (!FPainter.begin(&printer))
        throw EPrinter(QCoreApplication::translate("Printer", "The print job could not be started"));
}

TPrintDocument::~TPrintDocument() { FPainter.end(); }
