// SPDX-License-Identifier: GPL-2.0-or-later
#include "TestSetup.h"
#include "ViewerFixtures.h"
#include "browse/FakeFolders.h"
#include "window/Dialogs.h"
#include "window/FileCtrls.h"

#include <QDir>
#include <QFileInfo>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <cstdio>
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
        WaitListed();
    }
    // The listing runs on another thread; its batches come through the event loop.
    void WaitListed() { ASSERT_TRUE(QTest::qWaitFor([this] { return !List.Listing(); }, 5000)); }
    QStringList Names()
    {
        WaitListed();
        QStringList names;
        for (int i = 0; i < List.Count(); ++i)
            names << List.NameOf(i);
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
        { ".jpg", "*.jpg", true },
        { "ARCHIVE.TAR.GZ", "*.tar.gz", true },
        { "archive.gz", "*.tar.gz", false },
        { "IMG_0001.JPG", "img_*.jpg", true },
        { "DSC_0001.JPG", "img_*.jpg", false },
        { "caf\xc3\xa9.\xc3\x89T\xc3\x89", "*.\xc3\xa9t\xc3\xa9", true }, // letters beyond ASCII
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Name << " with " << c.Mask);
        EXPECT_EQ(MatchesMask(QString::fromUtf8(c.Name), QString::fromUtf8(c.Mask)), c.Matches);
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
    // A named pipe, and links to it and to a device, are not files, whatever their names say.
    const NamedPipe pipe(Folder.filePath(QStringLiteral("pipe.jpg")));
    QFile::link(Folder.filePath(QStringLiteral("pipe.jpg")), Folder.filePath(QStringLiteral("link to pipe.jpg")));
    QFile::link(QStringLiteral("/dev/null"), Folder.filePath(QStringLiteral("device.jpg")));
    QFile::link(Folder.filePath(QStringLiteral("a.jpg")), Folder.filePath(QStringLiteral("link to file.jpg")));
    List.Update();
    EXPECT_EQ(Names(), QStringList({ "a.jpg", "b.JPG", "C.Jpeg", "d.bmp", "e.ico", "f.EMF", "g.wmf", "link to file.jpg" }));
    List.SetMask(QStringLiteral("*.png"));
    EXPECT_EQ(Names(), QStringList({ "h.png" }));
    QTemporaryDir empty;
    List.SetDirectory(empty.path());
    WaitListed();
    EXPECT_EQ(List.Count(), 0);
    EXPECT_TRUE(Clicks.isEmpty());
}

