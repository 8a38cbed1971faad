// SPDX-License-Identifier: GPL-2.0-or-later
#include "RasterImage.h"

#include "Bitmap.h"
#include "Canvas.h"
#include "Consts.h"
#include "Exceptions.h"
#include "PixelMemory.h"
#include "RowBands_p.h"
#include "Streams.h"
#include "sandbox/DecoderPool.h"

#include <QColorSpace>
#include <QPainter>

DEFINE_CLASS_INFO(TRasterImage, TGraphic)

void TRasterImage::SetImageIndex(int index)
{
    if (index == FIndex || index < 0 || index >= FInfo.Count)
        return;
    FIndex = index;
    FImage = QImage();
    if (FInfo.Sequence == isPages)
        FSize = StoredPageSize(index);
    NotifyChange(this);
}

QSize TRasterImage::StoredPageSize(int index) const
{
    if (!FRemote)
        return PageSize(FData, FInfo, index);
    // Pages past those the helper measured take the first one's size until decoded.
    return index < FPageSizes.size() ? FPageSizes[index] : FInfo.Size;
}

TImageFrame TRasterImage::DecodeImage(int index) const
{
    if (FData.isEmpty())
        throw EInvalidGraphic(InvalidText());
    if (FRemote)
        return DecodeRemote(*FRemote, ClassName(), index);
    return NewReader(FData, FInfo)->Read(index);
}

std::unique_ptr<TFrameReader> TRasterImage::NewFrameReader() const
{
    if (FData.isEmpty())
        throw EInvalidGraphic(InvalidText());
    if (FRemote)
        return NewRemoteFrameReader(FRemote, ClassName());
    return NewReader(FData, FInfo);
}

const QImage& TRasterImage::Image()
{
    if (FImage.isNull() && !FData.isEmpty())
        FImage = DecodeImage(FIndex).Image;
    return FImage;
}

QSize TRasterImage::PageSize(const QByteArray&, const TImageInfo& info, int) const { return info.Size; }

void TRasterImage::CopyFrom(const TPersistent* source)
{
    if (source && &source->ClassInfo() == &ClassInfo()) {
        const auto* image = static_cast<const TRasterImage*>(source);
        if (image == this)
            return;
        FData = image->FData;
        FRemote = image->FRemote;
        FPageSizes = image->FPageSizes;
        FInfo = image->FInfo;
        FIndex = image->FIndex;
        FSize = image->FSize;
        FImage = image->FImage;
        NotifyChange(this);
        return;
    }
    TGraphic::CopyFrom(source);
}

void TRasterImage::DrawInto(TCanvas& canvas, const TRect& rect)
{
    const QImage& image = Image();
    if (image.isNull())
        return;
    QPainter& painter = canvas.Painter();
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(rect.ToQRect(), image);
    painter.restore();
}

void TRasterImage::SetWidth(int32_t) { throw EInvalidGraphicOperation(SChangeImageSize()); }

void TRasterImage::SetHeight(int32_t value) { SetWidth(value); }

void TRasterImage::ReadFromStream(TStream& stream)
{
    const int64_t count = stream.Size() - stream.Position();
    // The file's bytes are held whole: a file larger than the bitmap limit is refused as well.
    if (count <= 0)
        throw EInvalidGraphic(InvalidText());
    if (count > TBitmap::MaxBytes())
        throw EOutOfMemory();
    QByteArray data(static_cast<qsizetype>(count), Qt::Uninitialized);
    stream.ReadBuffer(data.data(), count);
    ReadFromBytes(data);
}

void TRasterImage::ReadFromBytes(const QByteArray& data)
{
    if (data.isEmpty())
        throw EInvalidGraphic(InvalidText());
    if (data.size() > TBitmap::MaxBytes())
        throw EOutOfMemory();
    std::shared_ptr<const TRemoteFile> remote;
    QList<QSize> pageSizes;
    TImageInfo info;
    if (TDecoderPool::Running()) {
        remote = TRemoteFile::Of(data);
        TRemoteHeader header = OpenRemote(*remote, ClassName());
        info = std::move(header.Info);
        pageSizes = std::move(header.PageSizes);
        // What a helper says is checked as the file would be: it may have been taken over.
        CheckPixels(info.Size, info.Sequence == isAnimation ? info.Count : 1, 4);
    } else {
        info = ReadInfo(data);
    }
    FData = data;
    FRemote = std::move(remote);
    FPageSizes = std::move(pageSizes);
    FInfo = std::move(info);
    FIndex = 0;
    FSize = FInfo.Size;
    FImage = QImage();
    NotifyChange(this);
}

