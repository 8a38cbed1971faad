// SPDX-License-Identifier: GPL-2.0-or-later
#include "crop/CropFrame.h"

#include <algorithm>
#include <cmath>

TCropFrame::TCropFrame(QSize picture, const QRect& start)
    : FPicture(picture)
    , FRect(start.isNull() ? QRect(QPoint(), picture) : Clipped(start))
{
}

QRect TCropFrame::Rect() const
{
    if (!FGrid)
        return FRect;
    const QRect snapped = SnappedCrop(FRect, *FGrid);
    return snapped.isEmpty() ? FRect : snapped;
}

// Within the picture, at least a pixel each way: what lies outside cut off.
QRect TCropFrame::Clipped(QRect rect) const
{
    rect = rect.normalized();
    const QPoint from(std::clamp(rect.left(), 0, std::max(0, FPicture.width() - 1)), std::clamp(rect.top(), 0, std::max(0, FPicture.height() - 1)));
    const QPoint to(std::clamp(rect.right(), from.x(), std::max(from.x(), FPicture.width() - 1)),
        std::clamp(rect.bottom(), from.y(), std::max(from.y(), FPicture.height() - 1)));
    return QRect(from, to);
}

// Within the picture, at least a pixel each way: moved back in, its size kept where it fits.
QRect TCropFrame::Bounded(QRect rect) const
{
    const QRect whole(QPoint(), FPicture);
    rect = rect.normalized();
    rect.setWidth(std::clamp(rect.width(), 1, std::max(1, FPicture.width())));
    rect.setHeight(std::clamp(rect.height(), 1, std::max(1, FPicture.height())));
    rect.moveLeft(std::clamp(rect.left(), 0, std::max(0, whole.width() - rect.width())));
    rect.moveTop(std::clamp(rect.top(), 0, std::max(0, whole.height() - rect.height())));
    return rect;
}

// The rectangle brought to the aspect, the corner or edge opposite the handle kept where it is;
// the height follows the width, unless the handle moves only the top or bottom edge.
QRect TCropFrame::WithAspect(const QRect& rect, TCropHandle handle) const
{
    if (FAspect <= 0)
        return rect;
    const bool byHeight = handle == TCropHandle::Top || handle == TCropHandle::Bottom;
    double width = rect.width(), height = rect.height();
    if (byHeight)
        width = height * FAspect;
    else
        height = width / FAspect;
    // No larger than the picture.
    const double shrink = std::min({ 1.0, FPicture.width() / width, FPicture.height() / height });
    width *= shrink;
    height *= shrink;
    QRect out(rect.topLeft(), QSize(std::max(1, int(std::lround(width))), std::max(1, int(std::lround(height)))));
    const bool keepRight = handle == TCropHandle::Left || handle == TCropHandle::TopLeft || handle == TCropHandle::BottomLeft;
    const bool keepBottom = handle == TCropHandle::Top || handle == TCropHandle::TopLeft || handle == TCropHandle::TopRight;
    if (keepRight)
        out.moveRight(rect.right());
    if (keepBottom)
        out.moveBottom(rect.bottom());
    return out;
}

void TCropFrame::SetRect(const QRect& rect)
{
    const QRect clipped = Clipped(rect);
    FRect = FAspect > 0 ? Clipped(WithAspect(clipped, clipped.height() < rect.height() ? TCropHandle::Bottom : TCropHandle::BottomRight))
                        : clipped;
}

void TCropFrame::SetAspect(double aspect)
{
    FAspect = std::max(0.0, aspect);
    if (FAspect == 0)
        return;
    QRect fitted = WithAspect(FRect, TCropHandle::BottomRight);
    fitted.moveCenter(FRect.center());
    FRect = Bounded(fitted);
}

void TCropFrame::Move(QPoint delta) { FRect = Bounded(FRect.translated(delta)); }

void TCropFrame::Drag(TCropHandle handle, const QRect& from, QPoint delta)
{
    if (handle == TCropHandle::Inside) {
        FRect = Bounded(from.translated(delta));
        return;
    }
    int left = from.left(), top = from.top(), right = from.right() + 1, bottom = from.bottom() + 1;
    const bool l = handle == TCropHandle::Left || handle == TCropHandle::TopLeft || handle == TCropHandle::BottomLeft;
    const bool r = handle == TCropHandle::Right || handle == TCropHandle::TopRight || handle == TCropHandle::BottomRight;
    const bool t = handle == TCropHandle::Top || handle == TCropHandle::TopLeft || handle == TCropHandle::TopRight;
    const bool b = handle == TCropHandle::Bottom || handle == TCropHandle::BottomLeft || handle == TCropHandle::BottomRight;
    // An edge goes no further than the picture's, nor past the opposite edge.
    if (l)
        left = std::clamp(left + delta.x(), 0, right - 1);
    if (r)
        right = std::clamp(right + delta.x(), left + 1, FPicture.width());
    if (t)
        top = std::clamp(top + delta.y(), 0, bottom - 1);
    if (b)
        bottom = std::clamp(bottom + delta.y(), top + 1, FPicture.height());
    QRect sized = WithAspect(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)), handle);
    // The aspect may push the rectangle past the picture: shrunk back from the kept corner.
    if (FAspect > 0 && !QRect(QPoint(), FPicture).contains(sized)) {
        const QRect inside = sized.intersected(QRect(QPoint(), FPicture));
        const double fit = std::min(double(inside.width()) / sized.width(), double(inside.height()) / sized.height());
        const QRect shrunk(sized.topLeft(), QSize(std::max(1, int(sized.width() * fit)), std::max(1, int(sized.height() * fit))));
        sized = WithAspect(shrunk, handle);
        if (l)
            sized.moveRight(right - 1);
        if (t)
            sized.moveBottom(bottom - 1);
    }
    FRect = Bounded(sized);
}