TEST_F(FileListTest, EverySelectionByTheUserFiresWithTheFullPath)
{
    EXPECT_EQ(List.FileName(), "");
    const QRect second = List.RowRect(1);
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
    List.SelectRow(2);
    Clicks.clear();
    List.SetMask(QStringLiteral("*.jpg"));
    EXPECT_EQ(List.FileName(), "");
    WaitListed();
    List.SelectRow(0);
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
    ASSERT_TRUE(QTest::qWaitFor([] { return TFolderListing::AllIdle(); }, 5000));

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
    WaitListed();
    EXPECT_EQ(List.Count(), 0);

    // A double-click on an entry of the path goes back up.
    const QRect up = folders.visualItemRect(folders.item(parts.size()));
    QTest::mouseDClick(folders.viewport(), Qt::LeftButton, {}, up.center());
    EXPECT_EQ(folders.Directory(), QDir::cleanPath(Folder.path()));
    WaitListed();
    EXPECT_EQ(List.Count(), 7);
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

namespace {

// The file list while its folder changes on disk: each callback noted in the order it fired.
class WatchedListTest : public FileListTest {
protected:
    void SetUp() override
    {
        FileListTest::SetUp();
        List.OnClick = [this](QObject*) { Events << QStringLiteral("click ") + QFileInfo(List.FileName()).fileName(); };
        List.OnListed = [this] { Events << QStringLiteral("listed"); };
        List.OnFilesChanged = [this](const QStringList& paths) {
            QStringList names;
            for (const QString& path : paths)
                names << QDir(Folder.path()).relativeFilePath(path);
            Events << QStringLiteral("changed ") + names.join(u' ');
        };
    }
    // Selects the entry as the user does, and forgets the click.
    void Select(const QString& name)
    {
        List.SelectRow(List.RowOf(name));
        ASSERT_EQ(QFileInfo(List.FileName()).fileName(), name);
        Events.clear();
    }
    bool WaitForListing() { return QTest::qWaitFor([this] { return Events.contains(QStringLiteral("listed")); }, 2000); }

    QStringList Events;
};

} // namespace

TEST_F(WatchedListTest, FilesComingAndGoingKeepTheSelectedEntry)
{
    Select("C.Jpeg");
    WriteText(Folder.filePath("ab.jpg"), "x");
    ASSERT_TRUE(QFile::remove(Folder.filePath("g.wmf")));
    WriteText(Folder.filePath("z.txt"), "not listed");
    ASSERT_TRUE(WaitForListing());
    EXPECT_EQ(Names(), QStringList({ "a.jpg", "ab.jpg", "b.JPG", "C.Jpeg", "d.bmp", "e.ico", "f.EMF" }));
    EXPECT_EQ(List.FileName(), Folder.filePath("C.Jpeg"));
    EXPECT_EQ(Events, QStringList({ "listed" })) << "the shown picture stays: no click";
}

// The step (the filter) shows what it keeps in its order; listing anew through it reads no
// folder, a selected entry it leaves out gives way as a file gone does, and a file the program
// took away does not come back.
TEST_F(WatchedListTest, TheStepShowsWhatItKeepsAndListsAnewWithoutTheFolder)
{
    QStringList hidden { QStringLiteral("b.JPG") };
    int steps = 0;
    List.SetListStep([&](const QStringList& names, const TFileOrder&) {
        ++steps;
        QStringList kept;
        for (const QString& name : names)
            if (!hidden.contains(name))
                kept.prepend(name);
        return kept;
    });
    EXPECT_EQ(Names(), QStringList({ "g.wmf", "f.EMF", "e.ico", "d.bmp", "C.Jpeg", "a.jpg" }));
    Select("d.bmp");
    hidden << QStringLiteral("d.bmp");
    List.Relist();
    EXPECT_FALSE(List.Listing()) << "no folder read";
    EXPECT_EQ(Names(), QStringList({ "g.wmf", "f.EMF", "e.ico", "C.Jpeg", "a.jpg" }));
    EXPECT_EQ(Events, QStringList({ "listed", "click C.Jpeg" }));
    List.Forget({ Folder.filePath("g.wmf") });
    hidden.clear();
    List.Relist();
    EXPECT_EQ(Names(), QStringList({ "f.EMF", "e.ico", "d.bmp", "C.Jpeg", "b.JPG", "a.jpg" }));
    EXPECT_EQ(steps, 3);
}

TEST_F(WatchedListTest, TheFolderIsWatchedWhereverTheListGoes)
{
    List.SetDirectory(Folder.filePath("alpha"));
    WaitListed();
    Events.clear();
    WriteText(Folder.filePath("alpha/new.jpg"), "x");
    ASSERT_TRUE(WaitForListing());
    EXPECT_EQ(Names(), QStringList({ "new.jpg" }));
}

TEST_F(WatchedListTest, ContentsChangedAreNamedWithoutAClick)
{
    Select("a.jpg");
    WriteText(Folder.filePath("a.jpg"), "rewritten in place");
    ASSERT_TRUE(WaitForListing());
    ASSERT_TRUE(QTest::qWaitFor([this] { return Events.size() >= 2; }, 2000));
    EXPECT_EQ(Events, QStringList({ "listed", "changed a.jpg" }));

    // A file replaced under its name by a rename is changed too; a new file is only listed.
    Events.clear();
    WriteText(Folder.filePath(".b.JPG.part"), "replacement");
    ASSERT_EQ(::rename(QFile::encodeName(Folder.filePath(".b.JPG.part")).constData(), QFile::encodeName(Folder.filePath("b.JPG")).constData()), 0);
    WriteText(Folder.filePath("new.jpg"), "x");
    ASSERT_TRUE(QTest::qWaitFor([this] { return Events.size() >= 2; }, 2000));
    EXPECT_EQ(Events, QStringList({ "listed", "changed b.JPG" }));
    EXPECT_EQ(List.FileName(), Folder.filePath("a.jpg"));
}

TEST_F(WatchedListTest, TheOrderSortsAnewKeepingTheSelection)
{
    // Modification times falling with the names, but for e.ico, the newest.
    const QStringList names = Names();
    for (int i = 0; i < names.size(); ++i) {
        QFile file(Folder.filePath(names[i]));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        const int hours = names[i] == "e.ico" ? -100 : i;
        ASSERT_TRUE(file.setFileTime(QDateTime(QDate(2024, 1, 1), QTime(0, 0)).addSecs(-3600 * hours), QFileDevice::FileModificationTime));
    }
    ASSERT_TRUE(WaitForListing()); // the times changed on disk
    Select("d.bmp");
    const TFileOrder newestFirst { TSortKey::Modified, true };
    List.SetOrder(newestFirst);
    EXPECT_EQ(List.Order(), newestFirst);
    ASSERT_TRUE(WaitForListing());
    EXPECT_EQ(Names(), QStringList({ "e.ico", "a.jpg", "b.JPG", "C.Jpeg", "d.bmp", "f.EMF", "g.wmf" }));
    EXPECT_EQ(List.FileName(), Folder.filePath("d.bmp"));
    EXPECT_EQ(Events, QStringList({ "listed" }));
    List.SetOrder(newestFirst);
    EXPECT_EQ(Events, QStringList({ "listed" })) << "the same order again changes nothing";
}

// A RAW file and the JPEG beside it are one entry, the JPEG's, found by either name; the RAW
// rewritten is named as changed, and removed leaves the JPEG alone and selected. Without pairing
// the RAW is an entry of its own where the mask takes it.
TEST_F(WatchedListTest, ARawAndItsJpegAreOneEntry)
{
    Select("b.JPG");
    WriteText(Folder.filePath("b.CR2"), "raw");
    WriteText(Folder.filePath("z.NEF"), "a RAW alone, which the mask leaves out");
    ASSERT_TRUE(WaitForListing());
    EXPECT_EQ(Names(), QStringList({ "a.jpg", "b.JPG", "C.Jpeg", "d.bmp", "e.ico", "f.EMF", "g.wmf" }));
    const int row = List.RowOf("b.JPG");
    EXPECT_EQ(List.CompanionOf(row), Folder.filePath("b.CR2"));
    EXPECT_EQ(List.RowOf("b.CR2"), row);
    EXPECT_EQ(List.CompanionOf(List.RowOf("a.jpg")), QString());
    EXPECT_EQ(List.FileName(), Folder.filePath("b.JPG"));
    // The entry sorts as its JPEG: the larger RAW does not put it first.
    Events.clear();
    List.SetOrder({ TSortKey::Size, true });
    ASSERT_TRUE(WaitForListing());
    EXPECT_EQ(Names().value(0), QStringLiteral("a.jpg"));
    Events.clear();
    List.SetOrder(TFileOrder());
    ASSERT_TRUE(WaitForListing());

    Events.clear();
    WriteText(Folder.filePath("b.CR2"), "rewritten");
    ASSERT_TRUE(QTest::qWaitFor([this] { return Events.size() >= 2; }, 2000));
    EXPECT_EQ(Events, QStringList({ "listed", "changed b.CR2" }));

    Events.clear();
    ASSERT_TRUE(QFile::remove(Folder.filePath("b.CR2")));
    ASSERT_TRUE(WaitForListing());
    EXPECT_EQ(List.CompanionOf(row), QString());
    EXPECT_EQ(List.FileName(), Folder.filePath("b.JPG"));
    EXPECT_EQ(Events, QStringList({ "listed" }));

    Events.clear();
    WriteText(Folder.filePath("b.CR2"), "raw");
    ASSERT_TRUE(WaitForListing());
    EXPECT_EQ(List.CompanionOf(row), Folder.filePath("b.CR2"));
    Events.clear();
    List.SetPairing(false);
    ASSERT_TRUE(WaitForListing());
    EXPECT_EQ(List.CompanionOf(row), QString());
    EXPECT_EQ(List.RowOf("b.CR2"), -1) << "the mask leaves it out";
    List.SetMask(PictureMask + QStringLiteral(";*.cr2;*.nef"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !List.Listing(); }, 2000));
    EXPECT_EQ(Names(), QStringList({ "a.jpg", "b.CR2", "b.JPG", "C.Jpeg", "d.bmp", "e.ico", "f.EMF", "g.wmf", "z.NEF" }));
    Events.clear();
    List.SetPairing(true);
    ASSERT_TRUE(WaitForListing());
    EXPECT_EQ(Names(), QStringList({ "a.jpg", "b.JPG", "C.Jpeg", "d.bmp", "e.ico", "f.EMF", "g.wmf", "z.NEF" }));
}

