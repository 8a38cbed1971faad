// SPDX-License-Identifier: GPL-2.0-or-later
// Saving a picture as a new file: JPEG through the image's own encoder (the bytes cjpeg writes),
// with the source's EXIF block and colour profile carried over and brought in line; PNG and BMP.

#include "files/SaveAs.h"
#include "color/Orientation.h"
#include "files/LosslessTransform.h"
#include "FileFixtures.h"
#include "JpegFixtures.h"
#include "JPEGMetadata.h"
#include "TestSetup.h"

#include <QBuffer>
#include <QDir>
#include <QTemporaryDir>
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

// A binary PPM (P6, 8 bits) as a picture; null for anything else.
QImage FromPpm(const QByteArray& ppm)
{
    QList<QByteArray> fields;
    qsizetype at = 0;
    while (fields.size() < 4 && at < ppm.size()) {
        while (at < ppm.size() && QChar(ppm[at]).isSpace())
            ++at;
        const qsizetype start = at;
        while (at < ppm.size() && !QChar(ppm[at]).isSpace())
            ++at;
        fields.append(ppm.mid(start, at - start));
    }
    if (fields.size() < 4 || fields[0] != "P6" || fields[3] != "255")
        return QImage();
    const int width = fields[1].toInt(), height = fields[2].toInt();
    const QByteArray data = ppm.mid(at + 1);
    if (data.size() < qsizetype(width) * height * 3)
        return QImage();
    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y)
        memcpy(image.scanLine(y), data.constData() + qsizetype(y) * width * 3, size_t(width) * 3);
    return image;
}

// The file decoded by its format's own reference tool, as 8-bit RGB.
QImage DecodedByReference(const QByteArray& file, TSaveFormat format)
{
    QTemporaryDir folder;
    const QString in = folder.filePath(QStringLiteral("in.") + ExtensionOf(format));
    const QString out = folder.filePath(QStringLiteral("out.ppm"));
    QFile f(in);
    if (!f.open(QIODevice::WriteOnly) || f.write(file) != file.size())
        return QImage();
    f.close();
    switch (format) {
    case TSaveFormat::Webp: RunTool(QStringLiteral("dwebp"), { in, QStringLiteral("-ppm"), QStringLiteral("-o"), out }, {}); break;
    case TSaveFormat::Avif: {
        const QString png = folder.filePath(QStringLiteral("out.png"));
        RunTool(QStringLiteral("avifdec"), { in, png }, {});
        return QImage(png).convertToFormat(QImage::Format_RGB888);
    }
    case TSaveFormat::Jxl: RunTool(QStringLiteral("djxl"), { in, out }, {}); break;
    // libtiff's own tool makes a plain RGBA TIFF, which ImageMagick (over libtiff) turns into PPM.
    case TSaveFormat::Tiff: {
        const QString rgba = folder.filePath(QStringLiteral("rgba.tif"));
        RunTool(QStringLiteral("tiff2rgba"), { in, rgba }, {});
        RunTool(QStringLiteral("convert"), { rgba, out }, {});
        break;
    }
    default: RunTool(QStringLiteral("convert"), { in, out }, {}); break;
    }
    return FromPpm(FileBytes(out));
}

// The mean difference of the channels, 0 for the same pixels; -1 for pictures of other sizes.
double MeanDifference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size() || a.isNull())
        return -1;
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * a.width() * a.height());
}

QString ExifTagOfFile(const QByteArray& file, const QString& tag)
{
    return QString::fromUtf8(RunTool(QStringLiteral("exiftool"), { QStringLiteral("-s3"), QStringLiteral("-n"), QStringLiteral("-") + tag, QStringLiteral("-") }, file)).trimmed();
}

// The colour space djxl finds a JPEG XL file in, as a profile: libjxl keeps a profile it can
// describe in its own terms as that description, so the bytes are not the ones given.
QByteArray JxlColourSpace(const QByteArray& jxl)
{
    QTemporaryDir folder;
    const QString in = folder.filePath(QStringLiteral("in.jxl")), icc = folder.filePath(QStringLiteral("out.icc"));
    QFile f(in);
    if (!f.open(QIODevice::WriteOnly) || f.write(jxl) != jxl.size())
        return QByteArray();
    f.close();
    RunTool(QStringLiteral("djxl"), { in, folder.filePath(QStringLiteral("out.ppm")), QStringLiteral("--orig_icc_out=") + icc }, {});
    return FileBytes(icc);
}

