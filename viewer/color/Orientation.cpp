// SPDX-License-Identifier: GPL-2.0-or-later
#include "color/Orientation.h"

#include "PixelMemory.h"

#include <QCoreApplication>
#include <algorithm>
#include <cstring>

TOrientation OrientationOf(int exifValue)
{
    return exifValue >= orNormal && exifValue <= orRotate270 ? TOrientation(static_cast<TOrientationValue>(exifValue)) : orNormal;
}

QSize OrientedSize(QSize stored, TOrientation orientation) { return orientation.SwapsSides() ? stored.transposed() : stored; }

QTransform OrientationTransform(QSize stored, TOrientation orientation)
{
    const qreal w = stored.width();
    const qreal h = stored.height();
    // Each row of the matrix: where a stored point (x, y) lands, as m11 x + m21 y + dx and
    // m12 x + m22 y + dy.
    switch (orientation.Value()) {
    case orMirrorHorizontal: return QTransform(-1, 0, 0, 1, w, 0);
    case orRotate180: return QTransform(-1, 0, 0, -1, w, h);
    case orMirrorVertical: return QTransform(1, 0, 0, -1, 0, h);
    case orTranspose: return QTransform(0, 1, 1, 0, 0, 0);
    case orRotate90: return QTransform(0, 1, -1, 0, h, 0);
    case orTransverse: return QTransform(0, -1, -1, 0, h, w);
    case orRotate270: return QTransform(0, -1, 1, 0, 0, w);
    case orNormal: break;
    }
    return QTransform();
}

namespace {

// An orientation's turn of the plane, as the linear part of OrientationTransform: a stored point
// (x, y) goes to (M11 x + M21 y, M12 x + M22 y).
struct TTurnMatrix {
    int M11, M12, M21, M22;
    bool operator==(const TTurnMatrix&) const = default;
};

// By EXIF value, from 1.
constexpr TTurnMatrix TurnMatrices[] = {
    { 1, 0, 0, 1 }, { -1, 0, 0, 1 }, { -1, 0, 0, -1 }, { 1, 0, 0, -1 }, { 0, 1, 1, 0 }, { 0, 1, -1, 0 }, { 0, -1, -1, 0 }, { 0, -1, 1, 0 },
};

TTurnMatrix MatrixOf(TOrientation orientation) { return TurnMatrices[orientation.Exif() - 1]; }

TOrientation OrientationOfMatrix(const TTurnMatrix& matrix)
{
    for (int value = 1; value <= 8; ++value)
        if (TurnMatrices[value - 1] == matrix)
            return OrientationOf(value);
    return orNormal;
}

QString Tr(const char* text) { return QCoreApplication::translate("Orientation", text); }

} // namespace

TOrientation TOrientation::Then(TOrientation next) const
{
    // Points are rows, so the first turn's matrix comes first in the product.
    const TTurnMatrix a = MatrixOf(*this), b = MatrixOf(next);
    return OrientationOfMatrix({ a.M11 * b.M11 + a.M12 * b.M21, a.M11 * b.M12 + a.M12 * b.M22, a.M21 * b.M11 + a.M22 * b.M21,
        a.M21 * b.M12 + a.M22 * b.M22 });
}

TOrientation TOrientation::Inverse() const
{
    // A turn's matrix is orthogonal: its inverse is its transpose.
    const TTurnMatrix m = MatrixOf(*this);
    return OrientationOfMatrix({ m.M11, m.M21, m.M12, m.M22 });
}

QString TOrientation::Text() const
{
    switch (FValue) {
    case orNormal: return Tr(QT_TRANSLATE_NOOP("Orientation", "Normal"));
    case orMirrorHorizontal: return Tr(QT_TRANSLATE_NOOP("Orientation", "Mirrored"));
    case orRotate180: return Tr(QT_TRANSLATE_NOOP("Orientation", "Turned 180°"));
    case orMirrorVertical: return Tr(QT_TRANSLATE_NOOP("Orientation", "Turned 180°, mirrored"));
    case orTranspose: return Tr(QT_TRANSLATE_NOOP("Orientation", "Turned 90° clockwise, mirrored"));
    case orRotate90: return Tr(QT_TRANSLATE_NOOP("Orientation", "Turned 90° clockwise"));
    case orTransverse: return Tr(QT_TRANSLATE_NOOP("Orientation", "Turned 90° counter-clockwise, mirrored"));
    case orRotate270: return Tr(QT_TRANSLATE_NOOP("Orientation", "Turned 90° counter-clockwise"));
    }
    return QString();
}

