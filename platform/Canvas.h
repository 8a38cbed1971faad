// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// TCanvas: a drawing surface over a QPainter, with the stretch-draw of a graphic.

#include "Types.h"

class QPainter;
class TGraphic;

class TCanvas {
public:
    explicit TCanvas(QPainter& painter)
        : FPainter(painter)
    {
    }

    QPainter& Painter() { return FPainter; }
    // Lets the graphic draw itself scaled into the rectangle; nothing without a graphic.
    void StretchDraw(const TRect& rect, TGraphic* graphic);
    // Draws the graphic at its natural size with its top-left corner at (x, y).
    void Draw(int x, int y, TGraphic* graphic);

private:
    QPainter& FPainter;
};
