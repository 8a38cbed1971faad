// SPDX-License-Identifier: GPL-2.0-or-later
// Saving a rating, label and orientation: into a JPEG itself, or into the sidecar of a picture
// whose format is not written (a new one, or the one that is there), each read back by exiftool;
// a fault at each step of the safe write, or a file that cannot be read, leaves the picture and
// its sidecar byte-equal and nothing else in the folder.

#include "FileFixtures.h"
#include "files/MetadataSave.h"
#include "files/SafeWrite.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <cerrno>
#include <gtest/gtest.h>

namespace {

QJsonObject ExiftoolTags(const QString& path)
{
    QProcess process;
    process.start(QStringLiteral("exiftool"), { QStringLiteral("-j"), QStringLiteral("-n"), QStringLiteral("-G"), path });
    EXPECT_TRUE(process.waitForStarted() && process.waitForFinished(60000)) << "exiftool (package libimage-exiftool-perl)";
    return QJsonDocument::fromJson(process.readAllStandardOutput()).array().at(0).toObject();
}

class MetadataSaveTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Folder.isValid());
        WriteFile(Jpeg, Cjpeg(TestPicture(16, 16)));
        // A bitmap: a format whose metadata is not written into the file.
        ASSERT_TRUE(TestPicture(8, 8).save(Bitmap, "BMP"));
    }

    QTemporaryDir Folder;
    const QString Jpeg = Folder.filePath(QStringLiteral("köprü.jpg"));
    const QString Bitmap = Folder.filePath(QStringLiteral("plan.bmp"));
    const TMetadataChange Change { 4, TColorLabel::Blue, 6 };
};

} // namespace

TEST_F(MetadataSaveTest, IntoTheFileOrItsSidecarAsExiftoolReadsThem)
{
    EXPECT_EQ(SaveMetadataChange(Jpeg, Change), Jpeg);
    QJsonObject t = ExiftoolTags(Jpeg);
    EXPECT_EQ(t["XMP:Rating"].toInt(), 4);
    EXPECT_EQ(t["XMP:Label"].toString(), QStringLiteral("Blue"));
    EXPECT_EQ(t["EXIF:Orientation"].toInt(), 6);

    // Asked for, the sidecar: the picture stays as it is.
    const QByteArray picture = ReadAll(Jpeg);
    EXPECT_EQ(SaveMetadataChange(Jpeg, { RejectedRating, {}, {} }, TMetadataPlace::Sidecar), Jpeg + QStringLiteral(".xmp"));
    EXPECT_EQ(ReadAll(Jpeg), picture);
    EXPECT_EQ(ExiftoolTags(Jpeg + QStringLiteral(".xmp"))["XMP:Rating"].toInt(), RejectedRating);

    // A bitmap's change goes into a new sidecar that keeps the extension, then into that one.
    const QString sidecar = Bitmap + QStringLiteral(".xmp");
    EXPECT_EQ(SaveMetadataChange(Bitmap, Change), sidecar);
    EXPECT_EQ(SaveMetadataChange(Bitmap, { 2, {}, {} }), sidecar);
    t = ExiftoolTags(sidecar);
    EXPECT_EQ(t["XMP:Rating"].toInt(), 2);
    EXPECT_EQ(t["XMP:Label"].toString(), QStringLiteral("Blue"));

    // A sidecar without the extension, as some programs name it, is the one changed.
    const QString other = Folder.filePath(QStringLiteral("other.bmp"));
    ASSERT_TRUE(QFile::copy(Bitmap, other));
    WriteFile(Folder.filePath(QStringLiteral("other.xmp")), ReadAll(sidecar));
    EXPECT_EQ(SaveMetadataChange(other, { 5, {}, {} }), Folder.filePath(QStringLiteral("other.xmp")));
    EXPECT_EQ(ExiftoolTags(Folder.filePath(QStringLiteral("other.xmp")))["XMP:Rating"].toInt(), 5);
}

TEST_F(MetadataSaveTest, AFaultAtEachStepLeavesThePictureAndItsSidecarAsTheyWere)
{
    // The bitmap's sidecar exists, so that both the picture and a sidecar are replaced.
    SaveMetadataChange(Bitmap, Change);
    const QStringList entries = Entries(Folder.path());
    const QByteArray jpeg = ReadAll(Jpeg);
    const QByteArray sidecar = ReadAll(Bitmap + QStringLiteral(".xmp"));
    const TWriteStep steps[] = { TWriteStep::CreateTemporary, TWriteStep::Write, TWriteStep::SetAttributes,
        TWriteStep::Flush, TWriteStep::Close, TWriteStep::Rename };
    for (const TWriteStep step : steps) {
        SCOPED_TRACE(int(step));
        const TWriteFaultGuard fault(step, EIO);
        for (const QString& path : { Jpeg, Bitmap }) {
            try {
                SaveMetadataChange(path, { 1, TColorLabel::Red, 3 });
                ADD_FAILURE() << "the save went through";
            } catch (const EFileError& error) {
                EXPECT_FALSE(error.Message().isEmpty());
            }
        }
        EXPECT_EQ(ReadAll(Jpeg), jpeg);
        EXPECT_EQ(ReadAll(Bitmap + QStringLiteral(".xmp")), sidecar);
        EXPECT_EQ(Entries(Folder.path()), entries);
    }
    // A JPEG whose metadata cannot be read, and a folder in the file's place.
    const QByteArray damaged("\xFF\xD8\xFF\xE1\x00\x02", 6);
    WriteFile(Jpeg, damaged);
    EXPECT_THROW(SaveMetadataChange(Jpeg, Change), EInvalidGraphic);
    EXPECT_EQ(ReadAll(Jpeg), damaged);
    EXPECT_THROW(SaveMetadataChange(Folder.path(), Change), EFileError);
    EXPECT_EQ(Entries(Folder.path()), entries);
}