namespace {

// Copies every shown pixel from its stored place. The stored pixel of shown (x, y) lies at
// origin + x * stepX + y * stepY bytes into the stored image; the copy goes in square tiles, so
// that a quarter turn reads each stored row's bytes while they are still in the cache.
template <int Bytes>
void CopyOriented(const QImage& stored, QImage& shown, TOrientation orientation)
{
    const qsizetype last = stored.width() - 1;
    const qsizetype bottom = stored.height() - 1;
    const qsizetype row = stored.bytesPerLine();
    qsizetype origin = 0, stepX = Bytes, stepY = row;
    switch (orientation.Value()) {
    case orMirrorHorizontal: origin = last * Bytes, stepX = -Bytes, stepY = row; break;
    case orRotate180: origin = bottom * row + last * Bytes, stepX = -Bytes, stepY = -row; break;
    case orMirrorVertical: origin = bottom * row, stepX = Bytes, stepY = -row; break;
    case orTranspose: origin = 0, stepX = row, stepY = Bytes; break;
    case orRotate90: origin = bottom * row, stepX = -row, stepY = Bytes; break;
    case orTransverse: origin = bottom * row + last * Bytes, stepX = -row, stepY = -Bytes; break;
    case orRotate270: origin = last * Bytes, stepX = row, stepY = -Bytes; break;
    case orNormal: break;
    }
    constexpr int Tile = 32;
    const uchar* const base = stored.constBits() + origin;
    for (int top = 0; top < shown.height(); top += Tile)
        for (int left = 0; left < shown.width(); left += Tile) {
            const int right = std::min(left + Tile, shown.width());
            for (int y = top; y < std::min(top + Tile, shown.height()); ++y) {
                uchar* to = shown.scanLine(y) + qsizetype(left) * Bytes;
                const uchar* from = base + left * stepX + y * stepY;
                for (int x = left; x < right; ++x, to += Bytes, from += stepX)
                    std::memcpy(to, from, Bytes);
            }
        }
}

} // namespace

QImage OrientedImage(const QImage& image, TOrientation orientation)
{
    if (orientation == orNormal || image.isNull())
        return image;
    const int bytes = image.depth() / 8;
    if (image.depth() % 8 != 0 || (bytes != 1 && bytes != 3 && bytes != 4)) {
        // Other depths (1-bit, 16-bit) go through Qt: exact quarter turns, the mirrored forms
        // a quarter turn of the image mirrored first.
        if (!orientation.SwapsSides())
            return image.mirrored(orientation != orMirrorVertical, orientation != orMirrorHorizontal);
        const bool clockwise = orientation == orRotate90 || orientation == orTransverse;
        const QImage source = orientation == orTranspose || orientation == orTransverse ? image.mirrored(true, false) : image;
        return source.transformed(QTransform().rotate(clockwise ? 90 : 270));
    }
    const QSize size = OrientedSize(image.size(), orientation);
    // Memory from the system in large pages: a photo's worth of small pages costs more to fault
    // in than the copy itself.
    QImage shown = AllocateZeroedImage(size.width(), size.height(), (qsizetype(size.width()) * bytes + 3) & ~qsizetype(3), image.format());
    if (shown.isNull())
        return QImage();
    shown.setColorTable(image.colorTable());
    shown.setDotsPerMeterX(orientation.SwapsSides() ? image.dotsPerMeterY() : image.dotsPerMeterX());
    shown.setDotsPerMeterY(orientation.SwapsSides() ? image.dotsPerMeterX() : image.dotsPerMeterY());
    switch (bytes) {
    case 1: CopyOriented<1>(image, shown, orientation); break;
    case 3: CopyOriented<3>(image, shown, orientation); break;
    default: CopyOriented<4>(image, shown, orientation); break;
    }
    return shown;
}
