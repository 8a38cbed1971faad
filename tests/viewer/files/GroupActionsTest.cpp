// SPDX-License-Identifier: GPL-2.0-or-later
// A photo's files acted on together, on real files in a temporary home: each action takes every
// file, and with a fault injected into its second file puts the first back, so that the files
// stay byte for byte where they were and nothing is left in the trash or the target folder;
// taking back brings every file back; deleting stops at the file it cannot delete.

#include "files/FileActions.h"
#include "files/GroupActions.h"
#include "files/SafeWrite.h"
#include "FileFixtures.h"

#include <QDir>
#include <QTemporaryDir>
#include <cerrno>
#include <gtest/gtest.h>

namespace {

struct TGroupCase {
    const char* Name;
    TWriteStep Step; // the step made to fail at the group's second file
    TFileMoves (*Act)(const QStringList& paths, const QString& other, const QStringList& names);
    void (*Back)(const TFileMove&);
    int LeftInPictures; // of the three files, once acted on
};

void PrintTo(const TGroupCase& c, std::ostream* out) { *out << c.Name; }

const TGroupCase GroupCases[] = {
    { "Trash", TWriteStep::Trash, [](const QStringList& paths, const QString&, const QStringList&) { return TrashGroup(paths); },
        RestoreTrashed, 0 },
    { "Move", TWriteStep::Move, MoveGroup, MoveBack, 0 },
    { "MoveAcrossFileSystems", TWriteStep::Write, MoveGroup, MoveBack, 0 },
    { "Copy", TWriteStep::Rename, CopyGroup, TrashCopy, 3 },
    { "Rename", TWriteStep::Move,
        [](const QStringList& paths, const QString&, const QStringList& names) { return RenameGroup(paths, names); }, RenameBack,
        3 },
};

class GroupActionsTest : public testing::TestWithParam<TGroupCase> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Home.isValid());
        ASSERT_TRUE(QDir(Home.path()).mkpath(QStringLiteral("pictures")));
        ASSERT_TRUE(QDir(Home.path()).mkpath(QStringLiteral("other")));
        for (const QString& name : Names)
            WriteFile(Pictures + u'/' + name, name.toUtf8());
    }
    QStringList Paths() const
    {
        QStringList paths;
        for (const QString& name : Names)
            paths.append(Pictures + u'/' + name);
        return paths;
    }
    // The group's new names: renamed in place, or in the other folder.
    QStringList NewNames() const
    {
        return QString::fromLatin1(GetParam().Name) == QLatin1String("Rename")
            ? QStringList { QStringLiteral("b.JPG"), QStringLiteral("b.CR2"), QStringLiteral("b.xmp") }
            : Names;
    }
    // Moves across file systems are copies then removals.
    int AcrossFileSystems() const
    {
        return QString::fromLatin1(GetParam().Name) == QLatin1String("MoveAcrossFileSystems") ? EXDEV : 0;
    }

    QTemporaryDir Home;
    const QString Pictures = Home.filePath(QStringLiteral("pictures"));
    const QString Other = Home.filePath(QStringLiteral("other"));
    const QString TrashFiles = Home.filePath(QStringLiteral("data/Trash/files"));
    const QStringList Names { QStringLiteral("a.JPG"), QStringLiteral("a.CR2"), QStringLiteral("a.xmp") };
    EnvironmentGuard HomeGuard { "HOME", QFile::encodeName(Home.path()) };
    EnvironmentGuard DataGuard { "XDG_DATA_HOME", QFile::encodeName(Home.filePath(QStringLiteral("data"))) };
};

} // namespace

TEST_P(GroupActionsTest, TakesEveryFileAndGivesThemAllBack)
{
    const TWriteFaultGuard across(TWriteStep::Move, AcrossFileSystems());
    TFileMoves moves = GetParam().Act(Paths(), Other, NewNames());
    ASSERT_EQ(moves.size(), size_t(Names.size()));
    for (qsizetype i = 0; i < Names.size(); ++i) {
        EXPECT_EQ(moves[size_t(i)].From, Paths()[i]);
        EXPECT_EQ(ReadAll(moves[size_t(i)].To), Names[i].toUtf8()) << "the file's bytes where it went";
    }
    EXPECT_EQ(Entries(Pictures).size(), GetParam().LeftInPictures);

    TakeBack(moves, GetParam().Back);
    EXPECT_TRUE(moves.empty());
    EXPECT_EQ(Entries(Pictures), (QStringList { QStringLiteral("a.CR2"), QStringLiteral("a.JPG"), QStringLiteral("a.xmp") }));
    EXPECT_TRUE(Entries(Other).isEmpty());
    for (const QString& path : Paths())
        EXPECT_EQ(ReadAll(path), QFileInfo(path).fileName().toUtf8());
}

TEST_P(GroupActionsTest, AFaultAtTheSecondFilePutsTheFirstBack)
{
    const TWriteFaultGuard across(TWriteStep::Move, AcrossFileSystems());
    {
        const TWriteFaultGuard fault(GetParam().Step, ENOSPC, 1, 1);
        try {
            GetParam().Act(Paths(), Other, NewNames());
            ADD_FAILURE() << "the action did not fail";
        } catch (const EFileError& e) {
            EXPECT_TRUE(e.Message().contains(QLatin1String("a.CR2"))) << e.what();
            EXPECT_TRUE(e.Message().contains(QLatin1String("the disk is full"))) << e.what();
        }
    }
    EXPECT_EQ(Entries(Pictures), (QStringList { QStringLiteral("a.CR2"), QStringLiteral("a.JPG"), QStringLiteral("a.xmp") }));
    for (const QString& path : Paths())
        EXPECT_EQ(ReadAll(path), QFileInfo(path).fileName().toUtf8());
    EXPECT_TRUE(Entries(Other).isEmpty());
    EXPECT_TRUE(Entries(TrashFiles).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(EachAction, GroupActionsTest, testing::ValuesIn(GroupCases),
    [](const testing::TestParamInfo<TGroupCase>& info) { return std::string(info.param.Name); });

TEST(GroupDelete, StopsAtTheFileItCannotDelete)
{
    QTemporaryDir folder;
    QStringList paths;
    for (const char* name : { "a.jpg", "a.cr2", "a.xmp" }) {
        paths.append(folder.filePath(QString::fromLatin1(name)));
        WriteFile(paths.last(), name);
    }
    QStringList deleted;
    {
        const TWriteFaultGuard fault(TWriteStep::Remove, EACCES, 1, 1);
        EXPECT_THROW(DeleteGroup(paths, deleted), EFileError);
    }
    EXPECT_EQ(deleted, QStringList { paths[0] });
    EXPECT_EQ(Entries(folder.path()), (QStringList { QStringLiteral("a.cr2"), QStringLiteral("a.xmp") }));
    DeleteGroup(paths.mid(1), deleted);
    EXPECT_EQ(deleted, paths);
    EXPECT_TRUE(Entries(folder.path()).isEmpty());
}
