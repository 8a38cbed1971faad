// SPDX-License-Identifier: GPL-2.0-or-later
// Decoding: exact agreement with djpeg for every option, progressive display, events and the
// progress monitor, palettes, and damaged or hostile data.

#include "JPEGImage.h"
#include "JpegFixtures.h"

#include "Gdi.h"
#include "PlatformGuards.h"
#include "TestSetup.h"

#include <QDir>
#include <QFile>
#include <atomic>
#include <iostream>
#include <thread>
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <jerror.h>

namespace {

struct Event {
    TProgressStage Stage;
    int Percent;
    bool Redraw;
    TRect R;
};

// Records every progress event of an image; optionally runs an action on each.
struct EventLog {
    std::vector<Event> Events;
    std::function<void(const Event&)> OnEvent;
    void Attach(TGraphic& image)
    {
        image.OnProgress = [this](TObject*, TProgressStage stage, uint8_t percent, bool redraw, const TRect& r, const QString&) {
            Events.push_back({ stage, percent, redraw, r });
            if (OnEvent)
                OnEvent(Events.back());
        };
    }
};

// A fake clock that advances by a step on every reading.
std::unique_ptr<TJPEGImage> Loaded(const QByteArray& bytes)
{
    auto image = std::make_unique<TJPEGImage>();
    auto stream = StreamOf(bytes);
    image->ReadFromStream(*stream);
    return image;
}

struct NamedJpeg {
    const char* Name;
    QByteArray Bytes;
};

// The JPEG with the size in its frame header replaced: the data stays that of the old size.
QByteArray WithClaimedSize(QByteArray jpeg, int width, int height)
{
    for (qsizetype pos = 2; pos + 9 < jpeg.size();) {
        const auto marker = static_cast<uint8_t>(jpeg[pos + 1]);
        if (marker == 0xC0 || marker == 0xC1 || marker == 0xC2) {
            jpeg[pos + 5] = char(height >> 8);
            jpeg[pos + 6] = char(height);
            jpeg[pos + 7] = char(width >> 8);
            jpeg[pos + 8] = char(width);
            return jpeg;
        }
        pos += 2 + (static_cast<uint8_t>(jpeg[pos + 2]) << 8 | static_cast<uint8_t>(jpeg[pos + 3]));
    }
    ADD_FAILURE() << "no frame header";
    return jpeg;
}

// A progressive JPEG with its last scan repeated until it has the given number of scans (the
// library warns of the repeated refinements and goes on).
QByteArray WithScans(const QByteArray& progressive, int scans)
{
    const QByteArray start("\xFF\xDA", 2);
    const qsizetype last = progressive.lastIndexOf(start);
    const qsizetype end = progressive.lastIndexOf(QByteArray("\xFF\xD9", 2));
    const QByteArray scan = progressive.mid(last, end - last);
    QByteArray out = progressive.left(end);
    for (qsizetype n = progressive.count(start); n < scans; ++n)
        out += scan;
    return out + progressive.mid(end);
}

void ExpectSameAsOracle(TBitmap& bitmap, const DecodedBmp& oracle)
{
    ASSERT_EQ(bitmap.Width(), oracle.Width);
    ASSERT_EQ(bitmap.Height(), oracle.Height);
    ASSERT_EQ(bitmap.PixelFormat() == pf8bit ? 8 : 24, oracle.Bits);
    if (oracle.Bits == 8) {
        const QList<QRgb> ours = ColorTableFromPalette(bitmap.Palette());
        // djpeg pads its colour table to 256 entries.
        ASSERT_LE(ours.size(), 236);
        ASSERT_GE(oracle.Palette.size(), ours.size());
        for (qsizetype i = 0; i < ours.size(); ++i)
            ASSERT_EQ(ours[i] & 0xFFFFFF, oracle.Palette[i] & 0xFFFFFF) << "palette entry " << i;
    }
    const int rowBytes = oracle.Width * oracle.Bits / 8;
    for (int y = 0; y < oracle.Height; ++y)
        ASSERT_EQ(QByteArray(reinterpret_cast<const char*>(bitmap.ScanLine(y)), rowBytes), oracle.Rows[y]) << "row " << y;
}

} // namespace

