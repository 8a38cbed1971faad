// SPDX-License-Identifier: GPL-2.0-or-later
#include "QtImages.h"

#include "Bitmap.h"
#include "Consts.h"
#include "Exceptions.h"
#include "ImageMetadata_p.h"
#include "PngChunks_p.h"
#include "TiffGrayAlpha_p.h"

#include <QBuffer>
#include <QImageReader>
#include <QtEndian>
#include <array>
#include <optional>

DEFINE_CLASS_INFO(TQtImage, TRasterImage)
DEFINE_CLASS_INFO(TPngImage, TQtImage)
DEFINE_CLASS_INFO(TGifImage, TQtImage)
DEFINE_CLASS_INFO(TWebPImage, TQtImage)
DEFINE_CLASS_INFO(TTiffImage, TQtImage)
DEFINE_CLASS_INFO(TTgaImage, TQtImage)
DEFINE_CLASS_INFO(TIcnsImage, TQtImage)
DEFINE_CLASS_INFO(TWbmpImage, TQtImage)

namespace {

// A reader of the format alone over the bytes, refusing images past the bitmap limit. Qt's limit
// is in whole megabytes, and 0 would mean none.
struct TReader {
    TReader(const QByteArray& data, const QByteArray& format)
    {
        Buffer.setData(data);
        Buffer.open(QIODevice::ReadOnly);
        Reader.setDevice(&Buffer);
        Reader.setFormat(format);
        Reader.setDecideFormatFromContent(false);
        Reader.setAutoDetectImageFormat(false);
        Reader.setAllocationLimit(static_cast<int>(std::clamp<int64_t>(TBitmap::MaxBytes() >> 20, 1, INT_MAX)));
    }
    QBuffer Buffer;
    QImageReader Reader;
};

// The bytes a pixel takes in the image Qt decodes into: 8 for 16-bit samples.
int DecodedBytesPerPixel(const QImageReader& reader)
{
    const QImage::Format format = reader.imageFormat();
    return format != QImage::Format_Invalid && QImage::toPixelFormat(format).bitsPerPixel() > 32 ? 8 : 4;
}

int BitsPerSample(const QImageReader& reader)
{
    switch (reader.imageFormat()) {
    case QImage::Format_RGBX64:
    case QImage::Format_RGBA64:
    case QImage::Format_RGBA64_Premultiplied:
    case QImage::Format_Grayscale16:
        return 16;
    default: return 8;
    }
}

// The EXIF orientation that Qt's transformation of a file stands for.
uint8_t OrientationOfTransformation(QImageIOHandler::Transformations t)
{
    switch (int(t)) {
    case QImageIOHandler::TransformationMirror: return 2;
    case QImageIOHandler::TransformationRotate180: return 3;
    case QImageIOHandler::TransformationFlip: return 4;
    case QImageIOHandler::TransformationFlipAndRotate90: return 5;
    case QImageIOHandler::TransformationRotate90: return 6;
    case QImageIOHandler::TransformationMirrorAndRotate90: return 7;
    case QImageIOHandler::TransformationRotate270: return 8;
    default: return 1;
    }
}

class TQtFrameReader : public TFrameReader {
public:
    TQtFrameReader(const QByteArray& data, const TImageInfo& info, QByteArray format, QString invalid,
        TQtImage::TAdjustment adjust, TQtImage::TOwnDecoder own)
        : FData(data)
        , FInfo(info)
        , FFormat(std::move(format))
        , FInvalid(std::move(invalid))
        , FAdjust(std::move(adjust))
        , FOwn(std::move(own))
    {
    }

    TImageFrame Read(int index) override
    {
        if (index < 0 || index >= FInfo.Count)
            throw EInvalidGraphic(FInvalid);
        const int wanted = FInfo.FirstImage + index;
        if (FOwn && FInfo.Sequence != isAnimation) {
            const QImage own = FOwn(wanted);
            if (!own.isNull())
                return { own, 0, {} };
        }
        // Frames of an animation build on each other: they are read in order, from the first
        // again when an earlier one is wanted. Pages and icons are read where they lie, each by
        // a reader of its own: Qt 6.4's TIFF reader stays at the page it read, so that the
        // next read of the same reader gives that page again.
        const bool inOrder = FInfo.Sequence == isAnimation;
        if (!inOrder || !FReader || wanted < FNext) {
            FReader = std::make_unique<TReader>(FData, FFormat);
            FNext = 0;
            if (!inOrder && wanted > 0) {
                if (!FReader->Reader.jumpToImage(wanted))
                    throw EInvalidGraphic(FInvalid);
                FNext = wanted;
            }
        }
        QImageReader& reader = FReader->Reader;
        while (FNext < wanted) {
            QImage skipped;
            if (!reader.read(&skipped))
                Fail();
            ++FNext;
        }
        if (FInfo.Sequence == isPages) {
            // Pages may each have a size of their own, asked for before the page is decoded.
            const QSize size = reader.size();
            if (size.isValid() && TBitmap::BytesNeeded(size.width(), size.height(), pf32bit) > TBitmap::MaxBytes())
                throw EOutOfMemory();
        }
        QImage image;
        const bool read = reader.read(&image);
        ++FNext;
        if (!read || image.isNull())
            Fail();
        if (FAdjust)
            image = FAdjust(image);
        TImageFrame frame { EightBitImage(image), reader.nextImageDelay(), {} };
        if (frame.Image.isNull())
            throw EOutOfMemory();
        return frame;
    }

private:
    // The reader is spent after an error: the next read starts over.
    [[noreturn]] void Fail()
    {
        FReader.reset();
        throw EInvalidGraphic(FInvalid);
    }

