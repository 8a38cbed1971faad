// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Writing metadata back through Exiv2: a rating, a colour label, the pick flag and an orientation
// set in a file's own XMP and EXIF (the new file's bytes: a JPEG's compressed data, and every
// segment that is no metadata, stay byte for byte; a JPEG XL's codestream too, its "xml " box
// written by this unit), or in an XMP sidecar's packet, which keeps every other value it held; and a JPEG's EXIF block brought in line with pixels that were turned
// without loss. Pure functions of bytes: the caller writes the result safely. Any thread (see
// metadata/Metadata.h for Exiv2's start and its XMP lock).

#include "metadata/Metadata.h"

#include <QByteArray>
#include <QSize>
#include <cstdint>
#include <optional>

// What to change; what is not given stays as it is.
struct TMetadataChange {
    std::optional<int> Rating;          // xmp:Rating: RejectedRating (-1), 0 (not rated) to 5
    std::optional<TColorLabel> Label;   // xmp:Label by its name; None removes it (Other is refused)
    std::optional<uint8_t> Orientation; // 1 to 8: the EXIF orientation (and tiff:Orientation in XMP)
    std::optional<bool> Picked;         // zarvenko:Picked; false removes it
};

// Whether the change can be written into the file itself: its format is one Exiv2 writes (JPEG,
// PNG, TIFF and the RAW files built on it, WebP), or JPEG XL, whose XMP alone is written (an
// orientation lies in its codestream: that change is refused). Others take a sidecar.
bool CanWriteInFile(const QByteArray& file);

// The file with the change, read back before it is given: it must hold the change, and a JPEG
// every segment that is no metadata and its compressed data as they were. Raises
// EInvalidGraphicOperation for a change out of range, a format that is not written or new bytes
// that are not sound (a damaged JPEG whose stray bytes Exiv2 drops: its sidecar takes the change
// then), EInvalidGraphic for a file whose metadata cannot be read, EOutOfMemory.
QByteArray WithMetadataChange(const QByteArray& file, const TMetadataChange& change);

// An XMP sidecar's packet with the change: `sidecar` is the existing sidecar's bytes (empty for
// a new one). Raises as WithMetadataChange; a sidecar that cannot be read is EInvalidGraphic.
QByteArray SidecarWithChange(const QByteArray& sidecar, const TMetadataChange& change);

// What the lossless turns change in a JPEG's EXIF block.
struct TExifUpdate {
    std::optional<uint8_t> Orientation;
    bool OrientationOnlyWhereSet = false; // changes the tag only in a block that has one
    // PixelXDimension and PixelYDimension, where the block has them, in the width they have.
    std::optional<QSize> PixelSize;
    // The JPEG thumbnail of IFD1 in place of the old one; empty removes the thumbnail.
    std::optional<QByteArray> Thumbnail;
};

// An APP1 payload (from "Exif\0\0" on) with the update, "Exif\0\0" first. Where the update
// leaves the block's layout as it is (a value changed in its place), every other byte stays, so
// that a maker note that points into the block keeps working; otherwise the block is laid out
// anew. An empty payload gives a new block (big-endian). Raises EInvalidGraphic for a block
// Exiv2 finds nothing in: saving what it read would throw the camera's block away.
QByteArray UpdatedExifBlock(const QByteArray& payload, const TExifUpdate& update);
