// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Saving a picture's rating, colour label or orientation: the file is read, the metadata unit
// makes the new bytes (metadata/MetadataEdit.h) and the safe write puts them in place, so that
// on any failure the file (or its sidecar) stays as it was and the exception says why. Formats
// Exiv2 writes take the change in the file itself, unless a sidecar is asked for or the file
// cannot take it soundly (a damaged JPEG); the others (HEIF, AVIF, JPEG XL, camera RAW files)
// in their XMP sidecar: the one that exists, else
// "NAME.EXT.xmp". Any thread; the caller owns the file's name.

#include "metadata/MetadataEdit.h"

#include <QString>

enum class TMetadataPlace : uint8_t {
    InFile,  // the picture's own bytes, where its format allows it
    Sidecar, // always the XMP sidecar
};

// Where the change was written: the picture's path or its sidecar's. Raises EFileError when a
// file cannot be read or written (nothing changed then), EInvalidGraphic for a file or sidecar
// whose metadata cannot be read, EInvalidGraphicOperation for a change out of range.
QString SaveMetadataChange(const QString& path, const TMetadataChange& change, TMetadataPlace place = TMetadataPlace::InFile);
