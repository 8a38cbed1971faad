// SPDX-License-Identifier: GPL-2.0-or-later
#include "AvifSequence_p.h"

#include "Bitmap.h"
#include "Consts.h"
#include "Exceptions.h"
#include "ImageMetadata_p.h"
#include "PixelMemory.h"

#include <avif/avif.h>

#include <algorithm>
#include <cmath>
#include <thread>

namespace {

struct TDecoderDeleter {
    void operator()(avifDecoder* decoder) const { avifDecoderDestroy(decoder); }
};
using TDecoder = std::unique_ptr<avifDecoder, TDecoderDeleter>;

// A decoder of the tracks of the bytes, parsed, over bytes that outlive it (they are not
// copied); none when the bytes hold no tracks libavif can read.
TDecoder ParsedTracks(const QByteArray& data)
{
    TDecoder decoder(avifDecoderCreate());
    if (!decoder)
        throw EOutOfMemory();
    // No frame within the bitmap limit has more pixels than this; libavif and its AV1 decoder
    // check the frames' sizes against it before they allocate for them.
    decoder->imageSizeLimit = uint32_t(std::clamp<int64_t>(TBitmap::MaxBytes() / 4, 1, AVIF_DEFAULT_IMAGE_SIZE_LIMIT));
    decoder->maxThreads = int(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
    decoder->ignoreExif = AVIF_TRUE;
    decoder->ignoreXMP = AVIF_TRUE;
    if (avifDecoderSetSource(decoder.get(), AVIF_DECODER_SOURCE_TRACKS) != AVIF_RESULT_OK
        || avifDecoderSetIOMemory(decoder.get(), reinterpret_cast<const uint8_t*>(data.constData()), size_t(data.size()))
            != AVIF_RESULT_OK
        || avifDecoderParse(decoder.get()) != AVIF_RESULT_OK || decoder->imageCount <= 0 || !decoder->image)
        return nullptr;
    return decoder;
}

// The EXIF orientation that the turn (irot: a quarter turn anti-clockwise at a time) and then the
// mirror (imir: 0 exchanges top and bottom, 1 left and right) of the file stand for.
uint8_t OrientationOf(const avifImage& image)
{
    const int quarters = image.transformFlags & AVIF_TRANSFORM_IROT ? image.irot.angle & 3 : 0;
    const int mirror = image.transformFlags & AVIF_TRANSFORM_IMIR ? 1 + (image.imir.mode & 1) : 0;
    // Rows: none, a quarter, a half, three quarters anti-clockwise; columns: no mirror, top and
    // bottom exchanged, left and right exchanged.
    static constexpr uint8_t Orientations[4][3] = { { 1, 4, 2 }, { 8, 5, 7 }, { 3, 2, 4 }, { 6, 7, 5 } };
    return Orientations[quarters][mirror];
}

QByteArray ProfileOf(const avifImage& image)
{
    if (image.icc.size == 0 || image.icc.size > size_t(MaxEmbeddedProfileBytes))
        return QByteArray();
    return QByteArray(reinterpret_cast<const char*>(image.icc.data), qsizetype(image.icc.size));
}

class TAvifFrameReader : public TFrameReader {
public:
    TAvifFrameReader(const QByteArray& data, TDecoder decoder, QString format)
        : FData(data)
        , FDecoder(std::move(decoder))
        , FFormat(std::move(format))
        , FSize(int(FDecoder->image->width), int(FDecoder->image->height))
        , FCount(FDecoder->imageCount)
        , FAlpha(FDecoder->alphaPresent)
    {
    }

    TImageFrame Read(int index) override
    {
        if (index < 0 || index >= FCount)
            throw EInvalidGraphic(Format(SInvalidImage(), { FFormat }));
        // A decoder that failed is parsed anew; the bytes parsed the first time.
        if (!FDecoder && !(FDecoder = ParsedTracks(FData)))
            throw EInvalidGraphic(Format(SInvalidImage(), { FFormat }));
        // The next frame follows from the one before; another is decoded from its key frame.
        const avifResult result = index == FDecoder->imageIndex + 1 ? avifDecoderNextImage(FDecoder.get())
                                                                    : avifDecoderNthImage(FDecoder.get(), uint32_t(index));
        if (result != AVIF_RESULT_OK)
            Fail(result);
        const avifImage& decoded = *FDecoder->image;
        if (int(decoded.width) != FSize.width() || int(decoded.height) != FSize.height())
            Fail(AVIF_RESULT_BMFF_PARSE_FAILED);
        QImage image = AllocateZeroedImage(FSize.width(), FSize.height(), qsizetype(FSize.width()) * 4,
            FAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        if (image.isNull())
            throw EOutOfMemory();
        // Blue, green, red and alpha bytes are Format_ARGB32's order in memory.
        avifRGBImage rgb;
        avifRGBImageSetDefaults(&rgb, &decoded);
        rgb.format = AVIF_RGB_FORMAT_BGRA;
        rgb.depth = 8;
        rgb.alphaPremultiplied = AVIF_FALSE;
        rgb.pixels = image.bits();
        rgb.rowBytes = uint32_t(image.bytesPerLine());
        const avifResult converted = avifImageYUVToRGB(&decoded, &rgb);
        if (converted != AVIF_RESULT_OK)
            Fail(converted);
        const double delay = std::round(FDecoder->imageTiming.duration * 1000);
        return { image, int(std::clamp(delay, 0.0, double(INT_MAX))), ProfileOf(decoded) };
    }

private:
    [[noreturn]] void Fail(avifResult result)
    {
        const QString words = QString::fromUtf8(FDecoder->diag.error[0] ? FDecoder->diag.error : avifResultToString(result));
        FDecoder.reset();
        if (result == AVIF_RESULT_OUT_OF_MEMORY)
            throw EOutOfMemory();
        throw EInvalidGraphic(Format(SInvalidImageBecause(), { FFormat, words }));
    }

    QByteArray FData;
    TDecoder FDecoder;
    QString FFormat;
    QSize FSize;
    int FCount;
    bool FAlpha;
};

} // namespace

std::optional<TImageInfo> ReadAvifSequenceInfo(const QByteArray& data)
{
    const TDecoder decoder = ParsedTracks(data);
    if (!decoder)
        return std::nullopt;
    const avifImage& image = *decoder->image;
    TImageInfo info;
    info.Size = QSize(int(std::min<uint32_t>(image.width, INT_MAX)), int(std::min<uint32_t>(image.height, INT_MAX)));
    info.Count = decoder->imageCount;
    info.Sequence = info.Count > 1 ? isAnimation : isSingle;
    info.Plays = info.Count > 1 ? 0 : 1;
    info.HasAlpha = decoder->alphaPresent;
    info.BitsPerSample = std::max(int(image.depth), 8);
    info.IccProfile = ProfileOf(image);
    info.Orientation = OrientationOf(image);
    return info;
}

std::unique_ptr<TFrameReader> NewAvifSequenceReader(const QByteArray& data, const QString& format)
{
    TDecoder decoder = ParsedTracks(data);
    if (!decoder)
        return nullptr;
    return std::make_unique<TAvifFrameReader>(data, std::move(decoder), format);
}
