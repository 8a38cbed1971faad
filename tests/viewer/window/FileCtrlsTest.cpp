#include "ViewerFixtures.h"
#include "window/Dialogs.h"
#include "window/FileCtrls.h"

#include <QDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QString PictureMask = QStringLiteral("*.jpg;*.jpeg;*.bmp;*.ico;*.emf;*.wmf");

// A folder with picture files in mixed letter case and things the list must leave out.
class FileListTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Folder.isValid());
        for (const char* name : { "b.JPG", "a.jpg", "C.Jpeg", "d.bmp", "e.ico", "f.EMF", "g.wmf", "h.png", "i.txt",
                 "jpg", "x.jpg.txt", ".hidden.jpg" })
            WriteText(Folder.filePath(QString::fromLatin1(name)), "x");
        QDir(Folder.path()).mkdir(QStringLiteral("sub.jpg"));
        QDir(Folder.path()).mkdir(QStringLiteral("Beta"));
        QDir(Folder.path()).mkdir(QStringLiteral("alpha"));
        List.SetDirectory(Folder.path());
        List.SetMask(PictureMask);
        List.OnClick = [this](QObject*) { Clicks << List.FileName(); };
        List.show();
    }
    QStringList Names() const
    {
        QStringList names;
        for (int i = 0; i < List.count(); ++i)
            names << List.item(i)->text();
        return names;
    }

    QTemporaryDir Folder;
    TFileListBox List { nullptr };
    QStringList Clicks;
};

} // namespace

TEST(FileCtrls, MaskPatternsMatchInAnyLetterCase)
{
    const struct {
        const char* Name;
        const char* Mask;
        bool Matches;
    } cases[] = {
        { "photo.jpg", "*.jpg;*.bmp", true },
        { "PHOTO.JPG", "*.jpg;*.bmp", true },
        { "Photo.Bmp", "*.jpg;*.bmp", true },
        { "photo.jpeg", "*.jpg", false },
        { "photo.jpg.txt", "*.jpg", false },
        { "jpg", "*.jpg", false },
        { "anything", "*.*", true },
        { "a.png", "", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Name << " with " << c.Mask);
        EXPECT_EQ(MatchesMask(QString::fromLatin1(c.Name), QString::fromLatin1(c.Mask)), c.Matches);
    }
}

TEST(FileCtrls, PathsJoinWithOneSeparator)
{
    EXPECT_EQ(JoinPath("/home/u", "a.jpg"), "/home/u/a.jpg");
    EXPECT_EQ(JoinPath("/", "a.jpg"), "/a.jpg");
    EXPECT_EQ(JoinPath("/mnt/", "a.jpg"), "/mnt/a.jpg");
}

TEST(FileCtrls, FilterTextBecomesQtNameFilters)
{
    const QString filter = QStringLiteral(
        "All (*.jpg;*.jpeg;*.bmp)|*.jpg;*.jpeg;*.bmp|JPEG Image File (*.jpg)|*.jpg|Bitmaps (*.bmp)|*.bmp");
    EXPECT_EQ(NameFiltersFromFilter(filter),
        QStringList({ "All (*.jpg *.jpeg *.bmp)", "JPEG Image File (*.jpg)", "Bitmaps (*.bmp)" }));
    EXPECT_EQ(NameFiltersFromFilter(QStringLiteral("Plain|*.a")), QStringList({ "Plain (*.a)" }));
}

TEST_F(FileListTest, ListsTheNormalFilesThatMatchTheMaskSortedByName)
{
    EXPECT_EQ(Names(), QStringList({ "a.jpg", "b.JPG", "C.Jpeg", "d.bmp", "e.ico", "f.EMF", "g.wmf" }));
    List.SetMask(QStringLiteral("*.png"));
    EXPECT_EQ(Names(), QStringList({ "h.png" }));
    QTemporaryDir empty;
    List.SetDirectory(empty.path());
    EXPECT_EQ(List.count(), 0);
    EXPECT_TRUE(Clicks.isEmpty());
}

