// SPDX-License-Identifier: GPL-2.0-or-later
#include "Bitmap.h"
#include "BmpBuilder.h"
#include "Canvas.h"
#include "Exceptions.h"
#include "PlatformGuards.h"
#include "Streams.h"

#include <QPainter>
#include <cstring>
#include <gtest/gtest.h>

static std::string FormatName(TPixelFormat f)
{
    static const char* names[] = { "pfDevice", "pf1bit", "pf4bit", "pf8bit", "pf15bit", "pf16bit", "pf24bit", "pf32bit", "pfCustom" };
    return names[f];
}

void PrintTo(TPixelFormat f, std::ostream* os) { *os << FormatName(f); }

namespace {

// Bit i of a row, counting from the most significant bit of the first byte; for formats of
// whole bytes this walks the bytes in memory order.
bool RowBit(const uint8_t* row, int64_t i) { return row[i / 8] & (0x80 >> (i % 8)); }

void LoadBmp(TBitmap& bitmap, const QByteArray& bytes)
{
    TMemoryStream stream;
    stream.WriteBuffer(bytes.constData(), bytes.size());
    stream.SetPosition(0);
    bitmap.ReadFromStream(stream);
}

QByteArray SaveBmp(TBitmap& bitmap)
{
    TMemoryStream stream;
    bitmap.WriteToStream(stream);
    return QByteArray(reinterpret_cast<const char*>(stream.Memory()), stream.Size());
}

HPALETTE MakePalette(const QList<QRgb>& colors) { return PaletteFromColorTable(colors); }

struct FormatCase {
    TPixelFormat Format;
    QImage::Format ImageFormat;
    int Depth; // bits a pixel takes in memory
    int MaxValue; // largest value a pixel's bytes may hold
    TPixelFormat AfterBmp; // Qt's writer stores 1, 4, 8 or 24 bits a pixel
};

const FormatCase Formats[] = {
    { pf1bit, QImage::Format_Mono, 1, 255, pf1bit },
    { pf4bit, QImage::Format_Indexed8, 8, 15, pf4bit }, // one pixel a byte: Qt has no 4-bit format
    { pf8bit, QImage::Format_Indexed8, 8, 255, pf8bit },
    { pf15bit, QImage::Format_RGB555, 16, 255, pf24bit },
    { pf16bit, QImage::Format_RGB16, 16, 255, pf24bit },
    { pf24bit, QImage::Format_BGR888, 24, 255, pf24bit },
    { pf32bit, QImage::Format_RGB32, 32, 255, pf24bit },
};

void PrintTo(const FormatCase& c, std::ostream* os) { *os << FormatName(c.Format); }

class BitmapFormatTest : public testing::TestWithParam<FormatCase> { };

} // namespace

TEST_P(BitmapFormatTest, RowsAreTopDownWithAlignedStrideAndStartAtZero)
{
    const FormatCase& c = GetParam();
    TBitmap bitmap;
    bitmap.SetPixelFormat(c.Format);
    bitmap.SetSize(5, 3);
    EXPECT_EQ(bitmap.PixelFormat(), c.Format);
    EXPECT_EQ(bitmap.Image().format(), c.ImageFormat);
    EXPECT_EQ(bitmap.Image().depth(), c.Depth);
    EXPECT_EQ(bitmap.BytesPerLine() % 4, 0);
    EXPECT_GE(bitmap.BytesPerLine() * 8, 5 * c.Depth);
    for (int y = 0; y < 3; ++y) {
        EXPECT_EQ(bitmap.ScanLine(y), bitmap.ScanLine(0) + y * bitmap.BytesPerLine()) << "row " << y;
        for (int64_t i = 0; i < 5 * c.Depth; ++i)
            ASSERT_FALSE(RowBit(bitmap.ScanLine(y), i)) << "a new bitmap is zero, row " << y;
    }
    EXPECT_THROW(bitmap.ScanLine(3), EInvalidGraphicOperation);
    EXPECT_THROW(bitmap.ScanLine(-1), EInvalidGraphicOperation);
}

