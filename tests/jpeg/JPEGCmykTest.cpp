// SPDX-License-Identifier: GPL-2.0-or-later
// Decoding the ink samples of four-component files written here with known samples: flat 8 x 8
// blocks at quality 100 come back exactly, whether the file stores them inverted or not.

#include "JPEGCmyk.h"
#include "JpegFixtures.h"
#include "PlatformGuards.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

QImage Samples(const QByteArray& jpeg, TJPEGScale scale = ScaleFull)
{
    return DecodeCmykSamples(reinterpret_cast<const uint8_t*>(jpeg.constData()), static_cast<size_t>(jpeg.size()), scale);
}

// The largest difference of any sample; the sizes must agree.
int MaxDifference(const QImage& a, const QImage& b)
{
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int i = 0; i < a.width() * 4; ++i)
            worst = std::max(worst, std::abs(a.constScanLine(y)[i] - b.constScanLine(y)[i]));
    return worst;
}

// Every factor-th sample in both directions, byte by byte (Qt's scaling would take the fourth
// byte for alpha).
QImage EveryNth(const QImage& samples, int factor)
{
    QImage out(samples.width() / factor, samples.height() / factor, QImage::Format_RGBA8888);
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x)
            std::memcpy(out.scanLine(y) + 4 * x, samples.constScanLine(y * factor) + 4 * x * factor, 4);
    return out;
}

} // namespace

TEST(JPEGCmyk, SamplesComeBackWithNoInkAtZero)
{
    const QImage ink = InkBlocks(40, 24);
    struct TCase {
        const char* Name;
        QByteArray Jpeg;
        int Tolerance; // YCCK goes through a colour transform with rounding
    };
    const TCase cases[] = {
        { "Adobe CMYK", CmykJpeg(ink, isAdobeInverted), 0 },
        { "plain CMYK", CmykJpeg(ink, isPlain), 0 },
        { "Adobe YCCK", CmykJpeg(ink, isAdobeInverted, true), 2 },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const QImage samples = Samples(c.Jpeg);
        ASSERT_EQ(samples.size(), ink.size());
        EXPECT_EQ(samples.format(), QImage::Format_RGBA8888);
        EXPECT_LE(MaxDifference(samples, ink), c.Tolerance);
    }
}

TEST(JPEGCmyk, ScaledDecodeAndTheImageOverload)
{
    const QImage ink = InkBlocks(64, 32);
    const QByteArray jpeg = CmykJpeg(ink, isAdobeInverted);
    // A flat block scales to a flat block of the same value.
    const QImage quarter = Samples(jpeg, ScaleQuarter);
    ASSERT_EQ(quarter.size(), QSize(16, 8));
    EXPECT_EQ(MaxDifference(quarter, EveryNth(ink, 4)), 0);

    const auto stream = StreamOf(jpeg);
    TJPEGImage image;
    image.ReadFromStream(*stream);
    image.SetScale(ScaleHalf);
    const QImage half = DecodeCmykSamples(image);
    ASSERT_EQ(half.size(), QSize(32, 16));
    EXPECT_EQ(MaxDifference(half, EveryNth(ink, 2)), 0);
}

TEST(JPEGCmyk, OtherPicturesAndFailures)
{
    EXPECT_TRUE(Samples(Cjpeg(TestPicture(16, 16))).isNull());
    EXPECT_TRUE(Samples(Cjpeg(TestPicture(16, 16), { QStringLiteral("-grayscale") })).isNull());
    EXPECT_TRUE(DecodeCmykSamples(TJPEGImage()).isNull());
    EXPECT_THROW(Samples(QByteArray("not a JPEG at all")), EJPEG);
    EXPECT_THROW(Samples(QByteArray()), EJPEG);

    // Data that ends early decodes as far as it goes, as the image's own decode does.
    const QByteArray jpeg = CmykJpeg(InkBlocks(64, 64), isAdobeInverted);
    EXPECT_EQ(Samples(jpeg.left(jpeg.size() * 2 / 3)).size(), QSize(64, 64));

    const MaxBytesGuard guard(64 * 64 * 4 - 1);
    EXPECT_THROW(Samples(jpeg), EOutOfMemory);
}
