// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The panes of a comparison: two to four pictures side by side in the picture area, in equal
// panes of columns and rows, each with a caption above its picture. Pure arithmetic, usable on
// any thread.

#include <QList>
#include <QRect>
#include <QSize>

struct TPaneGrid {
    int Columns = 1;
    int Rows = 1;
    bool operator==(const TPaneGrid&) const = default;
};

// The room a pane leaves around its picture, in logical pixels.
struct TPaneMargins {
    int Gap = 0;     // between two panes
    int Caption = 0; // above the picture
};

// The columns and rows that show the pictures largest: the arrangement in which the picture
// shown smallest is largest when each is fitted to its pane. Landscape pictures go side by side
// in a wide area and above each other in a tall one; of two as good, the one with fewer rows.
// A picture of no size counts as a square.
TPaneGrid ArrangePanes(QSize area, const QList<QSize>& pictures, TPaneMargins margins);

// The panes of the arrangement, row by row from the top left, the gap between them; the last
// row's panes have the width of the others. Each pane includes its caption.
QList<QRect> PaneRects(QSize area, TPaneGrid grid, int count, int gap);
