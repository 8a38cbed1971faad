// SPDX-License-Identifier: GPL-2.0-or-later
// Lossless turns of JPEG files against jpegtran's: the same pixels, the same markers, and an
// EXIF block (orientation, pixel dimensions, thumbnail) that still describes the new pixels.

#include "files/LosslessTransform.h"
#include "Exceptions.h"
#include "JpegFixtures.h"
#include "JPEGMetadata.h"

#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The seven turns that move blocks.
const TOrientation Transforms[] = { orMirrorHorizontal, orMirrorVertical, orTranspose,
    orRotate90, orRotate180, orRotate270, orTransverse };

QStringList JpegtranOp(TOrientation transform)
{
    switch (transform.Value()) {
    case orNormal: return {};
    case orMirrorHorizontal: return { QStringLiteral("-flip"), QStringLiteral("horizontal") };
    case orMirrorVertical: return { QStringLiteral("-flip"), QStringLiteral("vertical") };
    case orTranspose: return { QStringLiteral("-transpose") };
    case orRotate90: return { QStringLiteral("-rotate"), QStringLiteral("90") };
    case orRotate180: return { QStringLiteral("-rotate"), QStringLiteral("180") };
    case orRotate270: return { QStringLiteral("-rotate"), QStringLiteral("270") };
    case orTransverse: return { QStringLiteral("-transverse") };
    }
    return {};
}

QByteArray Jpegtran(const QByteArray& jpeg, TOrientation transform, const QString& edges = QStringLiteral("-perfect"))
{
    return RunTool(QStringLiteral("jpegtran"), QStringList { edges, QStringLiteral("-copy"), QStringLiteral("all") } + JpegtranOp(transform), jpeg);
}

std::string Name(TOrientation transform) { return JpegtranOp(transform).join(' ').toStdString(); }

// The segments of the file up to the image data, each as its whole bytes, then the rest of the
// file from the SOS on as one piece; the EXIF APP1 left out.
QList<QByteArray> SegmentsBesidesExif(const QByteArray& jpeg)
{
    QList<QByteArray> segments;
    qsizetype pos = 2;
    while (pos + 4 <= jpeg.size() && uchar(jpeg[pos]) == 0xFF && uchar(jpeg[pos + 1]) != 0xDA) {
        const qsizetype length = 2 + (uchar(jpeg[pos + 2]) << 8 | uchar(jpeg[pos + 3]));
        const QByteArray segment = jpeg.mid(pos, length);
        if (!(uchar(segment[1]) == 0xE1 && segment.mid(4, 6) == QByteArray("Exif\0\0", 6)))
            segments.append(segment);
        pos += length;
    }
    segments.append(jpeg.mid(pos));
    return segments;
}

QByteArray Comment(const QByteArray& text)
{
    const int length = int(text.size()) + 2;
    return QByteArray("\xFF\xFE", 2) + char(length >> 8) + char(length & 0xFF) + text;
}

QByteArray Xmp() { return AppSegment(1, QByteArray("http://ns.adobe.com/xap/1.0/\0<x:xmpmeta/>", 41)); }

// exiftool's reading of the tags, by their short names, as numbers.
QMap<QString, QString> ExifTags(const QByteArray& jpeg)
{
    QProcess process;
    process.start(QStringLiteral("exiftool"), { QStringLiteral("-n"), QStringLiteral("-s"), QStringLiteral("-Orientation"),
        QStringLiteral("-ExifImageWidth"), QStringLiteral("-ExifImageHeight"), QStringLiteral("-ThumbnailLength"), QStringLiteral("-") });
    if (!process.waitForStarted()) {
        ADD_FAILURE() << "exiftool is missing (package libimage-exiftool-perl)";
        return {};
    }
    process.write(jpeg);
    process.closeWriteChannel();
    process.waitForFinished(60000);
    QMap<QString, QString> tags;
    for (const QByteArray& line : process.readAllStandardOutput().split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            tags.insert(QString::fromUtf8(line.left(colon)).trimmed(), QString::fromUtf8(line.mid(colon + 1)).trimmed());
    }
    return tags;
}

