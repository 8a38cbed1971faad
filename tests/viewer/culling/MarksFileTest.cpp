// SPDX-License-Identifier: GPL-2.0-or-later
// The marks of photo files against exiftool: what other programs wrote (in the file, in sidecars
// of both names, as EXIF) reads back; a write goes into the file or its sidecar as the place and
// the format say, reads back in exiftool, keeps a JPEG's compressed data and a sidecar's other
// values, and is taken back; an item of two files gets the same marks or, when one fails at any
// step of its write, none; files that are no photos give no marks at once.

#include "culling/MarksFile.h"
#include "files/FileFixtures.h"
#include "files/SafeWrite.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonObject>
#include <QTemporaryDir>
#include <cerrno>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// The bytes from the first start-of-scan marker on: the compressed picture.
QByteArray CompressedData(const QByteArray& jpeg) { return jpeg.mid(jpeg.indexOf("\xFF\xDA")); }

QString LabelOf(const QJsonObject& tags) { return tags["XMP:Label"].toString(); }

class MarksFileTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(Folder.isValid()); }

    QString Path(const QString& name) const { return Folder.filePath(name); }
    QString Jpeg(const QString& name, const QStringList& tags = {})
    {
        WriteFile(Path(name), tags.isEmpty() ? Cjpeg(TestPicture(16, 16)) : WithExiftool(Cjpeg(TestPicture(16, 16)), tags));
        return Path(name);
    }
    QString Png(const QString& name)
    {
        EXPECT_TRUE(TestPicture(8, 8).save(Path(name), "PNG"));
        return Path(name);
    }

    QTemporaryDir Folder;
};

} // namespace