// Each option combination decodes to exactly the pixels (and palette) that djpeg gives.
TEST(JPEGDecode, MatchesDjpegForEveryOption)
{
    const QImage picture = TestPicture(101, 75);
    const NamedJpeg files[] = {
        { "baseline 4:2:0", Cjpeg(picture) },
        { "progressive", Cjpeg(picture, { "-progressive", "-sample", "1x1" }) },
        { "grayscale", Cjpeg(picture, { "-grayscale" }) },
    };
    struct Options {
        TJPEGPixelFormat Format;
        bool Gray;
        TJPEGPerformance Performance;
        TJPEGScale Scale;
    };
    const Options options[] = {
        { Format24Bit, false, PreferQuality, ScaleFull },
        { Format24Bit, false, PreferQuality, ScaleHalf },
        { Format24Bit, false, PreferQuality, ScaleQuarter },
        { Format24Bit, false, PreferQuality, ScaleEighth },
        { Format8Bit, false, PreferQuality, ScaleFull },
        { Format8Bit, false, PreferQuality, ScaleQuarter },
        { Format24Bit, true, PreferQuality, ScaleFull },
        { Format24Bit, false, PreferSpeed, ScaleFull },
        { Format8Bit, false, PreferSpeed, ScaleHalf },
        { Format24Bit, true, PreferSpeed, ScaleEighth },
    };
    for (const NamedJpeg& file : files)
        for (const Options& o : options) {
            QStringList args;
            const bool oneComponent = QByteArray(file.Name) == "grayscale";
            if (o.Gray)
                args << "-grayscale";
            if (o.Format == Format8Bit || o.Gray || oneComponent)
                args << "-colors" << "236";
            if (o.Performance == PreferSpeed)
                args << "-dct" << "fast" << "-dither" << "ordered" << "-onepass";
            args << "-scale" << QStringLiteral("1/%1").arg(1 << o.Scale);
            SCOPED_TRACE(QStringLiteral("%1: djpeg %2").arg(file.Name, args.join(' ')).toStdString());
            auto image = Loaded(file.Bytes);
            image->SetPixelFormat(o.Format);
            image->SetGrayscale(o.Gray);
            image->SetPerformance(o.Performance);
            image->SetScale(o.Scale);
            ExpectSameAsOracle(*image->DecodedBitmap(), Djpeg(file.Bytes, args));
        }
}

TEST(JPEGDecode, ProgressiveDisplayEndsWithTheOrdinaryDecode)
{
    const QByteArray bytes = Cjpeg(TestPicture(90, 70), { "-progressive" });
    for (auto format : { Format24Bit, Format8Bit })
        for (auto performance : { PreferQuality, PreferSpeed }) {
            SCOPED_TRACE(int(format) * 10 + int(performance));
            auto plain = Loaded(bytes);
            auto shown = Loaded(bytes);
            for (TJPEGImage* image : { plain.get(), shown.get() }) {
                image->SetPixelFormat(format);
                image->SetPerformance(performance);
            }
            shown->ProgressiveDisplay = true;
            const QImage expected = plain->DecodedBitmap()->Image();
            const QImage actual = shown->DecodedBitmap()->Image();
            EXPECT_EQ(actual.convertToFormat(QImage::Format_RGB32), expected.convertToFormat(QImage::Format_RGB32));
        }
}

TEST(JPEGDecode, BitmapKindsAndPalettes)
{
    const QImage red(QSize(40, 30), QImage::Format_RGB32);
    QImage filled = red;
    filled.fill(qRgb(255, 0, 0));
    auto colour = Loaded(Cjpeg(filled));
    TBitmap* bitmap = colour->DecodedBitmap();
    EXPECT_EQ(bitmap->PixelFormat(), pf24bit);
    const uint8_t* pixel = bitmap->ScanLine(10) + 3 * 10;
    EXPECT_LT(pixel[0], 8);
    EXPECT_LT(pixel[1], 8);
    EXPECT_GT(pixel[2], 247) << "blue, green, red in memory";

    auto gray = Loaded(Cjpeg(TestPicture(40, 30), { "-grayscale" }));
    EventLog log;
    log.Attach(*gray);
    gray->SetPaletteModified(false);
    TBitmap* grayBitmap = gray->DecodedBitmap();
    EXPECT_EQ(grayBitmap->PixelFormat(), pf8bit) << "one component gives 8 bits even with Format24Bit";
    const QList<QRgb> grays = ColorTableFromPalette(grayBitmap->Palette());
    EXPECT_LE(grays.size(), 236);
    for (QRgb c : grays)
        EXPECT_TRUE(qRed(c) == qGreen(c) && qGreen(c) == qBlue(c));
    ASSERT_EQ(log.Events.size(), 2u);
    EXPECT_TRUE(log.Events.back().Redraw) << "the palette changed";
}

TEST(JPEGDecode, DecodesOnceAndRaisesStartAndEnd)
{
    auto image = Loaded(Cjpeg(TestPicture(64, 48)));
    EventLog log;
    log.Attach(*image);
    TBitmap* first = image->DecodedBitmap();
    TBitmap* second = image->DecodedBitmap();
    EXPECT_EQ(first, second);
    ASSERT_EQ(log.Events.size(), 2u) << "a short decode raises only its start and end";
    EXPECT_EQ(log.Events[0].Stage, prStarting);
    EXPECT_EQ(log.Events[0].Percent, 0);
    EXPECT_EQ(log.Events[1].Stage, prEnding);
    EXPECT_EQ(log.Events[1].Percent, 100);
    EXPECT_EQ(log.Events[1].R, TRect {});
}

