// SPDX-License-Identifier: GPL-2.0-or-later
// The shown picture's model on its own, with the real decode service: the states a picture goes
// through, what is drawn and said for each, and when the neighbours may be decoded ahead; the
// pictures of other formats, their pages and their animations.

#include "Exceptions.h"
#include "FormatFixtures.h"
#include "picture/ShownPicture.h"
#include "TestSetup.h"
#include "JpegFixtures.h"
#include "ViewerFixtures.h"
#include "files/FileFixtures.h"
#include "thumbnails/ThumbnailCache.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QtEndian>
#include <QThread>
#include <gtest/gtest.h>
#include <thread>
#include <zlib.h>

namespace {

class ShownPictureTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Folder.isValid());
        WriteJpeg(Path("photo.jpg"), TestPattern(640, 480), TJpegKind::Progressive);
        WriteBmp(Path("picture.bmp"), TestPattern(20, 10));
        WriteText(Path("fake.jpg"), "these bytes are no JPEG");
        Shown.SetDecodeService(&Service);
        TDecodeOptions choice;
        choice.Jpeg = true;
        Shown.SetChoice(choice);
        QObject::connect(&Shown, &TShownPicture::Ready, [this] { ++Readies; });
        QObject::connect(&Shown, &TShownPicture::DecodeFailed, [this](std::exception_ptr) { ++Failures; });
    }
    void TearDown() override { WaitFor([this] { return Service.IsIdle(); }); }
    QString Path(const char* name) const { return Folder.filePath(QString::fromLatin1(name)); }
    // A fitted view of 160 × 120 device pixels.
    static TViewGeometry Fitted()
    {
        TViewGeometry view;
        view.Mode = vmFit;
        view.Area = QSize(160, 120);
        return view;
    }
    void Settle()
    {
        WaitFor([this] { return Service.IsIdle() && Shown.IsReady(); });
        QCoreApplication::processEvents();
    }

    QTemporaryDir Folder;
    TDecodeService Service;
    TShownPicture Shown;
    int Readies = 0;
    int Failures = 0;
};

} // namespace

TEST_F(ShownPictureTest, GoesThroughItsStatesAndDrawsWhatTheViewNeeds)
{
    const struct {
        const char* File;
        TPictureState Loaded;  // right after Load
        TPictureState Settled; // once the event loop has run
        QSize Decoded;         // what is drawn, at the resolution it was decoded
        QSize Drawn;           // what is painted: reduced to the fitted size
        int Readies;
        const char* Error;     // the error's text begins so; empty for none
    } cases[] = {
        // At 1:4 the photo covers 160 × 120 exactly; no reduction is needed.
        { "photo.jpg", TPictureState::Loading, TPictureState::Shown, { 160, 120 }, { 160, 120 }, 1, "" },
        { "picture.bmp", TPictureState::Shown, TPictureState::Shown, { 20, 10 }, { 20, 10 }, 1, "" },
        { "fake.jpg", TPictureState::Failed, TPictureState::Failed, {}, {}, 0, "JPEG error #" },
    };
    Shown.SetView(Fitted());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File);
        Readies = 0;
        Shown.Load(Path(c.File));
        EXPECT_EQ(Shown.State(), c.Loaded);
        EXPECT_EQ(Shown.Path(), Path(c.File));
        Settle();
        EXPECT_EQ(Shown.State(), c.Settled);
        EXPECT_EQ(Shown.DecodedSize(), c.Decoded);
        EXPECT_EQ(Shown.Drawing().Image.size(), c.Drawn.isValid() ? c.Drawn : QSize(0, 0));
        EXPECT_EQ(Readies, c.Readies) << "announced once it is shown";
        EXPECT_EQ(Shown.Error().isEmpty(), !*c.Error) << Shown.Error().toStdString();
        if (*c.Error) {
            EXPECT_TRUE(Shown.Error().startsWith(QString::fromLatin1(c.Error))) << Shown.Error().toStdString();
        }
    }

    // A view that shows the photo smaller gets a reduction, averaged by the service.
    Shown.Load(Path("photo.jpg"));
    TViewGeometry smaller = Fitted();
    smaller.Area = QSize(100, 75);
    Shown.SetView(smaller);
    Settle();
    EXPECT_EQ(Shown.DecodedSize(), QSize(160, 120)) << "1:4 still covers 100 × 75";
    EXPECT_EQ(Shown.Drawing().Image.size(), QSize(100, 75));

    // A file that cannot be read: the picture shown stays, the error says why.
    EXPECT_THROW(Shown.Load(Path("missing.jpg")), Exception);
    EXPECT_EQ(Shown.Path(), Path("photo.jpg"));
    EXPECT_EQ(Shown.State(), TPictureState::Shown);
    EXPECT_TRUE(Shown.Error().contains("missing.jpg"));
}

