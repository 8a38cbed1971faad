// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Not API: what the picture classes read from a file's own chunks and boxes where their library
// does not hand it out: the colour profile of PNG (iCCP) and WebP (ICCP) files, and whether a
// HEIF file turns or mirrors its picture itself. (Their EXIF, XMP and IPTC are the metadata
// unit's: metadata/Metadata.h.) Every length is checked against the data before it is followed;
// nothing here raises. Any thread.

#include <QByteArray>
#include <cstdint>

// Embedded colour profiles larger than this are ignored.
constexpr qsizetype MaxEmbeddedProfileBytes = qsizetype(16) << 20;

// The embedded profiles; empty for none, or one that cannot be had.
QByteArray ReadPngProfile(const QByteArray& data);
QByteArray ReadWebPProfile(const QByteArray& data);

// Deflated data inflated, at most `limit` bytes of it; empty when it is damaged, cut short or
// longer (which `tooLong` tells apart, when given).
enum TDeflated : uint8_t { dfZlib, dfGzip };
QByteArray Inflated(const char* data, qsizetype size, qsizetype limit, TDeflated kind, bool* tooLong = nullptr);

// Whether a HEIF file's item properties rotate (irot) or mirror (imir) a picture: libheif applies
// them while it decodes, and the EXIF orientation, which then repeats them, is not applied again.
bool HeifTransformsItself(const QByteArray& data);
