// SPDX-License-Identifier: GPL-2.0-or-later
// Encoding a bitmap: byte-exact agreement with cjpeg, progress events, and every way out.

#include "JPEGImage.h"
#include "JpegFixtures.h"
#include "PlatformGuards.h"

#include "Gdi.h"

#include <QBuffer>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

// A bitmap-only image holding the picture in the given pixel format.
std::unique_ptr<TJPEGImage> BitmapOnly(const QImage& picture, TPixelFormat format)
{
    // Normalising to 24 bits first leaves the reduction to a paletted or 15/16-bit format entirely
    // to SetPixelFormat, whatever format the picture came in.
    TBitmap bitmap;
    bitmap.SetImage(picture.convertToFormat(QImage::Format_BGR888));
    bitmap.SetPixelFormat(format);
    auto image = std::make_unique<TJPEGImage>();
    // Copying from a bitmap stores no compressed stream, so the first WriteToStream has to encode.
    // The tests below depend on starting in that state.
    image->CopyFrom(&bitmap);
    return image;
}

// The 24-bit pixels the encoder works from: the cached bitmap converted as the encoder does.
QImage Pixels24(TJPEGImage& image)
{
    // The conversion runs on a separate bitmap, because SetPixelFormat on the cached one would
    // change the very format that MatchesCjpeg checks after the write.
    TBitmap copy;
    copy.CopyFrom(image.CachedBitmap());
    copy.SetPixelFormat(pf24bit);
    return copy.Image();
}

// An exception out of WriteToStream passes straight through to the caller. An aborted encoding
// raises nothing and comes back as an empty array.
QByteArray Written(TJPEGImage& image)
{
    TMemoryStream out;
    image.WriteToStream(out);
    return BytesOf(out);
}

// A BMP of 24-bit pixels whose rows are stored top-down (negative height) or bottom-up.
QByteArray Bmp24Rows(const QImage& picture, bool topDown)
{
    // RGB888 fixes the byte order at red, green, blue, so the loop below can swap to the
    // blue-first order of a BMP without looking at the source format.
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    // BMP rows are padded to a multiple of four bytes: a width of 45 needs 135 bytes and gets (135
    // + 3) & ~3 = 136.
    const int stride = (rgb.width() * 3 + 3) & ~3;
    // The 54 bytes are the 14-byte file header and the 40-byte info header. Zero filling also
    // supplies the row padding and every header field not set below, among them the compression
    // and the resolution.
    QByteArray bmp(54 + stride * rgb.height(), '\0');
    auto* p = reinterpret_cast<uchar*>(bmp.data());
    p[0] = 'B';
    p[1] = 'M';
    qToLittleEndian<quint32>(bmp.size(), p + 2);             // file size
    qToLittleEndian<quint32>(54, p + 10);                     // offset of the pixels
    qToLittleEndian<quint32>(40, p + 14);                     // header size
    qToLittleEndian<qint32>(rgb.width(), p + 18);             // width
    qToLittleEndian<qint32>(topDown ? -rgb.height() : rgb.height(), p + 22);
    qToLittleEndian<quint16>(1, p + 26);                      // planes
    qToLittleEndian<quint16>(24, p + 28);                     // bits per pixel
    for (int y = 0; y < rgb.height(); ++y) {
        // Bottom-up storage puts picture row 0 last: with 33 rows, y = 0 goes to stored row 32 and
        // y = 32 to stored row 0.
        uchar* row = p + 54 + stride * (topDown ? y : rgb.height() - 1 - y);
        const uchar* in = rgb.constScanLine(y);
        for (int x = 0; x < rgb.width(); ++x) {
            row[3 * x] = in[3 * x + 2];
            row[3 * x + 1] = in[3 * x + 1];
            row[3 * x + 2] = in[3 * x];
        }
    }
    return bmp;
}

} // namespace