// Resizing keeps the pixels that still fit, and every pixel it adds is zero, even where the
// old rows had bits set beyond their last pixel.
TEST_P(BitmapFormatTest, ResizingKeepsOverlapAndZeroesNewPixels)
{
    const FormatCase& c = GetParam();
    TBitmap bitmap;
    bitmap.SetPixelFormat(c.Format);
    bitmap.SetSize(3, 2);
    // Fill the bytes of each row's pixels, as a caller does with memset; for 1 bit a pixel the
    // last byte holds bits beyond the third pixel too.
    for (int y = 0; y < 2; ++y)
        std::memset(bitmap.ScanLine(y), 0xFF, size_t((3 * c.Depth + 7) / 8));

    auto expectRows = [&](int setWidth, int setRows) {
        for (int y = 0; y < bitmap.Height(); ++y)
            for (int64_t i = 0; i < int64_t(bitmap.Width()) * c.Depth; ++i) {
                const bool expected = y < setRows && i < int64_t(setWidth) * c.Depth;
                ASSERT_EQ(RowBit(bitmap.ScanLine(y), i), expected) << "row " << y << " bit " << i;
            }
    };
    bitmap.SetSize(12, 4);
    expectRows(3, 2);
    bitmap.SetWidth(2);
    bitmap.SetHeight(1);
    bitmap.SetSize(12, 3);
    expectRows(2, 1);
}

TEST_P(BitmapFormatTest, WrittenBmpReadsBackWithTheSamePixels)
{
    const FormatCase& c = GetParam();
    TBitmap bitmap;
    bitmap.SetPixelFormat(c.Format);
    bitmap.SetSize(7, 3);
    for (int y = 0; y < 3; ++y)
        for (int i = 0; i < (7 * c.Depth + 7) / 8; ++i)
            bitmap.ScanLine(y)[i] = uint8_t((0x35 * (y + 1) + 0x4B * i) % (c.MaxValue + 1));
    const QImage before = bitmap.Image().convertToFormat(QImage::Format_RGB32);

    TBitmap read;
    LoadBmp(read, SaveBmp(bitmap));
    ASSERT_EQ(read.Width(), 7);
    ASSERT_EQ(read.Height(), 3);
    EXPECT_EQ(read.Image().convertToFormat(QImage::Format_RGB32), before);
    EXPECT_EQ(read.PixelFormat(), c.AfterBmp);
}

INSTANTIATE_TEST_SUITE_P(PixelFormats, BitmapFormatTest, testing::ValuesIn(Formats),
    [](const testing::TestParamInfo<FormatCase>& info) { return FormatName(info.param.Format); });

TEST(Bitmap, TwentyFourBitPixelsAreBlueGreenRedInMemory)
{
    TBitmap bitmap;
    EXPECT_EQ(bitmap.PixelFormat(), pf24bit) << "the default format";
    bitmap.SetSize(2, 1);
    uint8_t* row = bitmap.ScanLine(0);
    row[3] = 0x11; // blue
    row[4] = 0x22; // green
    row[5] = 0x33; // red
    EXPECT_EQ(bitmap.Image().pixel(1, 0), qRgb(0x33, 0x22, 0x11));
}

TEST(Bitmap, EmptyUntilBothSidesArePositive)
{
    TBitmap bitmap;
    EXPECT_TRUE(bitmap.IsEmpty());
    bitmap.SetWidth(5);
    EXPECT_TRUE(bitmap.IsEmpty());
    bitmap.SetHeight(3);
    EXPECT_FALSE(bitmap.IsEmpty());
    bitmap.SetHeight(-4);
    EXPECT_TRUE(bitmap.IsEmpty());
    EXPECT_EQ(bitmap.Height(), 0) << "a negative size counts as none";
    EXPECT_TRUE(SaveBmp(bitmap).isEmpty());
}

TEST(Bitmap, ChangesAreAnnounced)
{
    TBitmap bitmap;
    int changes = 0;
    bitmap.OnChange = [&](TObject*) { ++changes; };
    bitmap.SetSize(4, 4);
    bitmap.SetSize(4, 4);
    bitmap.SetPixelFormat(pf8bit);
    bitmap.SetPixelFormat(pf8bit);
    EXPECT_EQ(changes, 2);
}