    QByteArray FData;
    TImageInfo FInfo;
    QByteArray FFormat;
    QString FInvalid;
    TQtImage::TAdjustment FAdjust;
    TQtImage::TOwnDecoder FOwn;
    std::unique_ptr<TReader> FReader;
    int FNext = 0;
};

} // namespace

QString TQtImage::InvalidText() const { return Format(SInvalidImage(), { FormatName() }); }

void TQtImage::ReadMetadata(const QByteArray&, TImageInfo&) const { }

TImageInfo TQtImage::ReadInfo(const QByteArray& data) const
{
    TReader source(ForReader(data), QtFormat());
    QImageReader& reader = source.Reader;
    // Counted first: Qt 6.4's TIFF reader counts one page once it has read the size.
    const int count = std::max(reader.imageCount(), 1);
    if (!reader.canRead())
        throw EInvalidGraphic(InvalidText());
    TImageInfo info;
    info.Size = reader.size();
    if (count > 1)
        info.Sequence = reader.supportsAnimation() ? isAnimation : isPages;
    info.Count = count;
    // Qt counts the repeats after the first play; -1 for ever.
    const int loops = reader.loopCount();
    info.Plays = loops < 0 ? 0 : loops + 1;
    const QImage::Format format = reader.imageFormat();
    info.HasAlpha = format != QImage::Format_Invalid && QImage::toPixelFormat(format).alphaUsage() == QPixelFormat::UsesAlpha;
    info.BitsPerSample = BitsPerSample(reader);
    info.Orientation = OrientationOfTransformation(reader.transformation());
    // An animation's frames together count against the limit; pages one at a time.
    CheckPixels(info.Size, info.Sequence == isAnimation ? count : 1, DecodedBytesPerPixel(reader));
    info.Format = QString::fromLatin1(reader.format());
    for (const QString& key : reader.textKeys())
        info.Texts.append({ key, reader.text(key) });
    ReadMetadata(data, info);
    return info;
}

// Qt 6.4's reader takes only files of the format's second version, which end with a footer;
// the first version's files, which many programs write, are the same without it, and get one.
QByteArray TTgaImage::ForReader(const QByteArray& data) const
{
    static const QByteArray signature("TRUEVISION-XFILE.\0", 18);
    if (data.endsWith(signature))
        return data;
    // The offsets of the extension and developer areas (none), then the signature.
    return data + QByteArray(8, '\0') + signature;
}

// Qt 6.4's reader stores the rows of a file whose first row is the bottom one (bit 5 of the
// image descriptor clear, as most files have it) from the top: they are turned the right way
// up again. (Checked against ImageMagick with files of each of the four origins.)
TQtImage::TAdjustment TTgaImage::Adjustment(const QByteArray& data) const
{
    constexpr qsizetype ImageDescriptor = 17;
    if (data.size() <= ImageDescriptor || (data[ImageDescriptor] & 0x20))
        return nullptr;
    return [](const QImage& image) { return image.mirrored(false, true); };
}

std::unique_ptr<TFrameReader> TQtImage::NewReader(const QByteArray& data, const TImageInfo& info) const
{
    return std::make_unique<TQtFrameReader>(ForReader(data), info, QtFormat(), InvalidText(), Adjustment(data), OwnDecoder(data));
}

QSize TQtImage::PageSize(const QByteArray& data, const TImageInfo& info, int index) const
{
    if (index == 0)
        return info.Size;
    TReader source(ForReader(data), QtFormat());
    const QSize size = source.Reader.jumpToImage(info.FirstImage + index) ? source.Reader.size() : QSize();
    return size.isValid() ? size : info.Size;
}

