// SPDX-License-Identifier: GPL-2.0-or-later
#include "Canvas.h"

#include "Graphic.h"

void TCanvas::StretchDraw(const TRect& rect, TGraphic* graphic)
{
    if (graphic)
        graphic->DrawInto(*this, rect);
}

void TCanvas::Draw(int x, int y, TGraphic* graphic)
{
    if (graphic && !graphic->IsEmpty())
        graphic->DrawInto(*this, Rect(x, y, x + graphic->Width(), y + graphic->Height()));
}
