// SPDX-License-Identifier: GPL-2.0-or-later
#include "view/ViewGeometry.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>

namespace {

// Zoom factors closer than this are the same step (a fitted factor may land near one).
constexpr double SameStep = 1e-6;

int CeilDiv(int value, int divisor) { return (value + divisor - 1) / divisor; }

} // namespace

double NextZoomStep(double zoom, int direction)
{
    if (direction > 0) {
        for (double step : ZoomSteps)
            if (step > zoom * (1 + SameStep))
                return step;
        return std::max(zoom, MaxZoom);
    }
    for (auto step = std::rbegin(ZoomSteps); step != std::rend(ZoomSteps); ++step)
        if (*step < zoom * (1 - SameStep))
            return *step;
    return std::min(zoom, MinZoom);
}

int CoarsestCoveringDenominator(QSize fullSize, QSize shownSize)
{
    for (int denominator : { 8, 4, 2 })
        if (CeilDiv(fullSize.width(), denominator) >= shownSize.width()
            && CeilDiv(fullSize.height(), denominator) >= shownSize.height())
            return denominator;
    return 1;
}

int FewestCoveringEighths(QSize fullSize, QSize shownSize)
{
    for (int eighths = 1; eighths < 8; ++eighths)
        if (CeilDiv(int(std::min<qint64>(qint64(fullSize.width()) * eighths, INT_MAX)), 8) >= shownSize.width()
            && CeilDiv(int(std::min<qint64>(qint64(fullSize.height()) * eighths, INT_MAX)), 8) >= shownSize.height())
            return eighths;
    return 8;
}

int FasterEighths(int eighths) { return eighths == 6 || eighths == 7 ? 8 : std::clamp(eighths, 1, 8); }

double TViewGeometry::Scale(QSize fullSize) const
{
    const double finest = 1.0 / std::max(FinestDenominator, 1);
    switch (Mode) {
    case vmFit: {
        if (fullSize.isEmpty())
            return finest;
        const double across = Area.width() * DevicePixelRatio / fullSize.width();
        const double down = Area.height() * DevicePixelRatio / fullSize.height();
        return std::min({ across, down, finest });
    }
    case vmZoom:
        return Zoom;
    default:
        return finest;
    }
}

QSize TViewGeometry::ShownDeviceSize(QSize fullSize) const
{
    if (fullSize.isEmpty())
        return QSize();
    if (Mode == vmNatural) {
        // The decoder rounds a scaled side up.
        const int denominator = std::max(FinestDenominator, 1);
        return QSize(CeilDiv(fullSize.width(), denominator), CeilDiv(fullSize.height(), denominator));
    }
    const double scale = Scale(fullSize);
    return QSize(std::max(1, int(std::lround(fullSize.width() * scale))),
        std::max(1, int(std::lround(fullSize.height() * scale))));
}

QSize TViewGeometry::WidgetSize(QSize fullSize, QSize scrollBarExtents) const
{
    const QSize shown = ShownDeviceSize(fullSize);
    const QSize logical(int(std::ceil(shown.width() / DevicePixelRatio)), int(std::ceil(shown.height() / DevicePixelRatio)));
    if (Mode == vmNatural)
        return logical;
    if (Mode == vmFit)
        return Area;
    // A scroll bar across the area takes room from the other direction, which may then need
    // its own bar too.
    QSize room = Area;
    bool across = false, down = false;
    for (int pass = 0; pass < 2; ++pass) {
        across = across || logical.width() > room.width();
        down = down || logical.height() > room.height();
        room = QSize(Area.width() - (down ? scrollBarExtents.width() : 0),
            Area.height() - (across ? scrollBarExtents.height() : 0));
    }
    return logical.expandedTo(room);
}

QRectF TViewGeometry::TargetRect(QSize fullSize, QSize widgetSize) const
{
    const QSize shown = ShownDeviceSize(fullSize);
    const QSizeF size(shown.width() / DevicePixelRatio, shown.height() / DevicePixelRatio);
    if (Mode == vmNatural)
        return QRectF(QPointF(0, 0), size);
    // Centred on whole device pixels, so that an unscaled picture stays sharp.
    const auto offset = [&](int widget, int picture) {
        return std::max(0.0, std::floor((widget * DevicePixelRatio - picture) / 2)) / DevicePixelRatio;
    };
    return QRectF(QPointF(offset(widgetSize.width(), shown.width()), offset(widgetSize.height(), shown.height())), size);
}

int TViewGeometry::Denominator(QSize fullSize) const
{
    if (fullSize.isEmpty())
        return std::max(FinestDenominator, 1);
    return std::max(FinestDenominator, CoarsestCoveringDenominator(fullSize, ShownDeviceSize(fullSize)));
}

int TViewGeometry::Eighths(QSize fullSize) const
{
    const int finest = 8 / std::clamp(FinestDenominator, 1, 8);
    if (fullSize.isEmpty() || Mode == vmNatural)
        return finest;
    const int covering = FewestCoveringEighths(fullSize, ShownDeviceSize(fullSize));
    // Zooming goes step by step: a zoom decodes at one of the image's scales, which covers the
    // next steps in too, so that not every step decodes again.
    const int eighths = Mode == vmZoom ? int(std::bit_ceil(unsigned(covering))) : FasterEighths(covering);
    return std::min(finest, eighths);
}
