// SPDX-License-Identifier: GPL-2.0-or-later
#include "files/FormatEncoders_p.h"

#include "Exceptions.h"

#include <QCoreApplication>
#include <avif/avif.h>
#include <cmath>
#include <jxl/encode.h>
#include <memory>
#include <webp/encode.h>
#include <webp/mux.h>

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("FormatEncoders", text); }

[[noreturn]] void Fail(const char* format, const QString& reason)
{
    throw EInvalidGraphic(Tr(QT_TRANSLATE_NOOP("FormatEncoders", "The picture could not be encoded as %1: %2")).arg(QLatin1String(format), reason));
}

// 8-bit RGB, or straight RGBA where the picture has alpha: what the libraries take.
QImage Pixels(const QImage& picture)
{
    return picture.convertToFormat(picture.hasAlphaChannel() ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
}

// The TIFF structure of an APP1 payload.
QByteArray TiffOf(const QByteArray& exif) { return exif.startsWith(QByteArray("Exif\0\0", 6)) ? exif.mid(6) : exif; }

} // namespace

QByteArray EncodeWebp(const QImage& picture, const TFormatEncoding& encoding)
{
    const QImage pixels = Pixels(picture);
    const bool alpha = pixels.hasAlphaChannel();
    const int width = pixels.width(), height = pixels.height(), stride = int(pixels.bytesPerLine());
    const float quality = float(std::clamp(encoding.Quality, 1, 100));
    uint8_t* out = nullptr;
    size_t size = 0;
    if (encoding.Lossless)
        size = alpha ? WebPEncodeLosslessRGBA(pixels.constBits(), width, height, stride, &out)
                     : WebPEncodeLosslessRGB(pixels.constBits(), width, height, stride, &out);
    else
        size = alpha ? WebPEncodeRGBA(pixels.constBits(), width, height, stride, quality, &out)
                     : WebPEncodeRGB(pixels.constBits(), width, height, stride, quality, &out);
    const std::unique_ptr<uint8_t, void (*)(void*)> owned(out, WebPFree);
    if (size == 0)
        Fail("WebP", width > WEBP_MAX_DIMENSION || height > WEBP_MAX_DIMENSION
                ? Tr(QT_TRANSLATE_NOOP("FormatEncoders", "a side is longer than %1 pixels")).arg(WEBP_MAX_DIMENSION)
                : Tr(QT_TRANSLATE_NOOP("FormatEncoders", "libwebp gave no data")));
    if (encoding.Exif.isEmpty() && encoding.IccProfile.isEmpty())
        return QByteArray(reinterpret_cast<const char*>(out), qsizetype(size));
    // The metadata goes into chunks of the extended format, which libwebp's muxer lays out with
    // the header that announces them.
    const std::unique_ptr<WebPMux, void (*)(WebPMux*)> mux(WebPMuxNew(), WebPMuxDelete);
    if (!mux)
        throw EOutOfMemory();
    const WebPData image { out, size };
    bool fine = WebPMuxSetImage(mux.get(), &image, 0) == WEBP_MUX_OK;
    const QByteArray tiff = TiffOf(encoding.Exif);
    const WebPData exif { reinterpret_cast<const uint8_t*>(tiff.constData()), size_t(tiff.size()) };
    const WebPData profile { reinterpret_cast<const uint8_t*>(encoding.IccProfile.constData()), size_t(encoding.IccProfile.size()) };
    if (fine && !tiff.isEmpty())
        fine = WebPMuxSetChunk(mux.get(), "EXIF", &exif, 0) == WEBP_MUX_OK;
    if (fine && !encoding.IccProfile.isEmpty())
        fine = WebPMuxSetChunk(mux.get(), "ICCP", &profile, 0) == WEBP_MUX_OK;
    WebPData assembled;
    WebPDataInit(&assembled);
    fine = fine && WebPMuxAssemble(mux.get(), &assembled) == WEBP_MUX_OK;
    const QByteArray bytes(reinterpret_cast<const char*>(assembled.bytes), qsizetype(assembled.size));
    WebPDataClear(&assembled);
    if (!fine)
        Fail("WebP", Tr(QT_TRANSLATE_NOOP("FormatEncoders", "libwebp could not add the metadata")));
    return bytes;
}