TEST_F(MarksFileTest, WhatOtherProgramsWroteReadsBack)
{
    const QString plain = Jpeg(QStringLiteral("plain.jpg"));
    const QString png = Png(QStringLiteral("in-file.png"));
    TagInPlace(png, { "-XMP-xmp:Rating=3", "-XMP-xmp:Label=Blue" });
    const QString bitmap = Path(QStringLiteral("other-name.bmp"));
    ASSERT_TRUE(TestPicture(8, 8).save(bitmap, "BMP"));
    WriteFile(bitmap + QStringLiteral(".xmp"), SidecarWithChange(QByteArray(), { RejectedRating, {}, {}, {} }));
    const QString both = Jpeg(QStringLiteral("both.jpg"), { "-XMP-xmp:Rating=2", "-XMP-xmp:Label=Purple" });
    // The sidecar's values over the file's: its rating, the file's label.
    WriteFile(Path(QStringLiteral("both.xmp")), SidecarWithChange(QByteArray(), { 5, {}, {}, true }));
    const struct {
        const char* Name;
        QString Path;
        TMarks Marks;
    } cases[] = {
        { "nothing", plain, {} },
        { "XMP in a JPEG", Jpeg(QStringLiteral("xmp.jpg"), { "-XMP-xmp:Rating=4", "-XMP-xmp:Label=Red" }), { 4, TColorLabel::Red, false } },
        { "the EXIF rating of a JPEG", Jpeg(QStringLiteral("exif.jpg"), { "-EXIF:Rating=2" }), { 2, TColorLabel::None, false } },
        { "a label of another name", Jpeg(QStringLiteral("odd.jpg"), { "-XMP-xmp:Label=Approved" }), { 0, TColorLabel::Other, false } },
        { "XMP in a PNG", png, { 3, TColorLabel::Blue, false } },
        { "a sidecar of the full name", bitmap, { RejectedRating, TColorLabel::None, false } },
        { "a sidecar over the file", both, { 5, TColorLabel::Purple, true } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(ReadMarks(c.Path, TSidecarNaming::BaseName), c.Marks);
    }
}

TEST_F(MarksFileTest, AWriteGoesWhereThePlaceAndTheFormatSayAndIsTakenBack)
{
    const QString jpeg = Jpeg(QStringLiteral("photo.jpg"), { "-XMP-dc:Subject=tower" });
    const QString raw = Path(QStringLiteral("photo.nef"));
    WriteFile(raw, ReadAll(jpeg)); // no camera file, but named as one: a sidecar whatever the place
    const QString png = Png(QStringLiteral("drawing.png"));
    // Another program's sidecar with a value of its own, to be kept.
    const QString kept = Path(QStringLiteral("kept.png"));
    ASSERT_TRUE(QFile::copy(png, kept));
    WriteFile(Path(QStringLiteral("kept.png.xmp")), SidecarWithChange(QByteArray(), { 1, TColorLabel::Yellow, {}, {} }));
    const TMarksPlace inFile { true, TSidecarNaming::BaseName };
    const TMarksPlace sidecar { false, TSidecarNaming::BaseName };
    const TMarksPlace fullName { false, TSidecarNaming::FullName };
    const struct {
        const char* Name;
        QString File;
        TMarksPlace Place;
        QString WrittenTo;
    } cases[] = {
        { "a JPEG itself", jpeg, inFile, jpeg },
        { "a JPEG's sidecar", jpeg, sidecar, Path(QStringLiteral("photo.xmp")) },
        { "a PNG itself", png, inFile, png },
        { "a RAW file's sidecar, asked into the file", raw, inFile, Path(QStringLiteral("photo.xmp")) },
        { "a sidecar of the full name", png, fullName, png + QStringLiteral(".xmp") },
        { "another program's sidecar", kept, fullName, Path(QStringLiteral("kept.png.xmp")) },
    };
    const TMarksChange change { 4, TColorLabel::Green, true };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QByteArray before = ReadAll(c.File);
        const QByteArray sidecarBefore = ReadAll(c.WrittenTo);
        const TMarks marksBefore = ReadMarks(c.File, c.Place.Naming);
        const QList<TMarksWrite> writes = WriteMarks({ c.File }, change, c.Place);
        ASSERT_EQ(writes.size(), 1);
        EXPECT_EQ(writes[0].WrittenTo, c.WrittenTo);
        EXPECT_EQ(ReadMarks(c.File, c.Place.Naming), (TMarks { 4, TColorLabel::Green, true }));
        const QJsonObject t = ExiftoolTags(c.WrittenTo);
        EXPECT_EQ(t["XMP:Rating"].toInt(), 4);
        EXPECT_EQ(LabelOf(t), QStringLiteral("Green"));
        EXPECT_TRUE(t["XMP:Picked"].toBool());
        if (c.WrittenTo != c.File) {
            EXPECT_EQ(ReadAll(c.File), before) << "the photo stays as it was";
        } else if (c.File.endsWith(QStringLiteral(".jpg"))) {
            EXPECT_EQ(CompressedData(ReadAll(c.File)), CompressedData(before)) << "the compressed data byte for byte";
            EXPECT_EQ(t["XMP:Subject"].toString(), QStringLiteral("tower"));
        }

        UndoMarks(writes, c.Place);
        EXPECT_EQ(ReadMarks(c.File, c.Place.Naming), marksBefore);
        if (sidecarBefore.isEmpty() && c.WrittenTo != c.File) {
            EXPECT_FALSE(QFileInfo::exists(c.WrittenTo)) << "the sidecar the write made goes again";
        }
    }
    EXPECT_EQ(ExiftoolTags(Path(QStringLiteral("kept.png.xmp")))["XMP:Rating"].toInt(), 1);
}

