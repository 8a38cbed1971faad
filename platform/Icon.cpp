// SPDX-License-Identifier: GPL-2.0-or-later
#include "Icon.h"

#include "Bitmap.h"
#include "Canvas.h"
#include "Consts.h"
#include "Exceptions.h"
#include "PngChunks_p.h"
#include "Streams.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QtEndian>
#include <algorithm>
#include <cstring>

DEFINE_CLASS_INFO(TIcon, TGraphic)

void TIcon::CopyFrom(const TPersistent* source)
{
    if (source && source->InheritsFrom(TIcon::StaticClassInfo())) {
        const auto* icon = static_cast<const TIcon*>(source);
        FData = icon->FData;
        FImage = icon->FImage;
        NotifyChange(this);
        return;
    }
    TGraphic::CopyFrom(source);
}

void TIcon::DrawInto(TCanvas& canvas, const TRect& rect)
{
    if (FImage.isNull())
        return;
    QPainter& painter = canvas.Painter();
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(rect.ToQRect(), FImage);
    painter.restore();
}

void TIcon::SetWidth(int32_t)
{
    throw EInvalidGraphicOperation(SChangeIconSize());
}

void TIcon::SetHeight(int32_t value) { SetWidth(value); }

namespace {

uint16_t U16(const uchar* p) { return qFromLittleEndian<quint16>(p); }
uint32_t U32(const uchar* p) { return qFromLittleEndian<quint32>(p); }

// One image of an icon file, described by its own data rather than by the directory entry,
// whose size and depth fields are often wrong.
struct IconImage {
    qsizetype Offset;
    int64_t Width;
    int64_t Height;
    int Bits;
    bool Png;

    // The number of pixels; 0 for a side that is not positive. Sides come from 32-bit fields,
    // so the product fits in 64 unsigned bits (a signed product could overflow).
    uint64_t Area() const { return Width > 0 && Height > 0 ? uint64_t(Width) * uint64_t(Height) : 0; }
};

QList<IconImage> IconImages(const QByteArray& data)
{
    QList<IconImage> images;
    const auto* bytes = reinterpret_cast<const uchar*>(data.constData());
    if (data.size() < 6 || U16(bytes) != 0 || (U16(bytes + 2) != 1 && U16(bytes + 2) != 2))
        return images;
    // A directory may claim more entries than the file holds; only those present count.
    const qsizetype count = std::min<qsizetype>(U16(bytes + 4), (data.size() - 6) / 16);
    for (qsizetype i = 0; i < count; ++i) {
        const qsizetype offset = U32(bytes + 6 + 16 * i + 12);
        if (offset < 6 + 16 * count || offset >= data.size())
            continue;
        const uchar* image = bytes + offset;
        const qsizetype available = data.size() - offset;
        if (available >= 24 && std::memcmp(image, "\x89PNG\r\n\x1a\n", 8) == 0) {
            images.append({ offset, qFromBigEndian<quint32>(image + 16), qFromBigEndian<quint32>(image + 20), 32, true });
        } else if (available >= 40 && U32(image) >= 40) {
            // The height of an icon's bitmap counts the colour rows and the mask rows.
            const auto height = static_cast<int32_t>(U32(image + 8));
            images.append({ offset, static_cast<int32_t>(U32(image + 4)), std::abs(int64_t(height)) / 2, U16(image + 14), false });
        }
    }
    return images;
}

// Qt leaves the AND mask of a bitmap image below 32 bits unapplied (checked with Qt 6.4 on a
// 24-bit icon); a set mask bit makes the pixel transparent. A mask cut short is left out.
void ApplyAndMask(QImage& image, const QByteArray& data, const IconImage& icon)
{
    const auto* header = reinterpret_cast<const uchar*>(data.constData()) + icon.Offset;
    const uint32_t headerSize = U32(header);
    const uint32_t compression = U32(header + 16);
    const uint32_t colorsUsed = U32(header + 32);
    const int64_t colors = icon.Bits <= 8 ? (colorsUsed ? colorsUsed : int64_t(1) << icon.Bits) : colorsUsed;
    const int64_t masks = compression == 3 && headerSize == 40 ? 12 : 0;
    const int64_t colorStride = (icon.Width * icon.Bits + 31) / 32 * 4;
    const int64_t maskStride = (icon.Width + 31) / 32 * 4;
    const int64_t maskOffset = icon.Offset + headerSize + masks + 4 * colors + colorStride * icon.Height;
    if (maskOffset + maskStride * icon.Height > data.size())
        return;
    const bool topDown = static_cast<int32_t>(U32(header + 8)) < 0;
    image = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const uchar*>(data.constData()) + maskOffset
            + maskStride * (topDown ? y : icon.Height - 1 - y);
        auto* pixels = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (row[x / 8] & (0x80 >> (x % 8)))
                pixels[x] = 0;
    }
}

