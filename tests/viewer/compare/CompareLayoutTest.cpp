// SPDX-License-Identifier: GPL-2.0-or-later
// The arrangement of compared pictures: the columns and rows that show them largest, and the
// panes' rectangles.

#include "compare/CompareLayout.h"

#include <gtest/gtest.h>

TEST(CompareLayout, ChoosesTheArrangementThatShowsThePicturesLargest)
{
    const QSize landscape(4000, 3000);
    const QSize portrait(2000, 3000);
    const struct {
        const char* Name;
        QSize Area;
        QList<QSize> Pictures;
        TPaneMargins Margins;
        TPaneGrid Grid;
    } cases[] = {
        { "two landscape photos in a wide area: side by side", { 1600, 600 }, { landscape, landscape }, { 4, 20 }, { 2, 1 } },
        { "two landscape photos in a tall area: above each other", { 800, 1200 }, { landscape, landscape }, { 4, 20 }, { 1, 2 } },
        { "three portrait photos: in a row", { 1200, 800 }, { portrait, portrait, portrait }, { 4, 20 }, { 3, 1 } },
        { "four photos of the area's shape: two by two", { 1600, 900 }, { { 1600, 900 }, { 1600, 900 }, { 1600, 900 }, { 1600, 900 } },
            { 4, 20 }, { 2, 2 } },
        // Side by side the landscape photo is the smaller, at 0.125; above each other the
        // portrait one is, at 0.12.
        { "the picture shown smallest decides", { 1000, 1000 }, { { 4000, 1000 }, { 1000, 4000 } }, { 4, 20 }, { 2, 1 } },
        { "a tie: fewer rows", { 1000, 1000 }, { { 100, 100 }, { 100, 100 } }, { 0, 0 }, { 2, 1 } },
        { "pictures of no size count as squares", { 400, 1000 }, { QSize(), QSize() }, { 0, 0 }, { 1, 2 } },
        // Without captions they would show at 1.04 above each other and at 1 side by side; the
        // captions take 40 rows of each pane, and side by side wins.
        { "the captions take room from the pictures", { 2000, 520 }, { { 1000, 250 }, { 1000, 250 } }, { 0, 40 }, { 2, 1 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TPaneGrid grid = ArrangePanes(c.Area, c.Pictures, c.Margins);
        EXPECT_EQ(grid.Columns, c.Grid.Columns);
        EXPECT_EQ(grid.Rows, c.Grid.Rows);
    }
}

TEST(CompareLayout, PanesGoRowByRowWithTheGapBetweenThem)
{
    const QList<QRect> three = PaneRects({ 1000, 600 }, { 2, 2 }, 3, 4);
    EXPECT_EQ(three, (QList<QRect> { { 0, 0, 498, 298 }, { 502, 0, 498, 298 }, { 0, 302, 498, 298 } }));
    const QList<QRect> row = PaneRects({ 1000, 600 }, { 4, 1 }, 4, 0);
    EXPECT_EQ(row.last(), QRect(750, 0, 250, 600));
}