TEST_F(ShownPictureTest, ACancelledDecodeShowsNothingAndAPrintWaitsForTheWholePicture)
{
    // Every look at the clock takes a while: the decode can be cancelled half-way.
    TickSourceGuard slow([now = uint32_t(100000)]() mutable {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return now += 600;
    });
    Shown.Load(Path("photo.jpg"));
    ASSERT_TRUE(WaitFor([this] { return Shown.State() == TPictureState::Decoding && Shown.Percent() > 0; }));
    Shown.Cancel();
    Settle();
    EXPECT_EQ(Shown.State(), TPictureState::Cancelled);
    EXPECT_TRUE(Shown.Drawing().Image.isNull()) << "nothing half-decoded is shown";
    EXPECT_TRUE(Shown.DecodedSize().isEmpty());
    EXPECT_EQ(Readies, 0);

    // The whole picture is decoded for a print, even after a cancel, and serves the view too.
    TDecodedPictureRef whole;
    int calls = 0;
    Shown.RequestWhole([&](const TDecodedPictureRef& picture) {
        whole = picture;
        ++calls;
    });
    EXPECT_EQ(calls, 0) << "not decoded yet";
    Settle();
    ASSERT_EQ(calls, 1);
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->Display.size(), QSize(640, 480));
    EXPECT_EQ(Shown.State(), TPictureState::Shown);
    Shown.RequestWhole([&](const TDecodedPictureRef& picture) {
        EXPECT_EQ(picture, whole) << "at once, when it is there";
        ++calls;
    });
    EXPECT_EQ(calls, 2);
}

// A metafile that loads but whose records all are passed over says so, instead of showing an
// empty area without a word; one that draws says nothing.
TEST_F(ShownPictureTest, AMetafileThatDrawsNothingSaysSo)
{
    const QString crafted = SharedFolder(QStringLiteral("testdata/metafiles/crafted"));
    if (crafted.isEmpty())
        GTEST_SKIP() << "no shared metafile corpus";
    const struct {
        const char* File;
        bool Warned;
    } cases[] = { { "emf_polyline_cptl_overflow.emf", true }, { "emf_minimal_valid_line.emf", false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File);
        const QString path = Path(c.File);
        ASSERT_TRUE(QFile::copy(crafted + "/" + c.File, path));
        Shown.Load(path);
        Settle();
        EXPECT_EQ(Shown.State(), TPictureState::Shown);
        EXPECT_TRUE(Shown.Error().isEmpty());
        EXPECT_EQ(Shown.Warning() == "The metafile draws nothing: every record was skipped", c.Warned)
            << Shown.Warning().toStdString();
    }
}

// A named pipe is refused before it is opened: the load never waits for a writer, the picture
// shown stays and the error says why. A drawing whose images name the pipe and a file outside it
// is shown without them, and says so.
TEST_F(ShownPictureTest, NoNamedPipeIsWaitedForAndNothingOutsideADrawingIsRead)
{
    const NamedPipe pipe(Path("pipe.jpg"));
    Shown.Load(Path("picture.bmp"));
    EXPECT_THROW(Shown.Load(pipe.Path()), EFOpenError);
    EXPECT_TRUE(Shown.Error().endsWith(QLatin1String("it is a named pipe, not a file"))) << Shown.Error().toStdString();
    EXPECT_EQ(Shown.Name(), QStringLiteral("picture.bmp"));

    const auto image = [](const QString& path) { return R"(<image width="8" height="8" xlink:href=")" + path.toUtf8() + R"("/>)"; };
    WriteText(Path("drawing.svg"),
        R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="8" height="8">)" + image(pipe.Path())
            + image(Path("photo.jpg")) + "</svg>");
    Shown.Load(Path("drawing.svg"));
    Settle();
    EXPECT_EQ(Shown.State(), TPictureState::Shown);
    EXPECT_EQ(Shown.Warning().toStdString(), "The drawing refers to 2 thing(s) outside its file, which are not drawn");
    EXPECT_FALSE(pipe.Waited());
}