// Reads one image through Qt's reader, handed over as an icon file of that image alone with a
// directory entry that tells the truth about it.
QImage ReadIconImage(const QByteArray& data, const IconImage& icon)
{
    const qsizetype size = data.size() - icon.Offset;
    if (icon.Png && !PngChunksFit(reinterpret_cast<const uchar*>(data.constData()) + icon.Offset, size))
        return QImage();
    QByteArray single;
    auto append16 = [&](uint16_t v) { single.append(char(v & 0xff)).append(char(v >> 8)); };
    auto append32 = [&](uint32_t v) { append16(uint16_t(v & 0xffff)); append16(uint16_t(v >> 16)); };
    append16(0); // Reserved.
    append16(1); // Type: icon.
    append16(1); // One image.
    single.append(char(icon.Width >= 256 ? 0 : icon.Width)); // Width, 0 for 256 and more.
    single.append(char(icon.Height >= 256 ? 0 : icon.Height)); // Height, the same.
    single.append('\0'); // Colour count: not given.
    single.append('\0'); // Reserved.
    append16(1); // Planes.
    append16(uint16_t(icon.Bits)); // Bits a pixel.
    append32(uint32_t(size)); // Bytes of the image: the rest of the file.
    append32(22); // Offset of the image.
    single.append(data.constData() + icon.Offset, size);

    QBuffer buffer(&single);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "ico");
    reader.setAllocationLimit(static_cast<int>(std::max<int64_t>(TBitmap::MaxBytes() >> 20, 1)));
    QImage image = reader.read();
    if (!image.isNull() && !icon.Png && icon.Bits < 32)
        ApplyAndMask(image, data, icon);
    return image;
}

} // namespace

void TIcon::ReadFromStream(TStream& stream)
{
    const int64_t count = stream.Size() - stream.Position();
    if (count <= 6 || count > TBitmap::MaxBytes())
        throw EInvalidGraphic(SInvalidIcon());
    QByteArray data(static_cast<qsizetype>(count), Qt::Uninitialized);
    stream.ReadBuffer(data.data(), count);

    // The image shown is the largest, and of those the deepest; the first of equals wins.
    // When it cannot be read the next one is tried.
    QList<IconImage> images = IconImages(data);
    std::stable_sort(images.begin(), images.end(), [](const IconImage& a, const IconImage& b) {
        return a.Area() != b.Area() ? a.Area() > b.Area() : a.Bits > b.Bits;
    });
    QImage best;
    for (const IconImage& icon : images) {
        if (icon.Width <= 0 || icon.Height <= 0 || TBitmap::BytesNeeded(icon.Width, icon.Height, pf32bit) > TBitmap::MaxBytes())
            continue;
        best = ReadIconImage(data, icon);
        if (!best.isNull())
            break;
    }
    if (best.isNull())
        throw EInvalidGraphic(SInvalidIcon());
    FData = data;
    FImage = best.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    NotifyChange(this);
}

void TIcon::WriteToStream(TStream& stream) { stream.WriteBuffer(FData.constData(), FData.size()); }

void TIcon::ReadClipboardData(uint16_t, THandle, HPALETTE)
{
    throw EInvalidGraphic(SIconToClipboard());
}

void TIcon::WriteClipboardData(uint16_t&, THandle&, HPALETTE&)
{
    throw EInvalidGraphic(SIconToClipboard());
}
