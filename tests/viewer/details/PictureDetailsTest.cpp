// SPDX-License-Identifier: GPL-2.0-or-later
// The details of files as the panel groups them: a held-in photo tagged by exiftool against
// exiftool's reading, the groups and their texts for a photo with full EXIF, empty groups left
// out, another format's texts, and the density that printing at actual size uses.

#include "DetailsFixtures.h"
#include "DngWriter.h"
#include "FormatFixtures.h"
#include "JpegFixtures.h"
#include "TestSetup.h"
#include "details/PictureDetails.h"
#include "Picture.h"

#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

QString ValueOf(const QList<TDetailGroup>& groups, const QString& label, QUrl* link = nullptr)
{
    for (const TDetailGroup& group : groups)
        for (const TDetailField& field : group.Fields)
            if (field.Label == label) {
                if (link)
                    *link = field.Link;
                return field.Value;
            }
    return QString();
}

QStringList TitlesOf(const QList<TDetailGroup>& groups)
{
    QStringList titles;
    for (const TDetailGroup& group : groups)
        titles << group.Title;
    return titles;
}

} // namespace

TEST(PictureDetails, AHeldInPhotoTaggedByExiftoolReadsAsExiftoolReadsIt)
{
    const QString photos = SharedFolder(QStringLiteral("photos"));
    if (photos.isEmpty())
        GTEST_SKIP() << "../shared/photos is absent";
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("glow.jpg"));
    SaveBytes(path, WithExiftool(FileBytes(photos + QStringLiteral("/glow-2560x1600-baseline-420.jpg")),
                        { "-Make=Zarvenko", "-Model=TZ-1", "-ExposureTime=1/125", "-FNumber=4", "-ISO=200",
                            "-DateTimeOriginal=2023:08:09 10:11:12", "-GPSLatitude=39.92", "-GPSLatitudeRef=N",
                            "-GPSLongitude=32.85", "-GPSLongitudeRef=E" }));
    const QJsonObject tags = ExiftoolTags({ path }).value(0);
    const TPictureDetails details = ReadPictureDetails(path);
    ASSERT_TRUE(details.IsJpeg);
    EXPECT_EQ(details.Bytes, tags["File:FileSize"].toInteger());
    EXPECT_EQ(details.Jpeg.Width, tags["File:ImageWidth"].toInt());
    EXPECT_EQ(details.Jpeg.Height, tags["File:ImageHeight"].toInt());
    EXPECT_EQ(details.Jpeg.Coding, TJpegCoding::Baseline);
    EXPECT_EQ(tags["File:EncodingProcess"].toInt(), 0);
    EXPECT_EQ(details.Jpeg.Subsampling(), QStringLiteral("4:2:0"));
    EXPECT_EQ(tags["File:YCbCrSubSampling"].toString(), QStringLiteral("2 2"));
    EXPECT_EQ(details.Jpeg.Scans, 1);
    EXPECT_EQ(details.Exif.Make, tags["EXIF:Make"].toString());
    EXPECT_EQ(details.Exif.Iso, tags["EXIF:ISO"].toInt());
    ASSERT_TRUE(details.Exif.Gps);
    EXPECT_NEAR(details.Exif.Gps->Latitude, tags["Composite:GPSLatitude"].toDouble(), 1e-9);
    EXPECT_TRUE(details.Jpeg.Quality());
}

