#include "Bitmap.h"

#include "Canvas.h"
#include "Consts.h"
#include "Exceptions.h"
#include "Streams.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QtEndian>
#include <cstdlib>
#include <cstring>

DEFINE_CLASS_INFO(TBitmap, TGraphic)

namespace {

int64_t MaxBitmapBytes = int64_t(2) << 30;

int BitsOf(TPixelFormat format)
{
    switch (format) {
    case pf1bit: return 1;
    case pf4bit:
    case pf8bit: return 8; // 4-bit pixels are held one a byte
    case pf15bit:
    case pf16bit: return 16;
    case pf32bit: return 32;
    default: return 24;
    }
}

QList<QRgb> GrayTable(int count)
{
    QList<QRgb> table;
    for (int i = 0; i < count; ++i) {
        const int v = count == 1 ? 0 : i * 255 / (count - 1);
        table.append(qRgb(v, v, v));
    }
    return table;
}

// The colours a new indexed bitmap starts with.
QList<QRgb> DefaultColorTable(TPixelFormat format)
{
    if (format == pf1bit)
        return { qRgb(0, 0, 0), qRgb(255, 255, 255) };
    if (format == pf4bit) {
        static const QRgb vga[16] = { 0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080,
            0x808080, 0xc0c0c0, 0xff0000, 0x00ff00, 0xffff00, 0x0000ff, 0xff00ff, 0x00ffff, 0xffffff };
        QList<QRgb> table;
        for (QRgb c : vga)
            table.append(c | 0xff000000u);
        return table;
    }
    return GrayTable(256);
}

bool IsIndexed(TPixelFormat format) { return format == pf1bit || format == pf4bit || format == pf8bit; }

TPixelFormat PixelFormatOf(const QImage& image)
{
    switch (image.format()) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB: return pf1bit;
    case QImage::Format_Indexed8: return image.colorCount() <= 16 && image.colorCount() > 2 ? pf4bit : pf8bit;
    case QImage::Format_RGB555: return pf15bit;
    case QImage::Format_RGB16: return pf16bit;
    case QImage::Format_BGR888:
    case QImage::Format_RGB888: return pf24bit;
    default: return pf32bit;
    }
}

// The bit count that a BMP header declares, for the pixel format of the loaded bitmap.
int BmpBitCount(const QByteArray& data)
{
    if (data.size() < 30 || data[0] != 'B' || data[1] != 'M')
        return 0;
    const auto* p = reinterpret_cast<const uchar*>(data.constData());
    const quint32 headerSize = qFromLittleEndian<quint32>(p + 14);
    return qFromLittleEndian<quint16>(p + (headerSize == 12 ? 24 : 28));
}

TPixelFormat FormatFromBitCount(int bits, const QImage& image)
{
    switch (bits) {
    case 1: return pf1bit;
    case 4: return pf4bit;
    case 8: return pf8bit;
    case 16: return pf15bit;
    case 24: return pf24bit;
    case 32: return pf32bit;
    default: return PixelFormatOf(image);
    }
}

QImage ConvertedTo(const QImage& image, TPixelFormat format)
{
    const QImage::Format target = ImageFormatOf(format);
    if (format == pf4bit)
        return image.format() == QImage::Format_Indexed8 && image.colorCount() <= 16
            ? image
            : image.convertToFormat(target, DefaultColorTable(pf4bit));
    if (format == pf32bit && image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_ARGB32);
    return image.format() == target ? image : image.convertToFormat(target);
}

} // namespace

QImage::Format ImageFormatOf(TPixelFormat format)
{
    switch (format) {
    case pf1bit: return QImage::Format_Mono;
    case pf4bit:
    case pf8bit: return QImage::Format_Indexed8;
    case pf15bit: return QImage::Format_RGB555;
    case pf16bit: return QImage::Format_RGB16;
    case pf32bit: return QImage::Format_RGB32;
    default: return QImage::Format_BGR888;
    }
}

int64_t TBitmap::MaxBytes() { return MaxBitmapBytes; }
void TBitmap::SetMaxBytes(int64_t bytes) { MaxBitmapBytes = bytes; }