QByteArray EncodeAvif(const QImage& picture, const TFormatEncoding& encoding)
{
    const QImage pixels = Pixels(picture);
    const bool alpha = pixels.hasAlphaChannel();
    // Lossless keeps the RGB samples as they are (the identity matrix, no subsampling); lossy
    // pictures are 4:2:0 as cameras and browsers expect them.
    const std::unique_ptr<avifImage, void (*)(avifImage*)> image(
        avifImageCreate(uint32_t(pixels.width()), uint32_t(pixels.height()), 8,
            encoding.Lossless ? AVIF_PIXEL_FORMAT_YUV444 : AVIF_PIXEL_FORMAT_YUV420),
        avifImageDestroy);
    if (!image)
        throw EOutOfMemory();
    image->yuvRange = AVIF_RANGE_FULL;
    image->colorPrimaries = AVIF_COLOR_PRIMARIES_BT709;
    image->transferCharacteristics = AVIF_TRANSFER_CHARACTERISTICS_SRGB;
    image->matrixCoefficients = encoding.Lossless ? AVIF_MATRIX_COEFFICIENTS_IDENTITY : AVIF_MATRIX_COEFFICIENTS_BT601;
    if (!encoding.IccProfile.isEmpty())
        avifImageSetProfileICC(image.get(), reinterpret_cast<const uint8_t*>(encoding.IccProfile.constData()), size_t(encoding.IccProfile.size()));
    if (!encoding.Exif.isEmpty()) {
        const QByteArray tiff = TiffOf(encoding.Exif);
        avifImageSetMetadataExif(image.get(), reinterpret_cast<const uint8_t*>(tiff.constData()), size_t(tiff.size()));
    }
    avifRGBImage rgb;
    avifRGBImageSetDefaults(&rgb, image.get());
    rgb.format = alpha ? AVIF_RGB_FORMAT_RGBA : AVIF_RGB_FORMAT_RGB;
    rgb.depth = 8;
    rgb.pixels = const_cast<uint8_t*>(pixels.constBits()); // read only by the conversion
    rgb.rowBytes = uint32_t(pixels.bytesPerLine());
    if (const avifResult result = avifImageRGBToYUV(image.get(), &rgb); result != AVIF_RESULT_OK)
        Fail("AVIF", QString::fromUtf8(avifResultToString(result)));

    const std::unique_ptr<avifEncoder, void (*)(avifEncoder*)> encoder(avifEncoderCreate(), avifEncoderDestroy);
    if (!encoder)
        throw EOutOfMemory();
    encoder->codecChoice = AVIF_CODEC_CHOICE_AOM;
    encoder->maxThreads = 1;
    encoder->speed = 8;
    // Quality 100 is the finest quantizer, 1 the coarsest.
    const int quantizer = encoding.Lossless ? AVIF_QUANTIZER_LOSSLESS
                                            : int(std::lround((100 - std::clamp(encoding.Quality, 1, 100)) * AVIF_QUANTIZER_WORST_QUALITY / 100.0));
    encoder->minQuantizer = encoder->maxQuantizer = quantizer;
    encoder->minQuantizerAlpha = encoder->maxQuantizerAlpha = encoding.Lossless ? AVIF_QUANTIZER_LOSSLESS : quantizer;
    avifRWData out = AVIF_DATA_EMPTY;
    const avifResult result = avifEncoderWrite(encoder.get(), image.get(), &out);
    const QByteArray bytes(reinterpret_cast<const char*>(out.data), qsizetype(out.size));
    avifRWDataFree(&out);
    if (result != AVIF_RESULT_OK)
        Fail("AVIF", QString::fromUtf8(avifResultToString(result)));
    return bytes;
}

namespace {

// libjxl's own mapping of a JPEG-like quality to its distance, as cjxl 0.7 makes it.
float JxlDistance(int quality)
{
    const double q = std::clamp(quality, 1, 100);
    return float(q >= 30 ? 0.1 + (100 - q) * 0.09 : 6.4 + std::pow(2.5, (30 - q) / 5.0) / 6.25);
}

void CheckJxl(JxlEncoder* encoder, JxlEncoderStatus status)
{
    if (status != JXL_ENC_SUCCESS)
        Fail("JPEG XL", Tr(QT_TRANSLATE_NOOP("FormatEncoders", "libjxl's error %1")).arg(int(JxlEncoderGetError(encoder))));
}

} // namespace