// --- Pictures of the other formats ---

namespace {

const QString Convert = QStringLiteral("/usr/bin/convert");

} // namespace

// A JPEG's orientation and EXIF are read as it loads, what showing it takes; its XMP (the
// rating, the label, the texts) comes with its decode, from the worker, also from the cache.
TEST_F(ShownPictureTest, AJpegsXmpComesWithItsDecode)
{
    WriteText(Path("rated.jpg"), WithExiftool(Cjpeg(TestPicture(64, 48)),
                                     { "-Orientation#=6", "-Make=Zarvenko", "-XMP-xmp:Rating=4", "-XMP-xmp:Label=Green" }));
    for (const char* pass : { "decoded", "from the cache" }) {
        SCOPED_TRACE(pass);
        Shown.Load(Path("rated.jpg"));
        EXPECT_EQ(Shown.Metadata().Orientation, 6);
        EXPECT_EQ(Shown.Metadata().Facts.Exif.Make, QStringLiteral("Zarvenko"));
        Settle();
        ASSERT_EQ(Shown.State(), TPictureState::Shown);
        EXPECT_EQ(Shown.Metadata().Facts.Rating, 4);
        EXPECT_EQ(Shown.Metadata().Facts.Label, TColorLabel::Green);
        EXPECT_EQ(Shown.Metadata().Orientation, 6);
        Shown.Clear();
    }
}

TEST_F(ShownPictureTest, PicturesOfOtherFormatsAreDecodedOnTheServiceTurnedAndColoured)
{
    const QString photo = PhotoPng();
    if (photo.isEmpty())
        GTEST_SKIP() << "no shared photos";
    const QString profile = QStringLiteral("/usr/share/color/icc/compatibleWithAdobeRGB1998.icc");
    const QString turned = Made("shown-turned.jpg", Convert, { photo, "%out" });
    ASSERT_TRUE(RunTool("exiftool", { "-q", "-overwrite_original", "-n", "-Orientation=6", turned }));
    // The header is whole; the pixels' data is not what its checksum says.
    QByteArray png = FixtureBytes(photo);
    for (qsizetype i = png.size() / 2; i < png.size() / 2 + 64; ++i)
        png[i] = char(png[i] ^ 0x55);
    WriteText(Path("damaged.png"), png);
    const struct {
        const char* Name;
        QString File;
        TPictureState Loaded;
        TPictureState Settled;
        QSize Size;        // upright
        TOrientation Orientation;
        bool Profile;      // converted from its own
        bool Alpha;        // drawn premultiplied
        const char* Error; // the error begins so
    } cases[] = {
        { "PNG with alpha", Made("shown-alpha.png", Convert, { photo, "-alpha", "set", "-channel", "A", "-evaluate", "set", "50%", "+channel", "PNG32:%out" }),
            TPictureState::Loading, TPictureState::Shown, { 96, 60 }, orNormal, false, true, "" },
        { "HEIC turned by its EXIF block", Made("shown-turned.heic", "heif-enc", { turned, "-o", "%out" }), TPictureState::Loading,
            TPictureState::Shown, { 60, 96 }, orRotate90, false, false, "" },
        { "WebP with a colour profile", Made("shown-profile.webp", "cwebp", { "-quiet", "-metadata", "icc",
            Made("shown-profile.jpg", Convert, { photo, "-profile", profile, "%out" }), "-o", "%out" }), TPictureState::Loading,
            TPictureState::Shown, { 96, 60 }, orNormal, true, false, "" },
        { "PNG with damaged pixels", Path("damaged.png"), TPictureState::Loading, TPictureState::Failed, { 96, 60 }, orNormal, false, false,
            "PNG image is not valid" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_FALSE(c.File.isEmpty());
        Failures = 0;
        Shown.Load(c.File);
        EXPECT_EQ(Shown.State(), c.Loaded);
        Settle();
        EXPECT_EQ(Shown.FullSize(), c.Size) << "known from the header";
        EXPECT_EQ(Shown.State(), c.Settled);
        EXPECT_EQ(Shown.Orientation(), c.Orientation);
        EXPECT_EQ(!Shown.ProfileName().isEmpty(), c.Profile) << Shown.ProfileName().toStdString();
        EXPECT_EQ(Shown.Error().left(int(std::strlen(c.Error))).toStdString(), c.Error);
        EXPECT_EQ(Failures, *c.Error ? 1 : 0);
        if (!*c.Error) {
            const QImage drawn = Shown.Drawing().Image;
            EXPECT_EQ(drawn.size(), c.Size);
            EXPECT_EQ(drawn.format() == QImage::Format_ARGB32_Premultiplied, c.Alpha);
        }
    }
    // A picture refused from its header for its size leaves no picture, and says so.
    QByteArray huge("\x89PNG\r\n\x1a\n", 8);
    const auto chunk = [&huge](const char* type, const QByteArray& payload) {
        char field[4];
        qToBigEndian<quint32>(quint32(payload.size()), field);
        const QByteArray body = QByteArray(type, 4) + payload;
        huge.append(field, 4).append(body);
        qToBigEndian<quint32>(quint32(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()))), field);
        huge.append(field, 4);
    };
    chunk("IHDR", QByteArray::fromHex("000186a0000186a00800000000")); // 100,000 x 100,000, 8-bit gray
    chunk("IDAT", QByteArray::fromHex("789c030000000001"));           // zlib of nothing
    chunk("IEND", QByteArray());
    WriteText(Path("huge.png"), huge);
    Failures = 0;
    Shown.Load(Path("huge.png"));
    Settle();
    EXPECT_EQ(Shown.State(), TPictureState::Failed);
    EXPECT_EQ(Shown.Graphic(), nullptr);
    EXPECT_EQ(Shown.Path(), Path("huge.png"));
    EXPECT_EQ(Shown.Error().toStdString(), "Out of memory");
    // A drawing draws itself: nothing is decoded.
    WriteText(Path("drawing.svg"), R"(<svg xmlns="http://www.w3.org/2000/svg" width="30" height="20"/>)");
    Shown.Load(Path("drawing.svg"));
    EXPECT_EQ(Shown.State(), TPictureState::Shown);
    EXPECT_TRUE(Shown.Drawing().Image.isNull());
    EXPECT_FALSE(Shown.IsDecoded());
}