TEST(PictureDetails, GroupsOfAPhotoWithFullExif)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("full.jpg"));
    SaveBytes(path, WithExiftool(Cjpeg(TestPicture(40, 30), { "-quality", "85", "-progressive" }),
                        { "-Make=Zarvenko", "-Model=TZ-1", "-LensModel=50mm F1.8", "-ExposureTime=1/250", "-FNumber=2.8",
                            "-ISO=400", "-FocalLength=50", "-FocalLengthIn35mmFormat=75", "-EXIF:Flash#=16", "-EXIF:ExposureProgram#=3",
                            "-ExposureCompensation=-0.7", "-EXIF:WhiteBalance#=0", "-DateTimeOriginal=2024:05:01 14:03:00",
                            "-OffsetTimeOriginal=+02:00", "-GPSLatitude=41.0086", "-GPSLatitudeRef=N", "-GPSLongitude=28.9784",
                            "-GPSLongitudeRef=W", "-Artist=Ayşe", "-Copyright=CC BY 4.0", "-Software=Zarvenko",
                            "-ImageDescription=Galata", "-UserComment=Evening", "-Orientation#=6" }));
    const TPictureDetails details = ReadPictureDetails(path);
    const QList<TDetailGroup> groups = DetailGroups(details, { QSize(30, 40), QSize(15, 20), 0.5, orRotate90, true });
    EXPECT_EQ(TitlesOf(groups), QStringList({ "File", "Picture", "JPEG", "EXIF" }));
    const struct {
        const char* Label;
        const char* Value;
    } expected[] = {
        { "Name", "full.jpg" },
        { "Dimensions", "30 × 40" },
        { "Decoded", "15 × 20 (1:2)" },
        { "Zoom", "50%" },
        { "Orientation", "Turned 90° clockwise" },
        { "Coding", "Progressive" },
        { "Entropy coding", "Huffman" },
        { "Subsampling", "4:2:0" },
        { "Scans", "10" },
        { "Restart interval", "None" },
        { "Quality (estimate)", "≈ 85" },
        { "JFIF density", "37 × 37 dots per cm" }, // Qt writes its BMP at 96 dpi, which cjpeg carries over
        { "Camera make", "Zarvenko" },
        { "Camera model", "TZ-1" },
        { "Lens", "50mm F1.8" },
        { "Exposure time", "1/250 s" },
        { "F-number", "f/2.8" },
        { "ISO", "400" },
        { "Focal length", "50 mm" },
        { "Focal length (35 mm)", "75 mm" },
        { "Flash", "Did not fire" },
        { "Exposure program", "Aperture priority" },
        { "Exposure bias", "-0.7 EV" },
        { "White balance", "Automatic" },
        { "Date taken", "2024-05-01 14:03:00 +02:00" },
        { "Position", "41.008600° N, 28.978400° W" },
        { "Artist", "Ayşe" },
        { "Copyright", "CC BY 4.0" },
        { "Software", "Zarvenko" },
        { "Description", "Galata" },
        { "User comment", "Evening" },
    };
    for (const auto& e : expected)
        EXPECT_EQ(ValueOf(groups, QString::fromUtf8(e.Label)), QString::fromUtf8(e.Value)) << e.Label;
    QUrl link;
    ValueOf(groups, QStringLiteral("Position"), &link);
    EXPECT_EQ(link, QUrl(QStringLiteral("geo:41.008600,-28.978400")));
    EXPECT_EQ(ValueOf(groups, QStringLiteral("Size")), ByteSizeText(QFileInfo(path).size()));
}

TEST(PictureDetails, EmptyGroupsAreLeftOutAndOtherFormatsShowTheirTexts)
{
    QTemporaryDir folder;
    const QString plain = folder.filePath(QStringLiteral("plain.jpg"));
    SaveBytes(plain, Cjpeg(TestPicture(8, 8)));
    EXPECT_EQ(TitlesOf(DetailGroups(ReadPictureDetails(plain), {})), QStringList({ "File", "Picture", "JPEG" }));

    const QString png = folder.filePath(QStringLiteral("note.png"));
    QImageWriter writer(png);
    writer.setText(QStringLiteral("Author"), QStringLiteral("Ayşe"));
    ASSERT_TRUE(writer.write(TestPicture(8, 8)));
    const std::unique_ptr<TGraphic> graphic = TPicture::LoadGraphic(png);
    const QList<TDetailGroup> groups = DetailGroups(ReadPictureDetails(png, graphic.get()), { QSize(8, 8), QSize(8, 8), 1, orNormal, false });
    EXPECT_EQ(TitlesOf(groups), QStringList({ "File", "Picture", "Embedded texts" }));
    EXPECT_EQ(ValueOf(groups, QStringLiteral("Author")), QStringLiteral("Ayşe"));
    EXPECT_EQ(ValueOf(groups, QStringLiteral("Format")), QStringLiteral("PNG"));
    EXPECT_TRUE(ValueOf(groups, QStringLiteral("Decoded")).isEmpty() == false);
    EXPECT_TRUE(ValueOf(groups, QStringLiteral("Orientation")).isEmpty());

    EXPECT_EQ(TitlesOf(DetailGroups(ReadPictureDetails(folder.filePath("missing.jpg")), {})), QStringList({ "File" }));
}

