// The shown picture's model on its own, with the real decode service: the states a picture goes
// through, what is drawn and said for each, and when the neighbours may be decoded ahead.

#include "picture/ShownPicture.h"
#include "JpegFixtures.h"
#include "ViewerFixtures.h"
#include "files/FileFixtures.h"
#include "thumbnails/ThumbnailCache.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>
#include <thread>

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