TEST_F(ShownPictureTest, ThePagesOfADocumentAreDecodedOneAtATime)
{
    const QString photo = PhotoPng();
    if (photo.isEmpty())
        GTEST_SKIP() << "no shared photos";
    const QString tiff = Made("shown-pages.tif", Convert, { photo, "(", photo, "-resize", "48x30", ")", "(", photo, "-resize", "20x40!", ")", "%out" });
    Shown.Load(tiff);
    Settle();
    ASSERT_EQ(Shown.PageCount(), 3);
    EXPECT_EQ(Shown.Page(), 0);
    EXPECT_EQ(Shown.FrameCount(), 0);
    Shown.SetPage(2);
    EXPECT_EQ(Shown.FullSize(), QSize(20, 40));
    EXPECT_EQ(Shown.State(), TPictureState::Loading);
    Settle();
    EXPECT_EQ(Shown.State(), TPictureState::Shown);
    EXPECT_EQ(Shown.Drawing().Image.size(), QSize(20, 40));
    // A print takes the page shown.
    TDecodedPictureRef whole;
    Shown.RequestWhole([&](const TDecodedPictureRef& picture) { whole = picture; });
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->Display.size(), QSize(20, 40));
    Shown.SetPage(3);
    Shown.SetPage(-1);
    EXPECT_EQ(Shown.Page(), 2) << "no such page";
}

