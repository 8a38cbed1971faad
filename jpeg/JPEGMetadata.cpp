// SPDX-License-Identifier: GPL-2.0-or-later
#include "JPEGMetadata.h"

#include "JPEGCodec_p.h"

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

constexpr int ExifMarker = JPEG_APP0 + 1;
constexpr int IccMarker = JPEG_APP0 + 2;
constexpr int IptcMarker = JPEG_APP0 + 13;
constexpr unsigned MaxMarkerLength = 0xFFFF;
// What opens the APP1 segments of the EXIF block and of the XMP packet, and the APP13 segments
// of Photoshop's resources, each with its terminating zero.
constexpr char ExifSignature[6] = { 'E', 'x', 'i', 'f', 0, 0 };
constexpr char XmpSignature[] = "http://ns.adobe.com/xap/1.0/";
constexpr char PhotoshopSignature[] = "Photoshop 3.0";

struct TMallocDeleter {
    void operator()(void* memory) const { std::free(memory); }
};

bool StartsWith(const jpeg_saved_marker_ptr marker, const char* signature, size_t length)
{
    return marker->data_length >= length && std::memcmp(marker->data, signature, length) == 0;
}

QByteArray Payload(const jpeg_saved_marker_ptr marker)
{
    return QByteArray(reinterpret_cast<const char*>(marker->data), static_cast<qsizetype>(marker->data_length));
}

// The payloads of the metadata segments the library kept: the first EXIF block and the first
// XMP packet (APP1), and the Photoshop resources of the APP13 segments, joined in their order
// (a resource may run on into the next segment).
TMetadataBlocks MetadataBlocks(const jpeg_decompress_struct& d)
{
    TMetadataBlocks blocks;
    for (jpeg_saved_marker_ptr marker = d.marker_list; marker; marker = marker->next) {
        if (marker->marker == ExifMarker && blocks.Exif.isEmpty() && StartsWith(marker, ExifSignature, sizeof ExifSignature))
            blocks.Exif = Payload(marker);
        else if (marker->marker == ExifMarker && blocks.Xmp.isEmpty() && StartsWith(marker, XmpSignature, sizeof XmpSignature))
            blocks.Xmp = Payload(marker);
        else if (marker->marker == IptcMarker && StartsWith(marker, PhotoshopSignature, sizeof PhotoshopSignature))
            blocks.Iptc.append(Payload(marker).mid(sizeof PhotoshopSignature));
    }
    return blocks;
}

TJPEGColorModel ColorModelOf(J_COLOR_SPACE space)
{
    switch (space) {
    case JCS_GRAYSCALE: return cmGray;
    case JCS_YCbCr:
    case JCS_RGB: return cmColor;
    case JCS_CMYK: return cmCMYK;
    case JCS_YCCK: return cmYCCK;
    default: return cmUnknown;
    }
}

// The header with the APP1, APP2 and APP13 segments kept, then the metadata and the ICC
// profile. Raises EJPEG for a header the library refuses.
void ReadHeader(TCodec& codec, const uint8_t* data, size_t size, TPictureMetadata& metadata, TMetadataReach reach)
{
    jpeg_decompress_struct& d = codec.Decompressor();
    InLibrary(codec.Error(), [&] {
        jpeg_mem_src(&d, data, static_cast<unsigned long>(size));
        jpeg_save_markers(&d, ExifMarker, MaxMarkerLength);
        jpeg_save_markers(&d, IccMarker, MaxMarkerLength);
        if (reach == TMetadataReach::Everything)
            jpeg_save_markers(&d, IptcMarker, MaxMarkerLength);
        jpeg_read_header(&d, TRUE);
    });
    TMetadataBlocks blocks = MetadataBlocks(d);
    if (reach == TMetadataReach::ForShowing)
        blocks.Xmp.clear();
    metadata.Facts = ReadMetadata(blocks);
    metadata.Orientation = metadata.Facts.Orientation;
    metadata.ColorModel = ColorModelOf(d.jpeg_color_space);
    metadata.AdobeInverted = (metadata.ColorModel == cmCMYK || metadata.ColorModel == cmYCCK) && d.saw_Adobe_marker;

    // The library checks the chunks' numbering and count, and gives nothing when they disagree.
    JOCTET* profile = nullptr;
    unsigned length = 0;
    InLibrary(codec.Error(), [&] { jpeg_read_icc_profile(&d, &profile, &length); });
    const std::unique_ptr<JOCTET, TMallocDeleter> owner(profile);
    if (profile && length > 0)
        metadata.IccProfile = QByteArray(reinterpret_cast<const char*>(profile), static_cast<qsizetype>(length));
}

} // namespace

TPictureMetadata ReadPictureMetadata(const uint8_t* data, size_t size, TMetadataReach reach)
{
    TPictureMetadata metadata;
    if (!data || size == 0)
        return metadata;
    try {
        TCodec codec(ckDecompress, nullptr);
        ReadHeader(codec, data, size, metadata, reach);
    } catch (...) {
        // A header the library refuses, or no memory: the defaults.
        metadata = {};
    }
    return metadata;
}

TPictureMetadata ReadPictureMetadata(const TJPEGImage& image, TMetadataReach reach)
{
    const TJPEGData* shared = image.SharedData();
    if (!shared || !shared->CompressedStream)
        return {};
    TMemoryStream& stream = *shared->CompressedStream;
    return ReadPictureMetadata(stream.Memory(), static_cast<size_t>(stream.Size()), reach);
}

QByteArray ReadExifThumbnail(const uint8_t* data, size_t size)
{
    if (!data || size == 0)
        return QByteArray();
    try {
        TCodec codec(ckDecompress, nullptr);
        jpeg_decompress_struct& d = codec.Decompressor();
        InLibrary(codec.Error(), [&] {
            jpeg_mem_src(&d, data, static_cast<unsigned long>(size));
            jpeg_save_markers(&d, ExifMarker, MaxMarkerLength);
            jpeg_read_header(&d, TRUE);
        });
        TMetadataBlocks blocks = MetadataBlocks(d);
        blocks.Xmp.clear();
        return ReadMetadata(blocks).ExifThumbnail;
    } catch (...) {
        // A header the library refuses, or no memory: no thumbnail.
    }
    return QByteArray();
}
