// SPDX-License-Identifier: GPL-2.0-or-later
// The crop's rectangle: held within the picture, kept to an aspect as it is typed and dragged,
// and snapped onto a JPEG's block grid as the crop will cut it.

#include "crop/CropFrame.h"

#include <gtest/gtest.h>

namespace {

const QSize Picture(400, 300);

} // namespace

TEST(CropFrame, RectanglesStayWithinThePicture)
{
    const struct {
        QRect Typed;
        QRect Kept;
    } cases[] = {
        { QRect(10, 20, 100, 50), QRect(10, 20, 100, 50) },
        { QRect(350, 280, 100, 50), QRect(350, 280, 50, 20) }, // cut at the picture's edges
        { QRect(-5, -5, 1000, 1000), QRect(0, 0, 400, 300) },
        { QRect(10, 10, 0, 0), QRect(10, 10, 1, 1) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Typed.x() << "," << c.Typed.y() << " " << c.Typed.width() << "x" << c.Typed.height());
        TCropFrame frame(Picture, QRect());
        frame.SetRect(c.Typed);
        EXPECT_EQ(frame.Rect(), c.Kept);
    }
    EXPECT_EQ(TCropFrame(Picture, QRect()).Rect(), QRect(QPoint(), Picture)) << "all of it at first";
    TCropFrame frame(Picture, QRect(0, 0, 50, 50));
    frame.Move(QPoint(-10, 400));
    EXPECT_EQ(frame.Rect(), QRect(0, 250, 50, 50));
}

TEST(CropFrame, AnAspectHoldsThroughTypingAndDragging)
{
    TCropFrame frame(Picture, QRect(100, 100, 160, 100));
    frame.SetAspect(16.0 / 9);
    EXPECT_EQ(frame.Rect().size(), QSize(160, 90));
    EXPECT_EQ(frame.Rect().center().x(), QRect(100, 100, 160, 100).center().x()) << "about its centre";
    frame.SetRect(QRect(0, 0, 320, 10));
    EXPECT_EQ(frame.Rect(), QRect(0, 0, 320, 180)) << "the height follows the width";

    // A corner dragged past the picture's edge: the rectangle shrinks to fit, its other corner kept.
    frame.Drag(TCropHandle::BottomRight, frame.Rect(), QPoint(400, 400));
    EXPECT_TRUE(QRect(QPoint(), Picture).contains(frame.Rect()));
    EXPECT_EQ(frame.Rect().topLeft(), QPoint(0, 0));
    EXPECT_NEAR(double(frame.Rect().width()) / frame.Rect().height(), 16.0 / 9, 0.02);

    // The top edge dragged: the width follows, the bottom edge stays.
    const QRect before(100, 100, 160, 90);
    frame.SetRect(before);
    frame.Drag(TCropHandle::Top, before, QPoint(0, -45));
    EXPECT_EQ(frame.Rect().bottom(), before.bottom());
    EXPECT_EQ(frame.Rect().size(), QSize(240, 135));

    // Free again: the edges go where they are dragged, never past the opposite one.
    frame.SetAspect(0);
    frame.Drag(TCropHandle::Left, before, QPoint(500, 0));
    EXPECT_EQ(frame.Rect(), QRect(before.right(), 100, 1, 90));
    frame.Drag(TCropHandle::Inside, before, QPoint(-500, 7));
    EXPECT_EQ(frame.Rect(), QRect(0, 107, 160, 90));
}

TEST(CropFrame, OnABlockGridTheLeftAndTopEdgesSnap)
{
    // A 4:2:0 picture mirrored: the grid of 16 pixels starts past the 5 partial columns the
    // mirror brings to the left.
    const TCropGrid grid { Picture, QRect(5, 0, 395, 300), QSize(16, 16) };
    TCropFrame frame(Picture, QRect(30, 40, 100, 100));
    frame.SetGrid(grid);
    EXPECT_EQ(frame.Rect(), QRect(QPoint(21, 32), QPoint(129, 139)));
    frame.SetRect(QRect(0, 0, 50, 50));
    EXPECT_EQ(frame.Rect(), QRect(5, 0, 45, 50)) << "the partial columns cannot be kept";
    frame.SetGrid(std::nullopt);
    EXPECT_EQ(frame.Rect(), QRect(0, 0, 50, 50));
}