TEST_F(ShownPictureTest, AnAnimationPlaysOnceItsFirstFrameIsShown)
{
    std::function<void()> pending;
    Shown.SetAnimationScheduler([&](int, std::function<void()> done) { pending = std::move(done); });
    const QString gif = Path("anim.gif");
    WriteText(gif, SolidGif({ 16, 8 }, { Qt::red, Qt::green, Qt::blue }, { 10, 10, 10 }, 0));
    Shown.Load(gif);
    Settle();
    ASSERT_EQ(Shown.FrameCount(), 3);
    EXPECT_EQ(Shown.PageCount(), 0);
    EXPECT_TRUE(Shown.Playing());
    ASSERT_TRUE(WaitFor([&] { return bool(pending); })) << "the first frame's delay runs";
    std::exchange(pending, nullptr)();
    ASSERT_TRUE(WaitFor([&] { return Shown.Frame() == 1; }));
    EXPECT_EQ(Shown.Drawing().Image.pixel(2, 2), qRgb(0, 255, 0));
    // Printing and copying take the frame shown.
    TDecodedPictureRef whole;
    Shown.RequestWhole([&](const TDecodedPictureRef& picture) { whole = picture; });
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->Display.pixel(2, 2), qRgb(0, 255, 0));
    Shown.SetPlaying(false);
    EXPECT_FALSE(Shown.Playing());
    // Another picture: the animation is gone with its picture.
    Shown.Load(Path("picture.bmp"));
    EXPECT_EQ(Shown.FrameCount(), 0);
    EXPECT_EQ(Shown.Frame(), 0);
}

// While a JPEG decodes, a preview shows: the desktop's thumbnail, else the EXIF thumbnail, else a
// progressive file's first scan; the picture replaces it, and it never outlasts its decode. The
// decodes are slow here (each look at the clock takes 2 ms), so that the preview, made beside the
// decode, comes first; a decode done before it has none.
TEST_F(ShownPictureTest, APreviewShowsWhileThePictureDecodesAndNeverAfter)
{
    TickSourceGuard slow([now = std::make_shared<std::atomic<uint32_t>>(100000)] {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return *now += 600;
    });
    const EnvironmentGuard cache("XDG_CACHE_HOME", Folder.filePath("cache").toUtf8());
    const QImage picture = TestPattern(640, 480);
    WriteJpeg(Path("thumbnailed.jpg"), picture, TJpegKind::Baseline);
    ASSERT_TRUE(TThumbnailCache().Store(*TThumbnailSource::Of(Path("thumbnailed.jpg")), tsLarge,
        SolidPicture(256, 192, Qt::green).convertToFormat(QImage::Format_ARGB32), {}));
    QTemporaryDir small;
    WriteJpeg(small.filePath("small.jpg"), SolidPicture(160, 120, Qt::blue), TJpegKind::Baseline);
    WriteText(Path("exif.jpg"),
        WithExiftool(FileBytes(Path("thumbnailed.jpg")), { "-ThumbnailImage<=" + small.filePath("small.jpg") }));
    WriteJpeg(Path("plain.jpg"), picture, TJpegKind::Baseline);
    const struct {
        const char* File;
        QSize Preview; // none for a baseline file without thumbnails
        QRgb Colour;   // of the preview's middle; 0 for the picture's own
    } cases[] = {
        { "thumbnailed.jpg", { 256, 192 }, qRgb(0, 255, 0) },
        { "exif.jpg", { 160, 120 }, qRgb(0, 0, 254) },
        { "photo.jpg", { 80, 60 }, 0 }, // the first scan, at 1/8
        { "plain.jpg", {}, 0 },
    };
    QImage previewed;
    QObject::connect(&Shown, &TShownPicture::Changed, [&] {
        const TPictureDrawing drawing = Shown.Drawing();
        if (drawing.Preview) {
            previewed = drawing.Image;
            EXPECT_EQ(Shown.State(), TPictureState::Decoding);
            EXPECT_TRUE(Shown.DecodedSize().isEmpty()) << "the status bar tells of the decode only";
        }
    });
    Shown.SetView(Fitted());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File);
        previewed = QImage();
        Shown.Load(Path(c.File));
        Settle();
        EXPECT_EQ(previewed.size(), c.Preview.isValid() ? c.Preview : QSize(0, 0));
        if (c.Colour) {
            EXPECT_NEAR(qGreen(previewed.pixel(previewed.width() / 2, previewed.height() / 2)), qGreen(c.Colour), 2);
            EXPECT_NEAR(qBlue(previewed.pixel(previewed.width() / 2, previewed.height() / 2)), qBlue(c.Colour), 2);
        }
        EXPECT_FALSE(Shown.Drawing().Preview) << "replaced by the picture";
        EXPECT_EQ(Shown.Drawing().Image.size(), QSize(160, 120));
    }

    // Cancelled, or another picture loaded, while the preview shows: nothing of it is left.
    Service.Cache().SetBudget(0);
    for (const bool cancel : { true, false }) {
        SCOPED_TRACE(cancel ? "cancelled" : "another picture");
        previewed = QImage();
        Shown.Load(Path("photo.jpg"));
        ASSERT_TRUE(WaitFor([&] { return !previewed.isNull(); }));
        if (cancel) {
            Shown.Cancel();
            Settle();
            EXPECT_EQ(Shown.State(), TPictureState::Cancelled);
            EXPECT_TRUE(Shown.Drawing().Image.isNull());
        } else {
            Shown.Load(Path("picture.bmp"));
            EXPECT_FALSE(Shown.Drawing().Preview);
            Settle();
            EXPECT_EQ(Shown.Drawing().Image.size(), QSize(20, 10));
        }
    }
}

