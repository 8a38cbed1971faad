// SPDX-License-Identifier: GPL-2.0-or-later
// What the user does to files, on real files in a temporary home: to the trash and back (bytes,
// name and record), deleting, copying and moving within and across file systems (bytes and
// modification time kept, an existing name never replaced, the source kept when the copy fails),
// renaming with each name refused for its reason and nothing changed.

#include "files/FileActions.h"
#include "files/SafeWrite.h"
#include "FileFixtures.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

quint64 InodeOf(const QString& path)
{
    struct stat status {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0) << path.toStdString();
    return status.st_ino;
}

dev_t DeviceOf(const QString& path)
{
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_dev : dev_t(-1);
}

QDateTime ModifiedOf(const QString& path) { return QFileInfo(path).fileTime(QFileDevice::FileModificationTime); }

// A home of the tests' own, so that the trash is theirs: a folder of pictures, another folder
// and the data folder that holds the trash.
class FileActionsTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Home.isValid());
        ASSERT_TRUE(QDir(Home.path()).mkpath(QStringLiteral("pictures")));
        ASSERT_TRUE(QDir(Home.path()).mkpath(QStringLiteral("other")));
    }

    // A picture file in the pictures folder, modified at a fixed time in the past.
    QString Picture(const QString& name, const QByteArray& bytes)
    {
        const QString path = Pictures + u'/' + name;
        WriteFile(path, bytes);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadWrite));
        EXPECT_TRUE(file.setFileTime(Past, QFileDevice::FileModificationTime));
        return path;
    }

    QTemporaryDir Home;
    const QString Pictures = Home.filePath(QStringLiteral("pictures"));
    const QString Other = Home.filePath(QStringLiteral("other"));
    const QString Trash = Home.filePath(QStringLiteral("data/Trash"));
    const QDateTime Past = QDateTime::fromString(QStringLiteral("2001-02-03T04:05:06.789Z"), Qt::ISODateWithMs);
    EnvironmentGuard HomeGuard { "HOME", QFile::encodeName(Home.path()) };
    EnvironmentGuard DataGuard { "XDG_DATA_HOME", QFile::encodeName(Home.filePath(QStringLiteral("data"))) };
};

// --- the trash ---

TEST_F(FileActionsTest, TrashAndRestoreGiveBackTheBytesAndTheName)
{
    for (const QString& name : { QStringLiteral("a.jpg"), QStringLiteral("çiçek bağı.jpg"), QStringLiteral(" space .jpg") }) {
        SCOPED_TRACE(name.toStdString());
        const QByteArray bytes = name.toUtf8() + QByteArray(1000, 'x');
        const QString path = Picture(name, bytes);
        const QString trashed = MoveToTrash(path);
        EXPECT_FALSE(QFileInfo::exists(path));
        EXPECT_EQ(QFileInfo(trashed).path(), Trash + QStringLiteral("/files"));
        EXPECT_EQ(ReadAll(trashed), bytes);
        const QString info = Trash + QStringLiteral("/info/") + QFileInfo(trashed).fileName() + QStringLiteral(".trashinfo");
        EXPECT_TRUE(ReadAll(info).contains("Path=")) << info.toStdString();

        RestoreFromTrash(trashed, path);
        EXPECT_EQ(ReadAll(path), bytes);
        EXPECT_EQ(ModifiedOf(path), Past);
        EXPECT_EQ(Entries(Trash + QStringLiteral("/files")), QStringList());
        EXPECT_EQ(Entries(Trash + QStringLiteral("/info")), QStringList());
    }
}

// Two files of one name in the trash at once: each goes back to its own folder with its bytes.
TEST_F(FileActionsTest, FilesOfOneNameComeBackEachToItsPlace)
{
    const QString first = Picture(QStringLiteral("a.jpg"), "first");
    const QString second = Other + QStringLiteral("/a.jpg");
    WriteFile(second, "second");
    const QString firstTrashed = MoveToTrash(first);
    const QString secondTrashed = MoveToTrash(second);
    ASSERT_NE(firstTrashed, secondTrashed);
    RestoreFromTrash(secondTrashed, second);
    RestoreFromTrash(firstTrashed, first);
    EXPECT_EQ(ReadAll(first), "first");
    EXPECT_EQ(ReadAll(second), "second");
    EXPECT_EQ(Entries(Trash + QStringLiteral("/info")), QStringList());
}

TEST_F(FileActionsTest, RestoreRefusesAPathTakenSince)
{
    const QString path = Picture(QStringLiteral("a.jpg"), "trashed");
    const QString trashed = MoveToTrash(path);
    WriteFile(path, "new");
    try {
        RestoreFromTrash(trashed, path);
        ADD_FAILURE() << "the restore did not fail";
    } catch (const ENameExists& e) {
        EXPECT_EQ(e.Path(), path);
    }
    EXPECT_EQ(ReadAll(path), "new");
    EXPECT_EQ(ReadAll(trashed), "trashed");
    EXPECT_EQ(Entries(Trash + QStringLiteral("/info")), QStringList { QStringLiteral("a.jpg.trashinfo") });
}