TEST(Bitmap, IndexedBitmapMakesAndOwnsItsPalette)
{
    const int objects = GdiObjectCount();
    {
        TBitmap bitmap;
        EXPECT_EQ(bitmap.Palette(), 0u) << "a 24-bit bitmap has none";
        bitmap.SetPixelFormat(pf8bit);
        bitmap.SetSize(2, 2);
        const HPALETTE palette = bitmap.Palette();
        ASSERT_NE(palette, 0u);
        EXPECT_EQ(bitmap.Palette(), palette) << "made once";
        EXPECT_EQ(ColorTableFromPalette(palette), bitmap.Image().colorTable());

        // SetPalette takes over the new handle and deletes the one it owned.
        const QList<QRgb> colors = { qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(1, 2, 3) };
        const HPALETTE given = MakePalette(colors);
        bitmap.SetPalette(given);
        EXPECT_FALSE(IsGdiObject(palette));
        EXPECT_EQ(bitmap.Palette(), given);
        bitmap.ScanLine(0)[1] = 1;
        bitmap.ScanLine(1)[0] = 2;
        EXPECT_EQ(bitmap.Image().pixel(1, 0), qRgb(0, 0, 255));
        EXPECT_EQ(bitmap.Image().pixel(0, 1), qRgb(1, 2, 3));
        EXPECT_EQ(bitmap.Image().pixel(0, 0), qRgb(255, 0, 0));
        bitmap.SetPalette(given);
        EXPECT_TRUE(IsGdiObject(given)) << "setting its own handle again keeps it";
    }
    EXPECT_EQ(GdiObjectCount(), objects) << "the bitmap deleted the handle it owned";
}

// Conversions between pixel formats keep the colours that both formats can hold exactly.
TEST(Bitmap, SetPixelFormatConvertsThePixels)
{
    const QList<QRgb> colors = { qRgb(0, 0, 0), qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 255) };
    for (const FormatCase& target : Formats) {
        if (target.Format == pf1bit)
            continue; // two colours only; see below
        SCOPED_TRACE(FormatName(target.Format));
        TBitmap bitmap;
        bitmap.SetPixelFormat(pf8bit);
        bitmap.SetSize(5, 2);
        bitmap.SetPalette(MakePalette(colors));
        for (int x = 0; x < 5; ++x) {
            bitmap.ScanLine(0)[x] = uint8_t(x);
            bitmap.ScanLine(1)[x] = uint8_t(4 - x);
        }
        bitmap.SetPixelFormat(target.Format);
        EXPECT_EQ(bitmap.PixelFormat(), target.Format);
        EXPECT_EQ(bitmap.Image().format(), target.ImageFormat);
        EXPECT_EQ(bitmap.BytesPerLine() % 4, 0);
        for (int x = 0; x < 5; ++x) {
            EXPECT_EQ(bitmap.Image().pixel(x, 0), colors[x]) << x;
            EXPECT_EQ(bitmap.Image().pixel(x, 1), colors[4 - x]) << x;
        }
    }

    TBitmap mono;
    mono.SetPixelFormat(pf1bit);
    mono.SetSize(9, 1);
    mono.ScanLine(0)[1] = 0x80; // pixel 8 is white
    mono.SetPixelFormat(pf24bit);
    const uint8_t* row = mono.ScanLine(0);
    EXPECT_EQ(row[0] | row[1] | row[2], 0);
    EXPECT_EQ(row[24] & row[25] & row[26], 0xFF);
}

TEST(Bitmap, CopyFromABitmapCopiesPixelsAndPaletteIndependently)
{
    TBitmap source;
    source.SetPixelFormat(pf8bit);
    source.SetSize(3, 2);
    source.SetPalette(MakePalette({ qRgb(10, 20, 30), qRgb(40, 50, 60) }));
    source.ScanLine(1)[2] = 1;

    TBitmap copy;
    int changes = 0;
    copy.OnChange = [&](TObject*) { ++changes; };
    copy.CopyFrom(&source);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(copy.PixelFormat(), pf8bit);
    EXPECT_EQ(copy.Width(), 3);
    EXPECT_EQ(copy.Height(), 2);
    EXPECT_EQ(copy.Image().pixel(2, 1), qRgb(40, 50, 60));
    ASSERT_NE(copy.Palette(), 0u);
    EXPECT_NE(copy.Palette(), source.Palette()) << "each bitmap owns its own handle";
    EXPECT_EQ(ColorTableFromPalette(copy.Palette()), ColorTableFromPalette(source.Palette()));

    copy.ScanLine(1)[2] = 0;
    EXPECT_EQ(source.ScanLine(1)[2], 1) << "writing to the copy leaves the source alone";
    copy.CopyFrom(&copy);
    EXPECT_EQ(copy.Width(), 3);
    EXPECT_TRUE(copy.IsSameAs(&copy));
}