TEST(JPEGDecode, RunningEventsCarryPercentAndTheBandOfNewRows)
{
    auto image = Loaded(Cjpeg(TestPicture(64, 400)));
    SteppingClock clock(600); // every monitor call passes the 500 ms test
    EventLog log;
    log.Attach(*image);
    image->DecodedBitmap();
    ASSERT_GT(log.Events.size(), 4u);
    EXPECT_EQ(log.Events.front().Stage, prStarting);
    EXPECT_EQ(log.Events.back().Stage, prEnding);
    int lastBottom = 0;
    int lastPercent = -1;
    for (size_t i = 1; i + 1 < log.Events.size(); ++i) {
        const Event& e = log.Events[i];
        ASSERT_EQ(e.Stage, prRunning);
        EXPECT_NE(e.Percent, lastPercent) << "only a changed percentage is reported";
        EXPECT_EQ(e.R.Top, lastBottom) << "bands follow each other";
        EXPECT_EQ(e.R.Right, 64);
        EXPECT_EQ(e.Redraw, e.R.Bottom - e.R.Top >= 4);
        lastBottom = e.R.Bottom;
        lastPercent = e.Percent;
    }
}

TEST(JPEGDecode, ThrottleHoldsEventsForHalfASecond)
{
    auto image = Loaded(Cjpeg(TestPicture(64, 400)));
    SteppingClock clock(1); // a millisecond a call: never 500 ms between two calls
    EventLog log;
    log.Attach(*image);
    image->DecodedBitmap();
    EXPECT_EQ(log.Events.size(), 2u);
}

TEST(JPEGDecode, AbortFromAHandlerIsAQuietCancel)
{
    auto image = Loaded(Cjpeg(TestPicture(64, 400)));
    SteppingClock clock(600);
    EventLog log;
    log.Attach(*image);
    log.OnEvent = [](const Event& e) {
        if (e.Stage == prRunning && e.Percent >= 30)
            throw EAbort();
    };
    TBitmap* bitmap = nullptr;
    EXPECT_NO_THROW(bitmap = image->DecodedBitmap());
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(log.Events.back().Stage, prEnding);
    EXPECT_EQ(log.Events.back().Percent, 0);
    EXPECT_EQ(image->DecodedBitmap(), bitmap) << "the partial bitmap stays cached";
    EXPECT_EQ(bitmap->Height(), 400);
    const QByteArray black(64 * 3, '\0');
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(bitmap->ScanLine(399)), black.size()), black)
        << "rows never decoded are black";
}

// The cancel flag is read at every progress call of the library, without waiting for the
// throttle: set from another thread, it ends the decode at once, like EAbort from a handler.
TEST(JPEGDecode, CancelFlagStopsTheDecodeQuietly)
{
    auto image = Loaded(Cjpeg(TestPicture(64, 400), { "-progressive" }));
    std::atomic<bool> cancel { false };
    image->SetCancelFlag(&cancel);
    EventLog log;
    log.Attach(*image);
    log.OnEvent = [&](const Event& e) {
        if (e.Stage == prStarting)
            std::thread([&] { cancel = true; }).join();
    };
    TBitmap* bitmap = nullptr;
    EXPECT_NO_THROW(bitmap = image->DecodedBitmap());
    ASSERT_EQ(log.Events.size(), 2u) << "no running event: the throttle never let one through";
    EXPECT_EQ(log.Events.back().Stage, prEnding);
    EXPECT_EQ(log.Events.back().Percent, 0);
    const QByteArray black(64 * 3, '\0');
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(bitmap->ScanLine(0)), black.size()), black)
        << "not a row was decoded";
}

// A detached copy decodes to the same pixels as the image it came from, and shares no stream
// with it: decoding it leaves the original's bytes and read position alone.
TEST(JPEGDecode, DetachedCopyDecodesTheSamePictureOnItsOwn)
{
    auto image = Loaded(Cjpeg(TestPicture(90, 60)));
    image->SetScale(ScaleHalf);
    image->SetPixelFormat(Format8Bit);
    auto copy = image->DetachedCopy();
    EXPECT_FALSE(copy->IsSameAs(image.get()));
    EXPECT_EQ(copy->ImageWidth(), 90);
    EXPECT_EQ(copy->Scale(), ScaleHalf);
    TMemoryStream& original = *image->SharedData()->CompressedStream;
    original.SetPosition(7);
    TBitmap* copied = copy->DecodedBitmap();
    EXPECT_EQ(original.Position(), 7);
    TBitmap* own = image->DecodedBitmap();
    EXPECT_EQ(copied->Image(), own->Image());
    EXPECT_EQ(copied->Image().colorTable(), own->Image().colorTable());
}

