// SPDX-License-Identifier: GPL-2.0-or-later
#include "JPEGMetadata.h"

#include "JPEGCodec_p.h"

#include <libexif/exif-data.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

constexpr int ExifMarker = JPEG_APP0 + 1;
constexpr int IccMarker = JPEG_APP0 + 2;
constexpr unsigned MaxMarkerLength = 0xFFFF;
// "Exif" and two zero bytes open the APP1 segment that holds the EXIF block.
constexpr char ExifSignature[6] = { 'E', 'x', 'i', 'f', 0, 0 };

struct TExifDeleter {
    void operator()(ExifData* exif) const { exif_data_unref(exif); }
};

struct TMallocDeleter {
    void operator()(void* memory) const { std::free(memory); }
};

// Whether an APP1 payload is an EXIF block. The payload is one marker segment, so never more
// than 65533 bytes reach libexif.
bool IsExifBlock(const uint8_t* payload, unsigned length)
{
    return length >= sizeof ExifSignature && length <= MaxMarkerLength
        && std::memcmp(payload, ExifSignature, sizeof ExifSignature) == 0;
}

// The orientation tag of IFD0 in an APP1 payload, or 0 when the payload is not an EXIF block; a
// block libexif cannot make sense of gives no orientation tag.
uint8_t ExifOrientation(const uint8_t* payload, unsigned length)
{
    if (!IsExifBlock(payload, length))
        return 0;
    std::unique_ptr<ExifData, TExifDeleter> exif(exif_data_new());
    if (!exif)
        return 1;
    // Read as it is: no mandatory tags added, no tags dropped or repaired.
    exif_data_unset_option(exif.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    exif_data_load_data(exif.get(), payload, length);
    ExifContent* ifd0 = exif->ifd[EXIF_IFD_0];
    const ExifEntry* entry = ifd0 ? exif_content_get_entry(ifd0, EXIF_TAG_ORIENTATION) : nullptr;
    if (!entry || entry->format != EXIF_FORMAT_SHORT || entry->components < 1 || !entry->data || entry->size < 2)
        return 1;
    const unsigned value = exif_get_short(entry->data, exif_data_get_byte_order(exif.get()));
    return value >= 1 && value <= 8 ? static_cast<uint8_t>(value) : 1;
}

// The compressed thumbnail of an APP1 payload's EXIF block; libexif keeps it only when the
// offset and length that IFD1 gives lie inside the block.
QByteArray ExifThumbnail(const uint8_t* payload, unsigned length)
{
    if (!IsExifBlock(payload, length))
        return QByteArray();
    std::unique_ptr<ExifData, TExifDeleter> exif(exif_data_new());
    if (!exif)
        return QByteArray();
    exif_data_unset_option(exif.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    exif_data_load_data(exif.get(), payload, length);
    if (!exif->data || exif->size == 0)
        return QByteArray();
    return QByteArray(reinterpret_cast<const char*>(exif->data), static_cast<qsizetype>(exif->size));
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

// The header with the APP1 and APP2 segments kept, then the ICC profile. Raises EJPEG for a
// header the library refuses.
void ReadHeader(TCodec& codec, const uint8_t* data, size_t size, TPictureMetadata& metadata)
{
    jpeg_decompress_struct& d = codec.Decompressor();
    InLibrary(codec.Error(), [&] {
        jpeg_mem_src(&d, data, static_cast<unsigned long>(size));
        jpeg_save_markers(&d, ExifMarker, MaxMarkerLength);
        jpeg_save_markers(&d, IccMarker, MaxMarkerLength);
        jpeg_read_header(&d, TRUE);
    });
    for (jpeg_saved_marker_ptr marker = d.marker_list; marker; marker = marker->next) {
        if (marker->marker != ExifMarker)
            continue;
        if (const uint8_t orientation = ExifOrientation(marker->data, marker->data_length)) {
            metadata.Orientation = orientation;
            break;
        }
    }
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

TPictureMetadata ReadPictureMetadata(const uint8_t* data, size_t size)
{
    TPictureMetadata metadata;
    if (!data || size == 0)
        return metadata;
    try {
        TCodec codec(ckDecompress, nullptr);
        ReadHeader(codec, data, size, metadata);
    } catch (...) {
        // A header the library refuses, or no memory: the defaults.
        metadata = {};
    }
    return metadata;
}

TPictureMetadata ReadPictureMetadata(const TJPEGImage& image)
{
    const TJPEGData* shared = image.SharedData();
    if (!shared || !shared->CompressedStream)
        return {};
    TMemoryStream& stream = *shared->CompressedStream;
    return ReadPictureMetadata(stream.Memory(), static_cast<size_t>(stream.Size()));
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
        for (jpeg_saved_marker_ptr marker = d.marker_list; marker; marker = marker->next)
            if (marker->marker == ExifMarker && IsExifBlock(marker->data, marker->data_length))
                return ExifThumbnail(marker->data, marker->data_length);
    } catch (...) {
        // A header the library refuses, or no memory: no thumbnail.
    }
    return QByteArray();
}