int Orientation(const QByteArray& jpeg)
{
    return ReadPictureMetadata(reinterpret_cast<const uint8_t*>(jpeg.constData()), size_t(jpeg.size())).Orientation;
}

QByteArray Thumbnail(const QByteArray& jpeg)
{
    return ReadExifThumbnail(reinterpret_cast<const uint8_t*>(jpeg.constData()), size_t(jpeg.size()));
}

// The photo with an EXIF block as a camera writes it: orientation, pixel dimensions and the
// thumbnail, put in by exiftool.
QByteArray WithCameraExif(const QByteArray& jpeg, int orientation, QSize size, const QByteArray& thumbnail)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("thumb.jpg"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(thumbnail) != thumbnail.size())
        return {};
    file.close();
    return WithExiftool(jpeg, { QStringLiteral("-Orientation#=%1").arg(orientation), QStringLiteral("-ExifImageWidth=%1").arg(size.width()),
        QStringLiteral("-ExifImageHeight=%1").arg(size.height()), QStringLiteral("-ThumbnailImage<=%1").arg(path) });
}

QImage ImageOf(const DecodedBmp& bmp)
{
    QImage image(bmp.Width, bmp.Height, QImage::Format_RGB32);
    for (int y = 0; y < bmp.Height; ++y)
        for (int x = 0; x < bmp.Width; ++x) {
            const auto* p = reinterpret_cast<const uchar*>(bmp.Rows[y].constData());
            image.setPixel(x, y, bmp.Bits == 8 ? bmp.Palette.value(p[x]) : qRgb(p[3 * x + 2], p[3 * x + 1], p[3 * x]));
        }
    return image;
}

QImage Decoded(const QByteArray& jpeg) { return ImageOf(Djpeg(jpeg, {})); }

// 4:4:4 at quality 100 in flat 8 x 8 blocks: coefficients moved or cut decode to exactly the
// pixels of the whole picture decoded, then turned or cut.
QByteArray FlatBlockPhoto(int width, int height)
{
    QImage blocks(width, height, QImage::Format_RGB32);
    for (int y = 0; y < blocks.height(); ++y)
        for (int x = 0; x < blocks.width(); ++x)
            blocks.setPixel(x, y, qRgb(x / 8 * 31 % 256, y / 8 * 43 % 256, (x / 8 * 7 + y / 8 * 19) * 5 % 256));
    return Cjpeg(blocks, { QStringLiteral("-quality"), QStringLiteral("100"), QStringLiteral("-sample"), QStringLiteral("1x1") });
}

struct TSampling {
    const char* Name;
    QStringList Args;
};

const TSampling Samplings[] = {
    { "4:4:4", { QStringLiteral("-sample"), QStringLiteral("1x1") } },
    { "4:2:2", { QStringLiteral("-sample"), QStringLiteral("2x1") } },
    { "4:2:0", { QStringLiteral("-sample"), QStringLiteral("2x2") } },
    { "gray", { QStringLiteral("-grayscale") } },
};

} // namespace

