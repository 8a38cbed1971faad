// SPDX-License-Identifier: GPL-2.0-or-later
// Safe writes of the user's files: a replaced file keeps its mode and its symbolic link; when any
// step fails (a fault injected with an errno, a read-only folder, a file changed on disk, a removed
// folder) the old file stays byte-equal, no temporary file is left and the message says why; a new
// file never replaces an existing one; a writer killed at random moments leaves the whole old or
// the whole new content.

#include "files/SafeWrite.h"
#include "FileFixtures.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <cerrno>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class SafeWriteTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Folder.isValid());
        WriteFile(Path, Old);
        ASSERT_TRUE(QFile::setPermissions(Path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    }

    // The old file as it was, alone in its folder.
    void ExpectUntouched() const
    {
        EXPECT_EQ(ReadAll(Path), Old);
        EXPECT_EQ(Entries(Folder.path()), QStringList { Name });
    }

    QTemporaryDir Folder;
    const QString Name = QStringLiteral("çiçek bağı.jpg");
    const QString Path = Folder.filePath(Name);
    const QByteArray Old = QByteArray("the old picture");
    const QByteArray New = QByteArray(300000, 'n');
};

TEST_F(SafeWriteTest, ReplacesTheContentKeepingTheModeAndFollowingASymbolicLink)
{
    const TFileStamp stamp = TFileStamp::Of(Path);
    ReplaceFileSafely(Path, New, &stamp);
    EXPECT_EQ(ReadAll(Path), New);
    EXPECT_EQ(ModeOf(Path), 0640);
    EXPECT_EQ(Entries(Folder.path()), QStringList { Name });

    const QString link = Folder.filePath(QStringLiteral("link.jpg"));
    ASSERT_TRUE(QFile::link(Path, link));
    ReplaceFileSafely(link, Old, nullptr);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(ReadAll(Path), Old);
}

struct TFaultCase {
    const char* Name;
    TWriteStep Step;
    int Error;
    const char* Reason;
};

void PrintTo(const TFaultCase& fault, std::ostream* out) { *out << fault.Name; }

class SafeWriteFaultTest : public SafeWriteTest, public testing::WithParamInterface<TFaultCase> {};

TEST_P(SafeWriteFaultTest, LeavesTheOldFileAndNoTemporaryFile)
{
    const TFaultCase& fault = GetParam();
    const TWriteFaultGuard guard(fault.Step, fault.Error);
    const TFileStamp stamp = TFileStamp::Of(Path);
    try {
        ReplaceFileSafely(Path, New, &stamp);
        FAIL() << "the write did not fail";
    } catch (const EFileError& e) {
        EXPECT_EQ(e.Error(), fault.Error);
        EXPECT_TRUE(e.Message().contains(Path)) << e.what();
        EXPECT_TRUE(e.Message().contains(QLatin1String(fault.Reason))) << e.what();
    }
    ExpectUntouched();

    EXPECT_THROW(WriteNewFileSafely(Folder.filePath(QStringLiteral("new.jpg")), New), EFileError);
    ExpectUntouched();
}

INSTANTIATE_TEST_SUITE_P(EveryStep, SafeWriteFaultTest,
    testing::Values(TFaultCase { "CreateTemporary", TWriteStep::CreateTemporary, EACCES, "permission denied" },
        TFaultCase { "Write", TWriteStep::Write, ENOSPC, "the disk is full" },
        TFaultCase { "SetAttributes", TWriteStep::SetAttributes, EPERM, "permission denied" },
        TFaultCase { "Flush", TWriteStep::Flush, EIO, "input/output error" },
        TFaultCase { "Close", TWriteStep::Close, EDQUOT, "quota" },
        TFaultCase { "Rename", TWriteStep::Rename, EROFS, "read-only" }),
    [](const testing::TestParamInfo<TFaultCase>& info) { return std::string(info.param.Name); });

