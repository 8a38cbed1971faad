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
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <iostream>
#include <linux/fs.h>
#include <optional>
#include <pwd.h>
#include <sys/ioctl.h>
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

// The user the child writer runs as: nobody when the tests run as the superuser, whom no mode
// binds; else the user running them.
struct TUser {
    uid_t Uid;
    gid_t Gid;
    bool Superuser; // the tests run as the superuser, so files of another user can be made
};

std::optional<TUser> UnprivilegedUser()
{
    if (::geteuid() != 0)
        return TUser { ::geteuid(), ::getegid(), false };
    const passwd* nobody = ::getpwnam("nobody");
    if (!nobody)
        return std::nullopt;
    return TUser { nobody->pw_uid, nobody->pw_gid, true };
}

struct TSaveRun {
    int ExitCode = -1;
    QString Output;
};

// Runs the child's single save of the file as the user. The program is copied into the folder,
// which the user owns, since the build's folder may be closed to others.
TSaveRun SaveAsUser(const TUser& user, const QString& folder, const QString& path)
{
    const QString program = folder + QStringLiteral("/safe_write_child");
    if (!QFileInfo::exists(program)) {
        EXPECT_TRUE(QFile::copy(QStringLiteral(SAFE_WRITE_CHILD), program));
    }
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The sanitizers' leak check would read a suppression file the user may not reach.
    environment.remove(QStringLiteral("LSAN_OPTIONS"));
    environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    child.setProcessEnvironment(environment);
    if (user.Superuser)
        child.setChildProcessModifier([user] {
            // In the child, before its exec: only system calls here.
            if (::setgroups(0, nullptr) != 0 || ::setgid(user.Gid) != 0 || ::setuid(user.Uid) != 0)
                ::_exit(126);
        });
    child.start(program, { QStringLiteral("--save"), path });
    if (!child.waitForFinished(30000) || child.exitStatus() != QProcess::NormalExit)
        return {};
    return { child.exitCode(), QString::fromUtf8(child.readAllStandardOutput()).trimmed() };
}

} // namespace

// Saved by a user who is not the superuser: a file the mode makes read-only, and another user's
// file in a folder with the sticky bit (as /tmp has), are refused with the reason and kept byte
// for byte, though the folder would let the new file be renamed over them; a folder the user may
// not write refuses the temporary file; the user's own file is saved. (As the superuser the test
// runs the writer as nobody.)
TEST(SafeWriteAsAUser, AFileTheUserMayNotChangeIsRefusedAndKept)
{
    const std::optional<TUser> user = UnprivilegedUser();
    if (!user)
        GTEST_SKIP() << "no user nobody to run the writer as";
    QTemporaryDir folder;
    const QByteArray name = QFile::encodeName(folder.path());
    ASSERT_EQ(::chown(name.constData(), user->Uid, user->Gid), 0);
    ASSERT_EQ(::chmod(name.constData(), 0755), 0);
    const QString shared = folder.filePath(QStringLiteral("shared"));
    ASSERT_TRUE(QDir().mkdir(shared));
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
    const QString closed = folder.filePath(QStringLiteral("closed"));
    ASSERT_TRUE(QDir().mkdir(closed));
    ASSERT_EQ(::chown(QFile::encodeName(closed).constData(), user->Uid, user->Gid), 0);

    const struct {
        const char* Name;
        QString Path;
        int Mode;
        bool Others; // the file belongs to the superuser, not to the user
        int ExitCode;
        const char* Reason;
    } cases[] = {
        { "read-only by its mode", folder.filePath(QStringLiteral("read-only.jpg")), 0444, false, 3, "the file is read-only" },
        { "another user's in a sticky folder", shared + QStringLiteral("/theirs.jpg"), 0666, true, 3,
            "the file belongs to another user, in a folder where only its owner may replace it" },
        { "in a folder closed to the user", closed + QStringLiteral("/kept.jpg"), 0644, false, 1, "permission denied" },
        { "the user's own", folder.filePath(QStringLiteral("own.jpg")), 0644, false, 0, "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        if (c.Others && !user->Superuser) {
            std::cout << "[ skipped  ] only the superuser can make another user's file\n";
            continue;
        }
        ASSERT_EQ(::chmod(QFile::encodeName(closed).constData(), 0755), 0);
        WriteFile(c.Path, "the old picture");
        const QByteArray file = QFile::encodeName(c.Path);
        if (!c.Others) {
            ASSERT_EQ(::chown(file.constData(), user->Uid, user->Gid), 0);
        }
        ASSERT_EQ(::chmod(file.constData(), mode_t(c.Mode)), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(closed).constData(), 0555), 0);
        const TSaveRun run = SaveAsUser(*user, folder.path(), c.Path);
        ASSERT_EQ(run.ExitCode, c.ExitCode) << run.Output.toStdString();
        EXPECT_EQ(ReadAll(c.Path), c.ExitCode == 0 ? QByteArray("new") : QByteArray("the old picture"));
        EXPECT_EQ(run.Output.toStdString(), c.ExitCode == 0 ? std::string() : QStringLiteral("Cannot write “%1”: %2").arg(c.Path, QString::fromUtf8(c.Reason)).toStdString());
        EXPECT_FALSE(Entries(QFileInfo(c.Path).path()).join(u' ').contains(QLatin1String(".zarvenko-"))) << "no temporary file left";
    }
    ::chmod(QFile::encodeName(closed).constData(), 0755);
}

// The immutable attribute binds every user, the superuser too; only the superuser can set it.
TEST_F(SafeWriteTest, AnImmutableFileIsRefusedAndKept)
{
    const int fd = ::open(QFile::encodeName(Path).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    int attributes = 0;
    const bool set = ::ioctl(fd, FS_IOC_GETFLAGS, &attributes) == 0 && (attributes |= FS_IMMUTABLE_FL, ::ioctl(fd, FS_IOC_SETFLAGS, &attributes) == 0);
    if (!set) {
        ::close(fd);
        GTEST_SKIP() << "the attribute cannot be set here (it takes the superuser and a file system that has it)";
    }
    try {
        ReplaceFileSafely(Path, New, nullptr);
        ADD_FAILURE() << "the write did not fail";
    } catch (const EReadOnlyFile& e) {
        EXPECT_TRUE(e.Message().endsWith(QLatin1String("the file is marked immutable"))) << e.what();
    }
    attributes &= ~FS_IMMUTABLE_FL;
    EXPECT_EQ(::ioctl(fd, FS_IOC_SETFLAGS, &attributes), 0);
    ::close(fd);
    ExpectUntouched();
}