// The data folder cannot be made (a file has its parent's name): the file stays where it was,
// and nothing lands in the current folder.
TEST_F(FileActionsTest, TrashRefusesWhenItsFolderCannotBeMade)
{
    WriteFile(Home.filePath(QStringLiteral("file")), "not a folder");
    const EnvironmentGuard data("XDG_DATA_HOME", QFile::encodeName(Home.filePath(QStringLiteral("file/data"))));
    const QString current = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(Other));
    const QString path = Picture(QStringLiteral("a.jpg"), "bytes");
    try {
        MoveToTrash(path);
        ADD_FAILURE() << "the trash did not fail";
    } catch (const EFileError& e) {
        EXPECT_TRUE(e.Message().contains(QLatin1String("the trash folder cannot be made"))) << e.what();
    }
    QDir::setCurrent(current);
    EXPECT_EQ(ReadAll(path), "bytes");
    EXPECT_EQ(Entries(Other), QStringList());
}

TEST_F(FileActionsTest, TrashAndDeleteSayWhenTheFileIsGone)
{
    const QString gone = Pictures + QStringLiteral("/gone.jpg");
    for (const auto& action : { std::function([&] { MoveToTrash(gone); }), std::function([&] { DeleteForGood(gone); }) }) {
        try {
            action();
            ADD_FAILURE() << "the action did not fail";
        } catch (const EFileError& e) {
            EXPECT_TRUE(e.Message().contains(QLatin1String("the file no longer exists"))) << e.what();
        }
    }
}

TEST_F(FileActionsTest, DeleteRemovesAFileButNotAFolder)
{
    const QString path = Picture(QStringLiteral("a.jpg"), "bytes");
    DeleteForGood(path);
    EXPECT_EQ(Entries(Pictures), QStringList());
    EXPECT_THROW(DeleteForGood(Other), EFileError);
    EXPECT_TRUE(QFileInfo(Other).isDir());
}

// --- copies and moves ---

struct TTransferCase {
    const char* Name;
    QString (*Transfer)(const QString&, const QString&, const QString&);
    bool SourceKept;
};

void PrintTo(const TTransferCase& transfer, std::ostream* out) { *out << transfer.Name; }

class TransferTest : public FileActionsTest, public testing::WithParamInterface<TTransferCase> {};

TEST_P(TransferTest, KeepsTheBytesAndTheModificationTime)
{
    const QByteArray bytes = QByteArray(3 << 20, 'p') + "end";
    const QString path = Picture(QStringLiteral("çiçek.jpg"), bytes);
    const quint64 inode = InodeOf(path);
    const QString target = GetParam().Transfer(path, Other, QString());
    EXPECT_EQ(target, Other + QStringLiteral("/çiçek.jpg"));
    EXPECT_EQ(ReadAll(target), bytes);
    EXPECT_EQ(ModifiedOf(target), Past);
    EXPECT_EQ(QFileInfo::exists(path), GetParam().SourceKept);
    // Within a file system a move is a rename: the same file under the new name.
    if (!GetParam().SourceKept) {
        EXPECT_EQ(InodeOf(target), inode);
    }
    EXPECT_EQ(Entries(Other), QStringList { QStringLiteral("çiçek.jpg") });
}

TEST_P(TransferTest, RefusesAnExistingNameAndChangesNothing)
{
    const QString path = Picture(QStringLiteral("a.jpg"), "source");
    const QString existing = Other + QStringLiteral("/a.jpg");
    WriteFile(existing, "existing");
    try {
        GetParam().Transfer(path, Other, QString());
        ADD_FAILURE() << "the transfer did not fail";
    } catch (const ENameExists& e) {
        EXPECT_EQ(e.Path(), existing);
        EXPECT_TRUE(e.Message().contains(QLatin1String("already exists"))) << e.what();
    }
    EXPECT_EQ(ReadAll(path), "source");
    EXPECT_EQ(ReadAll(existing), "existing");
    EXPECT_EQ(Entries(Other), QStringList { QStringLiteral("a.jpg") });

    // Keeping both: the next free name, its extension kept.
    WriteFile(Other + QStringLiteral("/a (2).jpg"), "second");
    const QString free = FreeName(Other, QStringLiteral("a.jpg"));
    EXPECT_EQ(free, QStringLiteral("a (3).jpg"));
    EXPECT_EQ(GetParam().Transfer(path, Other, free), Other + QStringLiteral("/a (3).jpg"));
    EXPECT_EQ(ReadAll(Other + QStringLiteral("/a (3).jpg")), "source");
    EXPECT_EQ(ReadAll(existing), "existing");
    EXPECT_EQ(FreeName(Other, QStringLiteral(".hidden")), QStringLiteral(".hidden"));
}

INSTANTIATE_TEST_SUITE_P(CopyAndMove, TransferTest,
    testing::Values(TTransferCase { "Copy", CopyToFolder, true }, TTransferCase { "Move", MoveToFolder, false }),
    [](const testing::TestParamInfo<TTransferCase>& info) { return std::string(info.param.Name); });