TEST(LosslessTransform, WholeBlockPicturesTurnAsJpegtranTurnsThemWithEveryMarkerKept)
{
    const QByteArray thumbnail = Cjpeg(TestPicture(32, 16), { QStringLiteral("-sample"), QStringLiteral("2x2") });
    for (const TSampling& sampling : Samplings) {
        SCOPED_TRACE(sampling.Name);
        const QByteArray plain = Cjpeg(TestPicture(64, 48), sampling.Args);
        const QByteArray photo = WithCameraExif(WithSegments(plain, { Xmp(), IccChunk(1, 1, "profile bytes"), Comment("a comment") }), 1, QSize(64, 48), thumbnail);
        ASSERT_FALSE(photo.isEmpty());
        for (TOrientation transform : Transforms) {
            SCOPED_TRACE(Name(transform));
            EXPECT_TRUE(PerfectPossible(photo, transform));
            const TLosslessResult ours = TransformJpeg(photo, transform, TEdgePolicy::Perfect);
            const QByteArray theirs = Jpegtran(photo, transform);
            ASSERT_TRUE(ours.Done());
            ASSERT_FALSE(theirs.isEmpty());

            const DecodedBmp decoded = Djpeg(ours.Jpeg, {});
            EXPECT_EQ(decoded.Rows, Djpeg(theirs, {}).Rows);
            EXPECT_EQ(QSize(decoded.Width, decoded.Height), ours.Size);
            EXPECT_EQ(ours.Loss, TEdgeLoss());
            const QList<QByteArray> segments = SegmentsBesidesExif(ours.Jpeg);
            EXPECT_EQ(segments, SegmentsBesidesExif(theirs));
            EXPECT_TRUE(segments.contains(Xmp()));
            EXPECT_TRUE(segments.contains(Comment("a comment")));

            // The EXIF block: tag 1 stays, the dimensions follow the sides, the thumbnail turns.
            const QMap<QString, QString> tags = ExifTags(ours.Jpeg);
            EXPECT_EQ(tags.value(QStringLiteral("Orientation")), QStringLiteral("1"));
            EXPECT_EQ(tags.value(QStringLiteral("ExifImageWidth")), QString::number(ours.Size.width()));
            EXPECT_EQ(tags.value(QStringLiteral("ExifImageHeight")), QString::number(ours.Size.height()));
            const QByteArray turnedThumbnail = Thumbnail(ours.Jpeg);
            ASSERT_FALSE(turnedThumbnail.isEmpty());
            EXPECT_EQ(Djpeg(turnedThumbnail, {}).Rows, Djpeg(Jpegtran(thumbnail, transform), {}).Rows);
        }
    }
}

TEST(LosslessTransform, TheUprightTurnOfEachOrientationShowsThePhotoAsBeforeWithTagOne)
{
    // 4:4:4 at quality 100 in flat 8 x 8 blocks: the turned coefficients decode to exactly the
    // turned pixels, so the picture shown from the tag can be compared with the new pixels.
    const QByteArray photo = FlatBlockPhoto(64, 48);
    const QList<QByteArray> tagged = WithEveryExiftoolOrientation(photo);
    ASSERT_EQ(tagged.size(), 8);
    const QImage stored = Decoded(photo);
    // The turn that stands a photo upright is its orientation; orNormal moves no block.
    for (int value = 1; value <= 8; ++value) {
        SCOPED_TRACE(value);
        const TOrientation orientation = OrientationOf(value);
        const TLosslessResult result = TransformJpeg(tagged[value - 1], orientation, TEdgePolicy::Perfect);
        EXPECT_EQ(Decoded(result.Jpeg), OrientedImage(stored, orientation));
        EXPECT_EQ(Orientation(result.Jpeg), 1);
        EXPECT_EQ(ExifTags(result.Jpeg).value(QStringLiteral("Orientation")), QStringLiteral("1"));
    }
}

TEST(LosslessTransform, ATurnOfAnUntaggedPhotoAddsNoOrientation)
{
    const QByteArray photo = WithExiftool(Cjpeg(TestPicture(32, 32)), { QStringLiteral("-ExifImageWidth=32") });
    ASSERT_EQ(ExifTags(photo).value(QStringLiteral("ExifImageWidth")), QStringLiteral("32"));
    ASSERT_TRUE(ExifTags(photo).value(QStringLiteral("Orientation")).isEmpty());
    const TLosslessResult result = TransformJpeg(photo, orRotate90, TEdgePolicy::Perfect);
    EXPECT_EQ(ExifTags(result.Jpeg).value(QStringLiteral("ExifImageWidth")), QStringLiteral("32"));
    EXPECT_TRUE(ExifTags(result.Jpeg).value(QStringLiteral("Orientation")).isEmpty());
    EXPECT_EQ(Orientation(result.Jpeg), 1);
}

