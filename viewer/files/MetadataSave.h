// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Saving a picture's rating, colour label, pick flag or orientation: the file is read, the
// metadata unit makes the new bytes (metadata/MetadataEdit.h) and the safe write puts them in
// place, so that on any failure the file (or its sidecar) stays as it was and the exception says
// why. Formats the metadata unit writes take the change in the file itself, unless a sidecar is
// asked for or the file cannot take it soundly (a damaged JPEG); the others (HEIF, AVIF, camera
// RAW files, bitmaps) in their XMP sidecar.
//
// A sidecar is named in one of two ways, as the user chooses: "NAME.xmp" or "NAME.EXT.xmp". Both
// are read: the one of the chosen name when it exists, else the other. A change goes into the one
// of the chosen name; when only the other exists, the new sidecar starts as a copy of it, so that
// it holds every value the other had (which stays as it was). Any thread; the caller owns the
// file's name.

#include "metadata/MetadataEdit.h"

#include <QString>

enum class TMetadataPlace : uint8_t {
    InFile,  // the picture's own bytes, where its format allows it
    Sidecar, // always the XMP sidecar
};

enum class TSidecarNaming : uint8_t {
    BaseName, // "photo.xmp"
    FullName, // "photo.jpg.xmp"
};

// The sidecar of the chosen name, whether it exists or not.
QString SidecarPath(const QString& picturePath, TSidecarNaming naming);
// The sidecar that is read for the picture: the one of the chosen name, else the other; empty
// when neither exists.
QString ExistingSidecar(const QString& picturePath, TSidecarNaming naming);

// The sidecars of the picture that exist, of either name.
QStringList ExistingSidecars(const QString& picturePath);
// The name a sidecar of the picture takes when the picture takes another name: its name of the
// same kind for the new one ("a.jpg.xmp" for "b.jpg" is "b.jpg.xmp", "a.xmp" is "b.xmp").
QString SidecarNameFor(const QString& sidecar, const QString& picturePath, const QString& newPictureName);

// Where the change was written: the picture's path or its sidecar's. Raises EFileError when a
// file cannot be read or written (nothing changed then), EInvalidGraphic for a file or sidecar
// whose metadata cannot be read, EInvalidGraphicOperation for a change out of range.
QString SaveMetadataChange(const QString& path, const TMetadataChange& change, TMetadataPlace place = TMetadataPlace::InFile,
    TSidecarNaming naming = TSidecarNaming::BaseName);

// The whole file, for its metadata: refused before it is read when it is no regular file (a FIFO
// would block the read) or larger than the metadata unit takes (EFileError).
QByteArray ReadFileForMetadata(const QString& path);
// The same, or nothing when the file cannot be read for it: for metadata carried along into
// another file (Save As, export), which goes without it.
QByteArray ReadFileForMetadataOrNothing(const QString& path);
