// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The user's hold on the view of the picture area: fit, actual size and zoom steps, zooming with
// Ctrl and the mouse wheel around the pointer, dragging the picture to pan it, and the arrow
// keys that step to the next or previous picture when the picture fits across the area.

#include "view/ViewGeometry.h"

#include <QObject>
#include <QPoint>
#include <functional>
#include <optional>

class QScrollArea;
class TImage;

class TViewController : public QObject {
public:
    TViewController(QScrollArea& area, TImage& image);

    TViewMode Mode() const { return FMode; }
    double Zoom() const { return FZoom; }
    // Shows the picture in the mode; the zoom factor counts in zoom mode.
    void SetMode(TViewMode mode, double zoom = 1);
    void Fit() { SetMode(vmFit); }
    // One picture pixel per device pixel, at the top-left corner, as the window starts.
    void ActualSize() { SetMode(vmNatural); }
    // One zoom step in (direction > 0) or out, keeping the point of the picture at the anchor
    // (in the area's viewport) where it is; the middle of the viewport without an anchor.
    void ZoomStep(int direction, std::optional<QPoint> anchor = std::nullopt);

    std::function<void()> OnNext;
    std::function<void()> OnPrevious;
    // The mode or zoom changed by the user's hand.
    std::function<void()> OnChanged;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Apply();
    bool CanPan() const;
    bool KeyPressed(int key);

    QScrollArea& FArea;
    TImage& FImage;
    TViewMode FMode = vmNatural;
    double FZoom = 1;
    bool FPanning = false;
    QPoint FPanFrom;
};
