// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// TCropOverlay: the open crop over the picture area. It covers the image control and draws the
// crop's rectangle over the picture: the rest dimmed, the rule-of-thirds grid, handles at the
// corners and edges. The mouse moves the rectangle from inside it and sizes it by its handles;
// a drag outside it (or inside it while it is the whole picture) draws a new one; the arrow keys
// move it (by ten pixels with Shift) and, with Ctrl, move its right and bottom edges. Its bar (TCropBar) shows the rectangle in picture pixels and takes typed values. The
// window's thread.

#include "crop/CropFrame.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class TCropBar;
class TImage;

class TCropOverlay : public QWidget {
    Q_OBJECT
public:
    // Over the image control, with its bar at the top of `barParent` (the picture area). The
    // grid is what a lossless crop snaps to; none where no crop is lossless.
    TCropOverlay(TImage& image, QWidget& barParent, const TCropFrame& frame, std::optional<TCropGrid> grid, bool lossless,
        int aspectChoice);
    ~TCropOverlay() override;

    const TCropFrame& Frame() const { return FFrame; }
    TCropBar& Bar() const;
    // Where the rectangle is drawn, in this widget's coordinates.
    QRectF RectOnScreen() const;

    // Enter or the bar's Apply: the rectangle and whether it is on the block grid.
    std::function<void(const QRect& rect, bool lossless)> OnApply;
    // Esc or the bar's Cancel.
    std::function<void()> OnLeave;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QRectF Target() const;
    double Scale() const;
    TCropHandle HandleAt(QPointF at) const;
    void Changed();
    void Apply();

    TImage& FImage;
    TCropFrame FFrame;
    std::optional<TCropGrid> FGrid;
    QPointer<TCropBar> FBar;
    TCropHandle FDragging = TCropHandle::None;
    QPointF FDragFrom;
    QRect FDragRect;
};
