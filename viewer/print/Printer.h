// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The program's one printer, shared by the print and printer-setup dialogs and the print
// command, and the document a print command draws on.

#include "Exceptions.h"

#include <QPainter>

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
