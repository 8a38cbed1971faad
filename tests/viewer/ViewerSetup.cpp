#include "JPEGImage.h"
#include "print/Printer.h"
#include "TestSetup.h"

// As the program does: the JPEG unit starts before any window and shuts down after the last.
void StartGraphicUnits() { JPEGUnitStartup(); }

void StopGraphicUnits()
{
    FreePrinter();
    JPEGUnitShutdown();
}
