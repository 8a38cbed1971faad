// SPDX-License-Identifier: GPL-2.0-or-later
#include "JxlImage.h"

#include "Bitmap.h"
#include "Consts.h"
#include "Exceptions.h"
#include "ImageMetadata_p.h"
#include "PixelMemory.h"

#include <jxl/decode.h>
#include <jxl/decode_cxx.h>
#include <jxl/resizable_parallel_runner.h>
#include <jxl/resizable_parallel_runner_cxx.h>

DEFINE_CLASS_INFO(TJxlImage, TRasterImage)

namespace {

QString Invalid() { return Format(SInvalidImage(), { QStringLiteral("JPEG XL") }); }

// A decoder over the whole file, which keeps the stored orientation.
JxlDecoderPtr NewDecoder(const QByteArray& data, int events)
{
    JxlDecoderPtr decoder = JxlDecoderMake(nullptr);
    if (!decoder)
        throw EOutOfMemory();
    if (JxlDecoderSetKeepOrientation(decoder.get(), JXL_TRUE) != JXL_DEC_SUCCESS
        || JxlDecoderSubscribeEvents(decoder.get(), events) != JXL_DEC_SUCCESS
        || JxlDecoderSetInput(decoder.get(), reinterpret_cast<const uint8_t*>(data.constData()), size_t(data.size()))
            != JXL_DEC_SUCCESS)
        throw EInvalidGraphic(Invalid());
    JxlDecoderCloseInput(decoder.get());
    return decoder;
}

QSize SizeOf(const JxlBasicInfo& info)
{
    if (info.xsize == 0 || info.ysize == 0 || info.xsize > INT_MAX || info.ysize > INT_MAX)
        throw EInvalidGraphic(Invalid());
    return QSize(int(info.xsize), int(info.ysize));
}

bool IsSrgb(const JxlColorEncoding& e)
{
    return e.white_point == JXL_WHITE_POINT_D65 && e.transfer_function == JXL_TRANSFER_FUNCTION_SRGB
        && (e.color_space == JXL_COLOR_SPACE_GRAY || (e.color_space == JXL_COLOR_SPACE_RGB && e.primaries == JXL_PRIMARIES_SRGB));
}

// The profile of the pixels as the decoder gives them; none for sRGB.
QByteArray PixelsProfile(const JxlDecoder* decoder)
{
    JxlColorEncoding encoding {};
    if (JxlDecoderGetColorAsEncodedProfile(decoder, nullptr, JXL_COLOR_PROFILE_TARGET_DATA, &encoding) == JXL_DEC_SUCCESS
        && IsSrgb(encoding))
        return QByteArray();
    size_t size = 0;
    if (JxlDecoderGetICCProfileSize(decoder, nullptr, JXL_COLOR_PROFILE_TARGET_DATA, &size) != JXL_DEC_SUCCESS || size == 0
        || size > size_t(MaxEmbeddedProfileBytes))
        return QByteArray();
    QByteArray profile(qsizetype(size), Qt::Uninitialized);
    if (JxlDecoderGetColorAsICCProfile(decoder, nullptr, JXL_COLOR_PROFILE_TARGET_DATA, reinterpret_cast<uint8_t*>(profile.data()), size)
        != JXL_DEC_SUCCESS)
        return QByteArray();
    return profile;
}

class TJxlFrameReader : public TFrameReader {
public:
    explicit TJxlFrameReader(const QByteArray& data)
        : FData(data)
    {
    }

    TImageFrame Read(int index) override
    {
        if (index < 0)
            throw EInvalidGraphic(Invalid());
        if (!FDecoder || index < FNext)
            Restart();
        for (;;) {
            const JxlDecoderStatus status = JxlDecoderProcessInput(FDecoder.get());
            switch (status) {
            case JXL_DEC_BASIC_INFO: BasicInfo(); break;
            case JXL_DEC_FRAME: Frame(); break;
            case JXL_DEC_NEED_IMAGE_OUT_BUFFER: OutputBuffer(); break;
            case JXL_DEC_FULL_IMAGE:
                if (FNext++ == index) {
                    TImageFrame frame { FImage, FDelay, {} };
                    FImage = QImage();
                    return frame;
                }
                break;
            default:
                // An error, a file cut short (the input is closed), or no such frame.
                FDecoder.reset();
                throw EInvalidGraphic(Invalid());
            }
        }
    }

private:
    void Restart()
    {
        FDecoder = NewDecoder(FData, JXL_DEC_BASIC_INFO | JXL_DEC_FRAME | JXL_DEC_FULL_IMAGE);
        // Frames are handed out with straight alpha: the library divides a picture's
        // premultiplied colours by their alpha, which it would otherwise give as they are.
        if (JxlDecoderSetUnpremultiplyAlpha(FDecoder.get(), JXL_TRUE) != JXL_DEC_SUCCESS)
            throw EInvalidGraphic(Invalid());
        // The library's threads, as many as the picture's size makes worth it (set once its
        // size is known).
        if (!FRunner)
            FRunner = JxlResizableParallelRunnerMake(nullptr);
        if (!FRunner || JxlDecoderSetParallelRunner(FDecoder.get(), JxlResizableParallelRunner, FRunner.get()) != JXL_DEC_SUCCESS)
            throw EOutOfMemory();
        FNext = 0;
        FImage = QImage();
    }