TEST_F(SafeWriteTest, ReadOnlyFolderRefusesAndKeepsTheFile)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the superuser";
    ASSERT_TRUE(QFile::setPermissions(Folder.path(), QFile::ReadOwner | QFile::ExeOwner));
    try {
        ReplaceFileSafely(Path, New, nullptr);
        ADD_FAILURE() << "the write did not fail";
    } catch (const EFileError& e) {
        EXPECT_TRUE(e.Message().contains(QLatin1String("permission denied"))) << e.what();
    }
    ExpectUntouched();
    ASSERT_TRUE(QFile::setPermissions(Folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

// The file rewritten by another program after it was loaded: with another size, or with the same
// size and a later modification time only.
TEST_F(SafeWriteTest, RefusesAFileChangedOnDiskSinceItWasOpened)
{
    const TFileStamp stamp = TFileStamp::Of(Path);
    for (const QByteArray& edited : { QByteArray("an edited picture, longer"), QByteArray("the new picture") }) {
        SCOPED_TRACE(edited.toStdString());
        WriteFile(Path, edited);
        QFile file(Path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
        file.close();
        try {
            ReplaceFileSafely(Path, New, &stamp);
            ADD_FAILURE() << "the write did not fail";
        } catch (const EFileChanged& e) {
            EXPECT_TRUE(e.Message().contains(QLatin1String("the file was changed on disk since it was opened"))) << e.what();
        }
        EXPECT_EQ(ReadAll(Path), edited);
        EXPECT_EQ(Entries(Folder.path()), QStringList { Name });
    }
}

TEST_F(SafeWriteTest, SaysWhenTheFolderNoLongerExists)
{
    const QString folder = Folder.filePath(QStringLiteral("gone"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/a.jpg");
    WriteFile(path, Old);
    const TFileStamp stamp = TFileStamp::Of(path);
    ASSERT_TRUE(QDir(folder).removeRecursively());
    for (const auto& write : { std::function([&] { ReplaceFileSafely(path, New, &stamp); }), std::function([&] { WriteNewFileSafely(path, New); }) }) {
        try {
            write();
            ADD_FAILURE() << "the write did not fail";
        } catch (const EFileError& e) {
            EXPECT_EQ(e.Error(), ENOENT);
            EXPECT_TRUE(e.Message().contains(QLatin1String("the folder no longer exists"))) << e.what();
        }
    }
    EXPECT_FALSE(QFileInfo::exists(folder));
}

TEST_F(SafeWriteTest, NewFileNeverReplacesAnExistingName)
{
    const QString fresh = Folder.filePath(QStringLiteral("new.jpg"));
    WriteNewFileSafely(fresh, New);
    EXPECT_EQ(ReadAll(fresh), New);
    const mode_t mask = ::umask(022);
    ::umask(mask);
    EXPECT_EQ(ModeOf(fresh), int(0666 & ~mask));

    // A dangling symbolic link takes the name too: writing through it would create its target.
    const QString dangling = Folder.filePath(QStringLiteral("dangling.jpg"));
    ASSERT_TRUE(QFile::link(Folder.filePath(QStringLiteral("nowhere.jpg")), dangling));
    for (const QString& taken : { Path, dangling }) {
        try {
            WriteNewFileSafely(taken, New);
            ADD_FAILURE() << "the write did not fail";
        } catch (const ENameExists& e) {
            EXPECT_EQ(e.Path(), taken);
        }
    }
    EXPECT_EQ(ReadAll(Path), Old);
    EXPECT_EQ(Entries(Folder.path()), (QStringList { QStringLiteral("dangling.jpg"), QStringLiteral("new.jpg"), Name }));
}

// A child saves two contents in turn over the file and is killed (SIGKILL) at random moments: the
// file always holds one of them whole. The killed saves leave their temporary files behind.
TEST_F(SafeWriteTest, AWriterKilledAtAnyMomentLeavesTheWholeOldOrNewContent)
{
    const QByteArray first(4 << 20, 'a');
    const QByteArray second(6 << 20, 'b');
    WriteFile(Path, first);
    int seenSecond = 0;
    for (int round = 0; round < 30; ++round) {
        QProcess child;
        child.start(QStringLiteral(SAFE_WRITE_CHILD), { Path });
        ASSERT_TRUE(child.waitForStarted());
        QThread::msleep(QRandomGenerator::global()->bounded(5, 250));
        child.kill();
        ASSERT_TRUE(child.waitForFinished());
        const QByteArray content = ReadAll(Path);
        ASSERT_TRUE(content == first || content == second) << "round " << round << ": " << content.size() << " bytes";
        seenSecond += content == second;
        for (const QString& entry : Entries(Folder.path()))
            if (entry != Name) {
                EXPECT_TRUE(entry.startsWith(u'.')) << entry.toStdString();
                QFile::remove(Folder.filePath(entry));
            }
    }
    // Some kills must have come after a save, or the test shows nothing.
    EXPECT_GT(seenSecond, 0);
}

} // namespace