TEST_F(WatchedListTest, ChangesKeepTheScrollPosition)
{
    QTemporaryDir many;
    for (int i = 10; i < 70; ++i)
        WriteText(many.filePath(QStringLiteral("p%1.jpg").arg(i)), "x");
    List.resize(120, 100);
    List.SetDirectory(many.path());
    WaitListed();
    List.scrollTo(List.model()->index(30, 0), QAbstractItemView::PositionAtTop);
    List.SelectRow(32);
    Events.clear();
    const int scrolled = List.verticalScrollBar()->value();
    ASSERT_GT(scrolled, 0);
    // One entry more above the selected one, one less at the end.
    WriteText(many.filePath("p05.jpg"), "x");
    ASSERT_TRUE(QFile::remove(many.filePath("p69.jpg")));
    ASSERT_TRUE(WaitForListing());
    List.doItemsLayout(); // as the view does before it next paints
    EXPECT_EQ(List.verticalScrollBar()->value(), scrolled);
    EXPECT_EQ(List.SelectedRow(), 33);
    EXPECT_EQ(List.FileName(), many.filePath("p42.jpg"));
    EXPECT_EQ(Events, QStringList({ "listed" }));
}

struct TGivingWay {
    const char* Case;
    const char* Selected;
    QStringList Removed;
    const char* RenamedTo; // or nullptr: removed
    QStringList Expected;  // the events
};