TSaveAsOptions Options(TSaveFormat format, int quality = 90, bool lossless = false)
{
    TSaveAsOptions options;
    options.Format = format;
    options.Quality = quality;
    options.Lossless = lossless;
    return options;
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
        { "4:4:4", { TSaveFormat::Jpeg, 92, false, false, true }, { QStringLiteral("-quality"), QStringLiteral("92"), QStringLiteral("-sample"), QStringLiteral("1x1") } },
        { "progressive 4:4:4", { TSaveFormat::Jpeg, 80, true, false, true },
            { QStringLiteral("-quality"), QStringLiteral("80"), QStringLiteral("-progressive"), QStringLiteral("-sample"), QStringLiteral("1x1") } },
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
    EXPECT_EQ(SaveFormatOf(QStringLiteral("b.TIFF")), TSaveFormat::Tiff);
    EXPECT_EQ(SaveFormatOf(QStringLiteral("b.jxl")), TSaveFormat::Jxl);
    EXPECT_EQ(SaveFormatOf(QStringLiteral("b.gif")), std::nullopt);
    EXPECT_EQ(SaveFormatOf(QStringLiteral("b")), std::nullopt);
}

TEST(SaveAs, EachFormatDecodesByItsReferenceToolToThePixelsWithinItsLoss)
{
    // Smooth, as photos mostly are: sharp edges of colour are what lossy coding gives up first.
    QImage picture(67, 41, QImage::Format_RGB888);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x * 255 / 66, y * 255 / 40, (x + y) * 255 / 106));
    const struct {
        const char* Name;
        TSaveAsOptions Options;
        double MaxDifference; // the mean per channel, 0 for lossless
    } cases[] = {
        { "PNG", Options(TSaveFormat::Png), 0 },
        { "TIFF", Options(TSaveFormat::Tiff), 0 },
        { "WebP lossless", Options(TSaveFormat::Webp, 90, true), 0 },
        { "AVIF lossless", Options(TSaveFormat::Avif, 90, true), 0 },
        { "JPEG XL lossless", Options(TSaveFormat::Jxl, 90, true), 0 },
        { "WebP at 90", Options(TSaveFormat::Webp, 90), 3 },
        { "AVIF at 90", Options(TSaveFormat::Avif, 90), 3 },
        { "JPEG XL at 90", Options(TSaveFormat::Jxl, 90), 3 },
        { "JPEG at 90", Options(TSaveFormat::Jpeg, 90), 3 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QByteArray bytes = EncodePicture(picture, c.Options, {}, {});
        const QImage decoded = c.Options.Format == TSaveFormat::Jpeg ? Read(bytes, "jpeg").convertToFormat(QImage::Format_RGB888)
                                                                   : DecodedByReference(bytes, c.Options.Format);
        const double difference = MeanDifference(decoded, picture);
        ASSERT_GE(difference, 0) << "decoded " << decoded.width() << "x" << decoded.height();
        EXPECT_LE(difference, c.MaxDifference);
    }
    // A lower quality loses more, and the lossy formats lose something.
    for (const TSaveFormat format : { TSaveFormat::Webp, TSaveFormat::Avif, TSaveFormat::Jxl }) {
        SCOPED_TRACE(ExtensionOf(format).toStdString());
        const double fine = MeanDifference(DecodedByReference(EncodePicture(picture, Options(format, 95), {}, {}), format), picture);
        const double coarse = MeanDifference(DecodedByReference(EncodePicture(picture, Options(format, 10), {}, {}), format), picture);
        EXPECT_GT(fine, 0);
        EXPECT_GT(coarse, fine);
    }
}