// Another format's file is not parsed here: its EXIF, name and texts are what its picture read
// of its header (in a decoder helper while they run); a file that is no regular file is not
// opened at all.
TEST(PictureDetails, AnotherFormatsFactsComeFromItsPictureAndOnlyRegularFilesOpen)
{
    QTemporaryDir folder;
    const QString png = folder.filePath(QStringLiteral("tagged.png"));
    QImageWriter writer(png);
    writer.setText(QStringLiteral("Author"), QStringLiteral("Ayşe"));
    ASSERT_TRUE(writer.write(TestPicture(8, 8)));
    ASSERT_TRUE(RunTool(QStringLiteral("exiftool"), { "-q", "-overwrite_original", "-Make=Zarvenko", "-ISO=200", png }));

    const TPictureDetails unread = ReadPictureDetails(png);
    EXPECT_FALSE(unread.Exif.Present);
    EXPECT_TRUE(unread.Format.isEmpty());
    EXPECT_TRUE(unread.Texts.isEmpty());
    EXPECT_EQ(unread.Bytes, QFileInfo(png).size());

    const std::unique_ptr<TGraphic> graphic = TPicture::LoadGraphic(png);
    const TPictureDetails details = ReadPictureDetails(png, graphic.get());
    EXPECT_TRUE(details.Exif.Present);
    EXPECT_EQ(details.Exif.Make, QStringLiteral("Zarvenko"));
    EXPECT_EQ(details.Exif.Iso, 200);
    EXPECT_EQ(details.Format, QStringLiteral("png"));
    EXPECT_TRUE(details.Texts.contains(std::pair { QStringLiteral("Author"), QStringLiteral("Ayşe") }));

    const QString pipe = folder.filePath(QStringLiteral("pipe.jpg"));
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const TPictureDetails refused = ReadPictureDetails(pipe);
    EXPECT_FALSE(refused.IsJpeg);
    EXPECT_FALSE(refused.Exif.Present);
}

