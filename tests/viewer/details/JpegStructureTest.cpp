// SPDX-License-Identifier: GPL-2.0-or-later
// A JPEG's structure from its markers: files written by cjpeg in each coding, sampling and
// restart interval, and a CMYK file, against exiftool's reading of them and the facts of cjpeg's
// scan scripts; the quality estimate against the quality cjpeg wrote with; damaged files.

#include "DetailsFixtures.h"
#include "JpegFixtures.h"
#include "details/JpegStructure.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// exiftool's EncodingProcess: the low nibble of the frame marker.
int EncodingProcessOf(const TJpegStructure& s)
{
    int process = 0;
    switch (s.Coding) {
    case TJpegCoding::Baseline: process = 0; break;
    case TJpegCoding::Extended: process = 1; break;
    case TJpegCoding::Progressive: process = 2; break;
    case TJpegCoding::Lossless: process = 3; break;
    }
    return process + (s.Arithmetic ? 8 : 0) + (s.Hierarchical ? 4 : 0);
}

} // namespace

TEST(JpegStructure, AgreesWithExiftoolAndTheScanScripts)
{
    const QImage picture = TestPicture(40, 24);
    const struct {
        const char* Name;
        QByteArray Bytes;
        QString Subsampling;
        int Scans;
        int Restart;
    } cases[] = {
        { "baseline 4:2:0", Cjpeg(picture), "4:2:0", 1, 0 },
        { "4:4:4", Cjpeg(picture, { "-sample", "1x1" }), "4:4:4", 1, 0 },
        { "4:2:2", Cjpeg(picture, { "-sample", "2x1" }), "4:2:2", 1, 0 },
        { "4:4:0", Cjpeg(picture, { "-sample", "1x2" }), "4:4:0", 1, 0 },
        { "progressive", Cjpeg(picture, { "-progressive" }), "4:2:0", 10, 0 },
        { "arithmetic", Cjpeg(picture, { "-arithmetic" }), "4:2:0", 1, 0 },
        { "progressive arithmetic", Cjpeg(picture, { "-arithmetic", "-progressive" }), "4:2:0", 10, 0 },
        { "grayscale progressive", Cjpeg(picture, { "-grayscale", "-progressive" }), "4:0:0", 6, 0 },
        { "restart every 2 MCUs", Cjpeg(picture, { "-restart", "2B" }), "4:2:0", 1, 2 },
        // One row of MCUs: three 16-pixel MCUs across 40 pixels.
        { "restart every row", Cjpeg(picture, { "-restart", "1" }), "4:2:0", 1, 3 },
        { "cmyk", CmykJpeg(picture), "1x1 1x1 1x1 1x1", 1, 0 },
    };
    QTemporaryDir folder;
    QStringList paths;
    for (const auto& c : cases) {
        paths << folder.filePath(QString::fromLatin1(c.Name) + QStringLiteral(".jpg"));
        SaveBytes(paths.last(), c.Bytes);
    }
    const QList<QJsonObject> tags = ExiftoolTags(paths);
    ASSERT_EQ(tags.size(), qsizetype(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        const QJsonObject& t = tags[qsizetype(i)];
        SCOPED_TRACE(c.Name);
        const TJpegStructure s = ReadJpegStructure(c.Bytes);
        ASSERT_TRUE(s.HasFrame);
        EXPECT_TRUE(s.Complete);
        EXPECT_EQ(EncodingProcessOf(s), t["File:EncodingProcess"].toInt());
        EXPECT_EQ(int(s.Components.size()), t["File:ColorComponents"].toInt());
        EXPECT_EQ(s.Width, t["File:ImageWidth"].toInt());
        EXPECT_EQ(s.Height, t["File:ImageHeight"].toInt());
        EXPECT_EQ(s.Precision, t["File:BitsPerSample"].toInt());
        if (s.Components.size() == 3) {
            EXPECT_EQ(QStringLiteral("%1 %2").arg(s.Components[0].H).arg(s.Components[0].V), t["File:YCbCrSubSampling"].toString());
        }
        EXPECT_EQ(s.Subsampling(), c.Subsampling);
        EXPECT_EQ(s.Scans, c.Scans);
        EXPECT_EQ(s.RestartInterval, c.Restart);
        if (t.contains("JFIF:ResolutionUnit")) {
            ASSERT_TRUE(s.Jfif);
            EXPECT_EQ(s.Jfif->Units, t["JFIF:ResolutionUnit"].toInt());
            EXPECT_EQ(s.Jfif->X, t["JFIF:XResolution"].toInt());
            EXPECT_EQ(s.Jfif->Y, t["JFIF:YResolution"].toInt());
        } else {
            EXPECT_FALSE(s.Jfif);
        }
        EXPECT_EQ(s.AdobeTransform.has_value(), t.contains("APP14:ColorTransform"));
    }
}

// cjpeg scales the standard tables by the quality: the estimate finds the quality again, in
// colour (two tables) and in gray (one).
TEST(JpegStructure, QualityEstimateFindsTheQualityWrittenWith)
{
    const QImage picture = TestPicture(16, 16);
    for (int quality = 50; quality <= 100; ++quality) {
        SCOPED_TRACE(quality);
        const QString q = QString::number(quality);
        const std::optional<int> colour = ReadJpegStructure(Cjpeg(picture, { "-quality", q })).Quality();
        ASSERT_TRUE(colour);
        EXPECT_NEAR(*colour, quality, 2);
        if (quality % 10 == 0) {
            const std::optional<int> gray = ReadJpegStructure(Cjpeg(picture, { "-quality", q, "-grayscale" })).Quality();
            ASSERT_TRUE(gray);
            EXPECT_NEAR(*gray, quality, 2);
        }
    }
}

// Every prefix of a file, and bytes that are no JPEG or lie about their lengths: the walk stops
// where the bytes end, never reads past them, and says the file is incomplete.
TEST(JpegStructure, DamagedFilesGiveWhatTheirBytesHold)
{
    const QByteArray whole = Cjpeg(TestPicture(24, 24), { "-progressive", "-restart", "1B" });
    ASSERT_TRUE(ReadJpegStructure(whole).Complete);
    for (qsizetype length = 0; length < whole.size(); ++length) {
        // A copy of exactly the prefix, so that reading past it is a fault the sanitizer sees.
        const QByteArray prefix(whole.constData(), length);
        const TJpegStructure s = ReadJpegStructure(prefix);
        ASSERT_FALSE(s.Complete) << length;
        ASSERT_LE(s.Scans, 10);
    }
    const QByteArray lies[] = {
        QByteArray("\xFF\xD8\xFF\xC0\xFF\xFF", 6),              // a frame longer than the file
        QByteArray("\xFF\xD8\xFF\xC0\x00\x01", 6),              // a length below its own two bytes
        QByteArray("\xFF\xD8\xFF\xC0\x00\x03\x08", 7),          // a frame too short to hold its size
        QByteArray("\xFF\xD8\xFF\xDB\x00\x05\x13\x01\x02", 9),  // a table with a 16-bit flag, cut short
        QByteArray("\xFF\xD8\xFF\xDA\x00\x02\xFF\x00\xFF", 9),  // a scan whose data ends at a fill byte
        QByteArray("\xFF\xD8garbage", 9),
        QByteArray("not a jpeg"),
    };
    for (const QByteArray& bytes : lies) {
        const TJpegStructure s = ReadJpegStructure(bytes);
        EXPECT_FALSE(s.Complete);
        EXPECT_FALSE(s.HasFrame);
        EXPECT_FALSE(s.Quality());
    }
}