TEST(SaveAs, ResizedExportsCarryTheExifBroughtInLineAndTheProfile)
{
    const QString profilePath = QStringLiteral("/usr/share/color/icc/compatibleWithAdobeRGB1998.icc");
    const QByteArray profile = FileBytes(profilePath);
    ASSERT_FALSE(profile.isEmpty());
    const QByteArray source = WithExiftool(WithExiftoolProfile(Cjpeg(TestPicture(64, 48)), profilePath),
        { QStringLiteral("-Orientation#=6"), QStringLiteral("-ExifImageWidth=64"), QStringLiteral("-ExifImageHeight=48"),
            QStringLiteral("-Artist=Someone"), QStringLiteral("-GPSLatitude=41.0"), QStringLiteral("-GPSLatitudeRef=N"),
            QStringLiteral("-GPSLongitude=29.0"), QStringLiteral("-GPSLongitudeRef=E") });
    ASSERT_EQ(ExifTagOfFile(source, QStringLiteral("GPSLatitude")), QStringLiteral("41"));
    // Upright, the picture is 48 x 64; its long edge goes to 32.
    const QImage upright = OrientedImage(TestPicture(64, 48), orRotate90);
    for (const TSaveFormat format : { TSaveFormat::Jpeg, TSaveFormat::Png, TSaveFormat::Webp, TSaveFormat::Avif, TSaveFormat::Jxl, TSaveFormat::Tiff }) {
        SCOPED_TRACE(ExtensionOf(format).toStdString());
        TSaveAsOptions options = Options(format);
        options.Size = { TSizeMode::LongEdge, 32 };
        const QByteArray kept = EncodePicture(upright, options, source, profile);
        EXPECT_EQ(ExifTagOfFile(kept, QStringLiteral("Artist")), QStringLiteral("Someone"));
        EXPECT_EQ(ExifTagOfFile(kept, QStringLiteral("Orientation")), QStringLiteral("1")) << "the pixels stand as they show";
        EXPECT_EQ(ExifTagOfFile(kept, QStringLiteral("ExifImageWidth")), QStringLiteral("24"));
        EXPECT_EQ(ExifTagOfFile(kept, QStringLiteral("ExifImageHeight")), QStringLiteral("32"));
        // exiftool 12.57 reads no size from a JPEG XL codestream inside its container.
        if (format != TSaveFormat::Jxl)
            EXPECT_EQ(ExifTagOfFile(kept, QStringLiteral("ImageSize")), QStringLiteral("24 32"));
        EXPECT_EQ(ExifTagOfFile(kept, QStringLiteral("GPSLatitude")), QStringLiteral("41"));
        if (format == TSaveFormat::Jxl)
            EXPECT_NE(JxlColourSpace(kept), JxlColourSpace(EncodePicture(upright, options, source, {})));
        else
            EXPECT_EQ(ExifTagOfFile(kept, QStringLiteral("ProfileDescription")), QStringLiteral("Compatible with Adobe RGB (1998)"));

        options.StripGps = true;
        const QByteArray placeless = EncodePicture(upright, options, source, profile);
        EXPECT_EQ(ExifTagOfFile(placeless, QStringLiteral("Artist")), QStringLiteral("Someone"));
        EXPECT_EQ(ExifTagOfFile(placeless, QStringLiteral("GPSLatitude")), QString());
        EXPECT_EQ(ExifTagOfFile(placeless, QStringLiteral("GPSLongitude")), QString());

        options.KeepExif = false;
        EXPECT_EQ(ExifTagOfFile(EncodePicture(upright, options, source, profile), QStringLiteral("Artist")), QString());
    }
}

TEST(SaveAs, AnExifBlockOfAThumbnailAloneLeavesNothingToCarry)
{
    // The shared photo's EXIF block holds only its IFD1 thumbnail, which an export drops.
    const QByteArray source = FileBytes(SharedFolder(QStringLiteral("photos")) + QStringLiteral("/glow-2560x1600-baseline-420.jpg"));
    ASSERT_FALSE(source.isEmpty());
    TSaveAsOptions options;
    options.Size = { TSizeMode::LongEdge, 64 };
    const QImage picture = TestPicture(128, 80);
    for (const TSaveFormat format : { TSaveFormat::Jpeg, TSaveFormat::Png, TSaveFormat::Tiff, TSaveFormat::Webp, TSaveFormat::Avif, TSaveFormat::Jxl }) {
        SCOPED_TRACE(ExtensionOf(format).toStdString());
        options.Format = format;
        QByteArray bytes;
        ASSERT_NO_THROW(bytes = EncodePicture(picture, options, source, {}));
        EXPECT_EQ(ExifTagOfFile(bytes, QStringLiteral("ThumbnailLength")), QString());
        // A TIFF's own header is its byte order.
        if (format != TSaveFormat::Tiff)
            EXPECT_EQ(ExifTagOfFile(bytes, QStringLiteral("ExifByteOrder")), QString()) << "no empty block either";
    }
}
