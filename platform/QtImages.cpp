// SPDX-License-Identifier: GPL-2.0-or-later
#include "QtImages.h"

#include "Bitmap.h"
#include "Consts.h"
#include "Exceptions.h"
#include "ImageMetadata_p.h"
#include "PngChunks_p.h"

#include <QBuffer>
#include <QImageReader>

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
        TQtImage::TAdjustment adjust)
        : FData(data)
        , FInfo(info)
        , FFormat(std::move(format))
        , FInvalid(std::move(invalid))
        , FAdjust(std::move(adjust))
    {
    }

    TImageFrame Read(int index) override
    {
        if (index < 0 || index >= FInfo.Count)
            throw EInvalidGraphic(FInvalid);
        const int wanted = FInfo.FirstImage + index;
        // Frames of an animation build on each other: they are read in order, from the first
        // again when an earlier one is wanted. Pages and icons are read where they lie.
        const bool inOrder = FInfo.Sequence == isAnimation;
        if (!FReader || (inOrder ? wanted < FNext : wanted != FNext)) {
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
    return std::make_unique<TQtFrameReader>(ForReader(data), info, QtFormat(), InvalidText(), Adjustment(data));
}

QSize TQtImage::PageSize(const QByteArray& data, const TImageInfo& info, int index) const
{
    if (index == 0)
        return info.Size;
    TReader source(ForReader(data), QtFormat());
    const QSize size = source.Reader.jumpToImage(info.FirstImage + index) ? source.Reader.size() : QSize();
    return size.isValid() ? size : info.Size;
}

// Qt's PNG reader lets libpng allocate what an ancillary chunk claims before it finds the data
// shorter; such data is refused first.
TImageInfo TPngImage::ReadInfo(const QByteArray& data) const
{
    if (!PngChunksFit(reinterpret_cast<const uchar*>(data.constData()), data.size()))
        throw EInvalidGraphic(InvalidText());
    return TQtImage::ReadInfo(data);
}

void TPngImage::ReadMetadata(const QByteArray& data, TImageInfo& info) const
{
    info.IccProfile = ReadPngProfile(data);
    info.Facts = ::ReadMetadata(data);
    info.Orientation = info.Facts.Orientation;
}

void TWebPImage::ReadMetadata(const QByteArray& data, TImageInfo& info) const
{
    info.IccProfile = ReadWebPProfile(data);
    info.Facts = ::ReadMetadata(data);
    info.Orientation = info.Facts.Orientation;
}

// Qt's reader gives the orientation of the first page itself.
void TTiffImage::ReadMetadata(const QByteArray& data, TImageInfo& info) const { info.Facts = ::ReadMetadata(data); }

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
