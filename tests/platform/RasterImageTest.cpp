// SPDX-License-Identifier: GPL-2.0-or-later
// What the pictures of every library share: the file's bytes kept and written back, copies that
// decode on threads of their own, samples deeper than 8 bits rounded to the nearest, and the
// arithmetic of the bitmap limit.

#include "Exceptions.h"
#include "FormatFixtures.h"
#include "PlatformGuards.h"
#include "QtImages.h"
#include "Streams.h"

#include <gtest/gtest.h>
#include <thread>

TEST(RasterImage, KeepsTheFilesBytesAndCopiesShareThem)
{
    const QString photo = PhotoPng();
    if (photo.isEmpty())
        GTEST_SKIP() << "no shared photos";
    const QByteArray bytes = FixtureBytes(photo);
    TPngImage png;
    TMemoryStream in;
    in.WriteBuffer(bytes.constData(), bytes.size());
    in.SetPosition(0);
    png.ReadFromStream(in);
    TMemoryStream out;
    png.WriteToStream(out);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(out.Memory()), out.Size()), bytes);
    EXPECT_THROW(png.SetWidth(10), EInvalidGraphicOperation);

    // A copy decodes on another thread while the original draws here.
    TPngImage copy;
    copy.CopyFrom(&png);
    EXPECT_TRUE(copy.IsSameAs(&png));
    QImage there;
    std::thread worker([&] { there = copy.DecodeImage(0).Image; });
    const QImage here = png.Image();
    worker.join();
    EXPECT_EQ(there, here);
    EXPECT_EQ(here.size(), QSize(96, 60));
}

// Every 16-bit value becomes v / 257 to the nearest; Qt's own conversion rounds 128 of them the
// wrong way. A picture of two million pixels is converted in bands, on threads of their own.
TEST(RasterImage, SixteenBitSamplesAreRoundedToTheNearestEightBitValue)
{
    const QSize size(4096, 512);
    QImage deep(size, QImage::Format_RGBX64);
    QImage gray(size, QImage::Format_Grayscale16);
    const auto value = [](int x, int y) { return quint16((y * 4096 + x) & 0xffff); };
    for (int y = 0; y < size.height(); ++y) {
        auto* row = reinterpret_cast<quint16*>(deep.scanLine(y));
        auto* grays = reinterpret_cast<quint16*>(gray.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            row[4 * x] = row[4 * x + 1] = row[4 * x + 2] = value(x, y);
            row[4 * x + 3] = 0xffff;
            grays[x] = value(x, y);
        }
    }
    const QImage eight = EightBitImage(deep);
    const QImage grayEight = EightBitImage(gray);
    ASSERT_EQ(eight.format(), QImage::Format_RGB32);
    ASSERT_EQ(grayEight.format(), QImage::Format_Grayscale8);
    int wrong = 0;
    for (int y = 0; y < size.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(eight.constScanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const int expected = int(std::lround(value(x, y) / 257.0));
            wrong += qRed(row[x]) != expected || qBlue(row[x]) != expected || grayEight.constScanLine(y)[x] != expected;
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST(RasterImage, PixelCountsAreComparedWithoutOverflow)
{
    const struct {
        QSize Size;
        int64_t Images;
        int BytesPerPixel;
        bool Fits;
    } cases[] = {
        { { 16384, 16384 }, 1, 4, true },      // 1 GiB
        { { 16384, 16384 }, 2, 4, true },      // 2 GiB
        { { 16384, 16384 }, 3, 4, false },
        { { 16384, 16384 }, 1, 8, true },
        { { 0x7fffffff, 0x7fffffff }, 1, 8, false },
        { { 1, 1 }, int64_t(1) << 62, 4, false }, // frames times bytes would pass 2^63
    };
    TPngImage png;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Size.width() << " x " << c.Size.height() << " x " << c.Images);
        if (c.Fits)
            EXPECT_NO_THROW(png.CheckPixels(c.Size, c.Images, c.BytesPerPixel));
        else
            EXPECT_THROW(png.CheckPixels(c.Size, c.Images, c.BytesPerPixel), EOutOfMemory);
    }
    EXPECT_THROW(png.CheckPixels(QSize(0, 10), 1, 4), EInvalidGraphic);
}
