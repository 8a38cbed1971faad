// SPDX-License-Identifier: GPL-2.0-or-later
// The eight EXIF orientations, from a photo tagged by exiftool to the picture shown, against
// jpegtran's lossless turn of the same photo. The photo is 4:4:4 at quality 100 in flat 8 x 8
// blocks, so that the turned coefficients decode to exactly the turned pixels.

#include "color/Orientation.h"
#include "JpegFixtures.h"
#include "JPEGImage.h"
#include "JPEGMetadata.h"

#include <QPainter>
#include <cmath>
#include <gtest/gtest.h>

namespace {

QImage BlockPicture(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int bx = x / 8, by = y / 8;
            picture.setPixel(x, y, qRgb(bx * 31 % 256, by * 43 % 256, (bx * 7 + by * 19) * 5 % 256));
        }
    return picture;
}

QImage Decoded(const QByteArray& jpeg)
{
    const auto stream = StreamOf(jpeg);
    TJPEGImage image;
    image.ReadFromStream(*stream);
    return image.DecodedBitmap()->Image();
}

struct TCase {
    int Exif;
    QStringList Jpegtran; // the lossless transform that shows the stored picture upright
};

const TCase Cases[] = {
    { 1, {} },
    { 2, { QStringLiteral("-flip"), QStringLiteral("horizontal") } },
    { 3, { QStringLiteral("-rotate"), QStringLiteral("180") } },
    { 4, { QStringLiteral("-flip"), QStringLiteral("vertical") } },
    { 5, { QStringLiteral("-transpose") } },
    { 6, { QStringLiteral("-rotate"), QStringLiteral("90") } },
    { 7, { QStringLiteral("-transverse") } },
    { 8, { QStringLiteral("-rotate"), QStringLiteral("270") } },
};

} // namespace

TEST(Orientation, EachExifValueShowsAsJpegtranTurnsIt)
{
    const QByteArray photo = Cjpeg(BlockPicture(64, 48), { QStringLiteral("-quality"), QStringLiteral("100"), QStringLiteral("-sample"), QStringLiteral("1x1") });
    const QList<QByteArray> tagged = WithEveryExiftoolOrientation(photo);
    ASSERT_EQ(tagged.size(), 8);
    for (const TCase& c : Cases) {
        SCOPED_TRACE(c.Exif);
        const QByteArray& file = tagged[c.Exif - 1];
        const TOrientation orientation = OrientationOf(ReadPictureMetadata(reinterpret_cast<const uint8_t*>(file.constData()), file.size()).Orientation);
        EXPECT_EQ(orientation.Exif(), c.Exif);
        const QImage stored = Decoded(file);
        const QImage expected = c.Jpegtran.isEmpty() ? stored : Decoded(RunTool(QStringLiteral("jpegtran"), QStringList { QStringLiteral("-perfect") } + c.Jpegtran, photo));
        ASSERT_FALSE(expected.isNull());

        EXPECT_EQ(OrientedImage(stored, orientation), expected);
        EXPECT_EQ(OrientedSize(stored.size(), orientation), expected.size());

        // The drawing transform takes the centre of every stored pixel to its place upright.
        const QTransform transform = OrientationTransform(stored.size(), orientation);
        int misplaced = 0;
        for (int y = 0; y < stored.height(); ++y)
            for (int x = 0; x < stored.width(); ++x) {
                const QPointF at = transform.map(QPointF(x + 0.5, y + 0.5));
                misplaced += expected.pixel(int(std::floor(at.x())), int(std::floor(at.y()))) != stored.pixel(x, y);
            }
        EXPECT_EQ(misplaced, 0);
        // A painter with it draws the upright picture.
        QImage painted(expected.size(), QImage::Format_RGB32);
        QPainter painter(&painted);
        painter.setTransform(transform);
        painter.drawImage(0, 0, stored);
        painter.end();
        EXPECT_EQ(painted, expected.convertToFormat(QImage::Format_RGB32));

        // An 8-bit picture keeps its format and colour table.
        const QImage indexed = stored.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
        const QImage turned = OrientedImage(indexed, orientation);
        EXPECT_EQ(turned.format(), QImage::Format_Indexed8);
        EXPECT_EQ(turned.colorTable(), indexed.colorTable());
        EXPECT_EQ(turned.convertToFormat(QImage::Format_RGB32), OrientedImage(indexed.convertToFormat(QImage::Format_RGB32), orientation));
    }
}

TEST(Orientation, SixteenBitPicturesTurnThroughQtAlike)
{
    const QImage picture = BlockPicture(24, 16);
    const QImage sixteen = picture.convertToFormat(QImage::Format_RGB16);
    for (const TCase& c : Cases) {
        SCOPED_TRACE(c.Exif);
        const TOrientation orientation = OrientationOf(c.Exif);
        const QImage turned = OrientedImage(sixteen, orientation);
        EXPECT_EQ(turned.format(), QImage::Format_RGB16);
        EXPECT_EQ(turned.convertToFormat(QImage::Format_RGB32), OrientedImage(sixteen.convertToFormat(QImage::Format_RGB32), orientation));
    }
}

TEST(Orientation, NormalIsTheImageItselfAndOutOfRangeIsNormal)
{
    const QImage picture = BlockPicture(16, 8);
    EXPECT_EQ(OrientedImage(picture, orNormal).constBits(), picture.constBits());
    EXPECT_EQ(OrientationTransform(picture.size(), orNormal), QTransform());
    for (int value : { 0, 9, 255, -1 })
        EXPECT_EQ(OrientationOf(value), orNormal) << value;
}

// The eight form a group: one turn after another is one of them, every turn has one that undoes
// it, and orNormal changes nothing.
TEST(Orientation, ThenIsOneTurnAfterTheOtherAndInverseUndoesIt)
{
    const QImage picture = BlockPicture(40, 24);
    for (int a = 1; a <= 8; ++a) {
        const TOrientation first = OrientationOf(a);
        for (int b = 1; b <= 8; ++b) {
            const TOrientation second = OrientationOf(b);
            SCOPED_TRACE(testing::Message() << a << " then " << b);
            EXPECT_EQ(OrientedImage(picture, first.Then(second)), OrientedImage(OrientedImage(picture, first), second));
        }
        SCOPED_TRACE(a);
        EXPECT_EQ(OrientedImage(OrientedImage(picture, first), first.Inverse()), picture);
        EXPECT_EQ(first.Then(first.Inverse()), orNormal);
        EXPECT_EQ(first.Inverse().Then(first), orNormal);
        EXPECT_EQ(first.SwapsSides(), OrientedSize(QSize(40, 24), first) == QSize(24, 40));
    }
}
