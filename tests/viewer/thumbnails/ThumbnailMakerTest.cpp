// SPDX-License-Identifier: GPL-2.0-or-later
// The thumbnail of a picture file: its size and aspect, the DCT scale a JPEG is decoded at, the
// EXIF orientation, the EXIF thumbnail taken when it serves, colours converted to sRGB, bitmaps
// and metafiles from the shared test data, the errors of files that hold no picture, and making
// thumbnails on several threads at once. Pictures are compared with a tolerance where the DCT
// scale or the drawing at another size may honestly move a level or two.

#include "thumbnails/ThumbnailMaker.h"
#include "view/ViewGeometry.h"

#include "Canvas.h"
#include "DngWriter.h"
#include "Exceptions.h"
#include "FormatFixtures.h"
#include "JpegFixtures.h"
#include "JPEGImage.h"
#include "Picture.h"
#include "TestSetup.h"
#include "ViewerFixtures.h"
#include "color/ColorManagement.h"
#include "color/Orientation.h"

#include <QBuffer>
#include <QPainter>
#include <QProcess>
#include <cstdlib>
#include <gtest/gtest.h>
#include <thread>

namespace {

void Save(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// The JPEG with `small` as the thumbnail of its EXIF block and the orientation, by exiftool
// (package libimage-exiftool-perl) as a camera's file has them.
QByteArray WithExifThumbnail(const QByteArray& jpeg, const QByteArray& small, int orientation)
{
    QTemporaryDir dir;
    Save(dir.filePath(QStringLiteral("in.jpg")), jpeg);
    Save(dir.filePath(QStringLiteral("small.jpg")), small);
    QProcess process;
    process.start(QStringLiteral("exiftool"),
        { QStringLiteral("-q"), QStringLiteral("-ThumbnailImage<=") + dir.filePath(QStringLiteral("small.jpg")),
            QStringLiteral("-Orientation#=%1").arg(orientation), dir.filePath(QStringLiteral("in.jpg")), QStringLiteral("-o"),
            dir.filePath(QStringLiteral("out.jpg")) });
    EXPECT_TRUE(process.waitForFinished(60000)) << "exiftool is missing (package libimage-exiftool-perl)";
    return FileBytes(dir.filePath(QStringLiteral("out.jpg")));
}

// The mean difference of the two pictures' colour levels, 0 to 255; 255 when their sizes differ.
double MeanDifference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size() || a.isNull())
        return 255;
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    qint64 total = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int column = 0; column < x.width(); ++column) {
            const QRgb p = x.pixel(column, row), q = y.pixel(column, row);
            total += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    return double(total) / (3.0 * x.width() * x.height());
}

// The whole picture decoded at full scale.
QImage FullDecode(const QByteArray& jpeg)
{
    const auto stream = StreamOf(jpeg);
    TJPEGImage image;
    image.ReadFromStream(*stream);
    return image.DecodedBitmap()->Image();
}

QImage Reduced(const QImage& image, QSize size) { return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation); }

// Four quadrants of flat colour (red, green / blue, white), so that a turn or a mirror shows in
// which colour lies where.
QImage Quadrants(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    QPainter painter(&picture);
    painter.fillRect(0, 0, width / 2, height / 2, Qt::red);
    painter.fillRect(width / 2, 0, width - width / 2, height / 2, Qt::green);
    painter.fillRect(0, height / 2, width / 2, height - height / 2, Qt::blue);
    painter.fillRect(width / 2, height / 2, width - width / 2, height - height / 2, Qt::white);
    return picture;
}

// The colour at the centre of each quadrant, with JPEG's small errors rounded off.
QList<QRgb> QuadrantColours(const QImage& image)
{
    QList<QRgb> colours;
    for (const QPoint quarter : { QPoint(1, 1), QPoint(3, 1), QPoint(1, 3), QPoint(3, 3) }) {
        const QRgb p = image.pixel(quarter.x() * image.width() / 4, quarter.y() * image.height() / 4);
        const auto level = [](int v) { return v < 64 ? 0 : v > 192 ? 255 : v; };
        colours.append(qRgb(level(qRed(p)), level(qGreen(p)), level(qBlue(p))));
    }
    return colours;
}

