// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Showing a picture as the camera meant it: the eight EXIF orientations as turns and mirrors of
// the stored pixels. Pure functions of QtGui; any thread.

#include <QImage>
#include <QSize>
#include <QTransform>

// The EXIF values: how the stored rows must be turned or mirrored to stand upright.
enum TOrientation : uint8_t {
    orNormal = 1,
    orMirrorHorizontal = 2,
    orRotate180 = 3,
    orMirrorVertical = 4,
    orTranspose = 5,  // mirrored across the top-left to bottom-right diagonal
    orRotate90 = 6,   // turned 90 degrees clockwise to show
    orTransverse = 7, // mirrored across the top-right to bottom-left diagonal
    orRotate270 = 8,  // turned 90 degrees counter-clockwise to show
};

// A value outside 1..8 counts as orNormal.
TOrientation OrientationOf(int exifValue);
// The picture turned by `first`, then by `second`, as one orientation.
TOrientation ComposedOrientation(TOrientation first, TOrientation second);
// The orientation that turns it back.
TOrientation InverseOrientation(TOrientation orientation);
// Whether the orientation swaps width and height.
bool SwapsSides(TOrientation orientation);
// The size of the stored picture once shown.
QSize OrientedSize(QSize stored, TOrientation orientation);
// Maps the stored picture's coordinates (0,0 to width,height) onto the shown picture's, so that
// a painter with this transform draws the stored image upright at the origin.
QTransform OrientationTransform(QSize stored, TOrientation orientation);
// A new image turned and mirrored to stand upright; the image itself for orNormal (no copy).
// Keeps the format and colour table; a null image when there is no memory for it.
QImage OrientedImage(const QImage& image, TOrientation orientation);