// A decode that the library completes with warnings (data cut short, junk bytes, a scan
// repeated) gives exactly djpeg's pixels, and reports how many warnings there were and the
// first in djpeg's words; a clean decode reports none (the library's trace messages are no
// warnings).
TEST(JPEGDecode, WarningsAreReportedBesideTheSamePixels)
{
    const QByteArray jpeg = Cjpeg(TestPicture(101, 75));
    const QByteArray progressive = Cjpeg(TestPicture(101, 75), { "-progressive" });
    const qsizetype tables = jpeg.indexOf(QByteArray("\xFF\xDB", 2));
    ASSERT_GT(tables, 0);
    struct Case {
        const char* Name;
        QByteArray Bytes;
        int FirstCode;
    };
    const Case cases[] = {
        { "complete", jpeg, 0 },
        { "cut at half", jpeg.left(jpeg.size() / 2), JWRN_JPEG_EOF },
        { "junk before the quantisation tables", jpeg.left(tables) + "junk" + jpeg.mid(tables), JWRN_EXTRANEOUS_DATA },
        { "last scan repeated", WithScans(progressive, progressive.count(QByteArray("\xFF\xDA", 2)) + 1), JWRN_BOGUS_PROGRESSION },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto image = Loaded(c.Bytes);
        image->SetPixelFormat(Format24Bit);
        ExpectSameAsOracle(*image->DecodedBitmap(), Djpeg(c.Bytes, {}));
        const TJPEGWarnings& warnings = image->DecodeWarnings();
        EXPECT_EQ(warnings.Count > 0, c.FirstCode != 0) << warnings.Count;
        EXPECT_EQ(warnings.First.Code, c.FirstCode);
        EXPECT_EQ(warnings.First.LibraryText, DjpegMessage(c.Bytes));
        EXPECT_EQ(JPEGMessageText(warnings.First), warnings.First.LibraryText) << "the source text is the library's";
    }
}

// The warnings belong to the bitmap their decode made: a copy holding that bitmap has them, an
// image that drops its bitmap drops them (and only that image), and each decode starts afresh.
TEST(JPEGDecode, WarningsGoWithTheBitmapTheyCameWith)
{
    const QByteArray jpeg = Cjpeg(TestPicture(90, 60));
    auto image = Loaded(jpeg.left(jpeg.size() / 2));
    EXPECT_EQ(image->DecodeWarnings().Count, 0) << "not decoded yet";
    image->DecodedBitmap();
    const int count = image->DecodeWarnings().Count;
    ASSERT_EQ(image->DecodeWarnings().First.Code, JWRN_JPEG_EOF);

    auto copy = image->DetachedCopy();
    TJPEGImage assigned;
    assigned.CopyFrom(image.get());
    for (TJPEGImage* holder : { copy.get(), &assigned }) {
        EXPECT_EQ(holder->DecodeWarnings().Count, count);
        EXPECT_EQ(holder->DecodeWarnings().First.Code, JWRN_JPEG_EOF);
    }
    copy->SetScale(ScaleHalf);
    assigned.ReleaseBitmap();
    for (TJPEGImage* holder : { copy.get(), &assigned })
        EXPECT_EQ(holder->DecodeWarnings().Count, 0);
    EXPECT_EQ(image->DecodeWarnings().Count, count) << "the original keeps its own";

    // As the viewer does: the copy decodes on a thread of its own and is read there.
    TJPEGWarnings seen;
    std::thread([&] {
        copy->DecodedBitmap();
        seen = copy->DecodeWarnings();
    }).join();
    EXPECT_EQ(seen.First.Code, JWRN_JPEG_EOF);

    auto stream = StreamOf(jpeg);
    image->ReadFromStream(*stream);
    image->DecodedBitmap();
    EXPECT_EQ(image->DecodeWarnings().Count, 0) << "a decode of whole data after one that warned";
    EXPECT_EQ(image->DecodeWarnings().First.Code, 0);
}

TEST(JPEGDecode, OtherHandlerFailuresPassOnAfterTheEndEvent)
{
    auto image = Loaded(Cjpeg(TestPicture(64, 400)));
    SteppingClock clock(600);
    EventLog log;
    log.Attach(*image);
    log.OnEvent = [](const Event& e) {
        if (e.Stage == prRunning)
            throw EConvertError(QStringLiteral("handler failed"));
    };
    EXPECT_THROW(image->DecodedBitmap(), EConvertError);
    EXPECT_EQ(log.Events.back().Stage, prEnding);
    EXPECT_EQ(log.Events.back().Percent, 0);
}