namespace {

using TColourKey = std::array<quint16, 3>;

// The transparent colour (tRNS) of a 16-bit RGB file, in its own 16-bit samples.
std::optional<TColourKey> SixteenBitColourKey(const QByteArray& data)
{
    constexpr qsizetype BitDepth = 8, ColourType = 9;
    const QByteArray header = PngChunkBeforeImage(data, "IHDR");
    if (header.size() != 13 || header[BitDepth] != 16 || header[ColourType] != 2 /* RGB */)
        return std::nullopt;
    const QByteArray key = PngChunkBeforeImage(data, "tRNS");
    if (key.size() != 6)
        return std::nullopt;
    const auto* samples = reinterpret_cast<const uchar*>(key.constData());
    return TColourKey { qFromBigEndian<quint16>(samples), qFromBigEndian<quint16>(samples + 2), qFromBigEndian<quint16>(samples + 4) };
}

} // namespace

// Qt's PNG reader lets libpng allocate what an ancillary chunk claims before it finds the data
// shorter; such data is refused first.
TImageInfo TPngImage::ReadInfo(const QByteArray& data) const
{
    if (!PngChunksFit(reinterpret_cast<const uchar*>(data.constData()), data.size()))
        throw EInvalidGraphic(InvalidText());
    TImageInfo info = TQtImage::ReadInfo(data);
    info.HasAlpha = info.HasAlpha || SixteenBitColourKey(data);
    return info;
}

// Qt 6.4's reader decodes a 16-bit RGB file with a transparent colour into samples shifted along
// each row. It is given the file without the colour's chunk, which it decodes right, and the
// colour is made transparent here, compared in all 16 bits of the file's samples.
QByteArray TPngImage::ForReader(const QByteArray& data) const
{
    return SixteenBitColourKey(data) ? PngWithoutChunks(data, "tRNS") : data;
}

TQtImage::TAdjustment TPngImage::Adjustment(const QByteArray& data) const
{
    const std::optional<TColourKey> key = SixteenBitColourKey(data);
    if (!key)
        return nullptr;
    return [key = *key](const QImage& image) {
        QImage keyed = image.format() == QImage::Format_RGBX64 ? image : image.convertToFormat(QImage::Format_RGBX64);
        if (keyed.isNull() || !keyed.reinterpretAsFormat(QImage::Format_RGBA64))
            return QImage();
        for (int y = 0; y < keyed.height(); ++y) {
            auto* p = reinterpret_cast<quint16*>(keyed.scanLine(y));
            for (int x = 0; x < keyed.width(); ++x, p += 4)
                if (p[0] == key[0] && p[1] == key[1] && p[2] == key[2])
                    p[0] = p[1] = p[2] = p[3] = 0;
        }
        return keyed;
    };
}

void TPngImage::ReadMetadata(const QByteArray& data, TImageInfo& info) const
{
    info.IccProfile = ReadPngProfile(data);
    info.Facts = ::ReadMetadata(data);
    info.Orientation = info.Facts.Orientation;
}

