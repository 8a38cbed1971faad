// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Not API: what the reading and the writing of metadata share about Exiv2 — its start (the XMP
// toolkit initialised once, with its lock; the formats behind ISO base media files enabled;
// its messages silenced), the mutex that every use of the XMP toolkit holds, the formats whose
// files are given to it, and the texts of what fails. Any thread (see metadata/Metadata.h).

#include <QByteArray>
#include <QString>
#include <exiv2/exiv2.hpp>
#include <exiv2/webpimage.hpp>
#include <mutex>
#include <string>

namespace MetadataAccess {

// Starts Exiv2 on the first call; every later call returns at once. Thread-safe.
void Start();

// Held by whoever parses or serialises XMP, the toolkit's own lock function included.
std::recursive_mutex& XmpMutex();

// Whether the bytes are a file of a picture format that Exiv2 is given: the JPEG, PNG, TIFF
// (with its camera RAW kin), WebP, ISO base media (JPEG XL, CR3) and older RAW containers; never
// a video container or a format the viewer does not show.
bool IsReadFormat(int type);
// Of those, the ones Exiv2 writes back into the file.
bool IsWrittenFormat(int type);
// Exiv2's type of the bytes, Exiv2::ImageType::none for anything it does not know.
int TypeOf(const QByteArray& file);

// The file opened from memory (the bytes are not copied and must outlive the image) with its
// metadata read; raises Exiv2's errors. The caller holds no lock: this takes XmpMutex.
Exiv2::Image::AutoPtr OpenAndRead(const QByteArray& file);

// The bytes of an EXIF block from its TIFF header on: "Exif\0\0" in front is passed over.
QByteArray TiffHeaderOn(const QByteArray& block);
// The XMP packet without the namespace signature that a JPEG's APP1 segment puts before it.
std::string XmpPacketOf(const QByteArray& block);

// Translated texts of this unit ("Metadata").
QString Tr(const char* text);
// The message of an error Exiv2 raised, or of a failure without one.
QString ReadError(const char* what);

} // namespace MetadataAccess