TEST(JPEGDecode, DamagedHeaderRaisesWithoutEventsAndCachesTheEmptyBitmap)
{
    TJPEGImage image;
    QByteArray bytes = Cjpeg(TestPicture(64, 48));
    auto stream = StreamOf(bytes);
    image.ReadFromStream(*stream);
    // Damage the kept bytes after the load: the decoder reads them again from the start.
    image.SharedData()->CompressedStream->Memory()[0] = 0;
    EventLog log;
    log.Attach(image);
    EXPECT_THROW(image.DecodedBitmap(), EJPEG);
    EXPECT_TRUE(log.Events.empty());
    TBitmap* empty = nullptr;
    EXPECT_NO_THROW(empty = image.DecodedBitmap());
    EXPECT_TRUE(empty->IsEmpty());
}

TEST(JPEGDecode, OutputSizeIsComputedWithoutEvents)
{
    auto image = Loaded(Cjpeg(TestPicture(100, 75)));
    EventLog log;
    log.Attach(*image);
    image->SetScale(ScaleEighth);
    EXPECT_EQ(image->Width(), 13);
    EXPECT_EQ(image->Height(), 10);
    EXPECT_TRUE(log.Events.empty());
    EXPECT_EQ(image->DecodedBitmap()->Width(), 13);
}

TEST(JPEGDecode, PaletteReadAndWrite)
{
    auto image = Loaded(Cjpeg(TestPicture(32, 32)));
    HPALETTE halftone = 0;
    {
        ScreenDepthGuard screen(8);
        halftone = image->Palette();
        EXPECT_NE(halftone, 0u);
        EXPECT_EQ(image->Palette(), halftone) << "held and given again";
    }
    {
        ScreenDepthGuard screen(16);
        auto deep = Loaded(Cjpeg(TestPicture(32, 32)));
        EXPECT_EQ(deep->Palette(), 0u);
        deep->SetPixelFormat(Format8Bit);
        EXPECT_EQ(deep->Palette(), 0u);
    }

    // A 24-bit decode deletes the held palette; the bitmap answers from then on.
    image->DecodedBitmap();
    EXPECT_FALSE(IsGdiObject(halftone));
    EXPECT_EQ(image->Palette(), image->DecodedBitmap()->Palette());

    // Writing: the same handle changes nothing; a new one while a bitmap with another palette
    // is cached releases it and signals a change.
    auto eight = Loaded(Cjpeg(TestPicture(32, 32)));
    eight->SetPixelFormat(Format8Bit);
    eight->DecodedBitmap();
    int changes = 0;
    eight->OnChange = [&](TObject*) { ++changes; };
    const HPALETTE mine = CreateHalftonePalette(GetDC(0));
    eight->SetPalette(mine);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(eight->CachedBitmap(), nullptr);
    eight->SetPalette(mine);
    EXPECT_EQ(changes, 1);
    // The held palette becomes the decode's colormap: the bitmap's colours are its entries.
    TBitmap* bitmap = eight->DecodedBitmap();
    EXPECT_EQ(ColorTableFromPalette(bitmap->Palette()).mid(0, 232), ColorTableFromPalette(mine));
    EXPECT_NE(bitmap->Palette(), mine) << "the bitmap holds a copy";

    TJPEGImage fresh;
    const HPALETTE other = CreateHalftonePalette(GetDC(0));
    fresh.SetPalette(other);
    EXPECT_EQ(fresh.Palette(), other) << "held without a change";
}

// A four-component file shows in colour (Adobe CMYK, stored inverted).
TEST(JPEGDecode, FourComponentFilesAreConverted)
{
    // Every pixel pure cyan: C=255, M=Y=K=0, stored inverted.
    QImage cyan(16, 16, QImage::Format_RGB32);
    cyan.fill(qRgb(0, 255, 255));
    const QByteArray bytes = CmykJpeg(cyan);

    for (auto format : { Format24Bit, Format8Bit }) {
        auto image = Loaded(bytes);
        image->SetPixelFormat(format);
        const QColor pixel = image->DecodedBitmap()->Image().pixelColor(8, 8);
        EXPECT_LT(pixel.red(), 20);
        EXPECT_GT(pixel.green(), 235);
        EXPECT_GT(pixel.blue(), 235);
    }
    auto gray = Loaded(bytes);
    gray->SetGrayscale(true);
    EXPECT_EQ(gray->DecodedBitmap()->PixelFormat(), pf8bit);
}