TEST(LosslessTransform, AThumbnailThatCannotTurnWholeIsRemoved)
{
    // 4:2:0 in 20 x 12 pixels: its partial blocks cannot move to the top or left.
    const QByteArray thumbnail = Cjpeg(TestPicture(20, 12), { QStringLiteral("-sample"), QStringLiteral("2x2") });
    const QByteArray photo = WithCameraExif(Cjpeg(TestPicture(64, 48)), 6, QSize(64, 48), thumbnail);
    ASSERT_EQ(Thumbnail(photo), thumbnail);
    const TLosslessResult turned = TransformJpeg(photo, orRotate90, TEdgePolicy::Perfect);
    EXPECT_TRUE(Thumbnail(turned.Jpeg).isEmpty());
    EXPECT_TRUE(ExifTags(turned.Jpeg).value(QStringLiteral("ThumbnailLength")).isEmpty());
    EXPECT_EQ(ExifTags(turned.Jpeg).value(QStringLiteral("ExifImageWidth")), QStringLiteral("48"));
    // Transposed, the same thumbnail turns whole.
    const TLosslessResult transposed = TransformJpeg(photo, orTranspose, TEdgePolicy::Perfect);
    EXPECT_EQ(Djpeg(Thumbnail(transposed.Jpeg), {}).Rows, Djpeg(Jpegtran(thumbnail, orTranspose), {}).Rows);
}

TEST(LosslessTransform, PartialEdgeBlocksRefusePerfectAndTrimAsJpegtranTrims)
{
    struct TCase {
        const char* Sampling;
        QStringList Args;
        int Block; // the MCU's width and height
    };
    const TCase cases[] = {
        { "4:2:0", { QStringLiteral("-sample"), QStringLiteral("2x2") }, 16 },
        { "gray", { QStringLiteral("-grayscale") }, 8 },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Sampling);
        const QByteArray photo = WithCameraExif(Cjpeg(TestPicture(61, 45), c.Args), 1, QSize(61, 45),
            Cjpeg(TestPicture(16, 16), { QStringLiteral("-sample"), QStringLiteral("2x2") }));
        const int columns = 61 % c.Block, rows = 45 % c.Block;
        for (TOrientation transform : Transforms) {
            SCOPED_TRACE(Name(transform));
            const bool right = transform == orMirrorHorizontal || transform == orRotate270
                || transform == orRotate180 || transform == orTransverse;
            const bool bottom = transform == orMirrorVertical || transform == orRotate90
                || transform == orRotate180 || transform == orTransverse;
            const TEdgeLoss loss { right ? columns : 0, bottom ? rows : 0 };
            EXPECT_EQ(TrimLoss(photo, transform), loss);
            EXPECT_EQ(PerfectPossible(photo, transform), transform == orTranspose);

            const TLosslessResult perfect = TransformJpeg(photo, transform, TEdgePolicy::Perfect);
            EXPECT_EQ(perfect.Done(), transform == orTranspose);
            EXPECT_EQ(perfect.Loss, loss);

            const TLosslessResult trimmed = TransformJpeg(photo, transform, TEdgePolicy::Trim);
            const QSize kept(61 - loss.Columns, 45 - loss.Rows);
            const QSize size = transform == orTranspose || transform == orTransverse
                    || transform == orRotate90 || transform == orRotate270
                ? kept.transposed()
                : kept;
            EXPECT_EQ(trimmed.Loss, loss);
            EXPECT_EQ(trimmed.Size, size);
            const DecodedBmp decoded = Djpeg(trimmed.Jpeg, {});
            EXPECT_EQ(QSize(decoded.Width, decoded.Height), size);
            EXPECT_EQ(decoded.Rows, Djpeg(Jpegtran(photo, transform, QStringLiteral("-trim")), {}).Rows);
            const QMap<QString, QString> tags = ExifTags(trimmed.Jpeg);
            EXPECT_EQ(tags.value(QStringLiteral("ExifImageWidth")), QString::number(size.width()));
            EXPECT_EQ(tags.value(QStringLiteral("ExifImageHeight")), QString::number(size.height()));
        }
    }
}

TEST(LosslessTransform, TrimRefusesAPictureNarrowerThanOneBlock)
{
    const QByteArray narrow = Cjpeg(TestPicture(10, 40), { QStringLiteral("-sample"), QStringLiteral("2x2") });
    EXPECT_THROW(TransformJpeg(narrow, orMirrorHorizontal, TEdgePolicy::Trim), EInvalidGraphicOperation);
    EXPECT_TRUE(TransformJpeg(narrow, orTranspose, TEdgePolicy::Trim).Done());
}

