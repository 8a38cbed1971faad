// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Start-up and shutdown of the graphic units for a test program (defined per test program),
// and helpers shared by the tests.

#include <QString>

void StartGraphicUnits();
void StopGraphicUnits();

// The folder ../shared/testdata (or ../shared/photos) seen from the project's root, or an
// empty string when it is absent; tests that walk a corpus skip then.
QString SharedFolder(const QString& name);