// A camera's RAW file and its JPEG take the same marks; when the second cannot be written, at any
// step of its write, the first gets its marks back and the folder is as it was.
TEST_F(MarksFileTest, AnItemOfTwoFilesGetsTheSameMarksOrNone)
{
    const QString jpeg = Jpeg(QStringLiteral("pair.jpg"));
    const QString raw = Path(QStringLiteral("pair.nef"));
    WriteFile(raw, ReadAll(jpeg));
    const TMarksPlace fullName { false, TSidecarNaming::FullName };
    const QList<TMarksWrite> writes = WriteMarks({ raw, jpeg }, { 3, TColorLabel::Red, {} }, fullName);
    ASSERT_EQ(writes.size(), 2);
    for (const QString& file : { raw, jpeg }) {
        SCOPED_TRACE(file.toStdString());
        const QJsonObject t = ExiftoolTags(file + QStringLiteral(".xmp"));
        EXPECT_EQ(t["XMP:Rating"].toInt(), 3);
        EXPECT_EQ(LabelOf(t), QStringLiteral("Red"));
    }

    // A folder in the place of the JPEG's sidecar: refused, after the RAW file's sidecar was
    // written, which gets its marks back.
    const QString jpegSidecar = jpeg + QStringLiteral(".xmp");
    const QByteArray jpegMarks = ReadAll(jpegSidecar);
    ASSERT_TRUE(QFile::remove(jpegSidecar) && QDir(Folder.path()).mkdir(QStringLiteral("pair.jpg.xmp")));
    const QStringList entries = Entries(Folder.path());
    EXPECT_THROW(WriteMarks({ raw, jpeg }, { 5, {}, {} }, fullName), EFileError);
    EXPECT_EQ(ReadMarks(raw, fullName.Naming), (TMarks { 3, TColorLabel::Red, false }));
    EXPECT_EQ(Entries(Folder.path()), entries);
    ASSERT_TRUE(QDir(Folder.path()).rmdir(QStringLiteral("pair.jpg.xmp")));
    WriteFile(jpegSidecar, jpegMarks);
    const QByteArray rawSidecar = ReadAll(raw + QStringLiteral(".xmp"));

    // A fault at each step of a write: of the first file's write, so that nothing is written.
    const TWriteStep steps[] = { TWriteStep::CreateTemporary, TWriteStep::Write, TWriteStep::SetAttributes,
        TWriteStep::Flush, TWriteStep::Close, TWriteStep::Rename };
    for (const TWriteStep step : steps) {
        SCOPED_TRACE(int(step));
        const TWriteFaultGuard fault(step, ENOSPC);
        EXPECT_THROW(WriteMarks({ raw, jpeg }, { 1, {}, {} }, fullName), EFileError);
        EXPECT_EQ(ReadAll(raw + QStringLiteral(".xmp")), rawSidecar);
        EXPECT_EQ(ReadMarks(jpeg, fullName.Naming).Rating, 3);
        EXPECT_EQ(Entries(Folder.path()), entries);
    }
}

TEST_F(MarksFileTest, FilesThatAreNoPhotosGiveNoMarksAtOnce)
{
    const QString fifo = Path(QStringLiteral("pipe.jpg"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString damaged = Path(QStringLiteral("damaged.jpg"));
    WriteFile(damaged, QByteArray("\xFF\xD8\xFF\xE1\xFF\xFF" "Exif", 10));
    const QString text = Path(QStringLiteral("text.png"));
    WriteFile(text, "no picture");
    // A sidecar that is no XMP leaves the file's own marks.
    const QString badSidecar = Jpeg(QStringLiteral("bad-sidecar.jpg"), { "-XMP-xmp:Rating=2" });
    WriteFile(Path(QStringLiteral("bad-sidecar.xmp")), "<x:xmpmeta><unclosed");
    QElapsedTimer clock;
    clock.start();
    for (const QString& path : { fifo, damaged, text, Path(QStringLiteral("missing.jpg")) }) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(ReadMarks(path, TSidecarNaming::BaseName), TMarks());
    }
    EXPECT_EQ(ReadMarks(badSidecar, TSidecarNaming::BaseName).Rating, 2);
    EXPECT_LT(clock.elapsed(), 5000) << "nothing waits for the pipe's writer";
}
