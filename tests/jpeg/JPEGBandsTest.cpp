// SPDX-License-Identifier: GPL-2.0-or-later
// Decoding for showing: at any eighths of the size exactly as djpeg -scale M/8 decodes, and in two
// bands on two threads into exactly the pixels, warnings and events of one thread, also when the
// data is damaged and when the decode is cancelled at any moment.

#include "JPEGImage.h"
#include "JpegFixtures.h"

#include "PlatformGuards.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <gtest/gtest.h>

namespace {

std::unique_ptr<TJPEGImage> LoadedImage(const QByteArray& bytes)
{
    auto image = std::make_unique<TJPEGImage>();
    auto stream = StreamOf(bytes);
    image->ReadFromStream(*stream);
    image->SetPixelFormat(Format24Bit);
    return image;
}

struct TDecoded {
    QImage Image;
    TJPEGWarnings Warnings;
    QList<TProgressStage> Stages;
};

TDecoded Decode(const QByteArray& bytes, int eighths, TDecodeThreads threads)
{
    auto image = LoadedImage(bytes);
    TDecoded decoded;
    image->OnProgress = [&](TObject*, TProgressStage stage, uint8_t, bool, const TRect&, const QString&) {
        if (decoded.Stages.isEmpty() || decoded.Stages.last() != stage)
            decoded.Stages << stage;
    };
    TBitmap bitmap;
    decoded.Warnings = image->DecodeInto(bitmap, eighths, threads);
    decoded.Image = bitmap.Image();
    EXPECT_EQ(image->CachedBitmap(), nullptr) << "the image's own bitmap is not made";
    return decoded;
}

void ExpectRowsOf(const QImage& image, const DecodedBmp& oracle)
{
    ASSERT_EQ(image.width(), oracle.Width);
    ASSERT_EQ(image.height(), oracle.Height);
    for (int y = 0; y < oracle.Height; ++y)
        ASSERT_EQ(QByteArray(reinterpret_cast<const char*>(image.constScanLine(y)), oracle.Width * 3), oracle.Rows[y])
            << "row " << y;
}

struct TCase {
    const char* Name;
    QByteArray Bytes;
};

// Baseline files of every sampling, odd sizes, restart intervals by rows and by blocks.
QList<TCase> BaselineCases()
{
    const QImage picture = TestPicture(203, 157);
    return {
        { "4:2:0", Cjpeg(picture, { "-sample", "2x2" }) },
        { "4:2:2", Cjpeg(picture, { "-sample", "2x1" }) },
        { "4:4:0", Cjpeg(picture, { "-sample", "1x2" }) },
        { "4:4:4", Cjpeg(picture, { "-sample", "1x1" }) },
        { "4:1:1", Cjpeg(picture, { "-sample", "4x1" }) },
        { "4:2:0, 1 x 1 pixels more", Cjpeg(TestPicture(204, 158), { "-sample", "2x2" }) },
        { "4:2:0, a restart every row", Cjpeg(picture, { "-restart", "1" }) },
        { "4:2:2, a restart every 3 blocks", Cjpeg(picture, { "-sample", "2x1", "-restart", "3B" }) },
        { "fast DCT encoded", Cjpeg(picture, { "-dct", "fast" }) },
    };
}

} // namespace

TEST(JPEGBands, EveryEighthDecodesAsDjpegOnOneThreadAndOnTwo)
{
    for (const TCase& c : BaselineCases())
        for (int eighths = 1; eighths <= 8; ++eighths) {
            SCOPED_TRACE(QStringLiteral("%1 at %2/8").arg(c.Name).arg(eighths).toStdString());
            const DecodedBmp oracle = Djpeg(c.Bytes, { "-scale", QStringLiteral("%1/8").arg(eighths) });
            const TDecoded one = Decode(c.Bytes, eighths, dtOne);
            ExpectRowsOf(one.Image, oracle);
            const TDecoded two = Decode(c.Bytes, eighths, dtTwo);
            EXPECT_EQ(two.Image, one.Image);
            EXPECT_EQ(two.Stages, one.Stages);
            EXPECT_EQ(one.Warnings.Count, 0);
            EXPECT_EQ(two.Warnings.Count, 0);
        }
}

TEST(JPEGBands, OtherPicturesDecodeOnOneThreadAsTheImageDecodesItself)
{
    const QImage picture = TestPicture(160, 120);
    const struct {
        const char* Name;
        QByteArray Bytes;
        TJPEGPixelFormat Format;
    } cases[] = {
        { "progressive", Cjpeg(picture, { "-progressive" }), Format24Bit },
        { "grayscale", Cjpeg(picture, { "-grayscale" }), Format24Bit },
        { "8 bits", Cjpeg(picture), Format8Bit },
        { "CMYK", CmykJpeg(picture), Format24Bit },
        { "too few rows of blocks", Cjpeg(TestPicture(160, 40)), Format24Bit },
    };
    for (const auto& c : cases)
        for (TJPEGScale scale : { ScaleFull, ScaleQuarter }) {
            SCOPED_TRACE(QStringLiteral("%1 at 1/%2").arg(c.Name).arg(1 << scale).toStdString());
            auto own = LoadedImage(c.Bytes);
            own->SetPixelFormat(c.Format);
            own->SetScale(scale);
            const QImage expected = own->DecodedBitmap()->Image();
            auto image = LoadedImage(c.Bytes);
            image->SetPixelFormat(c.Format);
            TBitmap bitmap;
            image->DecodeInto(bitmap, 8 >> scale, dtTwo);
            EXPECT_EQ(bitmap.Image(), expected);
            EXPECT_EQ(bitmap.Image().colorTable(), expected.colorTable());
        }
}

