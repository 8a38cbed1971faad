// SPDX-License-Identifier: GPL-2.0-or-later
#include "TestSetup.h"

// The platform layer has no unit start-up of its own: its registry is made on first use.
void StartGraphicUnits() { }
void StopGraphicUnits() { }
