// SPDX-License-Identifier: GPL-2.0-or-later
// The view's arithmetic: where a picture is drawn and at what decode scale, for every mode, and
// the zoom steps.

#include "view/ViewGeometry.h"

#include <gtest/gtest.h>

namespace {

// The view a row of the scale tables describes.
template <typename TCase>
TViewGeometry ViewOf(const TCase& c)
{
    TViewGeometry view;
    view.Mode = c.Mode;
    view.Zoom = c.Zoom;
    view.Area = c.Area;
    view.DevicePixelRatio = c.Dpr;
    view.FinestDenominator = c.Finest;
    return view;
}

} // namespace

TEST(View, FitsTheWholePictureCentredAndNeverEnlarged)
{
    const struct {
        const char* Name;
        QSize Picture;
        QSize Area;
        double Dpr;
        QRectF Target;
    } cases[] = {
        { "landscape", { 4000, 2000 }, { 800, 600 }, 1, { 0, 100, 800, 400 } },
        { "portrait", { 1000, 2000 }, { 800, 600 }, 1, { 250, 0, 300, 600 } },
        { "small: not enlarged", { 200, 100 }, { 800, 600 }, 1, { 300, 250, 200, 100 } },
        { "after a resize", { 4000, 2000 }, { 400, 600 }, 1, { 0, 200, 400, 200 } },
        // Twice as many device pixels: the same logical rectangle, at device resolution.
        { "high density", { 4000, 2000 }, { 800, 600 }, 2, { 0, 100, 800, 400 } },
        { "high density, small", { 200, 100 }, { 800, 600 }, 2, { 350, 275, 100, 50 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TViewGeometry view;
        view.Mode = vmFit;
        view.Area = c.Area;
        view.DevicePixelRatio = c.Dpr;
        EXPECT_EQ(view.WidgetSize(c.Picture, { 16, 16 }), c.Area);
        EXPECT_EQ(view.TargetRect(c.Picture, c.Area), c.Target);
    }
}

TEST(View, DecodesAtTheCoarsestScaleThatCoversTheShownSize)
{
    const struct {
        QSize Picture;
        QSize Area;
        double Dpr;
        TViewMode Mode;
        double Zoom;
        int Finest;
        int Denominator;
    } cases[] = {
        { { 5120, 2880 }, { 1700, 960 }, 1, vmFit, 1, 1, 2 },   // 1706 x 960 shown: 1:2 covers, 1:4 does not
        { { 5120, 2880 }, { 1200, 700 }, 1, vmFit, 1, 1, 4 },   // 1244 x 700: 1:4 (1280 x 720) covers
        { { 5120, 2880 }, { 1200, 700 }, 2, vmFit, 1, 1, 2 },   // twice the device pixels
        { { 5120, 2880 }, { 500, 300 }, 1, vmFit, 1, 1, 8 },
        { { 5120, 2880 }, { 500, 300 }, 1, vmFit, 1, 2, 8 },    // the strip's scale is only a limit
        { { 5120, 2880 }, { 1700, 960 }, 1, vmFit, 1, 4, 4 },   // ... below which the view never goes
        { { 100, 75 }, { 20, 20 }, 1, vmFit, 1, 1, 4 },         // 20 x 15 shown: 1:4 gives 25 x 19
        { { 5120, 2880 }, { 800, 600 }, 1, vmZoom, 0.5, 1, 2 },
        { { 5120, 2880 }, { 800, 600 }, 1, vmZoom, 0.49, 1, 2 },
        { { 5120, 2880 }, { 800, 600 }, 1, vmZoom, 0.51, 1, 1 },
        { { 5120, 2880 }, { 800, 600 }, 1, vmZoom, 2, 1, 1 },
        { { 5120, 2880 }, { 800, 600 }, 1, vmNatural, 1, 4, 4 }, // natural size: the strip's own scale
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Picture.width() << "x" << c.Picture.height() << " in " << c.Area.width()
                                        << "x" << c.Area.height() << " dpr " << c.Dpr << " zoom " << c.Zoom
                                        << " finest 1:" << c.Finest);
        const TViewGeometry view = ViewOf(c);
        EXPECT_EQ(view.Denominator(c.Picture), c.Denominator);
    }
}

// A fitted view decodes at the fewest eighths of the size that cover the shown size in device
// pixels, or at the full size where 6/8 and 7/8 (plain C inverse DCTs) are slower than it and a
// reduction; a zoomed view at one of the image's own scales.
TEST(View, DecodesAtTheFewestEighthsThatCoverTheShownSize)
{
    const struct {
        QSize Picture;
        QSize Area;
        double Dpr;
        TViewMode Mode;
        double Zoom;
        int Finest;
        int Eighths;
    } cases[] = {
        { { 5120, 2880 }, { 1920, 1080 }, 1, vmFit, 1, 1, 3 },   // 3/8 of 5120 is exactly 1920
        { { 2560, 1600 }, { 1600, 1000 }, 1, vmFit, 1, 1, 5 },   // 5/8 of 2560 is exactly 1600
        { { 5120, 2880 }, { 1769, 995 }, 1, vmFit, 1, 1, 3 },    // 1769 x 995 shown: a small reduction left
        { { 5120, 2880 }, { 1280, 720 }, 1.5, vmFit, 1, 1, 3 },  // 1920 x 1080 device pixels
        { { 5120, 2880 }, { 1769, 995 }, 2, vmFit, 1, 1, 8 },    // 3538 x 1990 wants 6/8: the full size is faster
        { { 2560, 1600 }, { 1500, 900 }, 1, vmFit, 1, 1, 5 },    // 1440 x 900
        { { 2560, 1600 }, { 1800, 1100 }, 1, vmFit, 1, 1, 8 },   // 1760 x 1100 wants 6/8
        { { 101, 75 }, { 38, 28 }, 1, vmFit, 1, 1, 3 },          // 38 x 28 shown, 3/8 gives 38 x 29
        { { 100, 75 }, { 20, 20 }, 1, vmFit, 1, 1, 2 },          // 20 x 15 shown, 2/8 gives 25 x 19
        { { 5120, 2880 }, { 1920, 1080 }, 1, vmFit, 1, 4, 2 },   // never finer than the strip's 1:4
        { { 5120, 2880 }, { 800, 600 }, 1, vmZoom, 0.3, 1, 4 },  // 1536 wants 3/8; zoomed: the image's 1:2
        { { 5120, 2880 }, { 800, 600 }, 1, vmZoom, 2, 1, 8 },    // enlarged: the full size, no more
        { { 5120, 2880 }, { 800, 600 }, 1, vmNatural, 1, 2, 4 }, // natural size: the strip's own scale
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Picture.width() << "x" << c.Picture.height() << " in " << c.Area.width()
                                        << "x" << c.Area.height() << " dpr " << c.Dpr << " zoom " << c.Zoom
                                        << " finest 1:" << c.Finest);
        const TViewGeometry view = ViewOf(c);
        EXPECT_EQ(view.Eighths(c.Picture), c.Eighths);
    }
}

