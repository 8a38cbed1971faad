// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Not API: what the reading and the writing of metadata share about Exiv2 — its start (the XMP
// toolkit initialised once, with its lock and the program's own namespace; the formats behind
// ISO base media files enabled; its messages silenced), the mutex that every use of the XMP toolkit holds, the formats whose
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

// Exiv2's key of the pick flag, in the program's namespace (registered by Start).
inline constexpr char PickedKey[] = "Xmp.zarvenko.Picked";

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

// A file opened by Exiv2 from memory with its metadata read, and the bytes it reads (which must
// outlive it).
struct TOpenedImage {
    QByteArray Bytes;
    Exiv2::Image::AutoPtr Image;
};

// What the file is opened for. Exiv2 writes some formats in place (a TIFF's values changed
// where they stand, through a writable map of its memory): a file to be written is copied first,
// so that the caller's bytes never change.
enum class TOpenFor : uint8_t { Reading, Writing };

// Opens the file and reads its metadata; raises Exiv2's errors. The bytes are not copied for
// reading, but for a CRW file: Exiv2 0.27.6 reads its make and model with strlen, past the end of the file
// when the last text has no terminating zero (the proof-of-concept file of its security report
// GHSA-9mxq-4j5g-5wrp, found again by the metadata fuzz program under ASan); such a file is read
// from a copy that zero bytes follow. The caller holds no lock: this takes XmpMutex.
TOpenedImage OpenAndRead(const QByteArray& file, TOpenFor purpose = TOpenFor::Reading);

// The bytes of an EXIF block from its TIFF header on: "Exif\0\0" in front is passed over.
QByteArray TiffHeaderOn(const QByteArray& block);
// The XMP packet without the namespace signature that a JPEG's APP1 segment puts before it.
std::string XmpPacketOf(const QByteArray& block);

// Translated texts of this unit ("Metadata").
QString Tr(const char* text);
// The message of an error Exiv2 raised, or of a failure without one.
QString ReadError(const char* what);

} // namespace MetadataAccess