int64_t TBitmap::BytesNeeded(int64_t width, int64_t height, TPixelFormat format)
{
    const int64_t stride = ((width * BitsOf(format) + 31) / 32) * 4;
    return stride * height;
}

TBitmap::~TBitmap() { DropPalette(); }

void TBitmap::DropPalette()
{
    if (FPalette)
        DeleteObject(FPalette);
    FPalette = 0;
}

void TBitmap::Reallocate(int32_t width, int32_t height)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width == 0 || height == 0) {
        FImage = QImage();
        FWidth = width;
        FHeight = height;
        return;
    }
    const int64_t bytes = BytesNeeded(width, height, FPixelFormat);
    if (bytes > MaxBitmapBytes || width > 0x3fffffff / 4)
        throw EOutOfMemory();
    const qsizetype stride = static_cast<qsizetype>(bytes / height);
    // calloc hands out zeroed pages without touching them, so a large new bitmap costs no
    // pass over its memory before the pixels are written.
    void* memory = std::calloc(static_cast<size_t>(bytes), 1);
    if (!memory)
        throw EOutOfMemory();
    QImage image(static_cast<uchar*>(memory), width, height, stride, ImageFormatOf(FPixelFormat), std::free, memory);
    if (image.isNull())
        throw EOutOfMemory();
    if (IsIndexed(FPixelFormat))
        image.setColorTable(FImage.isNull() ? (FPalette ? ColorTableFromPalette(FPalette) : DefaultColorTable(FPixelFormat))
                                            : FImage.colorTable());
    if (!FImage.isNull()) {
        const int rows = std::min(height, FHeight);
        const qsizetype bytesPerRow = std::min(image.bytesPerLine(), FImage.bytesPerLine());
        for (int y = 0; y < rows; ++y)
            std::memcpy(image.scanLine(y), FImage.constScanLine(y), static_cast<size_t>(bytesPerRow));
    }
    FImage = image;
    FWidth = width;
    FHeight = height;
}

void TBitmap::SetWidth(int32_t value)
{
    if (value != FWidth) {
        Reallocate(value, FHeight);
        NotifyChange(this);
    }
}

void TBitmap::SetHeight(int32_t value)
{
    if (value != FHeight) {
        Reallocate(FWidth, value);
        NotifyChange(this);
    }
}

void TBitmap::SetSize(int32_t width, int32_t height)
{
    if (width != FWidth || height != FHeight) {
        Reallocate(width, height);
        NotifyChange(this);
    }
}

void TBitmap::SetPixelFormat(TPixelFormat value)
{
    if (value == pfDevice || value == pfCustom)
        value = pf24bit;
    if (value == FPixelFormat)
        return;
    if (!FImage.isNull()) {
        if (BytesNeeded(FWidth, FHeight, value) > MaxBitmapBytes)
            throw EOutOfMemory();
        QImage converted = ConvertedTo(FImage, value);
        if (converted.isNull())
            throw EOutOfMemory();
        FImage = converted;
    }
    FPixelFormat = value;
    DropPalette();
    NotifyChange(this);
}

void TBitmap::SetImage(const QImage& image)
{
    DropPalette();
    if (image.isNull()) {
        FImage = QImage();
        FWidth = FHeight = 0;
    } else {
        FPixelFormat = PixelFormatOf(image);
        FImage = ConvertedTo(image, FPixelFormat);
        FWidth = image.width();
        FHeight = image.height();
    }
    NotifyChange(this);
}

uint8_t* TBitmap::ScanLine(int32_t row)
{
    if (row < 0 || row >= FHeight || FImage.isNull())
        throw EInvalidGraphicOperation(QStringLiteral("Scan line index out of range"));
    return FImage.scanLine(row);
}

HPALETTE TBitmap::Palette()
{
    if (!FPalette && IsIndexed(FPixelFormat) && !FImage.isNull())
        FPalette = PaletteFromColorTable(FImage.colorTable());
    return FPalette;
}

