// SPDX-License-Identifier: GPL-2.0-or-later
// Where the print puts the picture: the fit is the program's fit to the pixel (the rows of its
// table, through the layout), actual size follows the picture's and the printer's densities, a
// percentage scales it, and centring splits what is left of the page.

#include "Exceptions.h"
#include "print/PrintFit.h"
#include "print/PrintLayout.h"

#include <gtest/gtest.h>

namespace {

TPrintGeometry Geometry(QSize page, QSize picture, double pictureDpi = 96, double printerDpi = 72)
{
    return { page, printerDpi, printerDpi, picture, picture, pictureDpi, pictureDpi };
}

} // namespace

TEST(PrintLayout, FitIsTheProgramsFit)
{
    const QSize pictures[] = { { 64, 48 }, { 60, 50 }, { 13, 20 }, { 479, 659 }, { 480, 660 }, { 500, 400 }, { 100, 800 },
        { 481, 10 } };
    for (const QSize& picture : pictures) {
        SCOPED_TRACE(testing::Message() << picture.width() << " x " << picture.height());
        EXPECT_EQ(PrintLayoutRect({}, Geometry({ 480, 660 }, picture)), PrintFitRect(480, 660, picture.width(), picture.height()));
    }
    EXPECT_THROW(PrintLayoutRect({}, Geometry({ 480, 660 }, { 0, 0 })), EInvalidOp);
}

TEST(PrintLayout, ActualSizePercentAndCentring)
{
    const struct {
        const char* Name;
        TPrintOptions Options;
        TPrintGeometry Geometry;
        TRect Expected;
    } cases[] = {
        // 192 pixels at 96 dpi are 2 inches: 144 points.
        { "actual size, 96 dpi", { TPrintSizing::ActualSize, 100, false }, Geometry({ 480, 660 }, { 192, 96 }), Rect(0, 0, 144, 72) },
        { "actual size, 300 dpi on 600", { TPrintSizing::ActualSize, 100, false }, Geometry({ 4800, 6600 }, { 600, 300 }, 300, 600),
            Rect(0, 0, 1200, 600) },
        { "50 percent", { TPrintSizing::Percent, 50, false }, Geometry({ 480, 660 }, { 192, 96 }), Rect(0, 0, 72, 36) },
        { "centred fit", { TPrintSizing::Fit, 100, true }, Geometry({ 480, 660 }, { 64, 48 }), Rect(0, 150, 480, 510) },
        { "centred actual size", { TPrintSizing::ActualSize, 100, true }, Geometry({ 480, 660 }, { 192, 96 }), Rect(168, 294, 312, 366) },
        // Larger than the page: centred, it overhangs both sides alike.
        { "centred, larger than the page", { TPrintSizing::Percent, 1000, true }, Geometry({ 480, 660 }, { 96, 96 }),
            Rect(-120, -30, 600, 690) },
        { "a percentage out of range counts as its bound", { TPrintSizing::Percent, 0, false }, Geometry({ 480, 660 }, { 9600, 96 }),
            Rect(0, 0, 72, 1) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(PrintLayoutRect(c.Options, c.Geometry), c.Expected);
    }
    // A picture drawn at a coarser scale prints at the size of the whole picture.
    TPrintGeometry quarter = Geometry({ 480, 660 }, { 48, 24 });
    quarter.FullSize = QSize(192, 96);
    EXPECT_EQ(PrintLayoutRect({ TPrintSizing::ActualSize, 100, false }, quarter), Rect(0, 0, 144, 72));
}