TEST(PictureDetails, DensityFromJfifThenExifElse96)
{
    // cjpeg carries a BMP's density over in dots per centimetre; a JFIF marker that gives only the
    // aspect ratio leaves the density to the EXIF block.
    QImage perCentimetre = TestPicture(8, 8);
    perCentimetre.setDotsPerMeterX(10000);
    perCentimetre.setDotsPerMeterY(10000);
    QByteArray aspectOnly = Cjpeg(TestPicture(8, 8));
    ASSERT_EQ(aspectOnly.mid(6, 5), QByteArray("JFIF\0", 5));
    aspectOnly.replace(13, 5, QByteArray("\0\0\x01\0\x01", 5)); // units 0, 1:1
    const struct {
        const char* Name;
        QByteArray Bytes;
        TDensity Density;
    } cases[] = {
        { "JFIF per inch", WithExiftool(aspectOnly, { "-JFIF:ResolutionUnit=inches", "-JFIF:XResolution=300", "-JFIF:YResolution=200" }), { 300, 200 } },
        { "JFIF per centimetre", Cjpeg(perCentimetre), { 254, 254 } },
        { "EXIF per inch, JFIF aspect only", WithExiftool(aspectOnly, { "-EXIF:XResolution=240", "-EXIF:YResolution=240", "-EXIF:ResolutionUnit=inches" }), { 240, 240 } },
        { "EXIF per centimetre, no JFIF", WithExiftool(aspectOnly, { "-EXIF:XResolution=50", "-EXIF:YResolution=50", "-EXIF:ResolutionUnit=cm", "-JFIF:all=" }), { 127, 127 } },
        { "nothing", aspectOnly, { 96, 96 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TDensity d = DensityOf(reinterpret_cast<const uint8_t*>(c.Bytes.constData()), size_t(c.Bytes.size()));
        EXPECT_NEAR(d.X, c.Density.X, 1e-9);
        EXPECT_NEAR(d.Y, c.Density.Y, 1e-9);
    }
}

TEST(PictureDetails, ValueTexts)
{
    EXPECT_EQ(ByteSizeText(1000), QStringLiteral("1000 bytes"));
    EXPECT_EQ(ByteSizeText(1536), QStringLiteral("1536 bytes (1.5 KiB)"));
    EXPECT_EQ(ByteSizeText(4160783), QStringLiteral("4160783 bytes (3.97 MiB)"));
    EXPECT_EQ(ExposureTimeText({ 1, 60 }), QStringLiteral("1/60 s"));
    EXPECT_EQ(ExposureTimeText({ 10, 4000 }), QStringLiteral("1/400 s"));
    EXPECT_EQ(ExposureTimeText({ 3, 10 }), QStringLiteral("0.3 s"));
    EXPECT_EQ(ExposureTimeText({ 30, 1 }), QStringLiteral("30 s"));
    EXPECT_EQ(GpsText({ -33.8688, 151.2093, -12.0 }), QStringLiteral("33.868800° S, 151.209300° E, -12 m"));
    EXPECT_EQ(GeoLink({ -33.8688, 151.2093, 12.5 }), QUrl(QStringLiteral("geo:-33.868800,151.209300,12.5")));
}

// A camera RAW file made by the tests' DNG writer: the facts of how it was taken read as
// exiftool reads them, LibRaw's own facts of the sensor and the preview in a group of their own.
TEST(PictureDetails, ARawFileShowsItsCameraExposureAndSensorAsExiftoolAndLibRawRead)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("camera.dng"));
    TDngFile dng;
    dng.RawSize = QSize(96, 64);
    dng.Preview = CameraJpeg(QuarterPicture(QSize(96, 64)));
    dng.WhiteLevel = 4095;
    SaveBytes(path, DngBytes(dng));
    const QJsonObject tags = ExiftoolTags({ path }).value(0);
    const TPictureDetails details = ReadPictureDetails(path);
    EXPECT_EQ(details.Exif.Make, tags["EXIF:Make"].toString());
    EXPECT_EQ(details.Exif.Model, tags["EXIF:Model"].toString());
    EXPECT_EQ(details.Exif.Lens, tags["EXIF:LensModel"].toString());
    ASSERT_TRUE(details.Exif.ExposureTime && details.Exif.FNumber && details.Exif.FocalLength && details.Exif.Iso);
    EXPECT_DOUBLE_EQ(details.Exif.ExposureTime->Value(), tags["EXIF:ExposureTime"].toDouble());
    EXPECT_DOUBLE_EQ(details.Exif.FNumber->Value(), tags["EXIF:FNumber"].toDouble());
    EXPECT_DOUBLE_EQ(details.Exif.FocalLength->Value(), tags["EXIF:FocalLength"].toDouble());
    EXPECT_EQ(*details.Exif.Iso, tags["EXIF:ISO"].toInt());
    EXPECT_EQ(details.Exif.DateTaken.toString(QStringLiteral("yyyy:MM:dd HH:mm:ss")), tags["EXIF:DateTimeOriginal"].toString());

    ASSERT_TRUE(details.Raw);
    const QList<TDetailGroup> groups = DetailGroups(details, TShownFacts {});
    EXPECT_TRUE(TitlesOf(groups).contains(QStringLiteral("Camera RAW")));
    EXPECT_EQ(ValueOf(groups, QStringLiteral("Sensor")), ValueOf(groups, QStringLiteral("Embedded preview")));
    EXPECT_FALSE(ValueOf(groups, QStringLiteral("Sensor")).isEmpty());
    EXPECT_EQ(ValueOf(groups, QStringLiteral("Bit depth")), QStringLiteral("12 bits"));
    EXPECT_EQ(ValueOf(groups, QStringLiteral("Format")), QStringLiteral("RAW (DNG)"));
}