TEST(LosslessTransform, TagOnlyComposesTheTransformWithTheOrientationAndKeepsThePixels)
{
    const QImage picture = TestPicture(5, 3);
    // A camera's block with a thumbnail and text, laid out by exiftool, not by libexif.
    const QByteArray photo = WithCameraExif(Cjpeg(TestPicture(40, 24)), 1, QSize(40, 24), Cjpeg(TestPicture(16, 16)));
    const QList<QByteArray> tagged = WithEveryExiftoolOrientation(WithExiftool(photo, { QStringLiteral("-Artist=someone"), QStringLiteral("-Make=somebody") }));
    ASSERT_EQ(tagged.size(), 8);
    for (int value = 1; value <= 8; ++value)
        for (TOrientation transform : Transforms) {
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(value).arg(QString::fromStdString(Name(transform))).toStdString());
            const TLosslessResult result = TransformJpeg(tagged[value - 1], transform, TEdgePolicy::TagOnly);
            const TOrientation now = OrientationOf(Orientation(result.Jpeg));
            // The picture shown from the new tag is the one shown before, turned.
            EXPECT_EQ(OrientedImage(picture, now), OrientedImage(OrientedImage(picture, OrientationOf(value)), transform));
            EXPECT_EQ(result.Size, QSize(40, 24));
            // Only the tag's value changed: no other byte of the file, the EXIF block included.
            const QByteArray& before = tagged[value - 1];
            ASSERT_EQ(result.Jpeg.size(), before.size());
            int changed = 0;
            for (qsizetype i = 0; i < before.size(); ++i)
                changed += result.Jpeg[i] != before[i];
            EXPECT_LE(changed, 1);
        }
}

TEST(LosslessTransform, TagOnlyAddsTheTagToABlockWithoutIt)
{
    const QByteArray photo = WithExiftool(Cjpeg(TestPicture(40, 24)), { QStringLiteral("-ExifImageWidth=40") });
    const TLosslessResult result = TransformJpeg(photo, orRotate90, TEdgePolicy::TagOnly);
    const QMap<QString, QString> tags = ExifTags(result.Jpeg);
    EXPECT_EQ(tags.value(QStringLiteral("Orientation")), QStringLiteral("6"));
    EXPECT_EQ(tags.value(QStringLiteral("ExifImageWidth")), QStringLiteral("40"));
    EXPECT_EQ(SegmentsBesidesExif(result.Jpeg), SegmentsBesidesExif(photo));
}

TEST(LosslessTransform, TagOnlyAddsAnExifBlockToAFileWithout)
{
    const QByteArray photo = Cjpeg(TestPicture(40, 24));
    ASSERT_TRUE(SegmentsBesidesExif(photo).size() > 1);
    const TLosslessResult result = TransformJpeg(photo, orRotate270, TEdgePolicy::TagOnly);
    EXPECT_EQ(ExifTags(result.Jpeg).value(QStringLiteral("Orientation")), QStringLiteral("8"));
    EXPECT_EQ(SegmentsBesidesExif(result.Jpeg), SegmentsBesidesExif(photo));
    // After the JFIF header, where readers look for it.
    EXPECT_EQ(uchar(result.Jpeg[20]), 0xFF);
    EXPECT_EQ(uchar(result.Jpeg[21]), 0xE1);
}

