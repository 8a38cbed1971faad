#include "Orientation.h"

TOrientation OrientationOf(int exifValue)
{
    return exifValue >= orNormal && exifValue <= orRotate270 ? static_cast<TOrientation>(exifValue) : orNormal;
}

bool SwapsSides(TOrientation orientation) { return orientation >= orTranspose && orientation <= orRotate270; }

QSize OrientedSize(QSize stored, TOrientation orientation) { return SwapsSides(orientation) ? stored.transposed() : stored; }

QTransform OrientationTransform(QSize stored, TOrientation orientation)
{
    const qreal w = stored.width();
    const qreal h = stored.height();
    // Each row of the matrix: where a stored point (x, y) lands, as m11 x + m21 y + dx and
    // m12 x + m22 y + dy.
    switch (orientation) {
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

QImage OrientedImage(const QImage& image, TOrientation orientation)
{
    switch (orientation) {
    case orNormal: return image;
    case orMirrorHorizontal: return image.mirrored(true, false);
    case orRotate180: return image.mirrored(true, true);
    case orMirrorVertical: return image.mirrored(false, true);
    default: break;
    }
    // Qt turns by exact quarter turns without resampling; the mirrored forms are a quarter
    // turn of the image mirrored first.
    const bool clockwise = orientation == orRotate90 || orientation == orTransverse;
    const QImage source = orientation == orTranspose || orientation == orTransverse ? image.mirrored(true, false) : image;
    return source.transformed(QTransform().rotate(clockwise ? 90 : 270));
}