// CMYK and YCCK files decode at 24 bits to exactly djpeg's pixels: C, M, Y times K over 255,
// rounded.
TEST(JPEGDecode, FourComponentFilesMatchDjpeg)
{
    const QImage picture = TestPicture(101, 75);
    for (bool ycck : { false, true }) {
        const QByteArray bytes = CmykJpeg(picture, ycck);
        for (const QStringList& args : { QStringList { "-scale", "1/1" }, QStringList { "-scale", "1/2" },
                 QStringList { "-scale", "1/8" }, QStringList { "-dct", "fast" } }) {
            SCOPED_TRACE(QStringLiteral("%1: djpeg %2").arg(ycck ? "YCCK" : "CMYK", args.join(' ')).toStdString());
            auto image = Loaded(bytes);
            image->SetPixelFormat(Format24Bit);
            image->SetScale(args[1] == QLatin1String("1/2") ? ScaleHalf : args[1] == QLatin1String("1/8") ? ScaleEighth : ScaleFull);
            image->SetPerformance(args[0] == QLatin1String("-dct") ? PreferSpeed : PreferQuality);
            ExpectSameAsOracle(*image->DecodedBitmap(), Djpeg(bytes, args));
        }
    }
}

namespace {

// The mean difference of each component of an 8-bit decode from the 24-bit decode of the same
// file, in steps of 0 to 255; gray decodes are compared with the luminance of the 24-bit one.
double MeanError(const QByteArray& bytes, bool gray)
{
    auto full = Loaded(bytes);
    full->SetPixelFormat(Format24Bit);
    auto reduced = Loaded(bytes);
    reduced->SetPixelFormat(Format8Bit);
    reduced->SetGrayscale(gray);
    const QImage truth = full->DecodedBitmap()->Image().convertToFormat(QImage::Format_RGB32);
    TBitmap* bitmap = reduced->DecodedBitmap();
    EXPECT_EQ(bitmap->PixelFormat(), pf8bit);
    EXPECT_LE(ColorTableFromPalette(bitmap->Palette()).size(), 236);
    const QImage shown = bitmap->Image().convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int y = 0; y < truth.height(); ++y)
        for (int x = 0; x < truth.width(); ++x) {
            const QRgb a = truth.pixel(x, y), b = shown.pixel(x, y);
            if (gray)
                sum += 3 * std::abs((19595 * qRed(a) + 38470 * qGreen(a) + 7471 * qBlue(a) + 32768) / 65536 - qRed(b));
            else
                sum += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
        }
    return sum / (3.0 * truth.width() * truth.height());
}

} // namespace

// A CMYK photo at 8 bits and in gray is as close to its 24-bit decode as an RGB photo of the
// same picture is to its own: an adaptive palette with error diffusion, gray levels with error
// diffusion. A held palette is the one the pixels are mapped onto.
TEST(JPEGDecode, FourComponentFilesReduceAsWellAsOtherPhotos)
{
    const QString photos = SharedFolder(QStringLiteral("photos"));
    if (photos.isEmpty())
        GTEST_SKIP() << "no photos";
    TJPEGImage source;
    source.ReadFromFile(QDir(photos).filePath(QStringLiteral("glow-2560x1600-baseline-420.jpg")));
    source.SetScale(ScaleEighth);
    source.SetPixelFormat(Format24Bit);
    const QImage picture = source.DecodedBitmap()->Image();
    const QByteArray rgb = Cjpeg(picture);
    const QByteArray cmyk = CmykJpeg(picture);
    for (bool gray : { false, true }) {
        SCOPED_TRACE(gray ? "gray" : "colour");
        const double rgbError = MeanError(rgb, gray);
        const double cmykError = MeanError(cmyk, gray);
        std::cout << "[ mean err ] " << (gray ? "gray" : "8-bit") << ": RGB photo " << rgbError << ", CMYK photo " << cmykError << "\n";
        EXPECT_LE(cmykError, rgbError);
    }

    auto held = Loaded(cmyk);
    held->SetPixelFormat(Format8Bit);
    const HPALETTE halftone = CreateHalftonePalette(GetDC(0));
    held->SetPalette(halftone);
    TBitmap* bitmap = held->DecodedBitmap();
    EXPECT_EQ(ColorTableFromPalette(bitmap->Palette()), ColorTableFromPalette(halftone));
    EXPECT_NE(bitmap->Palette(), halftone) << "the bitmap holds a copy";
}

// A small file whose header claims 65500 x 65500 fails fast with a clear error, and the image
// stays usable.
TEST(JPEGDecode, HugeHeadersAreRefusedQuickly)
{
    const QString folder = SharedFolder(QStringLiteral("testdata/jpeg-testimages/adversarial"));
    if (folder.isEmpty())
        GTEST_SKIP() << "corpus absent";
    for (const char* name : { "sof_65500x65500_bomb.jpg", "sof2_prog_65500x65500_bomb.jpg" }) {
        SCOPED_TRACE(name);
        TJPEGImage image;
        image.ReadFromFile(QDir(folder).filePath(name));
        EXPECT_EQ(image.Width(), 65500) << "only the header is read";
        try {
            image.DecodedBitmap();
            ADD_FAILURE() << "decoded a 4-gigapixel picture";
        } catch (const EOutOfMemory&) {
        } catch (const EJPEG&) {
        }
        EXPECT_NO_THROW(image.DecodedBitmap());
    }
}

