// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The zoom and pan that the views of a comparison share. Fitted, every picture is whole in its
// view. Zoomed, every view shows the same point of its picture, in relative terms (a fraction of
// its width and height), at its middle, so that pictures of different sizes stay on the same part
// of the scene; how large each is shown depends on the zoom mode: at the same size on the screen
// (each picture's scale is the scale that fills its view times one factor), or at the same scale
// (the factor is each picture's device pixels per picture pixel: at 100 % all are at actual
// size). Shown at actual size, every picture is at 100 % whatever the mode, and zooms from there
// at one scale until they are fitted again. Plain arithmetic over the views' geometry, usable on
// any thread.

#include "view/ViewGeometry.h"

#include <QPointF>
#include <QRectF>
#include <QSize>

enum TCompareZoom : uint8_t {
    czSameSize,  // the pictures at the same size on the screen
    czSameScale, // the pictures at the same number of device pixels per picture pixel
};

// A view of the comparison as the shared zoom sees it.
struct TPaneGeometry {
    QSize Full;     // the picture's size at full scale, upright; empty before it is known
    QSize Viewport; // the view's room, in logical pixels
    double DevicePixelRatio = 1;
};

class TSharedView {
public:
    TCompareZoom Zoom() const { return FZoom; }
    // Another zoom mode, the active view keeping its scale.
    void SetZoom(TCompareZoom zoom, const TPaneGeometry& active);
    bool Fitted() const { return FFitted; }
    void Fit();
    // Whether every picture is shown at one picture pixel per device pixel.
    bool AtActualSize() const;
    // The point of the pictures at the middle of every view, in fractions of their sizes.
    QPointF Center() const { return FCenter; }

    // The view's geometry: fitted, or zoomed at its scale.
    TViewGeometry View(const TPaneGeometry& pane) const;
    // The device pixels per picture pixel of the view while zoomed.
    double Scale(const TPaneGeometry& pane) const;
    // The scale at which the picture fills the view in one direction and fits in the other.
    static double FillScale(const TPaneGeometry& pane);

    // Zooms every view so that this one shows its picture at the scale, the picture's point at
    // the anchor (in the view's viewport) staying there. `target` is where the picture is drawn
    // now in the widget the view scrolls, `scroll` how far it is scrolled.
    void ZoomAt(const TPaneGeometry& pane, double scale, const QRectF& target, QPoint scroll, QPointF anchor);
    // Every view at one picture pixel per device pixel, whatever the mode, this view's point at the
    // anchor staying there; zooms from there keep the pictures at one scale until they are fitted.
    void ActualSizeAt(const TPaneGeometry& pane, const QRectF& target, QPoint scroll, QPointF anchor);
    // A view the user scrolled: the point at its middle becomes every view's.
    void Follow(const QRectF& target, QPoint scroll, QSize viewport);
    // How far to scroll a view so that the shared point is at its middle; the scroll bars keep
    // it within their range.
    QPoint ScrollFor(const QRectF& target, QSize viewport) const;

private:
    TCompareZoom FZoom = czSameSize;
    // What the factor scales: the mode's, or the same scale for all since they were shown at
    // actual size.
    TCompareZoom FBasis = czSameSize;
    bool FFitted = true;
    double FFactor = 1;
    QPointF FCenter { 0.5, 0.5 };
};