void PrintTo(const TGivingWay& c, std::ostream* os) { *os << c.Case; }

class SelectedFileGoneTest : public WatchedListTest, public testing::WithParamInterface<TGivingWay> {};

TEST_P(SelectedFileGoneTest, ItsNeighbourTakesItsPlaceAsTheUserWouldChooseIt)
{
    const TGivingWay& c = GetParam();
    Select(QString::fromLatin1(c.Selected));
    for (const QString& name : c.Removed)
        ASSERT_TRUE(c.RenamedTo ? QFile::rename(Folder.filePath(name), Folder.filePath(QString::fromLatin1(c.RenamedTo)))
                                : QFile::remove(Folder.filePath(name)));
    ASSERT_TRUE(WaitForListing());
    EXPECT_EQ(Events, c.Expected);
    const QString expectedName = c.Expected.size() > 1 ? c.Expected.last().mid(6) : QString();
    EXPECT_EQ(QFileInfo(List.FileName()).fileName(), expectedName);
}

INSTANTIATE_TEST_SUITE_P(FileCtrls, SelectedFileGoneTest,
    testing::Values(TGivingWay { "middle", "b.JPG", { "b.JPG" }, nullptr, { "listed", "click C.Jpeg" } },
        TGivingWay { "with the next", "b.JPG", { "b.JPG", "C.Jpeg" }, nullptr, { "listed", "click d.bmp" } },
        TGivingWay { "last", "g.wmf", { "g.wmf" }, nullptr, { "listed", "click f.EMF" } },
        TGivingWay { "renamed away", "C.Jpeg", { "C.Jpeg" }, "C.txt", { "listed", "click d.bmp" } },
        TGivingWay { "everything", "d.bmp", { "a.jpg", "b.JPG", "C.Jpeg", "d.bmp", "e.ico", "f.EMF", "g.wmf" }, nullptr, { "listed" } }),
    [](const testing::TestParamInfo<TGivingWay>& info) { return QString::fromLatin1(info.param.Case).replace(u' ', u'_').toStdString(); });

