// SPDX-License-Identifier: GPL-2.0-or-later
#include "JPEGImage.h"
#include "TestSetup.h"

// As the program does: the JPEG unit starts after the application object exists.
void StartGraphicUnits() { JPEGUnitStartup(); }
void StopGraphicUnits() { JPEGUnitShutdown(); }
