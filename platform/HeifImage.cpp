// SPDX-License-Identifier: GPL-2.0-or-later
#include "HeifImage.h"

#include "AvifSequence_p.h"
#include "Bitmap.h"
#include "Consts.h"
#include "Exceptions.h"
#include "ImageMetadata_p.h"
#include "PixelMemory.h"
#include "RowBands_p.h"

#include <libheif/heif.h>

#include <QList>
#include <cmath>
#include <mutex>
#include <vector>

DEFINE_CLASS_INFO(THeifImage, TRasterImage)
DEFINE_CLASS_INFO(TAvifImage, THeifImage)

namespace {

struct TContextDeleter {
    void operator()(heif_context* context) const { heif_context_free(context); }
};
struct THandleDeleter {
    void operator()(const heif_image_handle* handle) const { heif_image_handle_release(handle); }
};
struct TImageDeleter {
    void operator()(const heif_image* image) const { heif_image_release(image); }
};
struct TOptionsDeleter {
    void operator()(heif_decoding_options* options) const { heif_decoding_options_free(options); }
};
using THeifHandle = std::unique_ptr<const heif_image_handle, THandleDeleter>;
using THeifPixels = std::unique_ptr<const heif_image, TImageDeleter>;

// The library's own words are added to the class's message.
[[noreturn]] void Refuse(const QString& format, const heif_error& error)
{
    throw EInvalidGraphic(Format(SInvalidImageBecause(), { format, QString::fromUtf8(error.message) }));
}

// A file opened by libheif over bytes that outlive it (they are not copied), with its top-level
// images, the primary first.
class THeifFile {
public:
    THeifFile(const QByteArray& data, const QString& format)
        : FFormat(format)
    {
        static std::once_flag started;
        std::call_once(started, [] { heif_init(nullptr); });
        FContext.reset(heif_context_alloc());
        if (!FContext)
            throw EOutOfMemory();
        // No side of a picture within the bitmap limit is longer than this; libheif checks
        // sizes against it as it parses, before it allocates for them.
        const double side = std::sqrt(double(TBitmap::MaxBytes()) / 4);
        heif_context_set_maximum_image_size_limit(FContext.get(), int(std::clamp(side, 1.0, double(INT_MAX))));
        Check(heif_context_read_from_memory_without_copy(FContext.get(), data.constData(), size_t(data.size()), nullptr));
        const int count = heif_context_get_number_of_top_level_images(FContext.get());
        if (count <= 0)
            throw EInvalidGraphic(Format(SInvalidImage(), { FFormat }));
        FIds.resize(size_t(count));
        FIds.resize(size_t(heif_context_get_list_of_top_level_image_IDs(FContext.get(), FIds.data(), count)));
        heif_item_id primary = 0;
        Check(heif_context_get_primary_image_ID(FContext.get(), &primary));
        const auto at = std::find(FIds.begin(), FIds.end(), primary);
        if (at == FIds.end())
            throw EInvalidGraphic(Format(SInvalidImage(), { FFormat }));
        std::rotate(FIds.begin(), at, at + 1);
    }

    int Count() const { return int(FIds.size()); }

    THeifHandle Handle(int index) const
    {
        if (index < 0 || index >= Count())
            throw EInvalidGraphic(Format(SInvalidImage(), { FFormat }));
        heif_image_handle* handle = nullptr;
        Check(heif_context_get_image_handle(FContext.get(), FIds[size_t(index)], &handle));
        return THeifHandle(handle);
    }

