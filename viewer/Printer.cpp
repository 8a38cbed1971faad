#include "Printer.h"

#include "Application.h"

#include <QCoreApplication>
#include <QPrinter>
#include <memory>

namespace {
std::unique_ptr<QPrinter> ThePrinter;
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

void FreePrinter() { ThePrinter.reset(); }

TPrintDocument::TPrintDocument(QPrinter& printer)
{
    if (!FPainter.begin(&printer))
        throw EPrinter(QCoreApplication::translate("Printer", "The print job could not be started"));
}

TPrintDocument::~TPrintDocument() { FPainter.end(); }