void TBitmap::SetPalette(HPALETTE value)
{
    if (value == FPalette)
        return;
    DropPalette();
    FPalette = value;
    if (value && IsIndexed(FPixelFormat) && !FImage.isNull()) {
        QList<QRgb> colors = ColorTableFromPalette(value);
        const int needed = FPixelFormat == pf1bit ? 2 : 256;
        // Pixels may index past the palette's end: those entries stay black.
        while (colors.size() < needed)
            colors.append(qRgb(0, 0, 0));
        FImage.setColorTable(colors);
    }
    FPaletteModified = true;
    NotifyChange(this);
}

void TBitmap::CopyFrom(const TPersistent* source)
{
    const auto* bitmap = source && source->InheritsFrom(TBitmap::StaticClassInfo()) ? static_cast<const TBitmap*>(source) : nullptr;
    if (!bitmap) {
        TGraphic::CopyFrom(source);
        return;
    }
    if (bitmap == this)
        return;
    DropPalette();
    FImage = bitmap->FImage; // shared until either side writes to it
    FPixelFormat = bitmap->FPixelFormat;
    FWidth = bitmap->FWidth;
    FHeight = bitmap->FHeight;
    FPalette = CopyPalette(bitmap->FPalette);
    NotifyChange(this);
}

void TBitmap::DrawInto(TCanvas& canvas, const TRect& rect)
{
    if (FImage.isNull())
        return;
    QPainter& painter = canvas.Painter();
    const QRect target = rect.ToQRect();
    if (target.size() == FImage.size()) {
        // Natural size: only the part inside the painter's clip is converted and blitted.
        const QRect clip = painter.hasClipping() ? painter.clipBoundingRect().toAlignedRect() : target;
        const QRect visible = clip.intersected(target);
        if (!visible.isEmpty())
            painter.drawImage(visible.topLeft(), FImage, visible.translated(-target.topLeft()));
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(target, FImage);
    painter.restore();
}

void TBitmap::ReadFromStream(TStream& stream)
{
    const int64_t count = stream.Size() - stream.Position();
    if (count <= 0 || count > MaxBitmapBytes)
        throw EInvalidGraphic(SInvalidBitmap());
    QByteArray data(static_cast<qsizetype>(count), Qt::Uninitialized);
    stream.ReadBuffer(data.data(), count);

    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "bmp");
    // Qt reports the height of a top-down bitmap as negative.
    const QSize size(std::abs(reader.size().width()), std::abs(reader.size().height()));
    if (!reader.canRead() || size.isEmpty())
        throw EInvalidGraphic(SInvalidBitmap());
    if (BytesNeeded(size.width(), size.height(), pf32bit) > MaxBitmapBytes)
        throw EOutOfMemory();
    reader.setAllocationLimit(static_cast<int>(MaxBitmapBytes >> 20));
    const QImage image = reader.read();
    if (image.isNull())
        throw EInvalidGraphic(SInvalidBitmap());

    const TPixelFormat format = FormatFromBitCount(BmpBitCount(data), image);
    QImage converted = ConvertedTo(image, format);
    if (converted.isNull())
        throw EOutOfMemory();
    DropPalette();
    FImage = converted;
    FPixelFormat = format;
    FWidth = image.width();
    FHeight = image.height();
    NotifyChange(this);
}

void TBitmap::WriteToStream(TStream& stream)
{
    if (FImage.isNull())
        return;
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "bmp");
    const QImage out = FImage.format() == QImage::Format_BGR888 ? FImage.convertToFormat(QImage::Format_RGB32) : FImage;
    if (!writer.write(out))
        throw EWriteError(SWriteError());
    stream.WriteBuffer(data.constData(), data.size());
}

void TBitmap::ReadClipboardData(uint16_t format, THandle data, HPALETTE palette)
{
    const QImage image = format == CF_BITMAP ? BitmapHandleImage(data) : QImage();
    if (image.isNull())
        throw EInvalidGraphic(SUnknownClipboardFormat());
    SetImage(image);
    if (palette && IsIndexed(FPixelFormat))
        SetPalette(CopyPalette(palette));
}

void TBitmap::WriteClipboardData(uint16_t& format, THandle& data, HPALETTE& palette)
{
    format = CF_BITMAP;
    data = CreateBitmapHandle(FImage);
    palette = CopyPalette(Palette());
}