    void Check(const heif_error& error) const
    {
        if (error.code == heif_error_Memory_allocation_error)
            throw EOutOfMemory();
        if (error.code != heif_error_Ok)
            Refuse(FFormat, error);
    }

private:
    QString FFormat;
    std::unique_ptr<heif_context, TContextDeleter> FContext;
    std::vector<heif_item_id> FIds;
};

QSize SizeOf(const heif_image_handle* handle)
{
    return QSize(heif_image_handle_get_width(handle), heif_image_handle_get_height(handle));
}

bool Deep(const heif_image_handle* handle) { return heif_image_handle_get_luma_bits_per_pixel(handle) > 8; }

QByteArray ColourProfile(const heif_image_handle* handle)
{
    const heif_color_profile_type type = heif_image_handle_get_color_profile_type(handle);
    if (type != heif_color_profile_type_prof && type != heif_color_profile_type_rICC)
        return QByteArray();
    const size_t size = heif_image_handle_get_raw_color_profile_size(handle);
    if (size == 0 || size > size_t(MaxEmbeddedProfileBytes))
        return QByteArray();
    QByteArray profile(qsizetype(size), Qt::Uninitialized);
    if (heif_image_handle_get_raw_color_profile(handle, profile.data()).code != heif_error_Ok)
        return QByteArray();
    return profile;
}

// 16-bit samples with `bits` significant, red, green, blue (and alpha), rounded to 8 bits into
// Format_RGB32 or Format_ARGB32.
QImage RoundedToEightBits(const heif_image* pixels, int width, int height, int bits, bool alpha)
{
    int stride = 0;
    const uint8_t* plane = heif_image_get_plane_readonly(pixels, heif_channel_interleaved, &stride);
    if (!plane)
        return QImage();
    QImage image = AllocateZeroedImage(width, height, qsizetype(width) * 4, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull())
        throw EOutOfMemory();
    // Each value's nearest 8-bit one, from a table: a division a sample would cost more. Values
    // past the bits (which a damaged file may hold) count as the largest.
    const uint32_t top = (1u << bits) - 1;
    std::vector<uchar> eight(65536);
    for (uint32_t v = 0; v < eight.size(); ++v)
        eight[v] = uchar((std::min(v, top) * 255 + top / 2) / top);
    const auto at = [table = eight.data()](uint16_t v) { return uint32_t(table[v]); };
    const int channels = alpha ? 4 : 3;
    ForEachRowBand(height, qsizetype(width) * height, [&](int first, int last) {
        for (int y = first; y < last; ++y) {
            const auto* in = reinterpret_cast<const uint16_t*>(plane + qsizetype(y) * stride);
            auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < width; ++x, in += channels)
                out[x] = (alpha ? at(in[3]) : 255u) << 24 | at(in[0]) << 16 | at(in[1]) << 8 | at(in[2]);
        }
    });
    return image;
}

class THeifFrameReader : public TFrameReader {
public:
    THeifFrameReader(const QByteArray& data, QString format)
        : FData(data)
        , FFormat(std::move(format))
    {
    }