class ThumbnailMakerTest : public testing::Test {
protected:
    // The bytes written as a file of the folder; its path.
    QString FileOf(const QString& name, const QByteArray& bytes)
    {
        const QString path = Folder.filePath(name);
        Save(path, bytes);
        return path;
    }

    QTemporaryDir Folder;
    TColorManager Colors;
    TThumbnailMaker Maker { Colors };
};

} // namespace

TEST(ThumbnailSizes, LongerSideFitsTheAspectIsKeptNothingIsEnlarged)
{
    const struct {
        QSize Picture;
        int Longest;
        QSize Thumbnail;
    } cases[] = {
        { { 640, 480 }, 128, { 128, 96 } },
        { { 480, 640 }, 128, { 96, 128 } },
        { { 4000, 2667 }, 256, { 256, 171 } },    // 170.688 rounds up
        { { 1001, 500 }, 128, { 128, 64 } },      // 63.936 rounds up
        { { 100, 60 }, 128, { 100, 60 } },        // smaller: as it is
        { { 128, 128 }, 128, { 128, 128 } },
        { { 1000, 1 }, 128, { 128, 1 } },         // never thinner than a pixel
        { { 1, 5000 }, 1024, { 1, 1024 } },
        { { 65500, 65499 }, 1024, { 1024, 1024 } }, // products past 2^31
        { { 0, 100 }, 128, {} },
        { { 100, 100 }, 0, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Picture.width() << " x " << c.Picture.height() << " in " << c.Longest);
        EXPECT_EQ(FittedThumbnailSize(c.Picture, c.Longest), c.Thumbnail);
    }
}

TEST(ThumbnailSizes, JpegDecodesAtTheCoarsestScaleThatCovers)
{
    const struct {
        QSize Stored;
        QSize Thumbnail;
        int Denominator;
    } cases[] = {
        { { 4000, 3000 }, { 256, 192 }, 8 }, // 500 x 375 covers
        { { 2048, 1536 }, { 256, 192 }, 8 }, // exactly
        { { 2040, 1530 }, { 256, 192 }, 4 }, // 255 x 192 at 1/8 falls a pixel short
        { { 2041, 1530 }, { 256, 192 }, 8 }, // 2041 / 8 rounds up to 256
        { { 640, 480 }, { 256, 192 }, 2 },
        { { 400, 300 }, { 256, 192 }, 1 },
        { { 100, 60 }, { 100, 60 }, 1 },     // a small picture is shown whole
        { { 3000, 4000 }, { 96, 128 }, 8 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Stored.width() << " x " << c.Stored.height());
        EXPECT_EQ(CoarsestCoveringDenominator(c.Stored, c.Thumbnail), c.Denominator);
    }
}

TEST_F(ThumbnailMakerTest, JpegThumbnailIsTheReducedPicture)
{
    const struct {
        QSize Picture;
        int Longest;
        QSize Thumbnail;
        double Tolerance; // mean levels from the whole picture reduced
    } cases[] = {
        { { 640, 480 }, 128, { 128, 96 }, 6 },  // decoded at 1/4
        { { 480, 640 }, 256, { 192, 256 }, 6 }, // at 1/2
        { { 100, 60 }, 128, { 100, 60 }, 1 },   // whole, not enlarged
        // At 1/4, then reduced by 1.95: the pattern's fine stripes beat against the two steps.
        { { 1000, 80 }, 128, { 128, 10 }, 12 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Picture.width() << " x " << c.Picture.height());
        const QByteArray jpeg = Cjpeg(TestPattern(c.Picture.width(), c.Picture.height()));
        const TThumbnail made = Maker.Make(FileOf(QStringLiteral("photo.jpg"), jpeg), c.Longest);
        EXPECT_EQ(made.Image.size(), c.Thumbnail);
        EXPECT_EQ(made.Image.format(), QImage::Format_ARGB32_Premultiplied);
        EXPECT_EQ(made.PictureSize, c.Picture);
        EXPECT_EQ(made.MimeType, QStringLiteral("image/jpeg"));
        // Against the whole picture reduced: a coarser DCT scale moves levels a little, a wrong
        // channel order, turn or crop a lot.
        EXPECT_LT(MeanDifference(made.Image, Reduced(FullDecode(jpeg), c.Thumbnail)), c.Tolerance);
    }
}