// A header that claims 65500 x 65500 over a few kilobytes of data is refused with every option
// before the bitmap is allocated and before a row is decoded: whatever the scale, the library's
// whole-image buffers or the bitmap would be too large, or the data could not hold the picture.
// A large picture of few bytes is no bomb and decodes.
TEST(JPEGDecode, BombsAreRefusedWithEveryOptionBeforeTheBitmapExists)
{
    const QImage picture = TestPicture(64, 48);
    const NamedJpeg bombs[] = {
        { "baseline", WithClaimedSize(Cjpeg(picture), 65500, 65500) },
        { "progressive", WithClaimedSize(Cjpeg(picture, { "-progressive" }), 65500, 65500) },
    };
    SteppingClock clock(600); // every monitor call raises an event
    for (const NamedJpeg& bomb : bombs)
        for (auto format : { Format24Bit, Format8Bit })
            for (auto scale : { ScaleFull, ScaleHalf, ScaleQuarter, ScaleEighth })
                for (bool gray : { false, true })
                    for (auto performance : { PreferQuality, PreferSpeed })
                        for (bool passes : { false, true }) {
                            SCOPED_TRACE(QStringLiteral("%1: %2 bits, 1:%3, gray %4, fast %5, passes %6")
                                             .arg(bomb.Name)
                                             .arg(format == Format8Bit ? 8 : 24)
                                             .arg(1 << scale)
                                             .arg(gray)
                                             .arg(performance == PreferSpeed)
                                             .arg(passes)
                                             .toStdString());
                            auto image = Loaded(bomb.Bytes);
                            image->SetPixelFormat(format);
                            image->SetScale(scale);
                            image->SetGrayscale(gray);
                            image->SetPerformance(performance);
                            image->ProgressiveDisplay = passes;
                            EventLog log;
                            log.Attach(*image);
                            log.OnEvent = [](const Event& e) {
                                if (e.Stage == prRunning)
                                    throw EConvertError(QStringLiteral("decoding started"));
                            };
                            try {
                                image->DecodedBitmap();
                                ADD_FAILURE() << "decoded";
                            } catch (const EJPEG&) {
                            } catch (const EOutOfMemory&) {
                            } catch (const Exception& e) {
                                ADD_FAILURE() << e.what();
                            }
                            ASSERT_NE(image->CachedBitmap(), nullptr);
                            EXPECT_EQ(image->CachedBitmap()->Height(), 0) << "the bitmap was allocated";
                        }

    QImage plain(2048, 2048, QImage::Format_RGB32);
    plain.fill(qRgb(90, 140, 200));
    const QByteArray small = Cjpeg(plain);
    ASSERT_LT(small.size() * 50, 2048 * 2048) << "under a fiftieth of a byte a pixel";
    auto image = Loaded(small);
    EXPECT_EQ(image->DecodedBitmap()->Height(), 2048);
}

// The scans of a file are counted before any is decoded: one with more than 256 is refused at
// once, with or without its passes shown. Marker bytes inside a segment (an embedded thumbnail)
// are no scans.
TEST(JPEGDecode, FilesWithTooManyScansAreRefusedBeforeDecoding)
{
    const QByteArray progressive = Cjpeg(TestPicture(64, 48), { "-progressive" });
    QByteArray segment("\xFF\xE1\x04\xB2", 4);
    for (int i = 0; i < 300; ++i)
        segment += QByteArray("\xFF\xDA\x00\x0C", 4);
    const QByteArray withThumbnailBytes = progressive.left(2) + segment + WithScans(progressive, 256).mid(2);
    SteppingClock clock(600); // every monitor call raises an event
    for (bool passes : { false, true }) {
        SCOPED_TRACE(passes ? "passes shown" : "plain");
        for (const QByteArray& bytes : { WithScans(progressive, 256), withThumbnailBytes }) {
            auto within = Loaded(bytes);
            within->ProgressiveDisplay = passes;
            EXPECT_EQ(within->DecodedBitmap()->Height(), 48);
        }
        auto beyond = Loaded(WithScans(progressive, 257));
        beyond->ProgressiveDisplay = passes;
        EventLog log;
        log.Attach(*beyond);
        EXPECT_THROW(beyond->DecodedBitmap(), EJPEG);
        EXPECT_EQ(beyond->CachedBitmap()->Height(), 0) << "refused before the bitmap";
        for (const Event& e : log.Events)
            EXPECT_NE(e.Stage, prRunning) << "refused before a scan was decoded";
    }
}