TEST(LosslessTransform, BytesThatAreNoWholeJpegRaise)
{
    const QByteArray photo = Cjpeg(TestPicture(64, 48));
    const QByteArray cut = photo.left(photo.size() * 2 / 3);
    for (const QByteArray& bytes : { QByteArray(), QByteArray("not a picture at all"), cut }) {
        EXPECT_THROW(TransformJpeg(bytes, orRotate90, TEdgePolicy::Perfect), EInvalidGraphic);
        EXPECT_THROW(TransformJpeg(bytes, orRotate90, TEdgePolicy::Trim), EInvalidGraphic);
    }
    EXPECT_THROW(PerfectPossible("not a picture at all", orRotate90), EInvalidGraphic);
    // An EXIF block libexif cannot read is not saved over with an empty one.
    const QByteArray badExif = WithSegments(photo, { AppSegment(1, QByteArray("Exif\0\0MM\0\x2A\xFF\xFF\xFF\xFF", 14)) });
    EXPECT_THROW(TransformJpeg(badExif, orRotate90, TEdgePolicy::TagOnly), EInvalidGraphic);
    EXPECT_THROW(TransformJpeg(badExif, orRotate90, TEdgePolicy::Perfect), EInvalidGraphic);
    try {
        TransformJpeg(cut, orRotate90, TEdgePolicy::Perfect);
    } catch (const EInvalidGraphic& e) {
        EXPECT_FALSE(e.Message().isEmpty());
    }
}

// --- Lossless crops ---