// With every progress call an event (the clock moves 600 ms a reading), the bands raise what one
// decode raises: the start, percentages that rise to near the end, the end at 100.
TEST(JPEGBands, TheCaptionCountsADecodeInBandsAsOneDecode)
{
    const QByteArray bytes = Cjpeg(TestPicture(640, 480));
    SteppingClock clock(600);
    for (TDecodeThreads threads : { dtOne, dtTwo }) {
        SCOPED_TRACE(threads == dtTwo ? "two threads" : "one thread");
        auto image = LoadedImage(bytes);
        QList<int> running;
        QList<TProgressStage> stages;
        int ending = -1;
        image->OnProgress = [&](TObject*, TProgressStage stage, uint8_t percent, bool, const TRect&, const QString&) {
            stages << stage;
            if (stage == prRunning)
                running << percent;
            if (stage == prEnding)
                ending = percent;
        };
        TBitmap bitmap;
        image->DecodeInto(bitmap, 8, threads);
        ASSERT_GE(running.size(), 5);
        EXPECT_EQ(stages.first(), prStarting);
        EXPECT_EQ(stages.last(), prEnding);
        EXPECT_TRUE(std::is_sorted(running.begin(), running.end()));
        EXPECT_GE(running.last(), 90);
        EXPECT_LE(running.last(), 100);
        EXPECT_EQ(ending, 100);
    }
}

// Data cut short or damaged in either band: both decodes give the same pixels and the same
// warnings as one decode.
TEST(JPEGBands, DamagedDataDecodesInBandsAsOnOneThread)
{
    const QByteArray whole = Cjpeg(TestPicture(320, 240));
    const qsizetype scan = whole.indexOf("\xFF\xDA");
    QByteArray corruptTop = whole, corruptBottom = whole;
    corruptTop[scan + 200] = char(corruptTop[scan + 200] ^ 0x5A);
    corruptBottom[whole.size() - 300] = char(0xFF); // a marker in the data
    corruptBottom[whole.size() - 299] = char(0xD3);
    const TCase cases[] = {
        { "cut in the top band", whole.left(scan + (whole.size() - scan) / 4) },
        { "cut in the bottom band", whole.left(whole.size() - 200) },
        { "damaged in the top band", corruptTop },
        { "a stray marker in the bottom band", corruptBottom },
    };
    for (const TCase& c : cases)
        for (int eighths : { 8, 3 }) {
            SCOPED_TRACE(QStringLiteral("%1 at %2/8").arg(c.Name).arg(eighths).toStdString());
            const TDecoded one = Decode(c.Bytes, eighths, dtOne);
            const TDecoded two = Decode(c.Bytes, eighths, dtTwo);
            EXPECT_GT(one.Warnings.Count, 0);
            EXPECT_EQ(two.Warnings.Count, one.Warnings.Count);
            EXPECT_EQ(two.Warnings.First.Code, one.Warnings.First.Code);
            EXPECT_EQ(two.Image, one.Image);
        }
}

// Every progress call of the top band raises a running event (the clock moves 600 ms a reading);
// the cancel comes at each of them in turn, and from another thread at moments spread over the
// decode. Each cancelled decode ends with its end event, and a decode after it is whole.
TEST(JPEGBands, ACancelAtAnyMomentEndsTheDecodeQuietly)
{
    const QByteArray bytes = Cjpeg(TestPicture(640, 480), { "-restart", "2" });
    const QImage whole = Decode(bytes, 8, dtOne).Image;
    SteppingClock clock(600);
    std::atomic<bool> cancel { false };
    for (int at = 1;; ++at) {
        SCOPED_TRACE(at);
        auto image = LoadedImage(bytes);
        image->SetCancelFlag(&cancel);
        cancel = false;
        int running = 0;
        QList<TProgressStage> stages;
        image->OnProgress = [&](TObject*, TProgressStage stage, uint8_t, bool, const TRect&, const QString&) {
            stages << stage;
            if (stage == prRunning && ++running == at)
                cancel = true;
        };
        TBitmap bitmap;
        EXPECT_NO_THROW(image->DecodeInto(bitmap, 8, dtTwo));
        ASSERT_FALSE(stages.isEmpty());
        EXPECT_EQ(stages.first(), prStarting);
        EXPECT_EQ(stages.last(), prEnding);
        if (!cancel) {
            EXPECT_EQ(bitmap.Image(), whole) << "every event passed: the whole picture";
            break;
        }
    }
    for (int microseconds : { 0, 50, 200, 500, 1000, 2000, 4000, 8000 }) {
        SCOPED_TRACE(microseconds);
        auto image = LoadedImage(bytes);
        cancel = false;
        image->SetCancelFlag(&cancel);
        std::thread canceller([&] {
            std::this_thread::sleep_for(std::chrono::microseconds(microseconds));
            cancel = true;
        });
        TBitmap bitmap;
        EXPECT_NO_THROW(image->DecodeInto(bitmap, 8, dtTwo));
        canceller.join();
    }
    EXPECT_EQ(Decode(bytes, 8, dtTwo).Image, whole);
}
