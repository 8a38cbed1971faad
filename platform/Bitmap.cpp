// SPDX-License-Identifier: GPL-2.0-or-later
#include "Bitmap.h"

#include "Canvas.h"
#include "Consts.h"
#include "Exceptions.h"
#include "PixelMemory.h"
#include "Streams.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QtEndian>
#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <limits>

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

// Byte offsets in a BMP file: the 14-byte file header, then the info header.
constexpr qsizetype BmpPixelOffset = 10;
constexpr qsizetype BmpInfoHeader = 14;
// In the info header: the OS/2 version 1 header (12 bytes) keeps its bit count at 10; the
// Windows header (40 bytes or more) at 14, then the compression. Bit-field masks follow a 40-byte
// header and lie inside the longer ones at the same offset, the alpha mask from 56 bytes on.
constexpr qsizetype InfoSize = 0, CoreBitCount = 10, InfoBitCount = 14, InfoCompression = 16, InfoMasks = 40,
                    InfoAlphaMask = 52;
constexpr uint32_t CoreHeaderSize = 12;
constexpr uint32_t BI_BITFIELDS = 3;

// The fields of a BMP file's headers that decide how it is read, parsed once. A field the file is
// too short to hold reads as 0.
struct TBmpHeader {
    bool IsBmp = false;         // starts with "BM" and is long enough to hold its bit count
    uint32_t PixelOffset = 0;   // where the pixels start
    uint32_t InfoSize = 0;      // the info header's size
    int BitCount = 0;
    uint32_t Compression = 0;   // BI_RGB unless a Windows header says otherwise
    uint32_t Red = 0, Green = 0, Blue = 0, Alpha = 0; // bit-field masks

    bool IsCore() const { return InfoSize == CoreHeaderSize; }
    bool HasBitFields() const { return InfoSize >= 40 && Compression == BI_BITFIELDS; }
    // The two 16-bit layouts that keep their own pixel formats.
    bool Is555() const { return Alpha == 0 && Blue == 0x001F && Green == 0x03E0 && Red == 0x7C00; }
    bool Is565() const { return Alpha == 0 && Blue == 0x001F && Green == 0x07E0 && Red == 0xF800; }
};

TBmpHeader ReadBmpHeader(const QByteArray& data)
{
    auto u32 = [&](qsizetype offset) {
        return data.size() >= offset + 4 ? qFromLittleEndian<quint32>(data.constData() + offset) : 0;
    };
    auto u16 = [&](qsizetype offset) {
        return data.size() >= offset + 2 ? qFromLittleEndian<quint16>(data.constData() + offset) : 0;
    };
    TBmpHeader h;
    h.PixelOffset = u32(BmpPixelOffset);
    h.InfoSize = u32(BmpInfoHeader + InfoSize);
    const qsizetype bitCountAt = BmpInfoHeader + (h.IsCore() ? CoreBitCount : InfoBitCount);
    h.BitCount = u16(bitCountAt);
    h.IsBmp = data.size() >= 30 && data[0] == 'B' && data[1] == 'M';
    if (h.InfoSize >= 40) {
        h.Compression = u32(BmpInfoHeader + InfoCompression);
        h.Red = u32(BmpInfoHeader + InfoMasks);
        h.Green = u32(BmpInfoHeader + InfoMasks + 4);
        h.Blue = u32(BmpInfoHeader + InfoMasks + 8);
        if (h.InfoSize >= 56)
            h.Alpha = u32(BmpInfoHeader + InfoAlphaMask);
    }
    return h;
}