TEST(Bitmap, SizesBeyondTheLimitRaiseOutOfMemoryAndChangeNothing)
{
    TBitmap bitmap;
    bitmap.SetPixelFormat(pf8bit);
    bitmap.SetSize(10, 10);
    {
        MaxBytesGuard limit(1 << 20);
        struct Case {
            TPixelFormat Format;
            int32_t Width, Height;
            bool Fits;
        };
        const Case cases[] = {
            { pf8bit, 1024, 1024, true }, // exactly the limit
            { pf8bit, 1024, 1025, false },
            { pf8bit, 1021, 1024, true }, // rows padded to 1024 bytes
            { pf8bit, 1025, 1024, false }, // rows padded to 1028 bytes
            { pf1bit, 8192, 1024, true },
            { pf24bit, 1024, 1024, false },
            { pf32bit, 0x7fffffff, 0x7fffffff, false }, // needs 64-bit arithmetic
            { pf1bit, 0x7fffffff, 2, false },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << FormatName(c.Format) << " " << c.Width << " x " << c.Height);
            TBitmap b;
            b.SetPixelFormat(c.Format);
            if (c.Fits) {
                EXPECT_NO_THROW(b.SetSize(c.Width, c.Height));
            } else {
                EXPECT_THROW(b.SetSize(c.Width, c.Height), EOutOfMemory);
                EXPECT_TRUE(b.IsEmpty());
            }
        }
        EXPECT_THROW(bitmap.SetWidth(200000), EOutOfMemory);
        EXPECT_EQ(bitmap.Width(), 10);
        bitmap.SetSize(1024, 1024);
        EXPECT_THROW(bitmap.SetPixelFormat(pf32bit), EOutOfMemory);
        EXPECT_EQ(bitmap.PixelFormat(), pf8bit);
        EXPECT_EQ(bitmap.Width(), 1024);
    }
    EXPECT_EQ(TBitmap::MaxBytes(), int64_t(2) << 30) << "2 GiB unless lowered";
    EXPECT_THROW(bitmap.SetSize(100000, 100000), EOutOfMemory);
}

TEST(Bitmap, ReadsTheBmpFormatsAsTheirPixelFormats)
{
    const QList<QRgb> palette = { qRgb(0, 0, 0), qRgb(200, 100, 50), qRgb(0, 128, 255) };
    struct Case {
        const char* Name;
        BmpLayout Layout;
        TPixelFormat Format;
        std::vector<QRgb> Expected;
    };
    const Case cases[] = {
        { "1 bit", { 2, 2, 1, { qRgb(9, 9, 9), qRgb(250, 240, 230) }, { 0, 1, 1, 0 } }, pf1bit,
            { qRgb(9, 9, 9), qRgb(250, 240, 230), qRgb(250, 240, 230), qRgb(9, 9, 9) } },
        { "4 bit", { 2, 2, 4, palette, { 0, 1, 2, 1 } }, pf4bit, { palette[0], palette[1], palette[2], palette[1] } },
        { "8 bit", { 2, 2, 8, palette, { 2, 2, 1, 0 } }, pf8bit, { palette[2], palette[2], palette[1], palette[0] } },
        { "8 bit top-down", { 2, -2, 8, palette, { 2, 2, 1, 0 } }, pf8bit, { palette[2], palette[2], palette[1], palette[0] } },
        { "16 bit 5-5-5", { 2, 2, 16, {}, { 0x7C00, 0x03E0, 0x001F, 0x7FFF } }, pf15bit,
            { qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 255) } },
        { "16 bit 5-6-5", { 2, 2, 16, {}, { 0xF800, 0x07E0, 0x0020, 0x0841 }, { 0xF800, 0x07E0, 0x001F } }, pf16bit,
            { qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 4, 0), qRgb(8, 8, 8) } },
        { "24 bit", { 2, 2, 24, {}, { qRgb(1, 2, 3), qRgb(4, 5, 6), qRgb(7, 8, 9), qRgb(250, 251, 252) } }, pf24bit,
            { qRgb(1, 2, 3), qRgb(4, 5, 6), qRgb(7, 8, 9), qRgb(250, 251, 252) } },
        { "32 bit", { 2, 2, 32, {}, { 0x010203, 0x040506, 0x070809, 0xFAFBFC } }, pf32bit,
            { qRgb(1, 2, 3), qRgb(4, 5, 6), qRgb(7, 8, 9), qRgb(250, 251, 252) } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TBitmap bitmap;
        ASSERT_NO_THROW(LoadBmp(bitmap, MakeBmp(c.Layout)));
        EXPECT_EQ(bitmap.PixelFormat(), c.Format);
        EXPECT_EQ(bitmap.Image().format(), ImageFormatOf(c.Format));
        ASSERT_EQ(bitmap.Width(), 2);
        ASSERT_EQ(bitmap.Height(), 2);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(bitmap.Image().pixel(i % 2, i / 2), c.Expected[size_t(i)]) << "pixel " << i;
    }
}

