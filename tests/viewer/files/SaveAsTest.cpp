// SPDX-License-Identifier: GPL-2.0-or-later
// Saving a picture as a new file: JPEG through the image's own encoder (the bytes cjpeg writes),
// with the source's EXIF block and colour profile carried over and brought in line; PNG and BMP.

#include "files/SaveAs.h"
#include "color/Orientation.h"
#include "files/LosslessTransform.h"
#include "FileFixtures.h"
#include "JpegFixtures.h"
#include "JPEGMetadata.h"

#include <QBuffer>
#include <QColorSpace>
#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

// The file without the segments carried over: the application segments after the JFIF header.
QByteArray WithoutCarried(const QByteArray& jpeg)
{
    QByteArray out = jpeg.left(2);
    qsizetype pos = 2;
    while (pos + 4 <= jpeg.size() && uchar(jpeg[pos]) == 0xFF && uchar(jpeg[pos + 1]) != 0xDA) {
        const qsizetype length = 2 + (uchar(jpeg[pos + 2]) << 8 | uchar(jpeg[pos + 3]));
        const uchar marker = uchar(jpeg[pos + 1]);
        if (marker != 0xE1 && marker != 0xE2)
            out += jpeg.mid(pos, length);
        pos += length;
    }
    return out + jpeg.mid(pos);
}

TPictureMetadata MetadataOf(const QByteArray& jpeg)
{
    return ReadPictureMetadata(reinterpret_cast<const uint8_t*>(jpeg.constData()), size_t(jpeg.size()));
}

QString ExifTag(const QByteArray& jpeg, const char* tag)
{
    QProcess exiftool;
    exiftool.start(QStringLiteral("exiftool"), { QStringLiteral("-s3"), QStringLiteral("-n"), QStringLiteral("-%1").arg(QLatin1String(tag)), QStringLiteral("-") });
    exiftool.write(jpeg);
    exiftool.closeWriteChannel();
    exiftool.waitForFinished();
    return QString::fromUtf8(exiftool.readAllStandardOutput()).trimmed();
}

// The encode after the JFIF header, whose density comes from the bitmap cjpeg was given.
QByteArray AfterJfif(const QByteArray& jpeg) { return jpeg.mid(20); }

bool SamePixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return false;
    return true;
}

QImage Read(const QByteArray& bytes, const char* format)
{
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer, format);
    return reader.read();
}

} // namespace

TEST(SaveAs, JpegIsTheImagesOwnEncodeAsCjpegWritesIt)
{
    const QImage picture = TestPicture(40, 24);
    const struct {
        const char* Name;
        TSaveAsOptions Options;
        QStringList Args;
    } cases[] = {
        { "quality 90", { TSaveFormat::Jpeg, 90, false, false }, { QStringLiteral("-quality"), QStringLiteral("90") } },
        { "progressive", { TSaveFormat::Jpeg, 75, true, false }, { QStringLiteral("-quality"), QStringLiteral("75"), QStringLiteral("-progressive") } },
        { "grayscale", { TSaveFormat::Jpeg, 60, false, true }, { QStringLiteral("-quality"), QStringLiteral("60"), QStringLiteral("-grayscale") } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QByteArray ours = EncodePicture(picture, c.Options, {}, {});
        EXPECT_TRUE(ours.mid(6, 5) == QByteArray("JFIF\0", 5));
        EXPECT_EQ(AfterJfif(ours), AfterJfif(Cjpeg(picture, c.Args + QStringList { QStringLiteral("-baseline") })));
    }
}

TEST(SaveAs, TheSourcesExifBlockAndProfileComeAlongBroughtInLine)
{
    const QByteArray profile = FileBytes(QStringLiteral("/usr/share/color/icc/ghostscript/default_rgb.icc"));
    ASSERT_FALSE(profile.isEmpty());
    const QByteArray source = WithExiftool(WithExiftoolProfile(Cjpeg(TestPicture(64, 48)), QStringLiteral("/usr/share/color/icc/ghostscript/default_rgb.icc")),
        { QStringLiteral("-Orientation#=6"), QStringLiteral("-ExifImageWidth=64"), QStringLiteral("-ExifImageHeight=48"),
            QStringLiteral("-Artist=Someone") });
    ASSERT_EQ(MetadataOf(source).Orientation, 6);
    const QImage upright = OrientedImage(TestPicture(64, 48), orRotate90);
    const TSaveAsOptions options { TSaveFormat::Jpeg, 85, false, false };
    const QByteArray saved = EncodePicture(upright, options, source, MetadataOf(source).IccProfile);

    EXPECT_EQ(WithoutCarried(saved), EncodePicture(upright, options, {}, {})) << "the encode itself is unchanged";
    EXPECT_EQ(MetadataOf(saved).Orientation, 1) << "the pixels stand as they show";
    EXPECT_EQ(ExifTag(saved, "ExifImageWidth"), QStringLiteral("48"));
    EXPECT_EQ(ExifTag(saved, "ExifImageHeight"), QStringLiteral("64"));
    EXPECT_EQ(ExifTag(saved, "Artist"), QStringLiteral("Someone"));
    EXPECT_EQ(MetadataOf(saved).IccProfile, MetadataOf(source).IccProfile);

    // A gray file, and a profile of ink colours for pixels decoded to RGB, get no profile.
    EXPECT_TRUE(MetadataOf(EncodePicture(upright, { TSaveFormat::Jpeg, 85, false, true }, source, profile)).IccProfile.isEmpty());
    QByteArray cmyk = profile;
    cmyk.replace(16, 4, "CMYK");
    EXPECT_TRUE(MetadataOf(EncodePicture(upright, options, source, cmyk)).IccProfile.isEmpty());
}

TEST(SaveAs, PngAndBmpKeepThePixels)
{
    QImage picture(7, 5, QImage::Format_ARGB32);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            picture.setPixel(x, y, qRgba(x * 30, y * 50, 9, 255 - x * 20));
    const QByteArray profile = FileBytes(QStringLiteral("/usr/share/color/icc/ghostscript/default_rgb.icc"));
    const QImage png = Read(EncodePicture(picture, { TSaveFormat::Png }, {}, profile), "png");
    EXPECT_TRUE(SamePixels(png, picture));
    EXPECT_TRUE(png.colorSpace().isValid()) << "the profile goes along";
    const QImage opaque = picture.convertToFormat(QImage::Format_RGB32);
    EXPECT_TRUE(SamePixels(Read(EncodePicture(opaque, { TSaveFormat::Bmp }, {}, {}), "bmp"), opaque));

    EXPECT_EQ(SaveFormatOf(QStringLiteral("a/b.JPEG")), TSaveFormat::Jpeg);
    EXPECT_EQ(SaveFormatOf(QStringLiteral("b.png")), TSaveFormat::Png);
    EXPECT_EQ(SaveFormatOf(QStringLiteral("b.Bmp")), TSaveFormat::Bmp);
    EXPECT_EQ(SaveFormatOf(QStringLiteral("b.gif")), std::nullopt);
    EXPECT_EQ(SaveFormatOf(QStringLiteral("b")), std::nullopt);
}
