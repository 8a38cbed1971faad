// SPDX-License-Identifier: GPL-2.0-or-later
// The zoom and pan the compared pictures share: pictures of different sizes stay on the same part
// of the scene, at the same size on the screen or at the same scale, and a zoom keeps the point
// under the pointer where it is.

#include "compare/SharedView.h"

#include <gtest/gtest.h>

namespace {

// A pane as its widgets show it: where the picture is drawn in the widget it scrolls, and how
// far it is scrolled (the scroll bars keep within their range).
struct TShownPane {
    QRectF Target;
    QPoint Scroll;
};

TShownPane ShownIn(const TSharedView& shared, const TPaneGeometry& pane)
{
    const TViewGeometry view = shared.View(pane);
    const QSize widget = view.WidgetSize(pane.Full, QSize());
    const QRectF target = view.TargetRect(pane.Full, widget);
    const QPoint wanted = shared.ScrollFor(target, pane.Viewport);
    return { target, QPoint(std::clamp(wanted.x(), 0, widget.width() - pane.Viewport.width()),
                         std::clamp(wanted.y(), 0, widget.height() - pane.Viewport.height())) };
}

// The point of the picture at a point of the pane's viewport, in fractions of the picture.
QPointF PictureAt(const TShownPane& shown, QPointF inViewport)
{
    const QPointF onWidget = inViewport + QPointF(shown.Scroll);
    return QPointF((onWidget.x() - shown.Target.left()) / shown.Target.width(),
        (onWidget.y() - shown.Target.top()) / shown.Target.height());
}

QPointF Middle(const TPaneGeometry& pane) { return QPointF(pane.Viewport.width() / 2.0, pane.Viewport.height() / 2.0); }

void ExpectNear(QPointF actual, QPointF expected, double tolerance)
{
    EXPECT_NEAR(actual.x(), expected.x(), tolerance);
    EXPECT_NEAR(actual.y(), expected.y(), tolerance);
}

const TPaneGeometry Large { { 4000, 3000 }, { 400, 300 }, 1 };
const TPaneGeometry Small { { 2000, 1500 }, { 400, 300 }, 1 };

} // namespace

