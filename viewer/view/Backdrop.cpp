// SPDX-License-Identifier: GPL-2.0-or-later
#include "view/Backdrop.h"

#include <QBrush>
#include <QImage>

namespace {

constexpr int Square = 8; // logical pixels

QImage Checkerboard()
{
    QImage tile(2 * Square, 2 * Square, QImage::Format_RGB32);
    tile.fill(QColor(0xcc, 0xcc, 0xcc));
    const QColor dark(0x99, 0x99, 0x99);
    for (int y = 0; y < tile.height(); ++y)
        for (int x = 0; x < tile.width(); ++x)
            if ((x / Square + y / Square) % 2)
                tile.setPixelColor(x, y, dark);
    return tile;
}

} // namespace

void PaintBackdrop(QPainter& painter, const QRectF& rect, TBackdrop backdrop)
{
    if (rect.isEmpty())
        return;
    switch (backdrop) {
    case bdBlack: painter.fillRect(rect, Qt::black); break;
    case bdWhite: painter.fillRect(rect, Qt::white); break;
    default: {
        static const QImage tile = Checkerboard();
        painter.save();
        painter.setBrushOrigin(0, 0);
        painter.fillRect(rect, QBrush(tile));
        painter.restore();
    }
    }
}