TEST_F(ThumbnailMakerTest, JpegThumbnailStandsAsTheExifOrientationSays)
{
    const QByteArray photo = Cjpeg(Quadrants(64, 32), { QStringLiteral("-quality"), QStringLiteral("95") });
    const QList<QByteArray> tagged = WithEveryExiftoolOrientation(photo);
    ASSERT_EQ(tagged.size(), 8);
    for (int exif = 1; exif <= 8; ++exif) {
        SCOPED_TRACE(exif);
        const TOrientation orientation = OrientationOf(exif);
        const TThumbnail made = Maker.Make(FileOf(QStringLiteral("turned.jpg"), tagged[exif - 1]), 32);
        const QSize upright = orientation.SwapsSides() ? QSize(16, 32) : QSize(32, 16);
        EXPECT_EQ(made.Image.size(), upright);
        EXPECT_EQ(made.PictureSize, orientation.SwapsSides() ? QSize(32, 64) : QSize(64, 32));
        EXPECT_EQ(QuadrantColours(made.Image), QuadrantColours(OrientedImage(Quadrants(64, 32), orientation)));
    }
}

// The camera's small picture is red, the photo blue, so the colour tells which one was used.
TEST_F(ThumbnailMakerTest, ExifThumbnailIsTakenWhenItCoversTheSizeWithThePicturesAspect)
{
    const QByteArray photo = Cjpeg(SolidPicture(1600, 1200, Qt::blue));
    const QByteArray small = Cjpeg(SolidPicture(160, 120, Qt::red));
    const QByteArray padded = Cjpeg(SolidPicture(160, 90, Qt::red));
    const QByteArray large = Cjpeg(SolidPicture(3200, 2400, Qt::red)); // larger than the photo
    const QByteArray tablesCut = small.left(small.size() / 3);
    const QByteArray pixelsCut = small.left(small.size() - 20);
    const struct {
        const char* Case;
        const QByteArray& Small;
        int Longest;
        bool ExifUsed;
    } cases[] = {
        { "covers the normal size", small, 128, true },
        { "covers its own size", small, 160, true },
        { "too small for the large size", small, 256, false },
        { "another aspect", padded, 128, false },
        { "larger than the photo itself", large, 128, false },
        { "cut in its tables", tablesCut, 128, false },
        { "cut in its pixels", pixelsCut, 128, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        const TThumbnail made = Maker.Make(FileOf(QStringLiteral("camera.jpg"), WithExifThumbnail(photo, c.Small, 1)), c.Longest);
        EXPECT_EQ(made.Image.size(), QSize(c.Longest, c.Longest * 3 / 4));
        EXPECT_EQ(made.PictureSize, QSize(1600, 1200));
        const QRgb centre = made.Image.pixel(made.Image.width() / 2, made.Image.height() / 2);
        EXPECT_EQ(qRed(centre) > 128 && qBlue(centre) < 128, c.ExifUsed) << std::hex << centre;
    }

    // Turned as the photo is: the camera's picture has red at the top, green at the bottom; turned
    // a quarter clockwise, red is on the right.
    QImage halves = SolidPicture(160, 120, Qt::red);
    QPainter(&halves).fillRect(0, 60, 160, 60, Qt::green);
    const TThumbnail turned = Maker.Make(FileOf(QStringLiteral("turned.jpg"), WithExifThumbnail(photo, Cjpeg(halves), 6)), 128);
    ASSERT_EQ(turned.Image.size(), QSize(96, 128));
    EXPECT_GT(qRed(turned.Image.pixel(80, 64)), 200);
    EXPECT_GT(qGreen(turned.Image.pixel(16, 64)), 200);
}

TEST_F(ThumbnailMakerTest, EmbeddedProfileIsConvertedToSrgb)
{
    const QString adobe = QStringLiteral("/usr/share/color/icc/compatibleWithAdobeRGB1998.icc");
    if (!QFile::exists(adobe))
        GTEST_SKIP() << "no Adobe RGB profile (package icc-profiles-free)";
    const QByteArray photo = WithExiftoolProfile(Cjpeg(TestPattern(256, 192), { QStringLiteral("-quality"), QStringLiteral("95") }), adobe);
    const TThumbnail made = Maker.Make(FileOf(QStringLiteral("wide.jpg"), photo), 128);
    const QImage decoded = FullDecode(photo);
    const QImage converted = Colors.ToDisplay(decoded, FileBytes(adobe), {});
    ASSERT_NE(converted.constBits(), decoded.constBits()) << "the profile was not taken";
    // The thumbnail is decoded at 1/2 and converted there, the oracle converted whole and reduced:
    // a few levels apart, where the colours left unconverted lie twice as far.
    const double toConverted = MeanDifference(made.Image, Reduced(converted, QSize(128, 96)));
    EXPECT_LT(toConverted, 5.0);
    EXPECT_LT(2 * toConverted, MeanDifference(made.Image, Reduced(decoded, QSize(128, 96))));
}

TEST_F(ThumbnailMakerTest, BitmapAndMetafilesFromTheSharedTestData)
{
    const QString root = SharedFolder(QStringLiteral("testdata"));
    if (root.isEmpty())
        GTEST_SKIP() << "no shared test data";

    const QString bitmap = root + QStringLiteral("/bmpsuite/g/rgb24.bmp"); // 127 x 64
    const TThumbnail reduced = Maker.Make(bitmap, 64);
    EXPECT_EQ(reduced.PictureSize, QSize(127, 64));
    EXPECT_EQ(reduced.Image.size(), QSize(64, 32));
    EXPECT_EQ(reduced.MimeType, QStringLiteral("image/bmp"));
    // Qt 6.4 averages a 24-bit image (as the bitmap holds it) and a 32-bit one (as Qt's own
    // reader gives it) with different rounding: about five levels on this picture's sharp edges.
    EXPECT_LT(MeanDifference(reduced.Image, Reduced(QImage(bitmap), QSize(64, 32))), 8.0);
    EXPECT_EQ(Maker.Make(bitmap, 256).Image.size(), QSize(127, 64)) << "never enlarged";

    for (const char* name : { "/metafiles/libuemf/test_libuemf_ref.emf", "/metafiles/libuemf/test_libuemf_ref.wmf" }) {
        SCOPED_TRACE(name);
        const QString path = root + QLatin1String(name);
        const std::unique_ptr<TGraphic> graphic = TPicture::LoadGraphic(path);
        const QSize natural(graphic->Width(), graphic->Height());
        const TThumbnail drawn = Maker.Make(path, 128);
        EXPECT_EQ(drawn.PictureSize, natural);
        EXPECT_EQ(drawn.Image.size(), FittedThumbnailSize(natural, 128));
        // Drawn at the small size itself, where thin lines keep a pixel's width: seen from afar
        // (both reduced to an eighth) close to the natural drawing, far from a blank picture.
        QImage full(natural, QImage::Format_ARGB32_Premultiplied);
        full.fill(Qt::transparent);
        {
            QPainter painter(&full);
            TCanvas canvas(painter);
            canvas.StretchDraw(Rect(0, 0, natural.width(), natural.height()), graphic.get());
        }
        const QSize afar = drawn.Image.size() / 8;
        const QImage expected = Reduced(full, afar);
        QImage blank(afar, QImage::Format_ARGB32_Premultiplied);
        blank.fill(Qt::transparent);
        const double difference = MeanDifference(Reduced(drawn.Image, afar), expected);
        EXPECT_LT(difference * 3, MeanDifference(expected, blank));
    }
}

TEST_F(ThumbnailMakerTest, FileWithoutAPictureRaisesThePlatformsException)
{
    const QByteArray jpeg = Cjpeg(TestPattern(64, 48));
    const QByteArray bmp = Bmp24(TestPattern(64, 48));
    FileOf(QStringLiteral("fake.jpg"), "these bytes are no JPEG");
    FileOf(QStringLiteral("cut.jpg"), jpeg.left(20));
    FileOf(QStringLiteral("cut.bmp"), bmp.left(40));
    FileOf(QStringLiteral("notes.txt"), "not a picture");
    const struct {
        const char* Name;
        bool Stream; // EStreamError when the file cannot be opened, else EInvalidGraphic
    } cases[] = { { "fake.jpg", false }, { "cut.jpg", false }, { "cut.bmp", false }, { "notes.txt", false }, { "missing.jpg", true } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString path = Folder.filePath(QLatin1String(c.Name));
        if (c.Stream)
            EXPECT_THROW(Maker.Make(path, 128), EStreamError);
        else
            EXPECT_THROW(Maker.Make(path, 128), EInvalidGraphic);
    }
}

TEST_F(ThumbnailMakerTest, MakesThumbnailsOnSeveralThreadsAtOnce)
{
    const QStringList paths { FileOf(QStringLiteral("a.jpg"), Cjpeg(TestPattern(320, 240))),
        FileOf(QStringLiteral("b.jpg"), WithExiftoolOrientation(Cjpeg(TestPattern(240, 320)), 6)),
        FileOf(QStringLiteral("c.bmp"), Bmp24(TestPattern(200, 100))) };
    QList<QImage> alone;
    for (const QString& path : paths)
        alone.append(Maker.Make(path, 128).Image);
    QList<QImage> together(paths.size() * 2);
    std::vector<std::thread> threads;
    for (qsizetype i = 0; i < together.size(); ++i)
        threads.emplace_back([&, i] { together[i] = Maker.Make(paths[i % paths.size()], 128).Image; });
    for (std::thread& thread : threads)
        thread.join();
    for (qsizetype i = 0; i < together.size(); ++i)
        EXPECT_EQ(together[i], alone[i % paths.size()]) << i;
}

// The other formats give their first frame or page, upright; a drawing is drawn at the size.
TEST_F(ThumbnailMakerTest, OtherFormatsGiveTheirFirstImageUpright)
{
    const QString photo = PhotoPng();
    if (photo.isEmpty())
        GTEST_SKIP() << "no shared photos";
    const QString convert = QStringLiteral("/usr/bin/convert");
    const QString turned = Made("thumbnail-turned.jpg", convert, { photo, "%out" });
    ASSERT_TRUE(RunTool("exiftool", { "-q", "-overwrite_original", "-n", "-Orientation=6", turned }));
    const QString negative = Made("thumbnail-negative.png", convert, { photo, "-negate", "%out" });
    const struct {
        const char* Name;
        QString File;
        QSize Picture;
        QString Looks; // a picture it looks like, at the thumbnail's size
        const char* Mime;
    } cases[] = {
        { "GIF animation: its first frame", Made("thumbnail.gif", convert, { photo, negative, "%out" }), { 96, 60 }, photo,
            "image/gif" },
        { "TIFF pages: the first", Made("thumbnail.tif", convert, { negative, photo, "%out" }), { 96, 60 }, negative, "image/tiff" },
        { "HEIC: upright", Made("thumbnail.heic", "heif-enc", { "-q", "90", turned, "-o", "%out" }), { 60, 96 }, QString(),
            "image/heif" },
        { "JPEG XL", Made("thumbnail.jxl", "cjxl", { photo, "%out", "--quiet" }), { 96, 60 }, photo, "image/jxl" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_FALSE(c.File.isEmpty());
        const TThumbnail made = Maker.Make(c.File, 48);
        EXPECT_EQ(made.PictureSize, c.Picture);
        EXPECT_EQ(made.Image.size(), FittedThumbnailSize(c.Picture, 48));
        EXPECT_EQ(made.MimeType, QString::fromLatin1(c.Mime));
        const QImage looks = c.Looks.isEmpty() ? OrientedImage(QImage(photo), orRotate90) : QImage(c.Looks);
        EXPECT_LT(MeanDifference(made.Image, Reduced(looks, made.Image.size())), 6.0);
    }
    const QString drawing = FileOf("drawing.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="100">)"
                                                  R"(<rect width="100" height="100" fill="#00f"/></svg>)");
    const TThumbnail drawn = Maker.Make(drawing, 64);
    EXPECT_EQ(drawn.Image.size(), QSize(64, 32));
    EXPECT_EQ(drawn.Image.pixel(10, 10), qRgb(0, 0, 255));
    EXPECT_EQ(qAlpha(drawn.Image.pixel(50, 10)), 0) << "transparent where it draws nothing";
    EXPECT_THROW(Maker.Make(FileOf("damaged.webp", "RIFF\x10\0\0\0WEBPVP8 "), 64), EInvalidGraphic);
}

namespace {

QByteArray PngOf(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "PNG"));
    return bytes;
}

} // namespace

// Under a budget of 1 MiB: a picture of a format that decodes whole is made up to the budget and
// refused past it with the reason, its samples' depth counted; a JPEG decodes at the scale the
// thumbnail needs and a drawing is drawn at its size, whatever their own size.
TEST_F(ThumbnailMakerTest, APictureWhoseDecodeWouldPassTheBudgetIsRefusedWithTheReason)
{
    const TThumbnailMaker maker(Colors, int64_t(1) << 20);
    QImage deep(363, 363, QImage::Format_RGBA64);
    deep.fill(Qt::gray);
    const struct {
        const char* Name;
        QString File;
        const char* Refusal; // empty when the thumbnail is made
    } cases[] = {
        { "512 x 512 in 4 bytes a pixel: 1 MiB", FileOf("fits.png", PngOf(SolidPicture(512, 512, Qt::red))), "" },
        { "513 x 512", FileOf("past.png", PngOf(SolidPicture(513, 512, Qt::red))),
            "The picture is too large for a thumbnail: its 513 × 512 pixels need 1.1 MiB to decode, more than the 1 MiB a thumbnail may take" },
        { "16 bits a sample, 8 bytes a pixel", FileOf("deep.png", PngOf(deep)),
            "The picture is too large for a thumbnail: its 363 × 363 pixels need 1.1 MiB to decode, more than the 1 MiB a thumbnail may take" },
        { "a JPEG of 2048 x 2048, decoded at 1/8", FileOf("large.jpg", Cjpeg(TestPattern(2048, 2048))), "" },
        { "a drawing of 4000 x 4000, drawn at the size", FileOf("large.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="4000" height="4000"/>)"), "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        try {
            EXPECT_FALSE(maker.Make(c.File, 256).Image.isNull());
            EXPECT_STREQ(c.Refusal, "") << "made";
        } catch (const EThumbnailTooLarge& e) {
            EXPECT_EQ(e.Message().toStdString(), c.Refusal);
        }
    }
}

// A camera RAW file's thumbnail comes from its embedded preview, turned by the RAW's orientation:
// under a budget far too small for a development the preview still serves, and only a file
// without a preview is developed (at half size) and refused past the budget.
TEST_F(ThumbnailMakerTest, RawFilesGiveTheirPreviewUprightAndDevelopOnlyWithoutOne)
{
    TDngFile withPreview;
    withPreview.RawSize = QSize(200, 120);
    withPreview.Orientation = 6;
    withPreview.Preview = CameraJpeg(Quadrants(200, 120));
    withPreview.Thumbnail = CameraJpeg(Quadrants(40, 24));
    const TThumbnailMaker tight(Colors, 4096);
    const TThumbnail made = tight.Make(FileOf("preview.dng", DngBytes(withPreview)), 60);
    EXPECT_EQ(made.PictureSize, QSize(120, 200));
    EXPECT_EQ(made.Image.size(), QSize(36, 60));
    EXPECT_EQ(made.MimeType, QStringLiteral("image/x-adobe-dng"));
    EXPECT_LT(MeanDifference(made.Image, Reduced(OrientedImage(Quadrants(200, 120), orRotate90), made.Image.size())), 6.0);

    TDngFile without;
    without.RawSize = QSize(200, 120);
    const QString bare = FileOf("bare.dng", DngBytes(without));
    const TThumbnail developed = Maker.Make(bare, 60);
    EXPECT_EQ(developed.PictureSize, QSize(200, 120));
    EXPECT_EQ(developed.Image.size(), QSize(60, 36));
    EXPECT_THROW(tight.Make(bare, 60), EThumbnailTooLarge);
    EXPECT_THROW(Maker.Make(FileOf("damaged.nef", "MM\0*\0\0\0\x08 no camera"), 60), EInvalidGraphic);
}
