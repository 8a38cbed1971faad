// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The eight turns and mirrors of a picture: showing it as the camera meant it (the EXIF
// orientations), the turns the user gives it, and the lossless transforms of a JPEG's blocks are
// all elements of this one group. Values and pure functions of QtGui; any thread.

#include <QImage>
#include <QSize>
#include <QString>
#include <QTransform>

// The elements by their EXIF values: how the stored rows are turned or mirrored to show.
enum TOrientationValue : uint8_t {
    orNormal = 1,
    orMirrorHorizontal = 2,
    orRotate180 = 3,
    orMirrorVertical = 4,
    orTranspose = 5,  // mirrored across the top-left to bottom-right diagonal
    orRotate90 = 6,   // turned 90 degrees clockwise to show
    orTransverse = 7, // mirrored across the top-right to bottom-left diagonal
    orRotate270 = 8,  // turned 90 degrees counter-clockwise to show
};

// One of the eight turns.
class TOrientation {
public:
    constexpr TOrientation(TOrientationValue value = orNormal)
        : FValue(value)
    {
    }
    constexpr TOrientationValue Value() const { return FValue; }
    // The EXIF value, 1 to 8.
    constexpr int Exif() const { return FValue; }
    bool operator==(const TOrientation&) const = default;

    // This turn, then `next`, as one.
    TOrientation Then(TOrientation next) const;
    // The turn that undoes this one.
    TOrientation Inverse() const;
    // Whether the turn swaps width and height.
    bool SwapsSides() const { return FValue >= orTranspose; }
    // The turn in the user's words ("Turned 90° clockwise"; "Normal" for none).
    QString Text() const;

private:
    TOrientationValue FValue;
};

// The turn of an EXIF orientation value; a value outside 1..8 counts as orNormal.
TOrientation OrientationOf(int exifValue);
// The size of the stored picture once shown.
QSize OrientedSize(QSize stored, TOrientation orientation);
// Maps the stored picture's coordinates (0,0 to width,height) onto the shown picture's, so that
// a painter with this transform draws the stored image upright at the origin.
QTransform OrientationTransform(QSize stored, TOrientation orientation);
// A new image turned and mirrored to stand upright; the image itself for orNormal (no copy).
// Keeps the format and colour table; a null image when there is no memory for it.
QImage OrientedImage(const QImage& image, TOrientation orientation);