// Across file systems a move copies then removes the source: shown with a rename that fails as
// across file systems, and between the temporary folder and /dev/shm where they differ.
TEST_F(FileActionsTest, MoveAcrossFileSystemsCopiesThenRemovesTheSource)
{
    QTemporaryDir shm(QStringLiteral("/dev/shm/files-test-XXXXXX"));
    QStringList folders { Other };
    if (shm.isValid() && DeviceOf(shm.path()) != DeviceOf(Pictures))
        folders.append(shm.path());
    for (const QString& folder : folders) {
        SCOPED_TRACE(folder.toStdString());
        const TWriteFaultGuard acrossFileSystems(TWriteStep::Move, folder == Other ? EXDEV : 0);
        const QByteArray bytes(2 << 20, 'm');
        const QString path = Picture(QStringLiteral("a.jpg"), bytes);
        ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
        const QString target = MoveToFolder(path, folder);
        EXPECT_EQ(ReadAll(target), bytes);
        EXPECT_EQ(ModifiedOf(target), Past);
        EXPECT_EQ(ModeOf(target), 0604);
        EXPECT_FALSE(QFileInfo::exists(path));
        EXPECT_EQ(Entries(folder), QStringList { QStringLiteral("a.jpg") });
    }
}

// A copy that fails at any step leaves no file in the target folder; a move then keeps its source.
TEST_F(FileActionsTest, AFailedCopyKeepsTheSourceAndLeavesNothing)
{
    const TWriteFaultGuard acrossFileSystems(TWriteStep::Move, EXDEV);
    for (const TWriteStep step : { TWriteStep::CreateTemporary, TWriteStep::Write, TWriteStep::SetAttributes, TWriteStep::Flush,
             TWriteStep::Close, TWriteStep::Rename }) {
        SCOPED_TRACE(int(step));
        const QString path = Picture(QStringLiteral("a.jpg"), "source");
        const TWriteFaultGuard fault(step, ENOSPC);
        for (const auto transfer : { CopyToFolder, MoveToFolder }) {
            try {
                transfer(path, Other, QString());
                ADD_FAILURE() << "the transfer did not fail";
            } catch (const EFileError& e) {
                EXPECT_TRUE(e.Message().contains(QLatin1String("the disk is full"))) << e.what();
            }
            EXPECT_EQ(ReadAll(path), "source");
            EXPECT_EQ(Entries(Other), QStringList());
        }
    }
}

// --- renaming ---

TEST_F(FileActionsTest, RenamesToAFreeName)
{
    const QString path = Picture(QStringLiteral("a.jpg"), "bytes");
    const QString longest = QString(127, QChar(0x15F)) + u'a'; // 255 bytes in UTF-8
    QString current = path;
    for (const QString& name : { QStringLiteral(" lead.jpg"), QStringLiteral("trail.jpg "), QStringLiteral(".hidden.jpg"), longest }) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(RenameProblem(Pictures, name), QString());
        current = RenameFile(current, name);
        EXPECT_EQ(current, Pictures + u'/' + name);
        EXPECT_EQ(Entries(Pictures), QStringList { name });
        EXPECT_EQ(ReadAll(current), "bytes");
    }
    EXPECT_EQ(RenameFile(current, longest), current);
}

struct TBadName {
    QString Name;
    const char* Reason;
};

TEST_F(FileActionsTest, RefusesEachBadNameForItsReasonAndChangesNothing)
{
    const QString path = Picture(QStringLiteral("a.jpg"), "a");
    Picture(QStringLiteral("b.jpg"), "b");
    const TBadName cases[] = {
        { QString(), "the name is empty" },
        { QStringLiteral("x/y.jpg"), "cannot contain “/”" },
        { QStringLiteral("x") + QChar(0) + QStringLiteral("y.jpg"), "null character" },
        { QStringLiteral("."), "name folders" },
        { QStringLiteral(".."), "name folders" },
        { QString(256, u'a'), "longer than the file system allows (256 bytes in UTF-8, at most 255)" },
        // 128 characters of two bytes each: counted in characters the name would fit.
        { QString(128, QChar(0x15F)), "longer than the file system allows (256 bytes" },
        { QStringLiteral("b.jpg"), "“b.jpg” already exists" },
    };
    for (const TBadName& bad : cases) {
        SCOPED_TRACE(bad.Name.toStdString());
        EXPECT_TRUE(RenameProblem(Pictures, bad.Name).contains(QString::fromUtf8(bad.Reason))) << RenameProblem(Pictures, bad.Name).toStdString();
        try {
            RenameFile(path, bad.Name);
            ADD_FAILURE() << "the rename did not fail";
        } catch (const EFileError& e) {
            EXPECT_EQ(dynamic_cast<const ENameExists*>(&e) != nullptr, bad.Name == QLatin1String("b.jpg"));
        }
        EXPECT_EQ(Entries(Pictures), (QStringList { QStringLiteral("a.jpg"), QStringLiteral("b.jpg") }));
        EXPECT_EQ(ReadAll(path), "a");
        EXPECT_EQ(ReadAll(Pictures + QStringLiteral("/b.jpg")), "b");
    }
}

} // namespace