namespace {

// Whether an animated GIF's canvas shows pixels that no frame draws, from its blocks up to its
// second image: where its first image, on the whole canvas, is to be disposed of as the canvas
// was before it (disposal 3). (Where the first image leaves part of the canvas, Qt 6.4's reader
// fills the canvas with the file's background colour.)
bool GifLeavesCanvasBare(const QByteArray& data)
{
    const auto* bytes = reinterpret_cast<const uchar*>(data.constData());
    const qsizetype size = data.size();
    const auto u16 = [&](qsizetype at) { return int(bytes[at]) | int(bytes[at + 1]) << 8; };
    constexpr qsizetype Header = 6, ScreenDescriptor = 7, ImageDescriptor = 10;
    if (size < Header + ScreenDescriptor)
        return false;
    const QRect canvas(0, 0, u16(6), u16(8));
    const auto table = [&](uchar flags) { return flags & 0x80 ? qsizetype(3) << ((flags & 7) + 1) : 0; };
    // Data sub-blocks, each after its length, up to an empty one.
    const auto skipBlocks = [&](qsizetype at) {
        while (at < size && bytes[at] != 0)
            at += 1 + bytes[at];
        return at + 1;
    };
    qsizetype at = Header + ScreenDescriptor + table(bytes[10]);
    int disposal = 0;
    bool firstSeen = false, firstDisposedAway = false;
    while (at < size) {
        if (bytes[at] == 0x21 && at + 1 < size) { // an extension
            // A graphic control extension: its length (4), its flags, the delay, the transparent index.
            if (bytes[at + 1] == 0xF9 && at + 3 < size && bytes[at + 2] == 4)
                disposal = (bytes[at + 3] >> 2) & 7;
            at = skipBlocks(at + 2);
        } else if (bytes[at] == 0x2C && at + ImageDescriptor <= size) { // an image
            if (firstSeen)
                return firstDisposedAway;
            firstSeen = true;
            firstDisposedAway = disposal == 3 && QRect(u16(at + 1), u16(at + 3), u16(at + 5), u16(at + 7)).contains(canvas);
            // Its colour table, the LZW code size, the LZW data.
            at = skipBlocks(at + ImageDescriptor + table(bytes[at + 9]) + 1);
        } else {
            return false; // the trailer, or damage: Qt's reader reads no further
        }
    }
    return false;
}

// Whether a WebP file says it has alpha: in the flags of its extended header (VP8X), or in the
// header of its lossless image (VP8L). Qt 6.4's reader tells no format before it decodes.
bool WebPHasAlpha(const QByteArray& data)
{
    if (data.size() < 30 || !data.startsWith("RIFF") || data.mid(8, 4) != "WEBP")
        return false;
    const QByteArray chunk = data.mid(12, 4);
    const auto* bytes = reinterpret_cast<const uchar*>(data.constData());
    if (chunk == "VP8X")
        return bytes[20] & 0x10;
    // The lossless header: a signature byte, then 14 bits of width, 14 of height, 1 of alpha.
    if (chunk == "VP8L")
        return bytes[20] == 0x2F && (qFromLittleEndian<quint32>(bytes + 21) >> 28) & 1;
    return false;
}

} // namespace

TImageInfo TGifImage::ReadInfo(const QByteArray& data) const
{
    TImageInfo info = TQtImage::ReadInfo(data);
    info.HasAlpha = info.HasAlpha || GifLeavesCanvasBare(data);
    return info;
}

// Qt 6.4's reader composes an animation's frames on a canvas that starts as zeros and, for a
// file without a transparent colour, hands them out as Format_RGB32: the canvas that no frame
// has drawn shows black. Every pixel a frame draws has an alpha of 255 there, so the canvas
// read with its alpha bytes is transparent where nothing was drawn, as browsers show it.
// (Checked against Qt 6.4.2's pixels.) Other files keep their frames as Qt gives them, without
// the copy that reading them anew takes.
TQtImage::TAdjustment TGifImage::Adjustment(const QByteArray& data) const
{
    if (!GifLeavesCanvasBare(data))
        return nullptr;
    return [](const QImage& image) {
        QImage frame = image;
        if (frame.format() == QImage::Format_RGB32)
            frame.reinterpretAsFormat(QImage::Format_ARGB32);
        return frame;
    };
}

void TWebPImage::ReadMetadata(const QByteArray& data, TImageInfo& info) const
{
    info.HasAlpha = info.HasAlpha || WebPHasAlpha(data);
    info.IccProfile = ReadWebPProfile(data);
    info.Facts = ::ReadMetadata(data);
    info.Orientation = info.Facts.Orientation;
}

// Qt's reader gives the orientation of the first page itself.
void TTiffImage::ReadMetadata(const QByteArray& data, TImageInfo& info) const { info.Facts = ::ReadMetadata(data); }

TImageInfo TTiffImage::ReadInfo(const QByteArray& data) const
{
    TImageInfo info = TQtImage::ReadInfo(data);
    info.HasAlpha = info.HasAlpha || IsGrayAlphaTiffPage(data, 0);
    return info;
}

// Qt 6.4's reader decodes a gray page with an alpha sample as opaque: such pages are read here.
TQtImage::TOwnDecoder TTiffImage::OwnDecoder(const QByteArray& data) const
{
    return [data, invalid = InvalidText()](int page) { return DecodeGrayAlphaTiffPage(data, page, invalid); };
}

// An icon file holds the same picture in several sizes: the largest is shown, the first of
// equals.
TImageInfo TIcnsImage::ReadInfo(const QByteArray& data) const
{
    TImageInfo info = TQtImage::ReadInfo(data);
    TReader source(data, QtFormat());
    int64_t largest = int64_t(info.Size.width()) * info.Size.height();
    for (int i = 1; i < info.Count; ++i) {
        if (!source.Reader.jumpToImage(i))
            break;
        const QSize size = source.Reader.size();
        if (int64_t(size.width()) * size.height() > largest) {
            largest = int64_t(size.width()) * size.height();
            info.Size = size;
            info.FirstImage = i;
        }
    }
    CheckPixels(info.Size, 1, 4);
    info.Count = 1;
    info.Sequence = isSingle;
    return info;
}
