// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Turning, mirroring and cropping a JPEG without decoding it: TurboJPEG moves and drops the
// compressed blocks, so no pixel loses quality, and the EXIF block is brought in line with the new
// pixels (orientation, pixel dimensions, the embedded thumbnail). Or, where the pixels are to stay
// as they are, only the EXIF orientation is changed. Pure functions of the bytes; any thread.

#include "color/Orientation.h"

#include <QByteArray>
#include <QRect>
#include <QSize>

// A turn is one of the eight orientations: TurboJPEG's seven lossless operations (rotations
// clockwise) and orNormal, which moves no block. The turn that stands a photo with an EXIF
// orientation upright is that orientation; turns fold into one with TOrientation::Then, so that a
// save moves the blocks once.

// What to do when the picture's right or bottom edge is not a whole block of pixels (an MCU:
// 8 or 16 pixels, by the chroma subsampling) and the turn would move that edge to the top
// or left, where a partial block cannot stand.
enum class TEdgePolicy {
    Perfect, // refuse: the result says so and what Trim would drop
    Trim,    // drop the partial blocks of the edges that move
    TagOnly, // leave the pixels; change only the EXIF orientation
};

// Pixels that trimming drops, counted on the picture before the transform: columns at its
// right edge, rows at its bottom edge.
struct TEdgeLoss {
    int Columns = 0;
    int Rows = 0;
    bool operator==(const TEdgeLoss&) const = default;
};

struct TLosslessResult {
    // The new file; empty when Perfect was asked for and the edges do not allow it.
    QByteArray Jpeg;
    // The stored picture's size in the new file; as before for TagOnly and a refused Perfect.
    QSize Size;
    // What Trim dropped; for a refused Perfect, what Trim would drop.
    TEdgeLoss Loss;
    bool Done() const { return !Jpeg.isEmpty(); }
};

// Whether the turn keeps every pixel of the picture. Raises EInvalidGraphic for bytes that are
// not a JPEG TurboJPEG can transform.
bool PerfectPossible(const QByteArray& jpeg, TOrientation turn);
// What Trim would drop; nothing when the turn is perfect. Raises as PerfectPossible.
TEdgeLoss TrimLoss(const QByteArray& jpeg, TOrientation turn);

// Perfect and Trim turn the pixels and keep every other marker (EXIF, XMP, ICC profile,
// comments, JFIF). The turn is taken as the one from the stored pixels to the picture as it is
// to be shown (the window composes the upright turn with the user's turns), so an EXIF
// orientation tag is set to 1; PixelXDimension and PixelYDimension give the new size; the
// EXIF thumbnail is turned the same way, or removed when it cannot be turned whole.
// TagOnly turns the picture as shown now: the EXIF orientation becomes the current one followed
// by the turn. A tag that is there changes in place, every other byte of the file kept; a
// block without one gets it, and a file without EXIF a new block after its JFIF header.
// Raises EInvalidGraphic for bytes that are not a JPEG, a damaged one (TurboJPEG's warnings
// count: a lossless save must not bake damage in) or a failed turn, and
// EInvalidGraphicOperation when Trim would leave a side shorter than one block.
TLosslessResult TransformJpeg(const QByteArray& jpeg, TOrientation turn, TEdgePolicy policy);

// Where a lossless crop of a JPEG turned by a turn can begin. Its left and top edges lie on the
// block grid of the turned picture: the file's iMCU (8 or 16 pixels by the chroma subsampling,
// its sides swapped by a turn that swaps them), counted from the corner of what the crop can
// keep. A turn that would move the partial blocks of the right or bottom edge to the top or left
// drops them (as Trim does), so that area starts past them.
struct TCropGrid {
    QSize Picture; // the whole picture, turned
    QRect Area;    // what a crop can keep of it
    QSize Block;
    bool operator==(const TCropGrid&) const = default;
};

// The grid of the picture turned. Raises as PerfectPossible.
TCropGrid CropGridOf(const QByteArray& jpeg, TOrientation turn);
// The part of the rectangle within the grid's area, its left and top edges moved left and up
// onto the grid, its right and bottom edges where they were; empty when nothing of the area is
// in it. A rectangle in the coordinates of the turned picture.
QRect SnappedCrop(const QRect& rect, const TCropGrid& grid);
// The JPEG turned (as Trim turns it) and cropped to the rectangle, in the coordinates of the
// turned picture, snapped first: every block kept is byte for byte the file's, every marker is
// kept; the EXIF orientation tag becomes 1, the pixel dimensions the crop's size, and the EXIF
// thumbnail is made anew from the cropped picture. The result's size is the crop's. Raises as
// TransformJpeg, and EInvalidGraphicOperation for a rectangle that keeps nothing.
TLosslessResult CropJpeg(const QByteArray& jpeg, TOrientation turn, const QRect& rect);

// The segments of a JPEG carried into another JPEG made of its picture (saved under another
// name, re-encoded). The EXIF block of `source`, when it has one that can be read, goes into
// `jpeg` after its JFIF header, with its orientation tag set to 1 (the new pixels stand as they
// show), its pixel dimensions set to `size` and its thumbnail dropped (it would show the old
// picture); `jpeg` as it is otherwise.
QByteArray WithExifOf(const QByteArray& jpeg, const QByteArray& source, QSize size);
// The ICC profile in APP2 chunks after the file's first application segments; `jpeg` as it is
// for an empty profile. Raises EInvalidGraphicOperation for a profile too large for 255 chunks.
QByteArray WithIccProfile(const QByteArray& jpeg, const QByteArray& profile);