TEST(SharedView, PicturesOfDifferentSizesStayOnTheSamePartOfTheScene)
{
    const struct {
        const char* Name;
        TCompareZoom Zoom;
        double SmallScale; // while the large picture shows at 0.5
    } cases[] = {
        { "at the same size on the screen", czSameSize, 1.0 },
        { "at the same scale", czSameScale, 0.5 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TSharedView shared;
        shared.SetZoom(c.Zoom, Large);
        EXPECT_EQ(shared.View(Large).Mode, vmFit);
        const TShownPane fitted = ShownIn(shared, Large);
        shared.ZoomAt(Large, 0.5, fitted.Target, fitted.Scroll, Middle(Large) + QPointF(60, -40));
        EXPECT_EQ(shared.View(Large).Mode, vmZoom);
        EXPECT_DOUBLE_EQ(shared.Scale(Large), 0.5);
        EXPECT_DOUBLE_EQ(shared.Scale(Small), c.SmallScale);
        const TShownPane large = ShownIn(shared, Large);
        const TShownPane small = ShownIn(shared, Small);
        EXPECT_NEAR(small.Target.width() / large.Target.width(), c.SmallScale, 1e-9);
        // One logical pixel of the smaller picture shown is the tolerance.
        ExpectNear(PictureAt(small, Middle(Small)), PictureAt(large, Middle(Large)), 1 / small.Target.width());

        // The large one panned by hand: the small one follows it to the same point.
        const QPoint scrolled = large.Scroll + QPoint(-120, 75);
        shared.Follow(large.Target, scrolled, Large.Viewport);
        const TShownPane followed = ShownIn(shared, Small);
        ExpectNear(PictureAt(followed, Middle(Small)), PictureAt({ large.Target, scrolled }, Middle(Large)),
            1 / followed.Target.width());
    }
}

TEST(SharedView, AZoomKeepsThePointUnderTheAnchorWhereItIs)
{
    const struct {
        const char* Name;
        TPaneGeometry Pane;
        double From, To;
        QPointF Anchor;
    } cases[] = {
        { "in from fitted, off the middle", Large, 0, 1, { 120, 70 } },
        { "out, at the middle", Large, 1, 0.25, { 200, 150 } },
        { "on a screen of two device pixels a pixel", { { 4000, 3000 }, { 400, 300 }, 2 }, 0, 1, { 300, 220 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TSharedView shared;
        if (c.From > 0) {
            const TShownPane fitted = ShownIn(shared, c.Pane);
            shared.ZoomAt(c.Pane, c.From, fitted.Target, fitted.Scroll, Middle(c.Pane));
        }
        const TShownPane before = ShownIn(shared, c.Pane);
        const QPointF point = PictureAt(before, c.Anchor);
        shared.ZoomAt(c.Pane, c.To, before.Target, before.Scroll, c.Anchor);
        const TShownPane after = ShownIn(shared, c.Pane);
        EXPECT_NEAR(after.Target.width(), c.Pane.Full.width() * c.To / c.Pane.DevicePixelRatio, 1);
        ExpectNear(PictureAt(after, c.Anchor), point, 1 / after.Target.width());
    }
}

TEST(SharedView, AnotherZoomModeKeepsTheActivePicturesScaleAndFitStartsAfresh)
{
    TSharedView shared;
    const TShownPane fitted = ShownIn(shared, Large);
    shared.ZoomAt(Large, 0.5, fitted.Target, fitted.Scroll, QPointF(50, 50));
    ASSERT_DOUBLE_EQ(shared.Scale(Small), 1.0);
    shared.SetZoom(czSameScale, Large);
    EXPECT_DOUBLE_EQ(shared.Scale(Large), 0.5);
    EXPECT_DOUBLE_EQ(shared.Scale(Small), 0.5);
    shared.SetZoom(czSameSize, Small);
    EXPECT_DOUBLE_EQ(shared.Scale(Small), 0.5) << "the small one was active";
    EXPECT_DOUBLE_EQ(shared.Scale(Large), 0.25);

    shared.Fit();
    EXPECT_TRUE(shared.Fitted());
    EXPECT_EQ(shared.View(Small).Mode, vmFit);
    EXPECT_EQ(shared.Center(), QPointF(0.5, 0.5));
    EXPECT_EQ(shared.Zoom(), czSameSize) << "the mode stays";

    // At actual size, another mode keeps the active picture there too.
    const TShownPane refitted = ShownIn(shared, Large);
    shared.ActualSizeAt(Large, refitted.Target, refitted.Scroll, Middle(Large));
    shared.SetZoom(czSameScale, Large);
    EXPECT_TRUE(shared.AtActualSize());
    EXPECT_DOUBLE_EQ(shared.Scale(Small), 1.0);
    shared.SetZoom(czSameSize, Large);
    EXPECT_DOUBLE_EQ(shared.Scale(Large), 1.0);
    EXPECT_DOUBLE_EQ(shared.Scale(Small), 2.0);
    EXPECT_FALSE(shared.AtActualSize());
}

TEST(SharedView, ActualSizeShowsEveryPictureAtOneHundredPercentAndZoomsThemAtOneScaleUntilFitted)
{
    for (const TCompareZoom zoom : { czSameSize, czSameScale }) {
        SCOPED_TRACE(zoom == czSameSize ? "at the same size on the screen" : "at the same scale");
        TSharedView shared;
        shared.SetZoom(zoom, Large);
        const TShownPane fitted = ShownIn(shared, Small);
        const QPointF anchor = Middle(Small) + QPointF(-70, 45);
        const QPointF point = PictureAt(fitted, anchor);
        shared.ActualSizeAt(Small, fitted.Target, fitted.Scroll, anchor);
        EXPECT_TRUE(shared.AtActualSize());
        EXPECT_DOUBLE_EQ(shared.Scale(Small), 1.0);
        EXPECT_DOUBLE_EQ(shared.Scale(Large), 1.0);
        const TShownPane actual = ShownIn(shared, Small);
        ExpectNear(PictureAt(actual, anchor), point, 1 / actual.Target.width());
        ExpectNear(PictureAt(ShownIn(shared, Large), Middle(Large)), PictureAt(actual, Middle(Small)), 1e-3);

        // A zoom from there keeps them at one scale; fitted again, the mode rules.
        shared.ZoomAt(Small, 2, actual.Target, actual.Scroll, Middle(Small));
        EXPECT_FALSE(shared.AtActualSize());
        EXPECT_DOUBLE_EQ(shared.Scale(Large), 2.0);
        shared.Fit();
        const TShownPane refitted = ShownIn(shared, Large);
        shared.ZoomAt(Large, 0.5, refitted.Target, refitted.Scroll, Middle(Large));
        EXPECT_DOUBLE_EQ(shared.Scale(Small), zoom == czSameSize ? 1.0 : 0.5);
        EXPECT_FALSE(shared.AtActualSize());
    }
}
