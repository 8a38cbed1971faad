// SPDX-License-Identifier: GPL-2.0-or-later
#include "Bitmap.h"
#include "Exceptions.h"
#include "Icon.h"
#include "Streams.h"

#include <QBuffer>
#include <QFile>
#include <QRegularExpression>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

void Append16(QByteArray& data, uint16_t v) { data.append(char(v & 0xff)).append(char(v >> 8)); }
void Append32(QByteArray& data, uint32_t v)
{
    Append16(data, uint16_t(v & 0xffff));
    Append16(data, uint16_t(v >> 16));
}

struct IcoImage {
    int Size; // square
    uint16_t Bits; // 24 or 32
    QRgb Color; // every pixel
    bool MaskTopLeft = false; // AND mask bit set for pixel (0, 0)
    uint16_t DirectoryBits = 0; // what the directory claims; 0: the true depth
    int ClaimedSize = 0; // when set, the header claims this size and no pixels follow
};

// An icon file of bitmap images, each of one colour, with its AND mask.
QByteArray MakeIco(const std::vector<IcoImage>& images)
{
    QByteArray directory, bodies;
    Append16(directory, 0); // Reserved.
    Append16(directory, 1); // Type: icon.
    Append16(directory, uint16_t(images.size()));
    const uint32_t first = 6 + 16 * uint32_t(images.size());
    for (const IcoImage& image : images) {
        QByteArray body;
        Append32(body, 40); // Header size.
        const int size = image.ClaimedSize ? image.ClaimedSize : image.Size;
        Append32(body, uint32_t(size));
        Append32(body, uint32_t(size * 2)); // Colour rows and mask rows.
        Append16(body, 1); // Planes.
        Append16(body, image.Bits);
        for (int i = 0; i < 6; ++i)
            Append32(body, 0); // Compression, image size, resolution, colours: none.
        const int rows = image.ClaimedSize ? 0 : image.Size;
        const int stride = (image.Size * image.Bits / 8 + 3) / 4 * 4;
        for (int y = 0; y < rows; ++y) {
            QByteArray row;
            for (int x = 0; x < image.Size; ++x) {
                row.append(char(qBlue(image.Color))).append(char(qGreen(image.Color))).append(char(qRed(image.Color)));
                if (image.Bits == 32)
                    row.append(char(qAlpha(image.Color)));
            }
            body += row.leftJustified(stride, '\0');
        }
        const int maskStride = (image.Size + 31) / 32 * 4;
        for (int y = rows - 1; y >= 0; --y) { // bottom-up, like the colour rows
            QByteArray row(maskStride, '\0');
            if (image.MaskTopLeft && y == 0)
                row[0] = char(0x80);
            body += row;
        }
        directory.append(char(image.Size)).append(char(image.Size));
        directory.append('\0').append('\0'); // Colour count, reserved.
        Append16(directory, 1); // Planes.
        Append16(directory, image.DirectoryBits ? image.DirectoryBits : image.Bits);
        Append32(directory, uint32_t(body.size()));
        Append32(directory, first + uint32_t(bodies.size()));
        bodies += body;
    }
    return directory + bodies;
}

void LoadIcon(TIcon& icon, const QByteArray& bytes)
{
    TMemoryStream stream;
    stream.WriteBuffer(bytes.constData(), bytes.size());
    stream.SetPosition(0);
    icon.ReadFromStream(stream);
}

// The most address space the process has had, from the kernel's account of it.
int64_t PeakVirtualBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("VmPeak:\\s*(\\d+) kB")).match(QString::fromLatin1(status.readAll()));
    return m.hasMatch() ? m.captured(1).toLongLong() * 1024 : -1;
}

} // namespace

TEST(Icon, ShowsTheLargestImageAndOfThoseTheDeepest)
{
    struct Case {
        const char* Name;
        std::vector<IcoImage> Images;
        int Size;
        QRgb Color;
    };
    const QRgb red = qRgb(255, 0, 0), green = qRgb(0, 255, 0), blue = qRgb(0, 0, 255);
    const Case cases[] = {
        { "largest last", { { 4, 32, red }, { 8, 32, green } }, 8, green },
        { "largest first", { { 8, 24, green }, { 4, 32, red } }, 8, green },
        { "same size, deeper wins", { { 8, 24, red }, { 8, 32, blue }, { 4, 32, green } }, 8, blue },
        { "equals: the first", { { 8, 32, red }, { 8, 32, green } }, 8, red },
        { "directory lies about the depth", { { 8, 32, red, false, 500 } }, 8, red },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TIcon icon;
        ASSERT_NO_THROW(LoadIcon(icon, MakeIco(c.Images)));
        EXPECT_EQ(icon.Width(), c.Size);
        EXPECT_EQ(icon.Height(), c.Size);
        EXPECT_EQ(icon.Image().pixel(1, 1), c.Color);
    }
}

TEST(Icon, AndMaskMakesPixelsTransparent)
{
    for (const uint16_t bits : { 24, 32 }) {
        SCOPED_TRACE(bits);
        TIcon icon;
        LoadIcon(icon, MakeIco({ { 4, bits, qRgb(10, 20, 30), true } }));
        EXPECT_EQ(qAlpha(icon.Image().pixel(0, 0)), bits == 24 ? 0 : 255) << "a 32-bit image has its own alpha";
        EXPECT_EQ(icon.Image().pixel(1, 0), qRgb(10, 20, 30));
        EXPECT_EQ(icon.Image().pixel(0, 3), qRgb(10, 20, 30));
    }
}