// The bytes written are exactly cjpeg's for the same pixels and settings.
TEST(JPEGEncode, MatchesCjpeg)
{
    // Neither 45 nor 33 is a multiple of 8, so the right and bottom edges end in partly filled
    // blocks and the edge padding has to agree with cjpeg as well.
    const QImage picture = TestPicture(45, 33);
    QImage paletted = picture.convertToFormat(QImage::Format_Indexed8);
    struct Case {
        const char* Name;
        QImage Picture;
        TPixelFormat Format;
        // Held as an int so that std::clamp can work on it. It must fit in 0 to 255, since it is
        // cast to uint8_t for SetQuality.
        int Quality;
        bool Progressive;
        bool Grayscale;
    };
    const Case cases[] = {
        { "24 bits", picture, pf24bit, 90, false, false },
        { "quality 0 acts as 1", picture, pf24bit, 0, false, false },
        { "quality 1", picture, pf24bit, 1, false, false },
        { "quality 100", picture, pf24bit, 100, false, false },
        { "quality 255 acts as 100", picture, pf24bit, 255, false, false },
        { "progressive", picture, pf24bit, 75, true, false },
        { "grayscale", picture, pf24bit, 75, false, true },
        { "progressive grayscale", picture, pf24bit, 60, true, true },
        { "1 bit", picture, pf1bit, 80, false, false },
        { "4 bits", picture, pf4bit, 80, false, false },
        { "8 bits", picture, pf8bit, 80, false, false },
        { "8 bits with its own palette", paletted, pf8bit, 80, false, false },
        { "15 bits", picture, pf15bit, 80, false, false },
        { "16 bits", picture, pf16bit, 80, false, false },
        { "32 bits", picture, pf32bit, 80, false, false },
        { "one row", TestPicture(37, 1), pf24bit, 90, false, false },
        { "one column", TestPicture(1, 23), pf24bit, 90, true, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto image = BitmapOnly(c.Picture, c.Format);
        image->SetQuality(static_cast<uint8_t>(c.Quality));
        image->SetProgressive(c.Progressive);
        image->SetGrayscale(c.Grayscale);
        // Taken before the write, to show afterwards that the encoder converted a copy and not the
        // cached bitmap itself.
        const TPixelFormat cachedFormat = image->CachedBitmap()->PixelFormat();
        // The image gets the raw quality and cjpeg the clamped one, so 0 must act as 1 and 255 as
        // 100. The -baseline switch caps quantization entries at 255; at quality 1 an entry of 16
        // would otherwise scale to 800.
        QStringList args { "-quality", QString::number(std::clamp(c.Quality, 1, 100)), "-baseline" };
        if (c.Progressive)
            args << "-progressive";
        if (c.Grayscale)
            args << "-grayscale";
        // A BMP without a resolution, so that cjpeg writes the default JFIF density as we do.
        const QByteArray expected = RunTool(QStringLiteral("cjpeg"), args, Bmp24Rows(Pixels24(*image), false));
        // Stops the test when the tool gave nothing, since an empty expectation would also match
        // an encoder that wrote nothing.
        ASSERT_FALSE(expected.isEmpty());
        EXPECT_EQ(Written(*image), expected);
        EXPECT_EQ(image->CachedBitmap()->PixelFormat(), cachedFormat) << "the cached bitmap keeps its format";
    }
}

// The same picture is stored in both row orders. The encoder has to start from the top row either
// way, or one result would be upside down and its bytes would differ.
TEST(JPEGEncode, RowOrderOfTheSourceDoesNotMatter)
{
    const QImage picture = TestPicture(30, 20);
    QByteArray results[2];
    // The flag doubles as the index: results[0] is the bottom-up source, results[1] the top-down
    // one.
    for (bool topDown : { false, true }) {
        TBitmap bitmap;
        auto stream = StreamOf(Bmp24Rows(picture, topDown));
        bitmap.ReadFromStream(*stream);
        TJPEGImage image;
        image.CopyFrom(&bitmap);
        results[topDown] = Written(image);
    }
    // Two failed encodings would compare equal, so one result must be shown to hold data.
    EXPECT_FALSE(results[0].isEmpty());
    EXPECT_EQ(results[0], results[1]);
}

TEST(JPEGEncode, WrittenJpegDecodesToTheSamePicture)
{
    QImage red(24, 16, QImage::Format_RGB32);
    red.fill(qRgb(255, 0, 0));
    auto image = BitmapOnly(red, pf24bit);
    const QByteArray bytes = Written(*image);
    // Encoding records the picture size in the shared data, next to the new stream.
    EXPECT_EQ(image->SharedData()->ImageWidth, 24);
    EXPECT_EQ(image->SharedData()->ImageHeight, 16);
    EXPECT_EQ(Written(*image), bytes) << "the second write writes the same bytes without encoding";

    TJPEGImage decoded;
    auto stream = StreamOf(bytes);
    decoded.ReadFromStream(*stream);
    EXPECT_FALSE(decoded.Progressive());
    // JPEG is lossy, so the checks on this pixel of a uniformly red picture allow a small
    // deviation in each channel.
    const QColor pixel = decoded.DecodedBitmap()->Image().pixelColor(5, 5);
    EXPECT_GT(pixel.red(), 240);
    EXPECT_LT(pixel.green(), 15);
    EXPECT_LT(pixel.blue(), 15);
}

TEST(JPEGEncode, EventsOfAnEncoding)
{
    auto image = BitmapOnly(TestPicture(64, 600), pf24bit);
    SteppingClock clock(600, 500000);
    std::vector<std::pair<TProgressStage, int>> events;
    image->OnProgress = [&](TObject* sender, TProgressStage stage, uint8_t percent, bool redraw, const TRect& r, const QString&) {
        EXPECT_EQ(sender, image.get());
        // Encoding changes nothing on display, so each event carries no redraw request and an
        // empty rectangle.
        EXPECT_FALSE(redraw);
        EXPECT_EQ(r, TRect {});
        events.push_back({ stage, percent });
    };
    Written(*image);
    // The least possible sequence is a start, one running event and an end; fewer would make the
    // check of events[1] meaningless.
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events.front(), std::make_pair(prStarting, 0));
    EXPECT_EQ(events.back(), std::make_pair(prEnding, 100));
    EXPECT_EQ(events[1].first, prRunning);
}