// A mapping of the process, as /proc/self/smaps lists it.
struct Mapping {
    uintptr_t Start = 0;
    uintptr_t End = 0;
    bool HugePageAdvice = false; // madvise(MADV_HUGEPAGE)
};

std::vector<Mapping> Mappings()
{
    std::vector<Mapping> mappings;
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly))
        return mappings;
    for (const QByteArray& line : smaps.readAll().split('\n')) {
        if (line.startsWith("VmFlags:") && !mappings.empty()) {
            mappings.back().HugePageAdvice = line.split(' ').contains("hg");
            continue;
        }
        const qsizetype dash = line.indexOf('-');
        const qsizetype space = line.indexOf(' ');
        if (dash <= 0 || space < dash)
            continue;
        bool startOk = false, endOk = false;
        const uintptr_t start = line.left(dash).toULongLong(&startOk, 16);
        const uintptr_t end = line.mid(dash + 1, space - dash - 1).toULongLong(&endOk, 16);
        if (startOk && endOk)
            mappings.push_back({ start, end });
    }
    return mappings;
}

bool AdvisedForHugePages(const std::vector<Mapping>& mappings, const void* address)
{
    const auto a = reinterpret_cast<uintptr_t>(address);
    for (const Mapping& m : mappings)
        if (m.Start <= a && a < m.End)
            return m.HugePageAdvice;
    return false;
}

// The large buffers of a decode lie on memory advised for transparent huge pages: the bitmap on
// a mapping of its own that starts at a 2 MiB boundary, and, when the system gives huge pages
// on advice, the library's coefficient buffer too (malloc advises them once the program's
// start-up has set glibc's tunable).
TEST(JPEGDecode, LargeBuffersLieOnHugePages)
{
    QFile modeFile(QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled"));
    const QByteArray mode = modeFile.open(QIODevice::ReadOnly) ? modeFile.readAll() : QByteArray();
    if (mode.isEmpty() || mode.contains("[never]"))
        GTEST_SKIP() << "no transparent huge pages";
    // 11.7 MB of coefficients (three full-size components) and a 5.8 MB bitmap.
    auto image = Loaded(Cjpeg(TestPicture(1600, 1200), { "-progressive", "-sample", "1x1" }));
    const int64_t coefficients = int64_t(1600 / 8) * (1200 / 8) * 3 * 128;
    SteppingClock clock(600);
    EventLog log;
    log.Attach(*image);
    std::vector<Mapping> during;
    log.OnEvent = [&](const Event& e) {
        if (e.Stage == prRunning && during.empty())
            during = Mappings();
    };
    TBitmap* bitmap = image->DecodedBitmap();
    ASSERT_FALSE(during.empty());
    const int64_t bitmapBytes = int64_t(bitmap->BytesPerLine()) * bitmap->Height();
    const uint8_t* first = bitmap->ScanLine(0);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(first) % (2 << 20), 0u);
    EXPECT_TRUE(AdvisedForHugePages(during, first));
    EXPECT_TRUE(AdvisedForHugePages(during, first + bitmapBytes - 1));

#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator takes no tunables";
#endif
    if (!mode.contains("[madvise]"))
        GTEST_SKIP() << "huge pages without advice";
    const QByteArray tunables = qgetenv("GLIBC_TUNABLES");
    ASSERT_FALSE(tunables.isEmpty()) << "the start-up did not set glibc's tunable";
    if (!tunables.contains("glibc.malloc.hugetlb=1"))
        GTEST_SKIP() << "tunables set by the user: " << tunables.constData();
    int64_t advised = 0;
    for (const Mapping& m : during)
        if (m.HugePageAdvice)
            advised += int64_t(m.End - m.Start);
    EXPECT_GE(advised, bitmapBytes + coefficients);
}

// With the passes of a progressive file shown, a band that would run backwards (a new output
// pass started from the top) covers the rest of the previous pass instead.
TEST(JPEGDecode, BandsWrapAtANewOutputPass)
{
    auto image = Loaded(Cjpeg(TestPicture(64, 400), { "-progressive" }));
    image->ProgressiveDisplay = true;
    SteppingClock clock(600);
    EventLog log;
    log.Attach(*image);
    image->DecodedBitmap();
    int running = 0;
    int lastBottom = 0;
    for (const Event& e : log.Events) {
        if (e.Stage != prRunning)
            continue;
        ++running;
        // A band starts where the last one ended, unless that one covered a pass to its end.
        if (lastBottom != 400) {
            EXPECT_EQ(e.R.Top, lastBottom);
        }
        EXPECT_GE(e.R.Bottom, e.R.Top) << "never backwards";
        lastBottom = e.R.Bottom;
    }
    EXPECT_GT(running, 10) << "one output pass per scan, each with its events";
}
