// SPDX-License-Identifier: GPL-2.0-or-later
#include "view/ViewController.h"

#include "view/ImageWidget.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

TViewController::TViewController(QScrollArea& area, TImage& image)
    : QObject(&area)
    , FArea(area)
    , FImage(image)
{
    FArea.installEventFilter(this);
    FArea.viewport()->installEventFilter(this);
    FImage.installEventFilter(this);
    Apply();
}

void TViewController::SetMode(TViewMode mode, double zoom)
{
    FMode = mode;
    FZoom = std::clamp(zoom, MinZoom / 8, MaxZoom);
    Apply();
    if (OnChanged)
        OnChanged();
}

void TViewController::ZoomStep(int direction, std::optional<QPoint> anchor)
{
    const QPoint at = anchor.value_or(FArea.viewport()->rect().center());
    // The picture point under the anchor, in full-size picture pixels.
    const QRectF target = FImage.TargetRect();
    const double dpr = FImage.View().DevicePixelRatio;
    const double before = FImage.Model().ShownScale();
    const QPointF onImage = FImage.mapFrom(FArea.viewport(), at);
    const QPointF picturePoint = (onImage - target.topLeft()) * dpr / before;

    const double zoom = NextZoomStep(before, direction);
    if (std::abs(zoom - before) < 1e-9 && FMode == vmZoom)
        return;
    SetMode(vmZoom, zoom);

    // Scroll so that the same picture point is under the anchor again.
    const QRectF moved = FImage.TargetRect();
    const QPointF now = moved.topLeft() + picturePoint * zoom / dpr;
    FArea.horizontalScrollBar()->setValue(int(std::lround(now.x() - at.x())));
    FArea.verticalScrollBar()->setValue(int(std::lround(now.y() - at.y())));
}

// Tells the picture control the view and the room it has.
void TViewController::Apply()
{
    TViewGeometry view;
    view.Mode = FMode;
    view.Zoom = FZoom;
    view.Area = FArea.maximumViewportSize();
    view.DevicePixelRatio = FImage.devicePixelRatioF();
    FImage.SetScrollBarExtents(QSize(FArea.verticalScrollBar()->sizeHint().width(),
        FArea.horizontalScrollBar()->sizeHint().height()));
    FImage.SetView(view);
    FImage.setCursor(CanPan() ? Qt::OpenHandCursor : Qt::ArrowCursor);
}

bool TViewController::CanPan() const
{
    return FArea.horizontalScrollBar()->maximum() > 0 || FArea.verticalScrollBar()->maximum() > 0;
}

bool TViewController::KeyPressed(int key)
{
    // The arrows step through the pictures while the picture fits across the area; otherwise
    // they scroll it.
    if ((key != Qt::Key_Right && key != Qt::Key_Left) || FArea.horizontalScrollBar()->maximum() > 0)
        return false;
    const auto& step = key == Qt::Key_Right ? OnNext : OnPrevious;
    if (step)
        step();
    return true;
}

bool TViewController::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Resize:
        if (watched == FArea.viewport() || watched == &FArea)
            Apply();
        else if (watched == &FImage)
            FImage.setCursor(CanPan() ? Qt::OpenHandCursor : Qt::ArrowCursor);
        break;
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (watched == &FArea && key->modifiers() == Qt::NoModifier && KeyPressed(key->key()))
            return true;
        break;
    }
    case QEvent::Wheel: {
        auto* wheel = static_cast<QWheelEvent*>(event);
        if (!(wheel->modifiers() & Qt::ControlModifier) || wheel->angleDelta().y() == 0)
            break;
        const QPoint at = FArea.viewport()->mapFromGlobal(wheel->globalPosition().toPoint());
        ZoomStep(wheel->angleDelta().y() > 0 ? 1 : -1, at);
        return true;
    }
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (watched != &FImage || mouse->button() != Qt::LeftButton)
            break;
        FArea.setFocus(Qt::MouseFocusReason);
        if (!CanPan())
            break;
        FPanning = true;
        FPanFrom = mouse->globalPosition().toPoint();
        FImage.setCursor(Qt::ClosedHandCursor);
        return true;
    }
    case QEvent::MouseMove: {
        if (!FPanning || watched != &FImage)
            break;
        const QPoint at = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        const QPoint moved = at - FPanFrom;
        FPanFrom = at;
        FArea.horizontalScrollBar()->setValue(FArea.horizontalScrollBar()->value() - moved.x());
        FArea.verticalScrollBar()->setValue(FArea.verticalScrollBar()->value() - moved.y());
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (FPanning && watched == &FImage) {
            FPanning = false;
            FImage.setCursor(CanPan() ? Qt::OpenHandCursor : Qt::ArrowCursor);
            return true;
        }
        break;
    default:
        break;
    }
    return false;
}