    void BasicInfo()
    {
        if (JxlDecoderGetBasicInfo(FDecoder.get(), &FInfo) != JXL_DEC_SUCCESS)
            throw EInvalidGraphic(Invalid());
        const QSize size = SizeOf(FInfo);
        if (TBitmap::BytesNeeded(size.width(), size.height(), pf32bit) > TBitmap::MaxBytes())
            throw EOutOfMemory();
        JxlResizableParallelRunnerSetThreads(FRunner.get(), JxlResizableParallelRunnerSuggestThreads(FInfo.xsize, FInfo.ysize));
        const bool gray = FInfo.num_color_channels == 1;
        FAlpha = FInfo.alpha_bits > 0;
        FFormat = { gray && !FAlpha ? 1u : FAlpha ? 4u : 3u, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 4 };
    }

    void Frame()
    {
        JxlFrameHeader header {};
        FDelay = 0;
        if (FInfo.have_animation && JxlDecoderGetFrameHeader(FDecoder.get(), &header) == JXL_DEC_SUCCESS
            && FInfo.animation.tps_numerator > 0)
            FDelay = int(std::min<uint64_t>(uint64_t(header.duration) * 1000 * FInfo.animation.tps_denominator
                    / FInfo.animation.tps_numerator, INT_MAX));
    }

    // Each frame gets an image of its own: the one handed out before stays as it was.
    void OutputBuffer()
    {
        const QSize size = SizeOf(FInfo);
        const QImage::Format format = FFormat.num_channels == 1 ? QImage::Format_Grayscale8
            : FAlpha                                              ? QImage::Format_RGBA8888
                                                                  : QImage::Format_RGB888;
        const qsizetype stride = (qsizetype(size.width()) * FFormat.num_channels + 3) & ~qsizetype(3);
        FImage = AllocateZeroedImage(size.width(), size.height(), stride, format);
        if (FImage.isNull())
            throw EOutOfMemory();
        size_t needed = 0;
        if (JxlDecoderImageOutBufferSize(FDecoder.get(), &FFormat, &needed) != JXL_DEC_SUCCESS
            || needed > size_t(FImage.sizeInBytes())
            || JxlDecoderSetImageOutBuffer(FDecoder.get(), &FFormat, FImage.bits(), size_t(FImage.sizeInBytes())) != JXL_DEC_SUCCESS)
            throw EInvalidGraphic(Invalid());
    }

    QByteArray FData;
    JxlResizableParallelRunnerPtr FRunner;
    JxlDecoderPtr FDecoder;
    JxlBasicInfo FInfo {};
    JxlPixelFormat FFormat {};
    bool FAlpha = false;
    int FNext = 0;
    int FDelay = 0;
    QImage FImage;
};

} // namespace

QString TJxlImage::InvalidText() const { return Invalid(); }

// The header, the colour encoding and, for an animation, every frame's header: the decoder
// skips the frames' pixels.
TImageInfo TJxlImage::ReadInfo(const QByteArray& data) const
{
    const JxlDecoderPtr decoder = NewDecoder(data, JXL_DEC_BASIC_INFO | JXL_DEC_COLOR_ENCODING | JXL_DEC_FRAME);
    TImageInfo info;
    JxlBasicInfo basic {};
    int frames = 0;
    for (;;) {
        const JxlDecoderStatus status = JxlDecoderProcessInput(decoder.get());
        if (status == JXL_DEC_BASIC_INFO) {
            if (JxlDecoderGetBasicInfo(decoder.get(), &basic) != JXL_DEC_SUCCESS)
                throw EInvalidGraphic(InvalidText());
            info.Size = SizeOf(basic);
            CheckPixels(info.Size, 1, 4);
            info.HasAlpha = basic.alpha_bits > 0;
            info.BitsPerSample = int(basic.bits_per_sample);
            info.Orientation = basic.orientation >= 1 && basic.orientation <= 8 ? uint8_t(basic.orientation) : 1;
            info.Plays = int(std::min<uint32_t>(basic.animation.num_loops, INT_MAX));
        } else if (status == JXL_DEC_COLOR_ENCODING) {
            info.IccProfile = PixelsProfile(decoder.get());
        } else if (status == JXL_DEC_FRAME) {
            // A still picture is whole at its first frame; an animation's frames together
            // count against the limit, so a long one is refused as soon as it passes it.
            ++frames;
            if (!basic.have_animation)
                break;
            CheckPixels(info.Size, frames, 4);
        } else if (status == JXL_DEC_SUCCESS && frames > 0) {
            break;
        } else {
            throw EInvalidGraphic(InvalidText());
        }
    }
    info.Count = frames;
    info.Sequence = frames > 1 ? isAnimation : isSingle;
    if (info.Sequence != isAnimation)
        info.Plays = 1;
    // Only the container holds EXIF and XMP boxes; a bare codestream has none. The codestream's
    // orientation is the one shown: the container's EXIF orientation only repeats it.
    static const QByteArray container("\0\0\0\x0CJXL \r\n\x87\n", 12);
    if (data.startsWith(container))
        info.Facts = ReadMetadata(data);
    return info;
}

std::unique_ptr<TFrameReader> TJxlImage::NewReader(const QByteArray& data, const TImageInfo&) const
{
    return std::make_unique<TJxlFrameReader>(data);
}
