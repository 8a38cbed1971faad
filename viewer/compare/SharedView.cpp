// SPDX-License-Identifier: GPL-2.0-or-later
#include "compare/SharedView.h"

#include <algorithm>
#include <cmath>

namespace {

// Keeps one factor and one relative center for every pane, and turns them into each pane's scale
// and scroll position. ZoomAt and ActualSizeAt work out both from the pane acted on, Follow takes
// the center from a scrolled pane, and View, Scale and ScrollFor read them back for any pane.
// ZoomAt needs the target as drawn before the zoom, ScrollFor the one laid out after it.
QPointF Clamped(QPointF point) { return QPointF(std::clamp(point.x(), 0.0, 1.0), std::clamp(point.y(), 0.0, 1.0)); }

// The relative point of the picture drawn into the target at a point of the widget.
QPointF RelativeAt(const QRectF& target, QPointF onWidget)
{
    // Nothing drawn yet: the middle, and no division by a zero width or height.
    if (target.isEmpty())
        return QPointF(0.5, 0.5);
    return Clamped(QPointF((onWidget.x() - target.left()) / target.width(), (onWidget.y() - target.top()) / target.height()));
}

} // namespace

double TSharedView::FillScale(const TPaneGeometry& pane)
{
    // 1 and not 0, since SetZoom and ZoomAt divide by the result.
    if (pane.Full.isEmpty() || pane.Viewport.isEmpty())
        return 1;
    // The tighter direction decides: 4000x3000 in a 1000x600 viewport at ratio 1 gives min(0.25,
    // 0.2) = 0.2.
    return std::min(pane.Viewport.width() * pane.DevicePixelRatio / pane.Full.width(),
        pane.Viewport.height() * pane.DevicePixelRatio / pane.Full.height());
}

void TSharedView::SetZoom(TCompareZoom zoom, const TPaneGeometry& active)
{
    if (zoom == FZoom)
        return;
    // After ActualSizeAt the basis may already be the new mode's; the factor then carries over as
    // it is. Otherwise it is converted through the active pane's fill: factor 2 at fill 0.25
    // becomes scale 0.5, and back.
    if (zoom != FBasis) {
        const double fill = FillScale(active);
        FFactor = zoom == czSameScale ? FFactor * fill : FFactor / fill;
    }
    FZoom = zoom;
    FBasis = zoom;
}

void TSharedView::Fit()
{
    FFitted = true;
    FBasis = FZoom;
    FFactor = 1;
    FCenter = QPointF(0.5, 0.5);
}

bool TSharedView::AtActualSize() const { return !FFitted && FBasis == czSameScale && std::abs(FFactor - 1) < 1e-9; }

double TSharedView::Scale(const TPaneGeometry& pane) const
{
    const double scale = FBasis == czSameScale ? FFactor : FFactor * FillScale(pane);
    // Clamped for each pane, not in FFactor: one pane can stop at a limit while the others go on.
    return std::clamp(scale, MinZoom / 8, MaxZoom);
}

TViewGeometry TSharedView::View(const TPaneGeometry& pane) const
{
    TViewGeometry view;
    view.Mode = FFitted ? vmFit : vmZoom;
    view.Zoom = FFitted ? 1 : Scale(pane);
    view.Area = pane.Viewport;
    view.DevicePixelRatio = pane.DevicePixelRatio;
    return view;
}

void TSharedView::ZoomAt(const TPaneGeometry& pane, double scale, const QRectF& target, QPoint scroll, QPointF anchor)
{
    const QPointF point = RelativeAt(target, anchor + QPointF(scroll));
    scale = std::clamp(scale, MinZoom / 8, MaxZoom);
    FFactor = FBasis == czSameScale ? scale : scale / FillScale(pane);
    FFitted = false;
    // The picture's size on the screen at the new scale, in logical pixels.
    const QSizeF shown(pane.Full.width() * scale / pane.DevicePixelRatio, pane.Full.height() * scale / pane.DevicePixelRatio);
    // The size is not known: the new factor stays, the center is left as it was.
    if (shown.isEmpty())
        return;
    const QPointF middle(pane.Viewport.width() / 2.0, pane.Viewport.height() / 2.0);
    // Moves from the anchor to the middle in fractions of the picture: point 0.25 at anchor 200 in
    // an 800 wide viewport, shown 2000 wide, gives 0.25 + 200 / 2000 = 0.35.
    FCenter = QPointF(point.x() + (middle.x() - anchor.x()) / shown.width(), point.y() + (middle.y() - anchor.y()) / shown.height());
}

void TSharedView::ActualSizeAt(const TPaneGeometry& pane, const QRectF& target, QPoint scroll, QPointF anchor)
{
    // Set before ZoomAt, which stores the factor by the basis; FZoom keeps the mode for Fit to
    // return to.
    FBasis = czSameScale;
    ZoomAt(pane, 1, target, scroll, anchor);
}

void TSharedView::Follow(const QRectF& target, QPoint scroll, QSize viewport)
{
    if (FFitted)
        return;
    FCenter = RelativeAt(target, QPointF(scroll) + QPointF(viewport.width() / 2.0, viewport.height() / 2.0));
}

QPoint TSharedView::ScrollFor(const QRectF& target, QSize viewport) const
{
    const QPointF middle = target.topLeft() + QPointF(FCenter.x() * target.width(), FCenter.y() * target.height());
    return QPoint(std::max(0, int(std::lround(middle.x() - viewport.width() / 2.0))),
        std::max(0, int(std::lround(middle.y() - viewport.height() / 2.0))));
}