// The pixel format for a loaded BMP, from the bit count and colour masks that its header
// declares. 16-bit files with the 5-5-5 or 5-6-5 layout keep it; any other 16-bit layout (or
// one with alpha) is held at 32 bits so that no colour or alpha bit is lost.
TPixelFormat BmpPixelFormat(const TBmpHeader& h, const QImage& image)
{
    if (!h.IsBmp)
        return PixelFormatOf(image);
    switch (h.BitCount) {
    case 1: return pf1bit;
    case 4: return pf4bit;
    case 8: return pf8bit;
    case 24: return pf24bit;
    case 32: return pf32bit;
    case 16: break;
    default: return PixelFormatOf(image);
    }
    if (!h.HasBitFields())
        return pf15bit; // the default 16-bit layout is 5-5-5
    if (h.Is555())
        return pf15bit;
    if (h.Is565())
        return pf16bit;
    return PixelFormatOf(image);
}

// Qt 6.4 reads an OS/2 version 1 file as if its palette were always full (2^bits entries) and
// then takes the pixels from the end of that palette, not from the file's pixel offset: a
// shorter palette, which such files may have, shifts every pixel. Pads the palette with black
// entries, so that Qt finds the pixels where the file has them.
void PadShortOs2Palette(QByteArray& data, const TBmpHeader& h)
{
    constexpr qsizetype paletteAt = BmpInfoHeader + CoreHeaderSize;
    const int bits = h.BitCount;
    if (!h.IsCore() || bits < 1 || bits > 8 || h.PixelOffset < paletteAt || h.PixelOffset > uint32_t(data.size()))
        return;
    const int64_t entries = (h.PixelOffset - paletteAt) / 3;
    const int64_t full = int64_t(1) << bits;
    if (entries >= full)
        return;
    const auto missing = static_cast<qsizetype>((full - entries) * 3);
    data.insert(paletteAt + entries * 3, missing, '\0');
    qToLittleEndian<quint32>(h.PixelOffset + uint32_t(missing), data.data() + BmpPixelOffset);
}

// True when the masks of a BI_BITFIELDS file are ones that Qt 6.4 turns into 8-bit channels
// exactly: the 16-bit 5-5-5 and 5-6-5 layouts, and channels of 8 contiguous bits (checked
// against the reference renderings of the BMP suite). Others, like 2-3-1 or 10-10-10-2,
// come out darkened or wrong, so such files are refused rather than shown falsely.
bool HasMasksQtReadsExactly(const TBmpHeader& h)
{
    if (!h.HasBitFields() || (h.BitCount != 16 && h.BitCount != 32))
        return true;
    if (h.BitCount == 16 && (h.Is555() || h.Is565()))
        return true;
    for (uint32_t mask : { h.Red, h.Green, h.Blue, h.Alpha }) {
        if (mask == 0)
            continue;
        const uint32_t lowest = mask >> std::countr_zero(mask);
        if (lowest != 0xFF)
            return false;
    }
    return true;
}

