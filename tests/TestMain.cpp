// SPDX-License-Identifier: GPL-2.0-or-later
// The tests' entry point: large allocations on huge pages, a Qt application on the offscreen
// platform (real widgets, no display), then the start-up of the graphic units, as the program
// does.

#include <QApplication>
#include <gtest/gtest.h>

#include "HugePages.h"
#include "TestSetup.h"

int main(int argc, char** argv)
{
    UseHugePagesForLargeAllocations(argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    StartGraphicUnits();
    const int result = RUN_ALL_TESTS();
    StopGraphicUnits();
    return result;
}
