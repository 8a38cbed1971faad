// SPDX-License-Identifier: GPL-2.0-or-later
#include "ImageFormats.h"
#include "JPEGImage.h"
#include "print/Printer.h"
#include "TestSetup.h"

#include <QLocale>
#include <QTemporaryDir>

// As the program does: the JPEG unit and the other formats start before any window and shut
// down after the last.
// The windows' thumbnails go to a cache of the tests' own, never the user's, and the records of
// the safe writes to a state folder of their own. Numbers are written as the C locale writes
// them, whatever the machine's language; a test of another language sets it for its own scope.
void StartGraphicUnits()
{
    QLocale::setDefault(QLocale::c());
    static QTemporaryDir cache;
    qputenv("XDG_CACHE_HOME", cache.path().toLocal8Bit());
    static QTemporaryDir state;
    qputenv("XDG_STATE_HOME", state.path().toLocal8Bit());
    JPEGUnitStartup();
    ImageFormatsStartup();
}

void StopGraphicUnits()
{
    FreePrinter();
    ImageFormatsShutdown();
    JPEGUnitShutdown();
}
