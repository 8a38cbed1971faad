// SPDX-License-Identifier: GPL-2.0-or-later
// The marks of a folder read and written off the window's thread: read once by their stamps (a
// file whose stamps stay is not read again), written in order with each value shown at once and
// the last one kept, taken back, a failure told with the files' real marks shown, and no write
// lost when the service goes.

#include "culling/MarksService.h"
#include "files/FileFixtures.h"
#include "ViewerFixtures.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class MarksServiceTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Folder.isValid());
        for (int i = 0; i < 4; ++i) {
            const QString path = Folder.filePath(QStringLiteral("p%1.jpg").arg(i));
            WriteFile(path, Cjpeg(TestPicture(8, 8)));
            Paths.append(path);
        }
        QObject::connect(&Service, &TMarksService::Changed, [this](const QStringList& paths) { Changed += paths; });
        QObject::connect(&Service, &TMarksService::Failed, [this](const QString& message) { Failures.append(message); });
    }

    void Settled()
    {
        ASSERT_TRUE(WaitFor([this] { return Service.IsIdle(); }));
        Settle();
    }
    void Sidecar(int i, int rating, TColorLabel label = TColorLabel::None)
    {
        WriteFile(Folder.filePath(QStringLiteral("p%1.xmp").arg(i)), SidecarWithChange(QByteArray(), { rating, label, {}, {} }));
    }

    QTemporaryDir Folder;
    QStringList Paths;
    TMarksService Service;
    QStringList Changed;
    QStringList Failures;
};

} // namespace

TEST_F(MarksServiceTest, AFolderIsReadOnceByItsStamps)
{
    Sidecar(1, 2);
    Sidecar(2, 5);
    EXPECT_FALSE(Service.Marks(Paths[1])) << "nothing is read on the window's thread";
    Service.Read(Paths);
    Settled();
    EXPECT_TRUE(Service.AllKnown());
    EXPECT_EQ(Service.Marks(Paths[0]), TMarks());
    EXPECT_EQ(Service.Marks(Paths[1])->Rating, 2);
    EXPECT_EQ(Service.Marks(Paths[2])->Rating, 5);
    EXPECT_EQ(QSet<QString>(Changed.begin(), Changed.end()), QSet<QString>(Paths.begin(), Paths.end())) << "each became known";

    // Another rating of the same length, with the sidecar's stamps as they were: not read again.
    const QString sidecar = Folder.filePath(QStringLiteral("p1.xmp"));
    const QDateTime modified = QFileInfo(sidecar).lastModified();
    QByteArray bytes = ReadAll(sidecar);
    bytes.replace("Rating=\"2\"", "Rating=\"3\"");
    {
        QFile file(sidecar);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_EQ(file.write(bytes), bytes.size());
        ASSERT_TRUE(file.flush());
        ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
    }
    Changed.clear();
    Service.Read(Paths);
    Settled();
    EXPECT_EQ(Service.Marks(Paths[1])->Rating, 2) << "kept by its stamps";
    EXPECT_TRUE(Changed.isEmpty());

    // A sidecar another program wrote anew is read again.
    Sidecar(1, 4, TColorLabel::Red);
    Service.Read(Paths);
    Settled();
    EXPECT_EQ(Service.Marks(Paths[1])->Rating, 4);
    EXPECT_EQ(Changed, QStringList { Paths[1] });

    // Another folder: the marks of this one are forgotten.
    Service.Read({ Paths[3] });
    Settled();
    EXPECT_FALSE(Service.Marks(Paths[1]));
}

TEST_F(MarksServiceTest, WritesShowAtOnceKeepTheLastAndAreTakenBack)
{
    Service.Read(Paths);
    Settled();
    std::vector<int> written;
    QObject::connect(&Service, &TMarksService::Written, [&](int serial) { written.push_back(serial); });
    const int first = Service.Write({ { Paths[0] }, { Paths[1], Paths[2] } }, { 3, {}, {} });
    EXPECT_EQ(Service.Marks(Paths[2])->Rating, 3) << "at once";
    const int second = Service.Write({ { Paths[0] } }, { 4, TColorLabel::Red, {} });
    EXPECT_EQ(*Service.Marks(Paths[0]), (TMarks { 4, TColorLabel::Red, false }));
    Settled();
    EXPECT_EQ(written, (std::vector<int> { first, second }));
    EXPECT_EQ(*Service.Marks(Paths[0]), (TMarks { 4, TColorLabel::Red, false })) << "the last write decides";
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ReadMarks(Paths[i], TSidecarNaming::BaseName).Rating, i == 0 ? 4 : 3);
    }

    Service.Undo(second);
    Settled();
    EXPECT_EQ(*Service.Marks(Paths[0]), (TMarks { 3, TColorLabel::None, false }));
    Service.Undo(first);
    Settled();
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(*Service.Marks(Paths[i]), TMarks());
        EXPECT_FALSE(QFileInfo::exists(Folder.filePath(QStringLiteral("p%1.xmp").arg(i)))) << "the sidecars it made go";
    }
    EXPECT_TRUE(Failures.isEmpty());
}

TEST_F(MarksServiceTest, AFailureIsToldAndTheRealMarksShow)
{
    Sidecar(0, 1);
    Service.Read(Paths);
    Settled();
    // A folder in the place of the other photo's sidecar.
    ASSERT_TRUE(QDir(Folder.path()).mkdir(QStringLiteral("p1.xmp")));
    Service.Write({ { Paths[0] }, { Paths[1] } }, { 5, {}, {} });
    EXPECT_EQ(Service.Marks(Paths[1])->Rating, 5);
    Settled();
    ASSERT_EQ(Failures.size(), 1);
    EXPECT_TRUE(Failures[0].contains(QStringLiteral("p1.xmp"))) << Failures[0].toStdString();
    EXPECT_EQ(Service.Marks(Paths[0])->Rating, 5) << "the item written stays written";
    EXPECT_EQ(Service.Marks(Paths[1])->Rating, 0) << "the one that failed shows what it has";
}

TEST(MarksService, NoWriteIsLostWhenTheServiceGoes)
{
    QTemporaryDir folder;
    QStringList paths;
    // Made in the process: a program started through QProcess (vfork) before the service's threads
    // leaves ThreadSanitizer thinking this thread holds no lock.
    for (int i = 0; i < 20; ++i) {
        paths.append(folder.filePath(QStringLiteral("p%1.jpg").arg(i)));
        ASSERT_TRUE(TestPicture(8, 8).save(paths.last(), "JPEG"));
    }
    {
        TMarksService service;
        for (const QString& path : paths)
            service.Write({ { path } }, { 2, {}, {} });
    }
    for (const QString& path : paths)
        EXPECT_EQ(ReadMarks(path, TSidecarNaming::BaseName).Rating, 2) << path.toStdString();
}