TEST(View, ZoomStepsAndTheirLimits)
{
    EXPECT_DOUBLE_EQ(NextZoomStep(1, 1), 1.5);
    EXPECT_DOUBLE_EQ(NextZoomStep(1, -1), 2.0 / 3);
    EXPECT_DOUBLE_EQ(NextZoomStep(0.4, 1), 0.5) << "from a fitted factor to the next step";
    EXPECT_DOUBLE_EQ(NextZoomStep(0.4, -1), 1.0 / 3);
    EXPECT_DOUBLE_EQ(NextZoomStep(MaxZoom, 1), MaxZoom);
    EXPECT_DOUBLE_EQ(NextZoomStep(MinZoom, -1), MinZoom);
    EXPECT_DOUBLE_EQ(NextZoomStep(0.05, -1), 0.05) << "a fit below the smallest step stays";
    double zoom = MinZoom;
    int steps = 0;
    while (zoom < MaxZoom && steps < 100) {
        zoom = NextZoomStep(zoom, 1);
        ++steps;
    }
    EXPECT_EQ(steps, int(std::size(ZoomSteps)) - 1);
}

TEST(View, ZoomModeWidgetLeavesRoomForTheScrollBarsItNeeds)
{
    TViewGeometry view;
    view.Mode = vmZoom;
    view.Area = { 400, 300 };
    // Wider than the area: a bar across takes 16 pixels of height; 290 rows then need one down.
    view.Zoom = 1;
    EXPECT_EQ(view.WidgetSize({ 600, 290 }, { 16, 16 }), QSize(600, 290));
    EXPECT_EQ(view.WidgetSize({ 600, 100 }, { 16, 16 }), QSize(600, 284));
    EXPECT_EQ(view.WidgetSize({ 100, 100 }, { 16, 16 }), QSize(400, 300));
    EXPECT_EQ(view.TargetRect({ 100, 100 }, { 400, 300 }), QRectF(150, 100, 100, 100)) << "centred";
}
