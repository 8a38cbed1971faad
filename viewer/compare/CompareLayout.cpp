// SPDX-License-Identifier: GPL-2.0-or-later
#include "compare/CompareLayout.h"

#include <algorithm>

namespace {

// Divides an area into equal panes and finds the column count that serves the worst-placed picture
// best. ArrangePanes measures each arrangement with PaneSize and FittedScale, and PaneRects
// repeats the same division, so it needs the same area and gap. Divisions round down, which can
// leave a few pixels unused at the right and bottom.
QSize PaneSize(QSize area, TPaneGrid grid, int gap)
{
    return QSize(std::max(0, (area.width() - (grid.Columns - 1) * gap) / grid.Columns),
        std::max(0, (area.height() - (grid.Rows - 1) * gap) / grid.Rows));
}

// The scale of the picture fitted to the room.
double FittedScale(QSize picture, QSize room)
{
    const QSize size = picture.isEmpty() ? QSize(1, 1) : picture;
    return std::min(double(room.width()) / size.width(), double(room.height()) / size.height());
}

} // namespace

TPaneGrid ArrangePanes(QSize area, const QList<QSize>& pictures, TPaneMargins margins)
{
    // At least 1, so that an empty list still gives a grid that can be divided by.
    const int count = std::max(1, int(pictures.size()));
    TPaneGrid best { count, 1 };
    double bestScale = -1;
    for (int columns = count; columns >= 1; --columns) {
        // Rows round up: 3 pictures in 2 columns need (3 + 1) / 2 = 2 rows.
        const TPaneGrid grid { columns, (count + columns - 1) / columns };
        const QSize pane = PaneSize(area, grid, margins.Gap);
        const QSize room(pane.width(), std::max(0, pane.height() - margins.Caption));
        double smallest = 1e300;
        for (const QSize& picture : pictures)
            smallest = std::min(smallest, FittedScale(picture, room));
        // Fewer rows win a tie: they come first.
        if (smallest > bestScale * (1 + 1e-9)) {
            best = grid;
            bestScale = smallest;
        }
    }
    return best;
}

QList<QRect> PaneRects(QSize area, TPaneGrid grid, int count, int gap)
{
    const QSize pane = PaneSize(area, grid, gap);
    QList<QRect> panes;
    for (int i = 0; i < count; ++i) {
        const int column = i % grid.Columns;
        const int row = i / grid.Columns;
        panes.append(QRect(QPoint(column * (pane.width() + gap), row * (pane.height() + gap)), pane));
    }
    return panes;
}