TEST_F(FileListTest, EverySelectionByTheUserFiresWithTheFullPath)
{
    EXPECT_EQ(List.FileName(), "");
    const QRect second = List.visualItemRect(List.item(1));
    QTest::mouseClick(List.viewport(), Qt::LeftButton, {}, second.center());
    QTest::keyClick(&List, Qt::Key_Down);
    QTest::keyClick(&List, Qt::Key_Up);
    // Clicking the entry that is already selected chooses it again.
    QTest::mouseClick(List.viewport(), Qt::LeftButton, {}, second.center());
    const QString b = Folder.filePath("b.JPG"), c = Folder.filePath("C.Jpeg");
    EXPECT_EQ(Clicks, QStringList({ b, c, b, b }));
}

TEST_F(FileListTest, ChangingFolderOrMaskEmptiesTheSelectionSilently)
{
    List.setCurrentRow(2);
    Clicks.clear();
    List.SetMask(QStringLiteral("*.jpg"));
    EXPECT_EQ(List.FileName(), "");
    List.setCurrentRow(0);
    Clicks.clear();
    List.SetDirectory(Folder.filePath("alpha"));
    EXPECT_EQ(List.FileName(), "");
    EXPECT_TRUE(Clicks.isEmpty());
}

TEST_F(FileListTest, FolderListShowsThePathThenTheSubfoldersAndOpensOnEnterOrDoubleClick)
{
    TDirectoryListBox folders(nullptr);
    folders.SetFileList(&List);
    folders.SetDirectory(Folder.path());
    folders.show();

    const QStringList parts = QDir::cleanPath(Folder.path()).split(u'/', Qt::SkipEmptyParts);
    QStringList expected { "/" };
    expected << parts << "alpha" << "Beta" << "sub.jpg";
    QStringList shown;
    for (int i = 0; i < folders.count(); ++i)
        shown << folders.item(i)->text();
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(folders.currentRow(), parts.size()) << "the current folder is the selected entry";

    // Enter on a subfolder opens it and moves the file list there.
    folders.setCurrentRow(parts.size() + 3);
    QTest::keyClick(&folders, Qt::Key_Return);
    EXPECT_EQ(folders.Directory(), Folder.filePath("sub.jpg"));
    EXPECT_EQ(List.Directory(), Folder.filePath("sub.jpg"));
    EXPECT_EQ(List.count(), 0);

    // A double-click on an entry of the path goes back up.
    const QRect up = folders.visualItemRect(folders.item(parts.size()));
    QTest::mouseDClick(folders.viewport(), Qt::LeftButton, {}, up.center());
    EXPECT_EQ(folders.Directory(), QDir::cleanPath(Folder.path()));
    EXPECT_EQ(List.count(), 7);
    EXPECT_TRUE(Clicks.isEmpty());
}

TEST(FileCtrls, DriveSelectorListsTheRootFirstAndMovesItsFolderList)
{
    TDriveComboBox drives(nullptr);
    TDirectoryListBox folders(nullptr);
    drives.SetDirList(&folders);
    ASSERT_GT(drives.count(), 0);
    EXPECT_EQ(drives.itemData(0).toString(), "/");
    EXPECT_TRUE(QDir::currentPath().startsWith(drives.Drive()));
    drives.setCurrentIndex(0);
    emit drives.activated(0);
    EXPECT_EQ(folders.Directory(), "/");
}

TEST(FileCtrls, OpenDialogMatchesItsPatternsInAnyLetterCase)
{
    QTemporaryDir folder;
    for (const char* name : { "a.jpg", "B.JPG", "c.Jpeg", "d.txt" })
        WriteText(folder.filePath(QString::fromLatin1(name)), "x");
    TOpenDialog dialog(nullptr);
    dialog.SetFilter(QStringLiteral("All (*.jpg;*.jpeg)|*.jpg;*.jpeg|JPEG Image File (*.jpg)|*.jpg"));
    dialog.setDirectory(folder.path());
    dialog.show();
    auto* view = dialog.findChild<QAbstractItemView*>(QStringLiteral("listView"));
    ASSERT_NE(view, nullptr);
    QStringList shown;
    for (int wait = 0; wait < 100 && shown.size() < 3; ++wait) {
        QTest::qWait(20);
        shown.clear();
        for (int i = 0; i < view->model()->rowCount(view->rootIndex()); ++i)
            shown << view->model()->index(i, 0, view->rootIndex()).data().toString();
    }
    shown.sort(Qt::CaseInsensitive);
    EXPECT_EQ(shown, QStringList({ "a.jpg", "B.JPG", "c.Jpeg" }));
}