    TImageFrame Read(int index) override
    {
        if (!FFile)
            FFile = std::make_unique<THeifFile>(FData, FFormat);
        const THeifHandle handle = FFile->Handle(index);
        const QSize size = SizeOf(handle.get());
        const bool deep = Deep(handle.get());
        const bool alpha = heif_image_handle_has_alpha_channel(handle.get());
        if (size.isEmpty())
            throw EInvalidGraphic(Format(SInvalidImage(), { FFormat }));
        // Deeper samples come from libheif at 16 bits each before they are rounded.
        if (TBitmap::BytesNeeded(size.width(), size.height(), pf32bit) > TBitmap::MaxBytes() / (deep ? 2 : 1))
            throw EOutOfMemory();
        const heif_chroma chroma = deep ? (alpha ? heif_chroma_interleaved_RRGGBBAA_LE : heif_chroma_interleaved_RRGGBB_LE)
                                        : (alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB);
        heif_image* decoded = nullptr;
        const heif_error error = heif_decode_image(handle.get(), &decoded, heif_colorspace_RGB, chroma, nullptr);
        THeifPixels pixels(decoded);
        FFile->Check(error);
        const int width = heif_image_get_width(decoded, heif_channel_interleaved);
        const int height = heif_image_get_height(decoded, heif_channel_interleaved);
        if (width <= 0 || height <= 0)
            throw EInvalidGraphic(Format(SInvalidImage(), { FFormat }));
        const QByteArray profile = ColourProfile(handle.get());
        if (deep) {
            const int bits = heif_image_get_bits_per_pixel_range(decoded, heif_channel_interleaved);
            if (bits < 9 || bits > 16)
                throw EInvalidGraphic(Format(SInvalidImage(), { FFormat }));
            return { RoundedToEightBits(decoded, width, height, bits, alpha), 0, profile };
        }
        // Eight-bit rows are shown where libheif decoded them, without a copy: the image keeps
        // libheif's pixels alive.
        int stride = 0;
        const uint8_t* plane = heif_image_get_plane_readonly(decoded, heif_channel_interleaved, &stride);
        if (!plane || stride < width * (alpha ? 4 : 3))
            throw EInvalidGraphic(Format(SInvalidImage(), { FFormat }));
        const bool premultiplied = alpha && heif_image_is_premultiplied_alpha(decoded);
        QImage image(plane, width, height, stride,
            alpha ? (premultiplied ? QImage::Format_RGBA8888_Premultiplied : QImage::Format_RGBA8888) : QImage::Format_RGB888,
            [](void* held) { heif_image_release(static_cast<heif_image*>(held)); }, decoded);
        if (image.isNull())
            throw EOutOfMemory();
        pixels.release();
        if (premultiplied)
            image = image.convertToFormat(QImage::Format_ARGB32);
        return { image, 0, profile };
    }

private:
    QByteArray FData;
    QString FFormat;
    std::unique_ptr<THeifFile> FFile;
};

} // namespace

QString THeifImage::InvalidText() const { return Format(SInvalidImage(), { FormatName() }); }

TImageInfo THeifImage::ReadInfo(const QByteArray& data) const
{
    const THeifFile file(data, FormatName());
    const THeifHandle primary = file.Handle(0);
    TImageInfo info;
    info.Size = SizeOf(primary.get());
    info.Count = file.Count();
    info.Sequence = info.Count > 1 ? isPages : isSingle;
    info.HasAlpha = heif_image_handle_has_alpha_channel(primary.get());
    info.BitsPerSample = std::max(heif_image_handle_get_luma_bits_per_pixel(primary.get()), 8);
    info.IccProfile = ColourProfile(primary.get());
    info.Facts = ReadMetadata(data);
    if (!HeifTransformsItself(data))
        info.Orientation = info.Facts.Orientation;
    CheckPixels(info.Size, 1, Deep(primary.get()) ? 8 : 4);
    return info;
}

std::unique_ptr<TFrameReader> THeifImage::NewReader(const QByteArray& data, const TImageInfo&) const
{
    return std::make_unique<THeifFrameReader>(data, FormatName());
}

QSize THeifImage::PageSize(const QByteArray& data, const TImageInfo& info, int index) const
{
    try {
        const THeifFile file(data, FormatName());
        const QSize size = SizeOf(file.Handle(index).get());
        return size.isEmpty() ? info.Size : size;
    } catch (const Exception&) {
        return info.Size;
    }
}

TImageInfo TAvifImage::ReadInfo(const QByteArray& data) const
{
    std::optional<TImageInfo> sequence = ReadAvifSequenceInfo(data);
    if (!sequence)
        return THeifImage::ReadInfo(data);
    // The frames of an animation together count against the limit.
    CheckPixels(sequence->Size, sequence->Count, 4);
    return *std::move(sequence);
}

std::unique_ptr<TFrameReader> TAvifImage::NewReader(const QByteArray& data, const TImageInfo& info) const
{
    if (std::unique_ptr<TFrameReader> sequence = NewAvifSequenceReader(data, FormatName()))
        return sequence;
    return THeifImage::NewReader(data, info);
}
