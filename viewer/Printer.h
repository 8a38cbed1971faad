#pragma once
// The program's one printer, shared by the print and printer-setup dialogs and the print
// command, and the document a print command draws on.

#include "Exceptions.h"

#include <QPainter>

class QPrinter;

class EPrinter : public Exception {
public:
    using Exception::Exception;
};

// The printer, made on first use; FreePrinter destroys it at the end of the program.
QPrinter& Printer();
void FreePrinter();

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