TEST(Bitmap, BadBmpDataIsNotValidAndLeavesTheBitmapAlone)
{
    const QByteArray good = MakeBmp({ 4, 4, 24, {}, std::vector<uint32_t>(16, qRgb(1, 2, 3)) });
    QByteArray badMagic = good;
    badMagic[0] = 'X';
    QByteArray badBits = good;
    badBits[28] = 7; // bit count 7
    QByteArray zeroWidth = good;
    zeroWidth[18] = 0;
    const std::pair<const char*, QByteArray> cases[] = {
        { "empty", QByteArray() },
        { "signature only", QByteArray("BM") },
        { "file header only", good.left(14) },
        { "wrong signature", badMagic },
        { "bit count 7", badBits },
        { "zero width", zeroWidth },
        { "text", QByteArray("hello, this is not a bitmap at all, not even close") },
    };
    TBitmap bitmap;
    bitmap.SetSize(3, 3);
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        try {
            LoadBmp(bitmap, bytes);
            ADD_FAILURE() << "loaded " << bitmap.Width() << " x " << bitmap.Height();
        } catch (const EInvalidGraphic& e) {
            EXPECT_EQ(e.Message(), "Bitmap image is not valid");
        }
        EXPECT_EQ(bitmap.Width(), 3);
        EXPECT_EQ(bitmap.PixelFormat(), pf24bit);
    }
}

// Every prefix of a valid file loads or is refused; none crashes or reads past its end.
TEST(Bitmap, TruncatedBmpNeverCrashes)
{
    const QList<QRgb> palette = { qRgb(1, 1, 1), qRgb(2, 2, 2) };
    const QByteArray files[] = {
        MakeBmp({ 9, 5, 8, palette, std::vector<uint32_t>(45, 1) }),
        MakeBmp({ 9, 5, 24, {}, std::vector<uint32_t>(45, qRgb(9, 8, 7)) }),
        MakeBmp({ 9, 5, 1, palette, std::vector<uint32_t>(45, 1) }),
    };
    for (const QByteArray& file : files)
        for (qsizetype n = 0; n < file.size(); ++n) {
            SCOPED_TRACE(n);
            TBitmap bitmap;
            try {
                LoadBmp(bitmap, file.left(n));
                EXPECT_EQ(bitmap.Width(), 9);
            } catch (const EInvalidGraphic&) {
            }
        }
}