void ReadGraphicFromBytes(TGraphic& graphic, const QByteArray& bytes)
{
    if (auto* raster = dynamic_cast<TRasterImage*>(&graphic)) {
        raster->ReadFromBytes(bytes);
        return;
    }
    TMemoryStream stream;
    stream.WriteBuffer(bytes.constData(), bytes.size());
    stream.SetPosition(0);
    graphic.ReadFromStream(stream);
}

void TRasterImage::WriteToStream(TStream& stream) { stream.WriteBuffer(FData.constData(), FData.size()); }

void TRasterImage::ReadClipboardData(uint16_t, THandle, HPALETTE) { throw EInvalidGraphic(SUnknownClipboardFormat()); }

void TRasterImage::WriteClipboardData(uint16_t& format, THandle& data, HPALETTE& palette)
{
    TBitmap bitmap;
    bitmap.SetImage(Image());
    bitmap.WriteClipboardData(format, data, palette);
}

void TRasterImage::CheckPixels(QSize size, int64_t images, int bytesPerPixel) const
{
    if (size.width() <= 0 || size.height() <= 0 || images <= 0)
        throw EInvalidGraphic(InvalidText());
    // Sides come from 32-bit fields: their product fits in 63 bits, and each further product is
    // compared by a division before it is made.
    const int64_t pixels = int64_t(size.width()) * size.height();
    if (pixels > TBitmap::MaxBytes() / bytesPerPixel)
        throw EOutOfMemory();
    const int64_t one = pixels * bytesPerPixel;
    if (images > TBitmap::MaxBytes() / one)
        throw EOutOfMemory();
}

namespace {

// A 16-bit sample's nearest 8-bit one, v / 257 rounded, by a multiplication the compiler can
// do for several samples at once (exact for every 16-bit value).
inline uint32_t Eight(uint32_t v) { return ((v + 128) * 65281u) >> 24; }

// Red, green, blue and alpha of 16 bits each into Format_ARGB32 (or RGB32 without alpha).
QImage FromRgba64(const QImage& image, bool alpha)
{
    QImage out = AllocateZeroedImage(image.width(), image.height(), qsizetype(image.width()) * 4,
        alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (out.isNull())
        return out;
    const int width = image.width();
    ForEachRowBand(image.height(), qsizetype(width) * image.height(), [&](int first, int last) {
        for (int y = first; y < last; ++y) {
            const auto* in = reinterpret_cast<const quint16*>(image.constScanLine(y));
            auto* row = reinterpret_cast<uint32_t*>(out.scanLine(y));
            for (int x = 0; x < width; ++x, in += 4)
                row[x] = (alpha ? Eight(in[3]) : 255u) << 24 | Eight(in[0]) << 16 | Eight(in[1]) << 8 | Eight(in[2]);
        }
    });
    out.setColorSpace(image.colorSpace());
    return out;
}

QImage FromGray16(const QImage& image)
{
    QImage out = AllocateZeroedImage(image.width(), image.height(), (qsizetype(image.width()) + 3) & ~qsizetype(3),
        QImage::Format_Grayscale8);
    if (out.isNull())
        return out;
    for (int y = 0; y < image.height(); ++y) {
        const auto* in = reinterpret_cast<const quint16*>(image.constScanLine(y));
        uchar* row = out.scanLine(y);
        for (int x = 0; x < image.width(); ++x)
            row[x] = uchar(Eight(in[x]));
    }
    out.setColorSpace(image.colorSpace());
    return out;
}

} // namespace

// Qt's own conversion of 16-bit samples rounds 128 of the 65536 values up where they lie just
// below the half: these are rounded here, to the nearest value.
QImage EightBitImage(const QImage& image)
{
    switch (image.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_RGB888:
    case QImage::Format_RGBA8888:
    case QImage::Format_Indexed8:
    case QImage::Format_Grayscale8:
    case QImage::Format_Mono:
        return image;
    case QImage::Format_RGBX64: return FromRgba64(image, false);
    case QImage::Format_RGBA64: return FromRgba64(image, true);
    case QImage::Format_Grayscale16: return FromGray16(image);
    case QImage::Format_MonoLSB: return image.convertToFormat(QImage::Format_Mono);
    default:
        return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    }
}
