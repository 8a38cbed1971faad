// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// TCropFrame: the rectangle the user crops a picture to while the crop is open, in the pixels of
// the whole picture as shown. It stays within the picture and at least a pixel wide and high,
// keeps an aspect when one is chosen, and lies on a JPEG's block grid when the crop is to be
// lossless: its left and top edges moved left and up onto the grid, as the crop will cut them.
// A value without widgets; any thread.

#include "files/LosslessTransform.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <optional>

// What a drag holds of the rectangle: its inside (moves it), an edge or a corner (sizes it).
enum class TCropHandle : uint8_t { None, Inside, Left, Top, Right, Bottom, TopLeft, TopRight, BottomLeft, BottomRight };

class TCropFrame {
public:
    TCropFrame() = default;
    // The whole picture, from `start` (a null rectangle: all of it).
    TCropFrame(QSize picture, const QRect& start);

    QSize Picture() const { return FPicture; }
    // The rectangle as it will be cut: on the grid when there is one.
    QRect Rect() const;
    // A rectangle typed: cut to the picture, then brought to the aspect by its width (by its
    // height where the picture cut that), then cut again.
    void SetRect(const QRect& rect);

    // Width over height that the rectangle keeps; 0 for any. A new aspect keeps the rectangle's
    // centre and width as far as the picture allows.
    double Aspect() const { return FAspect; }
    void SetAspect(double aspect);

    // The block grid the rectangle snaps to; none for a crop of pixels.
    const std::optional<TCropGrid>& Grid() const { return FGrid; }
    void SetGrid(std::optional<TCropGrid> grid) { FGrid = std::move(grid); }

    // Moves the rectangle, its size kept, no further than the picture's edges.
    void Move(QPoint delta);
    // The rectangle `from` with the handle moved by `delta`; the opposite edge or corner stays.
    void Drag(TCropHandle handle, const QRect& from, QPoint delta);

private:
    QRect Clipped(QRect rect) const;
    QRect Bounded(QRect rect) const;
    QRect WithAspect(const QRect& rect, TCropHandle handle) const;

    QSize FPicture;
    QRect FRect;
    double FAspect = 0;
    std::optional<TCropGrid> FGrid;
};