namespace {

// The file list over a file system the test holds back: it gives the folder's entries only as
// the test lets them through.
class HeldListTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Names that come in an order the list's is not: each batch moves the rows.
        Folders.AddFiles("/held", { "z.jpg", "y.jpg", "x.jpg", "b.jpg", "a.jpg", "notes.txt" });
        List.SetMask(QStringLiteral("*.jpg"));
        List.OnClick = [this](QObject*) { Clicks << List.FileName(); };
        List.OnListingChanged = [this] { ++ListingChanges; };
        List.SetDirectory(QStringLiteral("/held"));
        List.show();
    }
    // Lets entries through and waits until the list shows so many.
    bool Give(int entries, int shown)
    {
        Folders.Allow(entries);
        return QTest::qWaitFor([&] { return List.Count() >= shown; }, 5000);
    }
    QStringList Names() const
    {
        QStringList names;
        for (int i = 0; i < List.Count(); ++i)
            names << List.NameOf(i);
        return names;
    }

    TFakeFolders Folders;
    DirectoryOpenerGuard Guard { Folders.Opener() };
    TFileListBox List { nullptr };
    QStringList Clicks;
    int ListingChanges = 0;
};

} // namespace

TEST_F(HeldListTest, AFileSystemThatHangsLeavesTheListAnsweringUntilStopped)
{
    ASSERT_TRUE(List.Listing());
    // The window's thread goes on: a timer fires while the listing waits for the file system.
    bool fired = false;
    QTimer::singleShot(10, [&] { fired = true; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return fired; }, 1000));
    EXPECT_TRUE(List.Listing());
    EXPECT_EQ(List.Count(), 0);

    const int changes = ListingChanges;
    List.StopListing();
    EXPECT_FALSE(List.Listing());
    EXPECT_GT(ListingChanges, changes);
    // The file system answers at last: the stopped listing's entries come to nothing.
    Folders.Open();
    QTest::qWait(TListingJob::FirstBatchTime * 3);
    EXPECT_EQ(List.Count(), 0);
    EXPECT_TRUE(Clicks.isEmpty());
}

TEST_F(HeldListTest, EntriesComingInBatchesKeepTheSelectedOne)
{
    ASSERT_TRUE(Give(2, 2));
    ASSERT_EQ(Names(), QStringList({ "y.jpg", "z.jpg" }));
    List.SelectRow(0);
    ASSERT_EQ(Clicks, QStringList({ "/held/y.jpg" }));
    Folders.Open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !List.Listing(); }, 5000));
    EXPECT_EQ(Names(), QStringList({ "a.jpg", "b.jpg", "x.jpg", "y.jpg", "z.jpg" }));
    EXPECT_EQ(List.FileName(), "/held/y.jpg");
    EXPECT_EQ(List.SelectedRow(), 3);
    EXPECT_EQ(Clicks.size(), 1) << "the selection moved with its file, by no one's choice";
}

TEST_F(HeldListTest, AnEntryAskedForBeforeItCameIsSelectedWhenItComes)
{
    List.SelectName(QStringLiteral("b.jpg"));
    EXPECT_EQ(List.FileName(), "");
    ASSERT_TRUE(Give(3, 3));
    EXPECT_EQ(List.FileName(), "");
    ASSERT_TRUE(Give(1, 4));
    EXPECT_EQ(List.FileName(), "/held/b.jpg");
    EXPECT_TRUE(Clicks.isEmpty()) << "asked for by the program, not chosen by the user";
}