namespace {

QString CropArgument(const QRect& r) { return QStringLiteral("%1x%2+%3+%4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y()); }

// jpegtran's crop of the picture turned, its region counted in the turned picture without the
// partial blocks -trim drops.
QByteArray JpegtranCrop(const QByteArray& jpeg, TOrientation turn, const QRect& region)
{
    return RunTool(QStringLiteral("jpegtran"),
        QStringList { QStringLiteral("-trim"), QStringLiteral("-copy"), QStringLiteral("all"), QStringLiteral("-crop"), CropArgument(region) }
            + JpegtranOp(turn),
        jpeg);
}

} // namespace

TEST(LosslessTransform, CropsAsJpegtranCropsTheTurnedPictureWithEveryMarkerKept)
{
    const QSize stored(77, 53); // partial blocks at the right and bottom in every sampling
    const QByteArray thumbnail = Cjpeg(TestPicture(32, 24), { QStringLiteral("-sample"), QStringLiteral("2x2") });
    const TOrientation turns[] = { orNormal, orRotate90, orMirrorHorizontal, orTransverse };
    struct TRectCase {
        const char* Name;
        QRect Rect; // in the turned picture
    };
    const TRectCase rects[] = {
        { "on the grid", QRect(16, 16, 32, 16) },
        { "off the grid", QRect(21, 11, 27, 22) },
        { "to the far corner", QRect(30, 30, 100, 100) },
    };
    for (const TSampling& sampling : Samplings) {
        SCOPED_TRACE(sampling.Name);
        const QByteArray plain = Cjpeg(TestPicture(stored.width(), stored.height()), sampling.Args);
        const QByteArray photo = WithCameraExif(WithSegments(plain, { Xmp(), IccChunk(1, 1, "profile bytes"), Comment("a comment") }), 1, stored, thumbnail);
        ASSERT_FALSE(photo.isEmpty());
        for (TOrientation turn : turns) {
            SCOPED_TRACE(Name(turn));
            const TCropGrid grid = CropGridOf(photo, turn);
            EXPECT_EQ(grid.Picture, OrientedSize(stored, turn));
            EXPECT_TRUE(QRect(QPoint(), grid.Picture).contains(grid.Area));
            for (const TRectCase& c : rects) {
                SCOPED_TRACE(c.Name);
                const QRect snapped = SnappedCrop(c.Rect, grid);
                const QRect inside = c.Rect.intersected(grid.Area);
                // The left and top edges move left and up onto the grid; the others stay.
                EXPECT_EQ(snapped.bottomRight(), inside.bottomRight());
                EXPECT_EQ((snapped.left() - grid.Area.left()) % grid.Block.width(), 0);
                EXPECT_EQ((snapped.top() - grid.Area.top()) % grid.Block.height(), 0);
                EXPECT_LT(inside.left() - snapped.left(), grid.Block.width());
                EXPECT_LT(inside.top() - snapped.top(), grid.Block.height());

                const TLosslessResult ours = CropJpeg(photo, turn, c.Rect);
                // jpegtran snaps the unsnapped region itself.
                const QByteArray theirs = JpegtranCrop(photo, turn, inside.translated(-grid.Area.topLeft()));
                ASSERT_TRUE(ours.Done());
                ASSERT_FALSE(theirs.isEmpty());
                EXPECT_EQ(ours.Size, snapped.size());
                const QList<QByteArray> segments = SegmentsBesidesExif(ours.Jpeg);
                EXPECT_EQ(segments, SegmentsBesidesExif(theirs));
                EXPECT_TRUE(segments.contains(Xmp()));
                EXPECT_TRUE(segments.contains(IccChunk(1, 1, "profile bytes")));
                EXPECT_TRUE(segments.contains(Comment("a comment")));
                const DecodedBmp decoded = Djpeg(ours.Jpeg, {});
                EXPECT_EQ(QSize(decoded.Width, decoded.Height), snapped.size());

                const QMap<QString, QString> tags = ExifTags(ours.Jpeg);
                EXPECT_EQ(tags.value(QStringLiteral("Orientation")), QStringLiteral("1"));
                EXPECT_EQ(tags.value(QStringLiteral("ExifImageWidth")), QString::number(snapped.width()));
                EXPECT_EQ(tags.value(QStringLiteral("ExifImageHeight")), QString::number(snapped.height()));
            }
        }
    }
}

TEST(LosslessTransform, ACropKeepsEveryPixelOfThePictureAsShown)
{
    // 4:4:4 at quality 100 in flat 8 x 8 blocks: the kept coefficients decode to exactly the
    // pixels of the whole picture decoded, turned and cut.
    const QByteArray photo = FlatBlockPhoto(80, 48);
    const QImage whole = Decoded(photo);
    for (TOrientation turn : { orNormal, orRotate270, orMirrorVertical }) {
        SCOPED_TRACE(Name(turn));
        const QRect rect(8, 16, 21, 13);
        const TLosslessResult cropped = CropJpeg(photo, turn, rect);
        EXPECT_EQ(Decoded(cropped.Jpeg), OrientedImage(whole, turn).copy(rect));
    }
}

TEST(LosslessTransform, ACropMakesTheThumbnailAnewFromTheCroppedPicture)
{
    // The left half red, the right half blue: a crop of the right half has a blue thumbnail.
    QImage halves(320, 160, QImage::Format_RGB32);
    halves.fill(Qt::red);
    for (int y = 0; y < halves.height(); ++y)
        for (int x = 160; x < halves.width(); ++x)
            halves.setPixel(x, y, qRgb(0, 0, 255));
    const QByteArray photo = WithCameraExif(Cjpeg(halves), 1, halves.size(), Cjpeg(halves.scaled(160, 80)));
    const TLosslessResult cropped = CropJpeg(photo, orNormal, QRect(160, 0, 160, 120));
    const QImage thumbnail = Decoded(Thumbnail(cropped.Jpeg));
    EXPECT_EQ(thumbnail.size(), QSize(160, 120));
    const QColor middle = thumbnail.pixelColor(80, 60);
    EXPECT_LT(middle.red(), 40);
    EXPECT_GT(middle.blue(), 200);
    EXPECT_EQ(ExifTags(cropped.Jpeg).value(QStringLiteral("ThumbnailLength")), QString::number(Thumbnail(cropped.Jpeg).size()));
}

TEST(LosslessTransform, ACropThatKeepsNothingOrOfNoJpegRaises)
{
    const QByteArray photo = Cjpeg(TestPicture(61, 45), { QStringLiteral("-sample"), QStringLiteral("2x2") });
    EXPECT_THROW(CropJpeg(photo, orNormal, QRect(70, 0, 10, 10)), EInvalidGraphicOperation);
    EXPECT_THROW(CropJpeg(photo, orNormal, QRect()), EInvalidGraphicOperation);
    // Mirrored, the partial right column of blocks would lead: the crop cannot keep it.
    EXPECT_THROW(CropJpeg(photo, orMirrorHorizontal, QRect(0, 0, 61 % 16, 45)), EInvalidGraphicOperation);
    EXPECT_THROW(CropJpeg(photo.left(photo.size() / 2), orNormal, QRect(0, 0, 16, 16)), EInvalidGraphic);
    EXPECT_THROW(CropJpeg("not a picture", orNormal, QRect(0, 0, 16, 16)), EInvalidGraphic);
}