// Rows a file cut short does not reach, and pixels that run-length codes skip, are zero:
// never whatever the memory held before.
TEST(Bitmap, PixelsAFileDoesNotGiveAreZero)
{
    const QRgb white = qRgb(255, 255, 255);
    // 4 x 4 at 24 bits: rows of 12 bytes, stored bottom row first; keep two and a half rows.
    const QByteArray whole = MakeBmp({ 4, 4, 24, {}, std::vector<uint32_t>(16, white) });
    TBitmap cut;
    LoadBmp(cut, whole.left(whole.size() - 12 - 6));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(cut.Image().pixel(x, y), y >= 2 ? white : qRgb(0, 0, 0)) << x << "," << y;

    // 8-bit run-length: 2 pixels of colour 1, then a delta 2 right and 1 up, then end of bitmap.
    const QByteArray codes("\x02\x01\x00\x02\x02\x01\x00\x01", 8);
    QByteArray rle = MakeBmp({ 4, 2, 8, { qRgb(9, 9, 9), white }, {} }).left(14 + 40 + 8);
    rle[30] = 1; // Compression: BI_RLE8.
    rle += codes;
    for (int i = 0; i < 4; ++i) {
        rle[2 + i] = char(uint32_t(rle.size()) >> (8 * i)); // File size.
        rle[34 + i] = char(uint32_t(codes.size()) >> (8 * i)); // Size of the pixels.
    }
    TBitmap skipped;
    LoadBmp(skipped, rle);
    ASSERT_EQ(skipped.PixelFormat(), pf8bit);
    EXPECT_EQ(skipped.ScanLine(1)[0], 1);
    EXPECT_EQ(skipped.ScanLine(1)[1], 1);
    for (const auto& [x, y] : { std::pair { 2, 1 }, std::pair { 3, 1 }, std::pair { 0, 0 }, std::pair { 3, 0 } })
        EXPECT_EQ(skipped.ScanLine(y)[x], 0) << x << "," << y;
}

// Indices past the end of a file's palette are black, and every pixel names an entry of the
// bitmap's colour table (parts of Qt look colours up by index without a bound).
TEST(Bitmap, PaletteIndicesPastThePaletteAreBlack)
{
    const QRgb red = qRgb(255, 0, 0), green = qRgb(0, 255, 0);
    for (const uint16_t bits : { 4, 8 }) {
        SCOPED_TRACE(testing::Message() << bits << " bits");
        TBitmap bitmap;
        LoadBmp(bitmap, MakeBmp({ 4, 1, bits, { red, green }, { 1, 9, 0, 2 } }));
        const QImage& image = bitmap.Image();
        ASSERT_EQ(image.format(), QImage::Format_Indexed8);
        EXPECT_EQ(image.colorCount(), 10);
        EXPECT_EQ(image.pixelIndex(1, 0), 9);
        EXPECT_EQ(image.pixel(0, 0), green);
        EXPECT_EQ(image.pixel(1, 0), qRgb(0, 0, 0));
        EXPECT_EQ(image.pixel(2, 0), red);
        EXPECT_EQ(image.pixel(3, 0), qRgb(0, 0, 0));
    }
}

// A 4-bit file may list more than 16 palette entries; its pixels can name only the first 16,
// and the bitmap keeps those, so that it stays a 4-bit bitmap when written and read again.
TEST(Bitmap, FourBitFileWithALongerPaletteKeepsSixteenColours)
{
    QList<QRgb> palette;
    for (int i = 0; i < 20; ++i)
        palette.append(qRgb(i * 10, 0, 0));
    TBitmap bitmap;
    LoadBmp(bitmap, MakeBmp({ 2, 1, 4, palette, { 1, 15 } }));
    EXPECT_EQ(bitmap.PixelFormat(), pf4bit);
    EXPECT_EQ(bitmap.Image().colorCount(), 16);
    EXPECT_EQ(bitmap.Image().pixel(0, 0), qRgb(10, 0, 0));
    EXPECT_EQ(bitmap.Image().pixel(1, 0), qRgb(150, 0, 0));
    TBitmap again;
    LoadBmp(again, SaveBmp(bitmap));
    EXPECT_EQ(again.PixelFormat(), pf4bit);
    EXPECT_EQ(again.Image(), bitmap.Image());
}

// A header may claim any size; the reader must refuse it before it allocates for it.
TEST(Bitmap, HugeClaimedSizeIsRefusedWithoutAllocating)
{
    for (const auto& [w, h] : { std::pair { 100000, 100000 }, std::pair { 100000, -100000 }, std::pair { 0x7fffffff, 1 } }) {
        SCOPED_TRACE(testing::Message() << w << " x " << h);
        QByteArray file = MakeBmp({ 1, 1, 24, {}, { 0 } });
        for (int i = 0; i < 4; ++i) {
            file[18 + i] = char(uint32_t(w) >> (8 * i));
            file[22 + i] = char(uint32_t(h) >> (8 * i));
        }
        TBitmap bitmap;
        try {
            LoadBmp(bitmap, file);
            ADD_FAILURE() << "loaded";
        } catch (const EOutOfMemory&) {
        } catch (const EInvalidGraphic& e) {
            EXPECT_EQ(e.Message(), "Bitmap image is not valid");
        }
        EXPECT_TRUE(bitmap.IsEmpty());
    }
}

