// SPDX-License-Identifier: GPL-2.0-or-later
// The histogram of synthetic pictures whose counts are known, in each pixel format a decode
// gives (24-bit, 8-bit with a palette, gray, 32-bit with and without alpha), and the regular
// grid a large picture is counted on.

#include "picture/Histogram.h"

#include <gtest/gtest.h>
#include <numeric>

namespace {

// 10 × 10: rows 0 to 3 pure red, rows 4 to 8 pure blue, row 9 a gray ramp 0, 28, ... 252.
QImage Synthetic()
{
    QImage image(10, 10, QImage::Format_RGB32);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            image.setPixel(x, y, y < 4 ? qRgb(255, 0, 0) : y < 9 ? qRgb(0, 0, 255) : qRgb(28 * x, 28 * x, 28 * x));
    return image;
}

} // namespace

TEST(Histogram, CountsEveryPixelOfEachFormat)
{
    const QImage rgb = Synthetic();
    QImage indexed = rgb.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
    const QImage formats[] = { rgb, rgb.convertToFormat(QImage::Format_BGR888), rgb.convertToFormat(QImage::Format_RGB888),
        rgb.convertToFormat(QImage::Format_ARGB32_Premultiplied), rgb.convertToFormat(QImage::Format_RGB16), indexed };
    const uint8_t redLuma = LumaOf(255, 0, 0), blueLuma = LumaOf(0, 0, 255);
    ASSERT_EQ(redLuma, 76);
    ASSERT_EQ(blueLuma, 29);
    for (const QImage& image : formats) {
        SCOPED_TRACE(image.format());
        const THistogram h = THistogram::Of(image);
        ASSERT_EQ(h.Pixels, 100u);
        if (image.format() == QImage::Format_RGB16) {
            // 5 and 6 bits a channel: the top of the ramp joins the primaries; the totals hold.
            EXPECT_EQ(h.Red[255], 41u);
            EXPECT_EQ(h.Blue[255], 51u);
            EXPECT_EQ(std::accumulate(h.Luma.begin(), h.Luma.end(), 0u), 100u);
            continue;
        }
        EXPECT_EQ(h.Red[255], 40u);
        EXPECT_EQ(h.Red[0], 50u + 1u);
        EXPECT_EQ(h.Green[0], 90u + 1u);
        EXPECT_EQ(h.Blue[255], 50u);
        EXPECT_EQ(h.Blue[0], 40u + 1u);
        EXPECT_EQ(h.Luma[redLuma], 40u);
        EXPECT_EQ(h.Luma[blueLuma], 50u + (blueLuma % 28 == 0 ? 1u : 0u));
        for (int x = 1; x < 10; ++x) {
            EXPECT_EQ(h.Green[28 * x], 1u) << x;
            EXPECT_EQ(h.Luma[28 * x], 1u) << x;
        }
    }
}

TEST(Histogram, GrayLevelsCountInEveryChannel)
{
    QImage gray(256, 2, QImage::Format_Grayscale8);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 256; ++x)
            gray.scanLine(y)[x] = uchar(x);
    const THistogram h = THistogram::Of(gray);
    EXPECT_EQ(h.Pixels, 512u);
    for (int level = 0; level < 256; ++level) {
        ASSERT_EQ(h.Red[level], 2u);
        ASSERT_EQ(h.Luma[level], 2u);
    }
    EXPECT_TRUE(THistogram::Of(QImage()).IsEmpty());
}

TEST(Histogram, ALargePictureIsCountedOnAGrid)
{
    // Columns alternate red and blue in pairs; rows are alike. Counted every third pixel of every
    // third row, 7 of the 20 columns and 4 of the 10 rows: columns 0, 6, 12, 18 are red and
    // 3, 9, 15 blue.
    QImage image(20, 10, QImage::Format_BGR888);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            image.setPixel(x, y, x / 3 % 2 == 0 ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
    const THistogram every = THistogram::Of(image);
    EXPECT_EQ(every.Step, 1);
    EXPECT_EQ(every.Pixels, 200u);
    const THistogram grid = THistogram::Of(image, 25);
    EXPECT_EQ(grid.Step, 3);
    EXPECT_EQ(grid.Pixels, 28u);
    EXPECT_EQ(grid.Red[255], 16u);
    EXPECT_EQ(grid.Blue[255], 12u);
    EXPECT_EQ(THistogram::Of(image.convertToFormat(QImage::Format_Indexed8), 25).Red[255], 16u);
}