TEST(JPEGEncode, AbortDropsThePartlyWrittenBytes)
{
    auto image = BitmapOnly(TestPicture(64, 600), pf24bit);
    SteppingClock clock(600, 500000);
    std::vector<std::pair<TProgressStage, int>> events;
    image->OnProgress = [&](TObject*, TProgressStage stage, uint8_t percent, bool, const TRect&, const QString&) {
        events.push_back({ stage, percent });
        // EAbort is the silent way out: WriteToStream swallows it, still sends the end event, but
        // with 0 percent in place of 100.
        if (stage == prRunning)
            throw EAbort();
    };
    QByteArray written;
    EXPECT_NO_THROW(written = Written(*image));
    EXPECT_TRUE(written.isEmpty());
    EXPECT_EQ(events.back(), std::make_pair(prEnding, 0));
    EXPECT_EQ(image->SharedData()->CompressedStream, nullptr) << "bitmap only again";
    EXPECT_EQ(image->Width(), 64);
}

TEST(JPEGEncode, OtherFailuresDropTheBytesAndPassOn)
{
    auto image = BitmapOnly(TestPicture(64, 600), pf24bit);
    // Both images point to one holder, so a half-written stream left in it would show up in the
    // sharer too.
    TJPEGImage sharer;
    sharer.CopyFrom(image.get()); // shares the stream-less holder
    SteppingClock clock(600, 500000);
    image->OnProgress = [&](TObject*, TProgressStage stage, uint8_t, bool, const TRect&, const QString&) {
        if (stage == prRunning)
            throw EConvertError(QStringLiteral("handler failed"));
    };
    // Unlike EAbort, any other exception reaches the caller, but only after the partial stream has
    // been dropped.
    EXPECT_THROW(Written(*image), EConvertError);
    EXPECT_EQ(image->SharedData()->CompressedStream, nullptr);
    EXPECT_EQ(sharer.SharedData()->CompressedStream, nullptr) << "no sharer sees a partial JPEG";

    // A failing start handler: no end event.
    auto other = BitmapOnly(TestPicture(8, 8), pf24bit);
    int events = 0;
    other->OnProgress = [&](TObject*, TProgressStage, uint8_t, bool, const TRect&, const QString&) {
        ++events;
        throw EConvertError(QStringLiteral("start failed"));
    };
    // The handler throws on its first call, at the start stage. The count staying at 1 proves that
    // neither a running nor an end event follows.
    EXPECT_THROW(Written(*other), EConvertError);
    EXPECT_EQ(events, 1);
}

TEST(JPEGEncode, EmptyBitmapsGiveAZeroLengthStreamWithoutEvents)
{
    // One zero dimension is enough to make a bitmap empty, so each is tried alone and both
    // together.
    for (auto [w, h] : { std::pair { 0, 0 }, { 10, 0 }, { 0, 10 } }) {
        SCOPED_TRACE(w * 100 + h);
        TBitmap bitmap;
        bitmap.SetSize(w, h);
        TJPEGImage image;
        image.CopyFrom(&bitmap);
        int events = 0;
        image.OnProgress = [&](TObject*, TProgressStage, uint8_t, bool, const TRect&, const QString&) { ++events; };
        EXPECT_TRUE(Written(image).isEmpty());
        // An empty bitmap ends with a real stream of length 0, whereas an aborted encoding leaves
        // a null pointer. Code that tests the pointer must keep the two apart.
        ASSERT_NE(image.SharedData()->CompressedStream, nullptr);
        EXPECT_EQ(image.SharedData()->CompressedStream->Size(), 0);
        EXPECT_EQ(events, 0);
    }
}