// A crop shows at once from what is decoded: the photo decoded at the scale the crop needs, cut,
// and reduced to the view as the whole picture would be; with the user's turn, cut after it.
TEST_F(ShownPictureTest, ACropIsDrawnFromTheDecodeAtTheScaleItNeeds)
{
    // Quarters of red, green, blue and white.
    QImage quarters(640, 480, QImage::Format_RGB32);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            quarters.setPixel(x, y, y < 240 ? (x < 320 ? qRgb(255, 0, 0) : qRgb(0, 255, 0)) : (x < 320 ? qRgb(0, 0, 255) : qRgb(255, 255, 255)));
    WriteJpeg(Path("quarters.jpg"), quarters, TJpegKind::Baseline);
    const auto middle = [this] {
        const QImage drawn = Shown.Drawing().Image;
        return drawn.pixelColor(drawn.width() / 2, drawn.height() / 2);
    };
    const auto near = [](QColor a, QColor b) {
        return std::abs(a.red() - b.red()) < 24 && std::abs(a.green() - b.green()) < 24 && std::abs(a.blue() - b.blue()) < 24;
    };
    Shown.SetView(Fitted());
    Shown.Load(Path("quarters.jpg"));
    Settle();
    ASSERT_EQ(Shown.DecodedSize(), QSize(160, 120)) << "the whole photo at 1:4";

    Shown.SetCrop(QRect(320, 240, 320, 240));
    EXPECT_EQ(Shown.FullSize(), QSize(320, 240));
    Settle();
    EXPECT_EQ(Shown.DecodedSize(), QSize(160, 120)) << "the crop of the photo decoded at 1:2";
    EXPECT_EQ(Shown.Drawing().Image.size(), QSize(160, 120));
    EXPECT_TRUE(near(middle(), Qt::white));

    TViewGeometry smaller = Fitted();
    smaller.Area = QSize(100, 75);
    Shown.SetView(smaller);
    Settle();
    EXPECT_EQ(Shown.Drawing().Image.size(), QSize(100, 75)) << "reduced as the whole would be";
    EXPECT_TRUE(near(middle(), Qt::white));

    // Turned a quarter clockwise, the blue quarter comes to the top left.
    Shown.SetView(Fitted());
    Shown.SetTurn(orRotate90);
    Shown.SetCrop(QRect(0, 0, 240, 320));
    Settle();
    EXPECT_EQ(Shown.FullSize(), QSize(240, 320));
    EXPECT_TRUE(near(middle(), Qt::blue));
    EXPECT_TRUE(near(Shown.AsShown(quarters).pixelColor(120, 160), Qt::blue)) << "what prints and is copied";

    // While the crop is chosen anew, the whole picture shows and the crop stays.
    Shown.ShowWhole(true);
    EXPECT_EQ(Shown.FullSize(), QSize(480, 640));
    EXPECT_EQ(Shown.Crop(), QRect(0, 0, 240, 320));
    Shown.ShowWhole(false);
    EXPECT_EQ(Shown.FullSize(), QSize(240, 320));
    Shown.Load(Path("photo.jpg"));
    EXPECT_TRUE(Shown.Crop().isNull()) << "a new picture comes uncropped";
}
