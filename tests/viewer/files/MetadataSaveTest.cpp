// SPDX-License-Identifier: GPL-2.0-or-later
// Saving a rating, label and orientation: into a JPEG itself, or into the sidecar of a picture
// whose format is not written (of either name, new or there, or new from one of the other name),
// each read back by exiftool; a fault at each step of the safe write, or a file that cannot be
// read, leaves the picture and its sidecar byte-equal and nothing else in the folder.

#include "FileFixtures.h"
#include "files/MetadataSave.h"
#include "files/SafeWrite.h"

#include <QImage>
#include <QJsonObject>
#include <QTemporaryDir>
#include <cerrno>
#include <gtest/gtest.h>

namespace {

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
    const TMetadataChange Change { 4, TColorLabel::Blue, 6, true };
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
    const QString jpegSidecar = Folder.filePath(QStringLiteral("köprü.xmp"));
    EXPECT_EQ(SaveMetadataChange(Jpeg, { RejectedRating, {}, {}, {} }, TMetadataPlace::Sidecar), jpegSidecar);
    EXPECT_EQ(ReadAll(Jpeg), picture);
    EXPECT_EQ(ExiftoolTags(jpegSidecar)["XMP:Rating"].toInt(), RejectedRating);
    EXPECT_EQ(ExistingSidecar(Jpeg, TSidecarNaming::FullName), jpegSidecar) << "the other name is read too";
}

// A bitmap's change goes into its sidecar of the name chosen, new or there; one of the other name
// is read, copied into the new one with the change, and stays as it was.
TEST_F(MetadataSaveTest, TheSidecarOfTheNameChosenStartsFromOneOfTheOtherName)
{
    const QString base = Folder.filePath(QStringLiteral("plan.xmp"));
    const QString full = Bitmap + QStringLiteral(".xmp");
    // Another program's sidecar, with a value of its own.
    const QByteArray others = SidecarWithChange(QByteArray(), { 1, TColorLabel::Purple, {}, {} });
    const struct {
        const char* Name;
        TSidecarNaming Naming;
        QString Before; // the sidecar there before, empty for none
        QString Written;
        const char* Label;
    } cases[] = {
        { "a new one of the base name", TSidecarNaming::BaseName, {}, base, "" },
        { "a new one of the full name", TSidecarNaming::FullName, {}, full, "" },
        { "the base name's, there", TSidecarNaming::BaseName, base, base, "Purple" },
        { "the full name's there, the base name chosen", TSidecarNaming::BaseName, full, base, "Purple" },
        { "the base name's there, the full name chosen", TSidecarNaming::FullName, base, full, "Purple" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        QFile::remove(base);
        QFile::remove(full);
        if (!c.Before.isEmpty())
            WriteFile(c.Before, others);
        EXPECT_EQ(ExistingSidecar(Bitmap, c.Naming), c.Before);
        EXPECT_EQ(SaveMetadataChange(Bitmap, { 2, {}, {}, {} }, TMetadataPlace::InFile, c.Naming), c.Written);
        EXPECT_EQ(ExistingSidecar(Bitmap, c.Naming), c.Written) << "the one of the name chosen is read";
        const QJsonObject t = ExiftoolTags(c.Written);
        EXPECT_EQ(t["XMP:Rating"].toInt(), 2);
        EXPECT_EQ(t["XMP:Label"].toString(), QString::fromLatin1(c.Label));
        if (!c.Before.isEmpty() && c.Before != c.Written) {
            EXPECT_EQ(ReadAll(c.Before), others) << "the other program's sidecar stays as it was";
        }
    }
}

TEST_F(MetadataSaveTest, AFaultAtEachStepLeavesThePictureAndItsSidecarAsTheyWere)
{
    // The bitmap's sidecar exists, so that both the picture and a sidecar are replaced.
    const QString bitmapSidecar = SaveMetadataChange(Bitmap, Change);
    const QStringList entries = Entries(Folder.path());
    const QByteArray jpeg = ReadAll(Jpeg);
    const QByteArray sidecar = ReadAll(bitmapSidecar);
    const TWriteStep steps[] = { TWriteStep::CreateTemporary, TWriteStep::Write, TWriteStep::SetAttributes,
        TWriteStep::Flush, TWriteStep::Close, TWriteStep::Rename };
    for (const TWriteStep step : steps) {
        SCOPED_TRACE(int(step));
        const TWriteFaultGuard fault(step, EIO);
        for (const QString& path : { Jpeg, Bitmap }) {
            try {
                SaveMetadataChange(path, { 1, TColorLabel::Red, 3, {} });
                ADD_FAILURE() << "the save went through";
            } catch (const EFileError& error) {
                EXPECT_FALSE(error.Message().isEmpty());
            }
        }
        EXPECT_EQ(ReadAll(Jpeg), jpeg);
        EXPECT_EQ(ReadAll(bitmapSidecar), sidecar);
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