TEST(Icon, BadDataIsNotValidAndKeepsTheOldImage)
{
    const QByteArray good = MakeIco({ { 4, 32, qRgb(1, 2, 3) } });
    QByteArray manyEntries = good.left(6);
    manyEntries[4] = char(0xFF);
    manyEntries[5] = char(0xFF); // 65535 entries, none present
    QByteArray offsetPastEnd = good;
    offsetPastEnd[6 + 12 + 3] = char(0x7F);
    QByteArray zeroHeight = good;
    for (int i = 0; i < 4; ++i)
        zeroHeight[22 + 8 + i] = 0;
    const std::pair<const char*, QByteArray> cases[] = {
        { "empty", QByteArray() },
        { "header only", good.left(6) },
        { "directory claims 65535 entries", manyEntries },
        { "image offset past the end", offsetPastEnd },
        { "zero height", zeroHeight },
        { "a bitmap file", QByteArray("BM\x3e\0\0\0\0\0\0\0\x36\0\0\0", 14) + QByteArray(50, '\0') },
        { "cut in the image header", good.left(30) },
        // Two PNG entries whose images would be 0xC0000000 pixels a side: their areas exceed
        // 2^63 and must still compare.
        { "PNG entries of 0xC0000000 x 0xC0000000",
            QByteArray::fromHex("000001000200000000000100200018000000260000000000000001002000180000003e00000089504e47"
                                "0d0a1a0a0000000d49484452c0000000c000000089504e470d0a1a0a0000000d49484452c0000000c0000000") },
    };
    TIcon icon;
    LoadIcon(icon, good);
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        try {
            LoadIcon(icon, bytes);
            ADD_FAILURE() << "loaded " << icon.Width() << " x " << icon.Height();
        } catch (const EInvalidGraphic& e) {
            EXPECT_EQ(e.Message(), "Icon image is not valid");
        }
        EXPECT_EQ(icon.Width(), 4);
    }
}

TEST(Icon, WritesBackTheBytesItReadAndCopiesFromIcons)
{
    const QByteArray bytes = MakeIco({ { 4, 32, qRgb(1, 2, 3) }, { 2, 24, qRgb(4, 5, 6) } });
    TIcon icon;
    LoadIcon(icon, bytes);
    TMemoryStream out;
    icon.WriteToStream(out);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(out.Memory()), out.Size()), bytes);

    TIcon copy;
    copy.CopyFrom(&icon);
    EXPECT_EQ(copy.Image(), icon.Image());
    EXPECT_TRUE(copy.IsSameAs(&icon));
    EXPECT_THROW(copy.SetWidth(8), EInvalidGraphicOperation);
}

// A header may claim any size: such an image is passed over before anything is allocated for it.
TEST(Icon, ImagesBeyondTheBitmapLimitAreSkippedUnread)
{
    TIcon icon;
    EXPECT_NO_THROW(LoadIcon(icon, MakeIco({ { 1, 32, 0, false, 0, 30000 }, { 16, 32, qRgb(2, 2, 2) } })));
    EXPECT_EQ(icon.Width(), 16) << "the largest one that fits";
    EXPECT_THROW(LoadIcon(icon, MakeIco({ { 1, 32, 0, false, 0, 30000 } })), EInvalidGraphic);
}

// A PNG image whose chunk claims more bytes than the file holds is cut off, and Qt reads no
// image from it; it is refused before the PNG library allocates the claimed size (1.4 GB here,
// from a file of a few hundred bytes). The next image of the icon is shown.
TEST(Icon, PngImageWithAChunkPastTheEndIsRefusedUnread)
{
    QByteArray png;
    QBuffer out(&png);
    out.open(QIODevice::WriteOnly);
    QImage(32, 32, QImage::Format_ARGB32).save(&out, "PNG");
    QByteArray text;
    Append32(text, 0); // Length, filled in below, big-endian.
    text.append("tEXtComment");
    qToBigEndian<quint32>(0x54000000, text.data());
    png = png.left(8 + 25) + text; // Signature and header chunk, then the text chunk, cut off.

    const QByteArray bitmapImage = MakeIco({ { 16, 32, qRgb(2, 2, 2) } }).mid(6 + 16);
    QByteArray file;
    Append16(file, 0); // Reserved.
    Append16(file, 1); // Type: icon.
    Append16(file, 2); // Two images: the PNG, then the bitmap.
    for (const auto& [side, bytes, offset] : { std::tuple { 32, png, 6 + 32 + bitmapImage.size() },
             std::tuple { 16, bitmapImage, qsizetype(6 + 32) } }) {
        file.append(char(side)).append(char(side)).append('\0').append('\0'); // Size, colour count, reserved.
        Append16(file, 1); // Planes.
        Append16(file, 32); // Bits a pixel.
        Append32(file, uint32_t(bytes.size()));
        Append32(file, uint32_t(offset));
    }
    file += bitmapImage + png;

    const int64_t before = PeakVirtualBytes();
    TIcon icon;
    LoadIcon(icon, file);
    EXPECT_EQ(icon.Width(), 16);
    EXPECT_LT(PeakVirtualBytes() - before, int64_t(256) << 20);
}
