// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What a JPEG says about how its picture is meant to be shown and what it was: the EXIF
// orientation, the embedded ICC colour profile and the colour model of the stored components,
// and the facts of its EXIF, XMP and IPTC. Read from the compressed bytes alone, without decoding
// a pixel: the library reads the header and keeps the metadata segments, whose payloads go to
// the metadata unit (metadata/Metadata.h). Every call uses only its own decompressor, so it may
// run on any thread.

#include "metadata/Metadata.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>

class TJPEGImage;

// The components as stored: gray, colour (YCbCr or RGB), or four ink components.
enum TJPEGColorModel : uint8_t { cmUnknown, cmGray, cmColor, cmCMYK, cmYCCK };

struct TPictureMetadata {
    // The EXIF orientation, 1 to 8; 1 (the rows as stored) when the picture has no EXIF block,
    // or a damaged one, or a value out of range.
    uint8_t Orientation = 1;
    // The embedded ICC profile reassembled from its APP2 chunks; empty when there is none, when
    // the chunks do not fit together, or when the header cannot be read.
    QByteArray IccProfile;
    TJPEGColorModel ColorModel = cmUnknown;
    // Four-component samples are stored inverted (255 for no ink), as an Adobe APP14 marker says.
    bool AdobeInverted = false;
    // The EXIF, XMP and IPTC of the file; their orientation is the one above.
    TMetadata Facts;
};

// How much of the metadata is read: everything, or what showing the picture takes (the
// orientation, the profile, the colour model and the EXIF block with its thumbnail), which leaves
// out the XMP packet and the IPTC datasets. Parsing an XMP packet costs several times what the
// rest of the header does (3 ms of a photo editor's history, measured), on the window's thread
// when a picture is opened, and holds the lock that every thread's XMP takes.
enum class TMetadataReach : uint8_t { Everything, ForShowing };

// Never raises: what cannot be read takes its default.
TPictureMetadata ReadPictureMetadata(const uint8_t* data, size_t size, TMetadataReach reach = TMetadataReach::Everything);
// The image's compressed bytes read in place: neither the stream's position nor its bytes move.
// Empty metadata for an image without compressed data.
TPictureMetadata ReadPictureMetadata(const TJPEGImage& image, TMetadataReach reach = TMetadataReach::Everything);

// The small JPEG picture that a camera stores in the EXIF block (the thumbnail of IFD1), its
// bytes as stored (ReadPictureMetadata's Facts.ExifThumbnail); empty when there is none, the
// block is damaged or the header cannot be read. Never raises. Nothing is decoded: the bytes
// may be anything a JPEG can be.
QByteArray ReadExifThumbnail(const uint8_t* data, size_t size);
