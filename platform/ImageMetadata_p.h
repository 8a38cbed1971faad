// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Not API: what the picture classes read from a file's own chunks and boxes where their library
// does not hand it out: the colour profile and the EXIF block of PNG (iCCP, eXIf) and WebP
// (ICCP, EXIF) files, whether a HEIF file turns or mirrors its picture itself, and the
// orientation an EXIF block gives. Every length is checked against the data before it is
// followed; nothing here raises. Any thread.

#include <QByteArray>
#include <cstdint>

// Embedded colour profiles larger than this are ignored.
constexpr qsizetype MaxEmbeddedProfileBytes = qsizetype(16) << 20;

struct TEmbeddedMetadata {
    QByteArray IccProfile;   // empty for none, or one that cannot be had
    uint8_t Orientation = 1; // 1 (as stored) without an EXIF block or its orientation tag
};

TEmbeddedMetadata ReadPngMetadata(const QByteArray& data);
TEmbeddedMetadata ReadWebPMetadata(const QByteArray& data);

// Deflated data inflated, at most `limit` bytes of it; empty when it is damaged, cut short or
// longer (which `tooLong` tells apart, when given).
enum TDeflated : uint8_t { dfZlib, dfGzip };
QByteArray Inflated(const char* data, qsizetype size, qsizetype limit, TDeflated kind, bool* tooLong = nullptr);

// The orientation tag of IFD0 of an EXIF block that starts with the TIFF header or with
// "Exif\0\0" before it, read with libexif; 1 when there is none or it is out of range.
uint8_t ExifOrientation(const char* data, qsizetype size);

// Whether a HEIF file's item properties rotate (irot) or mirror (imir) a picture: libheif applies
// them while it decodes, and the EXIF orientation, which then repeats them, is not applied again.
bool HeifTransformsItself(const QByteArray& data);
