// SPDX-License-Identifier: GPL-2.0-or-later
#include "print/PrintLayout.h"

#include "print/PrintFit.h"

#include <algorithm>
#include <cmath>

namespace {

// A printed side in device pixels, kept within a range a painter can take.
int32_t PrintedSide(int pixels, double pictureDpi, double printerDpi, int percent)
{
    const double dpi = pictureDpi > 0 ? pictureDpi : 96;
    const double side = std::round(pixels / dpi * printerDpi * percent / 100.0);
    return static_cast<int32_t>(std::clamp(side, 1.0, double(1 << 24)));
}

} // namespace

TRect PrintLayoutRect(const TPrintOptions& options, const TPrintGeometry& g)
{
    TRect r {};
    if (options.Sizing == TPrintSizing::Fit) {
        r = PrintFitRect(g.Page.width(), g.Page.height(), g.Picture.width(), g.Picture.height());
    } else {
        const int percent = options.Sizing == TPrintSizing::Percent
            ? std::clamp(options.Percent, TPrintOptions::MinPercent, TPrintOptions::MaxPercent)
            : 100;
        r = Rect(0, 0, PrintedSide(g.FullSize.width(), g.PictureDpiX, g.PrinterDpiX, percent),
            PrintedSide(g.FullSize.height(), g.PictureDpiY, g.PrinterDpiY, percent));
    }
    if (options.Centred) {
        const int32_t dx = (g.Page.width() - r.Right) / 2;
        const int32_t dy = (g.Page.height() - r.Bottom) / 2;
        r = Rect(dx, dy, dx + r.Right, dy + r.Bottom);
    }
    return r;
}