// The colour table of an indexed bitmap read from a file: a file may use palette indices past
// the end of its palette, which Qt keeps, and parts of Qt look colours up by index without a
// bound; so the table grows to the highest index used, with black for the entries the file does
// not give. A 4-bit file may list more than 16 entries, which its pixels cannot name: the table
// keeps 16, as a 4-bit bitmap has.
void FitColorTable(QImage& image, TPixelFormat format)
{
    const int colors = image.colorCount();
    int highest = -1;
    if (image.format() == QImage::Format_Indexed8) {
        for (int y = 0; y < image.height() && highest < 255; ++y) {
            const uchar* row = image.constScanLine(y);
            highest = std::max<int>(highest, *std::max_element(row, row + image.width()));
        }
    } else if (image.format() == QImage::Format_Mono && colors < 2) {
        for (int y = 0; y < image.height() && highest < 1; ++y)
            for (int x = 0; x < image.width(); ++x)
                highest = std::max(highest, image.pixelIndex(x, y));
    }
    int wanted = std::max(colors, highest + 1);
    if (format == pf4bit && colors > 16)
        wanted = std::max(16, highest + 1);
    if (wanted == colors)
        return;
    QList<QRgb> table = image.colorTable();
    table.resize(wanted, qRgb(0, 0, 0));
    image.setColorTable(table);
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
    if (width <= 0 || height <= 0)
        return 0;
    // Sizes from a file header can be anything: saturate rather than overflow.
    constexpr int64_t Huge = std::numeric_limits<int64_t>::max();
    if (width > Huge / 64)
        return Huge;
    const int64_t stride = ((width * BitsOf(format) + 31) / 32) * 4;
    return stride > Huge / height ? Huge : stride * height;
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
    // A bitmap that holds pixels keeps its image format (32 bits with alpha stays so).
    const QImage::Format imageFormat = FImage.isNull() ? ImageFormatOf(FPixelFormat) : FImage.format();
    // Pixels of a new bitmap are zero, and so are those a resize adds: the copy below writes
    // only the part both sizes share.
    QImage image = AllocateZeroedImage(width, height, stride, imageFormat);
    if (image.isNull())
        throw EOutOfMemory();
    if (IsIndexed(FPixelFormat))
        image.setColorTable(FImage.isNull() ? (FPalette ? ColorTableFromPalette(FPalette) : DefaultColorTable(FPixelFormat))
                                            : FImage.colorTable());
    if (!FImage.isNull()) {
        // Only the bits of the pixels that both sizes hold are copied: old rows may have bits
        // set past their last pixel (in the padding, or in the rest of a partly used byte at 1
        // bit a pixel), and those must not turn into pixels of a wider bitmap.
        const int rows = std::min(height, FHeight);
        const int64_t bits = int64_t(std::min(width, FWidth)) * FImage.depth();
        const auto wholeBytes = static_cast<size_t>(bits / 8);
        const auto lastByteMask = static_cast<uint8_t>(0xFF00 >> (bits % 8)); // pixels run from the high bit
        for (int y = 0; y < rows; ++y) {
            uchar* target = image.scanLine(y);
            const uchar* source = FImage.constScanLine(y);
            std::memcpy(target, source, wholeBytes);
            if (bits % 8)
                target[wholeBytes] = source[wholeBytes] & lastByteMask;
        }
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
        throw EInvalidGraphicOperation(SScanLine());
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

    const TBmpHeader header = ReadBmpHeader(data);
    PadShortOs2Palette(data, header);
    if (!HasMasksQtReadsExactly(header))
        throw EInvalidGraphic(SInvalidBitmap());

    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "bmp");
    // Qt reports the height of a top-down file as negative.
    const QSize size = reader.size();
    const int64_t width = size.width();
    const int64_t height = std::abs(int64_t(size.height()));
    if (!reader.canRead() || width <= 0 || height == 0)
        throw EInvalidGraphic(SInvalidBitmap());
    if (BytesNeeded(width, height, pf32bit) > MaxBitmapBytes)
        throw EOutOfMemory();
    // The reader's limit is in whole megabytes, and 0 would mean no limit at all.
    reader.setAllocationLimit(static_cast<int>(std::max<int64_t>(MaxBitmapBytes >> 20, 1)));
    // Qt 6.4 leaves pixels that a file does not give as they were allocated: rows past the end
    // of a file cut short, and pixels that run-length codes skip (seen with valgrind on the BMP
    // suite). It reads into an image of the right size and format when handed one, so it gets
    // one cleared to zero: those pixels are palette entry 0, or black.
    QImage image;
    if (const QImage::Format format = reader.imageFormat(); format != QImage::Format_Invalid) {
        image = QImage(static_cast<int>(width), static_cast<int>(height), format);
        if (image.isNull())
            throw EOutOfMemory();
        image.fill(0);
    }
    if (!reader.read(&image) || image.isNull())
        throw EInvalidGraphic(SInvalidBitmap());

    const TPixelFormat format = BmpPixelFormat(header, image);
    QImage converted = ConvertedTo(image, format);
    if (converted.isNull())
        throw EOutOfMemory();
    FitColorTable(converted, format);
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