// The folder is watched before it is read: a file made after it was read, while its listing was
// not done, comes all the same.
TEST(FileList, AFileMadeWhileItsFolderIsListedComes)
{
    QTemporaryDir folder;
    WriteText(folder.filePath("a.jpg"), "x");
    TFakeFolders gate;
    const DirectoryOpenerGuard guard(gate.HoldingTheEnd(OpenDirectory));
    TFileListBox list(nullptr);
    list.SetDirectory(folder.path());
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate.Waiting() > 0; }, 5000));
    WriteText(folder.filePath("b.jpg"), "x");
    gate.Open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list.RowOf("b.jpg") >= 0; }, 5000));
    EXPECT_EQ(list.Count(), 2);
}

// The program's folder listed before the window: the list takes that listing over, and its watch,
// without reading the folder again.
TEST(FileList, TakesOverTheListingStartedAheadAndItsWatch)
{
    QTemporaryDir folder;
    WriteText(folder.filePath("a.jpg"), "x");
    const QByteArray path = QFile::encodeName(QDir(folder.path()).absolutePath());
    std::atomic<int> opened { 0 };
    const DirectoryOpenerGuard guard([&](const QByteArray& opening) {
        if (opening == path)
            ++opened;
        return OpenDirectory(opening);
    });
    TListingRequest request;
    request.Folder = QDir(folder.path()).absolutePath();
    request.Pairing = true; // as the list pairs unless told
    TFolderListing::StartAhead(std::move(request));
    TFileListBox list(nullptr);
    list.SetDirectory(folder.path());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !list.Listing(); }, 5000));
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(opened, 1);
    WriteText(folder.filePath("b.jpg"), "x");
    EXPECT_TRUE(QTest::qWaitFor([&] { return list.RowOf("b.jpg") >= 0; }, 3000));
    TFolderListing::DropAhead();
}

TEST_F(FileListTest, ARecursiveListFollowsSubFoldersAddedAndRemoved)
{
    QDir root(Folder.path());
    ASSERT_TRUE(root.mkpath("alpha/deep"));
    WriteText(root.filePath("alpha/deep/in deep.jpg"), "x");
    WriteText(root.filePath("Beta/in beta.bmp"), "x");
    List.SelectRow(List.RowOf("d.bmp"));
    Clicks.clear();
    List.SetRecursive(true);
    const QStringList top { "a.jpg", "b.JPG", "C.Jpeg", "d.bmp", "e.ico", "f.EMF", "g.wmf" };
    EXPECT_EQ(Names(), top + QStringList({ "in deep.jpg", "in beta.bmp" }));
    EXPECT_EQ(List.FileName(), Folder.filePath("d.bmp")) << "the selection stays";
    const int deep = List.RowOf("alpha/deep/in deep.jpg");
    ASSERT_GE(deep, 0);
    EXPECT_EQ(List.PathOf(deep), Folder.filePath("alpha/deep/in deep.jpg"));
    EXPECT_EQ(List.model()->index(deep, 0).data(Qt::ToolTipRole).toString(), "alpha/deep");

    // A folder made under a watched one, and a file put in it afterwards, and a folder removed.
    ASSERT_TRUE(root.mkpath("alpha/new"));
    WriteText(root.filePath("alpha/new/fresh.jpg"), "x");
    ASSERT_TRUE(QTest::qWaitFor([&] { return List.RowOf("alpha/new/fresh.jpg") >= 0; }, 3000));
    QTest::qWait(100);
    WriteText(root.filePath("alpha/new/later.jpg"), "x");
    ASSERT_TRUE(QTest::qWaitFor([&] { return List.RowOf("alpha/new/later.jpg") >= 0; }, 3000));
    ASSERT_TRUE(QDir(root.filePath("alpha")).removeRecursively());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Names().contains("in deep.jpg"); }, 3000));
    EXPECT_EQ(Names(), top + QStringList({ "in beta.bmp" }));
    EXPECT_EQ(List.FileName(), Folder.filePath("d.bmp"));
    EXPECT_TRUE(Clicks.isEmpty());

    List.SetRecursive(false);
    EXPECT_EQ(Names(), top);
}