TEST(Bitmap, ClipboardCarriesPixelsAndPalette)
{
    const int objects = GdiObjectCount();
    const QList<QRgb> colors = { qRgb(5, 6, 7), qRgb(200, 0, 100) };
    for (const TPixelFormat format : { pf8bit, pf24bit }) {
        SCOPED_TRACE(FormatName(format));
        TBitmap source;
        source.SetPixelFormat(format);
        source.SetSize(4, 3);
        if (format == pf8bit) {
            source.SetPalette(MakePalette(colors));
            source.ScanLine(2)[3] = 1;
        } else {
            source.ScanLine(2)[9] = 0x77;
        }

        uint16_t clipFormat = 0;
        THandle data = 0;
        HPALETTE palette = 0;
        source.WriteClipboardData(clipFormat, data, palette);
        EXPECT_EQ(clipFormat, CF_BITMAP);
        ASSERT_NE(data, 0u);
        if (format == pf8bit) {
            ASSERT_NE(palette, 0u);
            EXPECT_NE(palette, source.Palette()) << "the clipboard gets its own palette handle";
        } else {
            EXPECT_EQ(palette, 0u);
        }

        TBitmap target;
        target.ReadClipboardData(clipFormat, data, palette);
        EXPECT_EQ(target.PixelFormat(), format);
        EXPECT_EQ(target.Width(), 4);
        EXPECT_EQ(target.Height(), 3);
        EXPECT_EQ(target.Image().convertToFormat(QImage::Format_RGB32), source.Image().convertToFormat(QImage::Format_RGB32));
        if (format == pf8bit) {
            EXPECT_EQ(target.Image().pixel(3, 2), colors[1]);
            EXPECT_EQ(ColorTableFromPalette(target.Palette()).mid(0, 2), colors);
        }
        EXPECT_THROW(target.ReadClipboardData(CF_BITMAP + 1, data, palette), EInvalidGraphic);
        DeleteObject(data);
        DeleteObject(palette);
    }
    EXPECT_EQ(GdiObjectCount(), objects);
}

TEST(Bitmap, StretchDrawScalesIntoTheRectangle)
{
    TBitmap bitmap;
    bitmap.SetSize(2, 2);
    const QRgb colors[4] = { qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 255) };
    for (int i = 0; i < 4; ++i) {
        uint8_t* p = bitmap.ScanLine(i / 2) + 3 * (i % 2);
        p[0] = uint8_t(qBlue(colors[i]));
        p[1] = uint8_t(qGreen(colors[i]));
        p[2] = uint8_t(qRed(colors[i]));
    }
    QImage target(40, 40, QImage::Format_RGB32);
    target.fill(qRgb(1, 1, 1));
    {
        QPainter painter(&target);
        TCanvas canvas(painter);
        canvas.StretchDraw(Rect(10, 10, 30, 30), &bitmap);
        canvas.Draw(0, 38, &bitmap); // natural size, half of it outside
        TBitmap empty;
        canvas.StretchDraw(Rect(0, 0, 40, 40), &empty);
        canvas.StretchDraw(Rect(0, 0, 40, 40), nullptr);
    }
    // Centres of the four quarters of the stretched rectangle; smoothing may blend only at the seams.
    EXPECT_EQ(target.pixel(14, 14), colors[0]);
    EXPECT_EQ(target.pixel(25, 14), colors[1]);
    EXPECT_EQ(target.pixel(14, 25), colors[2]);
    EXPECT_EQ(target.pixel(25, 25), colors[3]);
    EXPECT_EQ(target.pixel(9, 9), qRgb(1, 1, 1)) << "nothing outside the rectangle";
    EXPECT_EQ(target.pixel(30, 30), qRgb(1, 1, 1));
    EXPECT_EQ(target.pixel(0, 38), colors[0]);
    EXPECT_EQ(target.pixel(1, 39), colors[3]);
    EXPECT_EQ(target.pixel(2, 38), qRgb(1, 1, 1));
}