QByteArray EncodeJxl(const QImage& picture, const TFormatEncoding& encoding)
{
    const QImage pixels = Pixels(picture);
    const bool alpha = pixels.hasAlphaChannel();
    const std::unique_ptr<JxlEncoder, void (*)(JxlEncoder*)> owner(JxlEncoderCreate(nullptr), JxlEncoderDestroy);
    JxlEncoder* encoder = owner.get();
    if (!encoder)
        throw EOutOfMemory();
    if (!encoding.Exif.isEmpty()) {
        CheckJxl(encoder, JxlEncoderUseContainer(encoder, JXL_TRUE));
        CheckJxl(encoder, JxlEncoderUseBoxes(encoder));
    }
    JxlBasicInfo info;
    JxlEncoderInitBasicInfo(&info);
    info.xsize = uint32_t(pixels.width());
    info.ysize = uint32_t(pixels.height());
    info.bits_per_sample = 8;
    info.num_color_channels = 3;
    info.alpha_bits = alpha ? 8 : 0;
    info.num_extra_channels = alpha ? 1 : 0;
    // Lossless keeps the samples in their own colour space; lossy works in libjxl's own.
    info.uses_original_profile = encoding.Lossless ? JXL_TRUE : JXL_FALSE;
    CheckJxl(encoder, JxlEncoderSetBasicInfo(encoder, &info));
    bool profileSet = false;
    if (!encoding.IccProfile.isEmpty())
        profileSet = JxlEncoderSetICCProfile(encoder, reinterpret_cast<const uint8_t*>(encoding.IccProfile.constData()),
                         size_t(encoding.IccProfile.size()))
            == JXL_ENC_SUCCESS;
    if (!profileSet) {
        JxlColorEncoding srgb;
        JxlColorEncodingSetToSRGB(&srgb, JXL_FALSE);
        CheckJxl(encoder, JxlEncoderSetColorEncoding(encoder, &srgb));
    }
    JxlEncoderFrameSettings* settings = JxlEncoderFrameSettingsCreate(encoder, nullptr);
    if (encoding.Lossless)
        CheckJxl(encoder, JxlEncoderSetFrameLossless(settings, JXL_TRUE));
    else
        CheckJxl(encoder, JxlEncoderSetFrameDistance(settings, JxlDistance(encoding.Quality)));
    if (!encoding.Exif.isEmpty()) {
        // The box starts with the offset of the TIFF header in it: right after the offset.
        const QByteArray box = QByteArray(4, '\0') + TiffOf(encoding.Exif);
        CheckJxl(encoder, JxlEncoderAddBox(encoder, "Exif", reinterpret_cast<const uint8_t*>(box.constData()), size_t(box.size()), JXL_FALSE));
        JxlEncoderCloseBoxes(encoder);
    }
    // QImage rows are padded to four bytes.
    const JxlPixelFormat format { uint32_t(alpha ? 4 : 3), JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 4 };
    CheckJxl(encoder, JxlEncoderAddImageFrame(settings, &format, pixels.constBits(), size_t(pixels.sizeInBytes())));
    JxlEncoderCloseInput(encoder);

    QByteArray bytes(64 * 1024, Qt::Uninitialized);
    size_t used = 0;
    for (;;) {
        auto* next = reinterpret_cast<uint8_t*>(bytes.data()) + used;
        size_t avail = size_t(bytes.size()) - used;
        const JxlEncoderStatus status = JxlEncoderProcessOutput(encoder, &next, &avail);
        used = size_t(next - reinterpret_cast<uint8_t*>(bytes.data()));
        if (status == JXL_ENC_SUCCESS)
            break;
        if (status != JXL_ENC_NEED_MORE_OUTPUT)
            CheckJxl(encoder, status);
        bytes.resize(bytes.size() * 2);
    }
    bytes.resize(qsizetype(used));
    return bytes;
}
