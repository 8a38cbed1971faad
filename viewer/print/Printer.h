// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The program's one printer, shared by the print and printer-setup dialogs and the print
// command, the orientation of the page the user chose, and the document a print command draws on.

#include "Exceptions.h"

#include <QPageLayout>
#include <QPainter>
#include <optional>

class QDialog;

class QPrinter;
class QWidget;

class EPrinter : public Exception {
public:
    using Exception::Exception;
};

// The printer, made on first use; FreePrinter destroys it at the end of the program.
QPrinter& Printer();
void FreePrinter();

// The print dialog and the printer-setup dialog over the printer, modal to the parent; true
// when the user confirmed, and then the printer has the user's choice. Each showing makes its
// dialog anew, so that it starts from the printer's settings of the moment: Qt's dialogs copy
// the page layout when first shown and write that copy back when confirmed, so a dialog kept
// from an earlier showing would undo what the other one set since (an orientation, a page size).
bool ExecPrintDialog(QWidget* parent);
bool ExecPrinterSetupDialog(QWidget* parent);
// Shows a dialog over the printer, made for this one showing, and deletes it; whether the user
// confirmed it.
bool ExecPrinterDialog(QDialog* dialog);

// The orientation of the page the user chose in a dialog of this run; none before, and then a
// print takes the picture's (print/PrintPicture.h). Confirming the printer setup chooses the
// orientation it shows; the print dialog and the preview choose one when the user changes it
// there. FreePrinter forgets it.
std::optional<QPageLayout::Orientation> ChosenOrientation();
void ChooseOrientation(std::optional<QPageLayout::Orientation> orientation);

// One print job of one page: the constructor begins the document (raising EPrinter when the
// job cannot start), the destructor ends it, so the page is printed on every way out.
class TPrintDocument {
public:
    explicit TPrintDocument(QPrinter& printer);
    ~TPrintDocument();
    TPrintDocument(const TPrintDocument&) = delete;
    TPrintDocument& operator=(const TPrintDocument&) = delete;
    QPainter& Painter() { return FPainter; }

private:
    QPainter FPainter;
};
