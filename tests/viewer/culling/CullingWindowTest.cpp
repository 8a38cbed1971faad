// SPDX-License-Identifier: GPL-2.0-or-later
// Culling through the window: the Derecelendir menu and its keys; rating, labelling, picking and
// rejecting the photo shown or those selected in the grid, each written where other programs read
// it, shown in the status bar, the details panel and the cells, moving on to the next photo, and
// taken back; marks other programs wrote shown; a RAW file and its JPEG given the same marks; the
// filter bar over the lists and the grid, with its count, the rating order, and the rejected
// photos moved to the trash after one question; the folder keys copying and moving with undo. The
// questions are answered by the test.

#include "app/Commands.h"
#include "browse/BrowseController.h"
#include "browse/Navigation.h"
#include "culling/CullingCommands.h"
#include "culling/CullingQuestions.h"
#include "culling/FilterBar.h"
#include "culling/FilterCommands.h"
#include "culling/FolderKeys.h"
#include "culling/MarksService.h"
#include "details/DetailsCommands.h"
#include "details/DetailsPanel.h"
#include "files/EditCommands.h"
#include "files/EditQuestions.h"
#include "files/FileFixtures.h"
#include "picture/ShownPicture.h"
#include "thumbnails/ThumbnailView.h"
#include "ViewerFixtures.h"
#include "window/FileCtrls.h"
#include "window/Form1.h"
#include "window/StatusLine.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QTest>
#include <deque>
#include <gtest/gtest.h>

namespace {

// Stands in for the culling dialogs, so a test runs without anyone clicking. Each question is
// logged as plain text in Asked, where a test can compare wording, order and number in one go, and
// is answered from what the test stored beforehand.
class TScriptedCulling : public TCullingQuestions {
public:
    QStringList Asked;
    // Answers for the trash question, used up from the front, one per question. A question with
    // none left counts as a failure of the test.
    std::deque<bool> Trash;
    // Unlike Trash this is not used up: the same answer is given to every folder question, and
    // unset it returns no value.
    std::optional<QStringList> Folders;

    bool ConfirmTrashRejected(int count) override
    {
        Asked << QStringLiteral("trash %1 rejected").arg(count);
        if (Trash.empty()) {
            // ADD_FAILURE records the failure but lets the code run on, so the refusal returned
            // after it is what answers the caller.
            ADD_FAILURE() << "not expected: " << Asked.last().toStdString();
            return false;
        }
        const bool answer = Trash.front();
        Trash.pop_front();
        return answer;
    }
    std::optional<QStringList> AskFolderKeys(const QStringList& folders) override
    {
        Asked << QStringLiteral("folder keys ") + folders.join(u',');
        return Folders;
    }
};

// The edit commands' question when a folder key meets a name taken.
class TTakenQuestions : public TEditQuestions {
public:
    QStringList Asked;
    // Returned for each taken name until the test changes it.
    TNameTakenAnswer Taken = TNameTakenAnswer::Cancel;
    TLeaveAnswer AskLeave(const QString&, bool&) override { return TLeaveAnswer::Discard; }
    std::optional<TEdgePolicy> AskEdges(const QString&, const TEdgeLoss&, bool) override { return std::nullopt; }
    bool ConfirmTrash(const QStringList&, bool&) override { return false; }
    bool ConfirmDelete(const QStringList&) override { return false; }
    TPairAnswer AskPairPart(TPairCommand, const QStringList&, int, const QString&, bool&) override { return { true, {} }; }
    QString AskFolder(bool, const QStringList&) override { return {}; }
    std::optional<QString> AskNewName(const QString&, const QString&) override { return std::nullopt; }
    bool ConfirmNotAPicture(const QString&) override { return false; }
    TNameTakenAnswer AskNameTaken(const QString& path, bool) override
    {
        // Only the file name is logged, since the folder is a temporary one whose path differs
        // from run to run.
        Asked << QStringLiteral("taken ") + QFileInfo(path).fileName();
        return Taken;
    }
    bool OfferSaveAs(const QString&) override { return false; }
    std::optional<TSaveAsChoice> AskSaveAs(const QString&, bool, const TSaveAsOptions&) override { return std::nullopt; }
};

// Six photos, p1.jpg to p6.jpg, in a folder of their own, with the home and data folders pointed
// at a temporary place so that trashed files can be counted there. Marks are read and written in
// the background, so the helpers that press keys or trigger items end in Idle; a test that acts on
// the form directly has to call Idle itself before it looks at marks, files or lists.
class CullingWindowTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        ASSERT_TRUE(Home.isValid() && Shoot.isValid());
        // The widths run from 33 to 38, so no two photos have the same content and a copy can be
        // told from another photo.
        for (int i = 1; i <= 6; ++i)
            WriteJpeg(Photo(i), TestPattern(32 + i, 24), TJpegKind::Baseline);
        auto culling = std::make_unique<TScriptedCulling>();
        // The pointer is taken before the move, which leaves the unique_ptr empty; the form's side
        // owns the object from then on.
        Questions = culling.get();
        Form->Culling().SetQuestions(std::move(culling));
        auto edits = std::make_unique<TTakenQuestions>();
        EditQuestions = edits.get();
        Form->Edits().SetQuestions(std::move(edits));
        // The folder is shown after both sets of questions are in place, and Idle lets its listing
        // and first reading of marks end before a test begins.
        Form->Browse().Navigator().ShowFolder(Shoot.path());
        Idle();
    }

    // Photos count from 1 but rows of the list and the grid from 0, so p1.jpg is row 0 and p4.jpg
    // row 3.
    QString Photo(int i) const { return Shoot.filePath(QStringLiteral("p%1.jpg").arg(i)); }
    // The sidecar named after the base name: p1.jpg has p1.xmp. The naming by full name,
    // p6.jpg.xmp, is spelled out in the test that uses it.
    QString Sidecar(int i) const { return Shoot.filePath(QStringLiteral("p%1.xmp").arg(i)); }
    QAction* Item(const char* id) const { return Form->Command(QString::fromLatin1(id)); }
    // Where the service has no marks for the photo, a rating of 99 is returned. No test expects
    // it, so marks not yet read cannot pass for a photo without stars.
    TMarks MarksOf(int i) const { return Form->Culling().Marks().Marks(Photo(i)).value_or(TMarks { 99, {}, {} }); }
    QString Shown() const { return QFileInfo(Form->Shown().Path()).fileName(); }
    // Names in row order, so one comparison checks what the filter keeps and how the list is
    // sorted.
    QStringList Listed() const
    {
        QStringList names;
        for (int row = 0; row < Form->FileListBox1->Count(); ++row)
            names.append(Form->FileListBox1->NameOf(row));
        return names;
    }
    // The listing done, every read and write of marks it asked for done, and what they show
    // with them.
    void Idle()
    {
        // Settling first lets the listing ask for its marks; waiting at once could find the
        // service idle before it had been asked anything. The second settling lets the views take
        // up the marks that arrived.
        Settle();
        ASSERT_TRUE(WaitFor([this] { return Form->Culling().Marks().IsIdle(); }));
        Settle();
    }
    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The key goes to the picture area whatever has the focus. Keys meant for the grid or the
        // filter's name field are sent to those widgets directly.
        QTest::keyClick(static_cast<QWidget*>(Form->ScrollBox1), Qt::Key(key), modifiers);
        Idle();
    }
    void Trigger(const char* id)
    {
        QAction* item = Item(id);
        // Triggering a disabled action does nothing and reports nothing, so it is checked first.
        // The assertion leaves only this helper: the test itself goes on after a failure.
        ASSERT_TRUE(item->isEnabled()) << id;
        item->trigger();
        Idle();
    }
    // The desktop trash keeps its files in Trash/files under XDG_DATA_HOME, which DataGuard points
    // at Home's data folder.
    QStringList Trashed() const { return Entries(Home.filePath(QStringLiteral("data/Trash/files"))); }

    QTemporaryDir Shoot;
    // Has to stay above the two guards: members are initialised in the order they are declared,
    // and both guards take their value from this path.
    QTemporaryDir Home;
    EnvironmentGuard HomeGuard { "HOME", QFile::encodeName(Home.path()) };
    EnvironmentGuard DataGuard { "XDG_DATA_HOME", QFile::encodeName(Home.filePath(QStringLiteral("data"))) };
    // Borrowed, not owned: valid only as long as the form keeps the questions given to it in
    // SetUp.
    TScriptedCulling* Questions = nullptr;
    TTakenQuestions* EditQuestions = nullptr;
};

} // namespace

TEST_F(CullingWindowTest, TheMenuSitsBeforeHelpWithItsKeysInTheContextMenusToo)
{
    const QList<QAction*> bar = Form->MainMenu1->actions();
    QMenu* menu = Form->Menu("culling");
    ASSERT_TRUE(menu);
    EXPECT_EQ(bar.indexOf(menu->menuAction()), bar.indexOf(Form->Menu("edit")->menuAction()) + 1);
    EXPECT_EQ(menu->title(), QString::fromUtf8("De&recelendir"));
    EXPECT_TRUE(Form->Image1->actions().contains(menu->menuAction())) << "the picture area's context menu";
    EXPECT_TRUE(Form->Browse().Grid().actions().contains(menu->menuAction())) << "the grid's";
    const struct {
        const char* Id;
        QKeySequence Key;
    } keys[] = {
        { "culling.rating0", Qt::Key_0 }, { "culling.rating3", Qt::Key_3 }, { "culling.rating5", Qt::Key_5 },
        { "culling.labelRed", Qt::Key_6 }, { "culling.labelBlue", Qt::Key_9 }, { "culling.labelPurple", {} },
        { "culling.pick", Qt::Key_K }, { "culling.reject", Qt::Key_X }, { "filter.bar", Qt::CTRL | Qt::Key_F },
        { "folderKeys.1", Qt::SHIFT | Qt::Key_1 }, { "folderKeys.9", Qt::SHIFT | Qt::Key_9 },
    };
    for (const auto& k : keys) {
        SCOPED_TRACE(k.Id);
        // The empty sequence in the purple label's row checks that it has no shortcut, as the
        // digits stop at 9 with the blue label.
        EXPECT_EQ(Item(k.Id)->shortcut(), k.Key);
    }
    // Each item of the menu and its submenus has an access key of its own.
    for (QMenu* part : { menu, Form->Menu("culling/sidecar"), Form->Menu("culling/folderKeys") }) {
        // A new set for each menu, since the same letter may be used again in another one.
        QSet<QString> taken;
        for (const QAction* item : part->actions()) {
            if (item->isSeparator())
                continue;
            const qsizetype at = item->text().indexOf(u'&');
            // Without an ampersand the position is -1, and the line after would take the first
            // letter of the text for an access key.
            ASSERT_GE(at, 0) << item->text().toStdString();
            // The letter after the ampersand, as r in "De&recelendir", in lower case because
            // access keys ignore case.
            const QString key = item->text().mid(at + 1, 1).toLower();
            EXPECT_FALSE(taken.contains(key)) << item->text().toStdString();
            taken.insert(key);
        }
    }
}

TEST_F(CullingWindowTest, KeysMarkTheShownPhotoMoveOnAndAreTakenBack)
{
    Select(QStringLiteral("p1.jpg"));
    Key(Qt::Key_3);
    EXPECT_EQ(ExiftoolTags(Sidecar(1))["XMP:Rating"].toInt(), 3) << "in the sidecar other programs read";
    EXPECT_EQ(ReadAll(Photo(1)).indexOf("Rating"), -1) << "the photo stays as it was";
    EXPECT_EQ(Shown(), QStringLiteral("p2.jpg")) << "the next photo";
    // Rating moved on to p2.jpg, so the way back is needed before the status bar and the details
    // can show the stars of p1.jpg.
    Key(Qt::Key_Backspace);
    EXPECT_EQ(Shown(), QStringLiteral("p1.jpg"));
    EXPECT_EQ(Form->StatusLine1->Texts().Marks, QString::fromUtf8("★★★"));
    EXPECT_EQ(Form->Browse().Grid().CellMarks(0), (TMarks { 3, TColorLabel::None, false })) << "the cell's";
    Form->Details().SetPanel(true);
    Settle();
    const QString details = Form->Details().Panel().Text();
    EXPECT_TRUE(details.contains(QString::fromUtf8("★★★"))) << details.toStdString();

    // Each key, in turn, on the photo shown; the label and the flags take themselves back.
    Form->Culling().Marks().Write({ { Photo(1) } }, TMarksChange::To({}));
    // The rating given above is cleared through the service, so the steps below start from a photo
    // without stars, label or flag.
    Idle();
    // Switches the moving on off. Left on, the second step would already act on p2.jpg.
    Item("culling.nextAfterMark")->trigger();
    // Marks holds the whole state after a step, not just what it changes, because each step builds
    // on the one before. Rejecting replaces the five stars and drops the pick; rejecting again
    // leaves 0 stars, not the former five. The order of the rows therefore matters.
    const struct {
        const char* Name;
        int Key;
        const char* Item; // a menu item in place of a key
        TMarks Marks;
    } steps[] = {
        { "five stars", Qt::Key_5, nullptr, { 5, TColorLabel::None, false } },
        { "red", Qt::Key_6, nullptr, { 5, TColorLabel::Red, false } },
        { "blue", Qt::Key_9, nullptr, { 5, TColorLabel::Blue, false } },
        { "purple from the menu", 0, "culling.labelPurple", { 5, TColorLabel::Purple, false } },
        { "picked", Qt::Key_K, nullptr, { 5, TColorLabel::Purple, true } },
        { "rejected, no longer picked", Qt::Key_X, nullptr, { RejectedRating, TColorLabel::Purple, false } },
        { "rejected no more", Qt::Key_X, nullptr, { 0, TColorLabel::Purple, false } },
        { "two stars", Qt::Key_2, nullptr, { 2, TColorLabel::Purple, false } },
        { "purple again: no label", 0, "culling.labelPurple", { 2, TColorLabel::None, false } },
        { "picked again", Qt::Key_K, nullptr, { 2, TColorLabel::None, true } },
        { "no stars", Qt::Key_0, nullptr, { 0, TColorLabel::None, true } },
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.Name);
        if (s.Item)
            Trigger(s.Item);
        else
            Key(s.Key);
        EXPECT_EQ(Shown(), QStringLiteral("p1.jpg")) << "no moving on when told so";
        EXPECT_EQ(MarksOf(1), s.Marks);
        // Read from the file itself, since the service could hold the right marks without having
        // written them.
        EXPECT_EQ(ReadMarks(Photo(1), TSidecarNaming::BaseName), s.Marks) << "on the disk";
    }
    // Taken back in turn, the last first.
    for (auto s = std::rbegin(steps) + 1; s != std::rend(steps); ++s) {
        SCOPED_TRACE(s->Name);
        // Undoing a step must give the marks of the row before it, so the loop starts one row
        // short of the last: undoing "no stars" gives back the two stars of "picked again".
        Trigger("edit.undo");
        EXPECT_EQ(ReadMarks(Photo(1), TSidecarNaming::BaseName), s->Marks);
    }
    Key(Qt::Key_4, Qt::KeypadModifier);
    EXPECT_EQ(MarksOf(1).Rating, 4) << "the keypad's digits rate too";
}

TEST_F(CullingWindowTest, MarksOfOtherProgramsShowAndEveryFileOfAnItemTakesThem)
{
    // A photo rated by another program, in itself, and a RAW file beside another photo.
    WriteFile(Photo(5), WithExiftool(ReadAll(Photo(5)), { "-XMP-xmp:Rating=4", "-XMP-xmp:Label=Green" }));
    // Only the name makes this a RAW file here; its content is a copy of the JPEG.
    const QString raw = Shoot.filePath(QStringLiteral("p6.nef"));
    WriteFile(raw, ReadAll(Photo(6)));
    // Both files were written behind the window's back, after the folder had been listed.
    Form->FileListBox1->Refresh();
    Idle();
    EXPECT_EQ(MarksOf(5), (TMarks { 4, TColorLabel::Green, false }));
    Select(QStringLiteral("p5.jpg"));
    EXPECT_EQ(Form->StatusLine1->Texts().Marks, QString::fromUtf8("★★★★ · Green"));

    // The JPEG and its RAW file, which the list shows as one photo: both take the marks, in the
    // sidecar of the full name for this once.
    ASSERT_FALSE(Listed().contains(QStringLiteral("p6.nef")));
    // By base name both files would share p6.xmp. By full name each has its own, p6.jpg.xmp and
    // p6.nef.xmp, which shows that both were marked.
    Trigger("culling.sidecarFullName");
    Select(QStringLiteral("p6.jpg"));
    Key(Qt::Key_K);
    for (const QString& file : { Photo(6), raw }) {
        SCOPED_TRACE(file.toStdString());
        EXPECT_TRUE(ExiftoolTags(file + QStringLiteral(".xmp"))["XMP:Picked"].toBool());
    }
    // A single undo takes back the marks of both files, and the sidecars that marking created go
    // with them.
    Trigger("edit.undo");
    EXPECT_FALSE(QFileInfo::exists(raw + QStringLiteral(".xmp")));
    EXPECT_FALSE(QFileInfo::exists(Photo(6) + QStringLiteral(".xmp")));
}

TEST_F(CullingWindowTest, TheGridsSelectionIsMarkedWithoutMovingOn)
{
    Select(QStringLiteral("p2.jpg"));
    Form->Browse().SetGrid(true);
    TThumbnailView& grid = Form->Browse().Grid();
    // From row 1, two steps with Shift extend the selection to rows 1 to 3, which are p2.jpg to
    // p4.jpg.
    QTest::keyClick(&grid, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(&grid, Qt::Key_Right, Qt::ShiftModifier);
    ASSERT_EQ(grid.Selection(), QList<int>({ 1, 2, 3 }));
    // Sent to the grid itself, as Key would send it to the picture area.
    QTest::keyClick(&grid, Qt::Key_8);
    Idle();
    for (int i = 1; i <= 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(MarksOf(i).Label, i >= 2 && i <= 4 ? TColorLabel::Green : TColorLabel::None);
    }
    EXPECT_EQ(grid.Selection(), QList<int>({ 1, 2, 3 })) << "the selection stays";
    Trigger("edit.undo");
    EXPECT_TRUE(Entries(Shoot.path()).filter(QStringLiteral(".xmp")).isEmpty());
}

TEST_F(CullingWindowTest, TheFilterNarrowsEveryViewAndCounts)
{
    // One rating per photo, p1.jpg first. All six differ, so each filter and the sorting at the
    // end have just one right result; p5.jpg is picked as well.
    const int ratings[] = { 3, 1, 5, RejectedRating, 4, 0 };
    for (int i = 1; i <= 6; ++i)
        Form->Culling().Marks().Write({ { Photo(i) } }, { ratings[i - 1], {}, i == 5 ? std::optional<bool>(true) : std::nullopt });
    Idle();
    Trigger("filter.bar");
    TFilterBar& bar = Form->Filters().Bar();
    EXPECT_TRUE(bar.isVisible());
    EXPECT_EQ(bar.CountText(), QStringLiteral("6 / 6"));
    // Three stars or more: 3, 5 and 4 stay, while 1, 0 and the rejected photo drop out.
    bar.Stars().setCurrentIndex(3);
    Idle();
    EXPECT_EQ(Listed(), QStringList({ "p1.jpg", "p3.jpg", "p5.jpg" }));
    EXPECT_EQ(bar.CountText(), QStringLiteral("3 / 6"));
    EXPECT_EQ(Form->Browse().Grid().Count(), 3);
    EXPECT_EQ(Form->Browse().Strip().Count(), 3);

    // Next and previous move through the files kept; one rated below the filter goes, and the
    // next takes its place; undo brings it back.
    Select(QStringLiteral("p1.jpg"));
    Key(Qt::Key_Space);
    EXPECT_EQ(Shown(), QStringLiteral("p3.jpg"));
    EXPECT_EQ(Form->StatusLine1->Texts().Position, QStringLiteral("2 / 3"));
    // With the moving on switched off, it is the filter alone that brings up p5.jpg once p3.jpg is
    // rated 2 and leaves the list.
    Item("culling.nextAfterMark")->trigger();
    Key(Qt::Key_2);
    EXPECT_EQ(Listed(), QStringList({ "p1.jpg", "p5.jpg" }));
    EXPECT_EQ(Shown(), QStringLiteral("p5.jpg"));
    Trigger("edit.undo");
    EXPECT_EQ(Listed(), QStringList({ "p1.jpg", "p3.jpg", "p5.jpg" }));

    // Each row changes the bar as the row before left it, the first one starting from three stars,
    // so a row first resets what would narrow its own result.
    const struct {
        const char* Name;
        std::function<void()> Set;
        QStringList Listed;
    } filters[] = {
        { "picks", [&] { bar.Picks().setChecked(true); }, { "p5.jpg" } },
        { "rejects hidden", [&] {
             bar.Picks().setChecked(false);
             bar.Stars().setCurrentIndex(0);
             bar.Rejects().setCurrentIndex(int(TRejectFilter::Hidden));
         },
            { "p1.jpg", "p2.jpg", "p3.jpg", "p5.jpg", "p6.jpg" } },
        { "rejects alone", [&] { bar.Rejects().setCurrentIndex(int(TRejectFilter::Only)); }, { "p4.jpg" } },
        { "a name", [&] {
             bar.Rejects().setCurrentIndex(0);
             // Typed in capitals to show that the name is matched without regard to case.
             QTest::keyClicks(&bar.Name(), QStringLiteral("P6"));
         },
            { "p6.jpg" } },
    };
    for (const auto& f : filters) {
        SCOPED_TRACE(f.Name);
        f.Set();
        Idle();
        EXPECT_EQ(Listed(), f.Listed);
    }
    // Typed into the name, a digit is the name's, not the red label's.
    for (int i = 1; i <= 6; ++i)
        EXPECT_NE(MarksOf(i).Label, TColorLabel::Red) << i;
    // Remembered, and cleared.
    const TFilterSettings written = Written<TFilterSettings>(Form->Filters());
    EXPECT_TRUE(written.BarShown);
    EXPECT_EQ(written.Filter.NameContains, QStringLiteral("P6"));
    Trigger("filter.clear");
    EXPECT_EQ(Listed().size(), 6);
    EXPECT_TRUE(bar.Name().text().isEmpty());

    // By rating, falling; ties in name order.
    Trigger("browse.sortByRating");
    // 5, 4, 3, 1 and 0 stars, then the rejected photo, which ranks below one without stars.
    Trigger("browse.sortDescending");
    EXPECT_EQ(Listed(), QStringList({ "p3.jpg", "p5.jpg", "p1.jpg", "p2.jpg", "p6.jpg", "p4.jpg" }));
}

TEST_F(CullingWindowTest, RejectedPhotosGoToTheTrashAfterOneQuestionAndComeBack)
{
    for (int i : { 2, 5 })
        Form->Culling().Marks().Write({ { Photo(i) } }, { RejectedRating, {}, {} });
    Idle();
    // Hidden by the filter, they still go.
    Form->Filters().Bar().Rejects().setCurrentIndex(int(TRejectFilter::Hidden));
    Idle();
    // Refused the first time, confirmed the second.
    Questions->Trash = { false, true };
    Trigger("culling.trashRejected");
    // Six photos and the two sidecars that rejecting created.
    EXPECT_EQ(Entries(Shoot.path()).size(), 8) << "not confirmed";
    Trigger("culling.trashRejected");
    EXPECT_EQ(Questions->Asked, QStringList({ "trash 2 rejected", "trash 2 rejected" }));
    EXPECT_EQ(Trashed(), QStringList({ "p2.jpg", "p2.xmp", "p5.jpg", "p5.xmp" })) << "with their sidecars";
    // One undo brings back all four files, and the sidecar returned with p5.jpg still makes it a
    // rejected photo.
    Trigger("edit.undo");
    EXPECT_TRUE(Trashed().isEmpty());
    EXPECT_EQ(Entries(Shoot.path()).size(), 8);
    EXPECT_TRUE(MarksOf(5).Rejected());
}

TEST_F(CullingWindowTest, FolderKeysCopyOrMoveWithTheFileCommandsRules)
{
    QTemporaryDir keepers, seconds;
    // By position: the first folder belongs to key 1, key 2 gets none, and the third belongs to
    // key 3.
    Questions->Folders = QStringList { keepers.path(), {}, seconds.path() };
    Trigger("folderKeys.assign");
    EXPECT_FALSE(Item("folderKeys.2")->isEnabled()) << "a key without a folder";
    // The list counts from 0, so key 3 is at index 2. The path is cleaned before comparing, as the
    // settings hold it in that form.
    EXPECT_EQ(Written<TFolderKeySettings>(Form->FolderKeys()).Folders.value(2), QDir::cleanPath(seconds.path()));

    Select(QStringLiteral("p1.jpg"));
    // Without moving on, the keys that follow all act on p1.jpg.
    Item("culling.nextAfterMark")->trigger();
    // The rating creates the sidecar that the copies and the move below have to take along.
    Key(Qt::Key_4);
    Key(Qt::Key_1, Qt::ShiftModifier);
    EXPECT_EQ(ReadAll(keepers.filePath(QStringLiteral("p1.jpg"))), ReadAll(Photo(1))) << "a copy";
    EXPECT_EQ(ReadMarks(keepers.filePath(QStringLiteral("p1.jpg")), TSidecarNaming::BaseName).Rating, 4) << "with its sidecar";
    // Again: the name is taken, and both are kept.
    EditQuestions->Taken = TNameTakenAnswer::KeepBoth;
    Key(Qt::Key_1, Qt::ShiftModifier);
    // Asked once for the photo and not again for its sidecar, which takes the same new number.
    EXPECT_EQ(EditQuestions->Asked, QStringList { "taken p1.jpg" });
    EXPECT_EQ(Entries(keepers.path()), QStringList({ "p1 (2).jpg", "p1 (2).xmp", "p1.jpg", "p1.xmp" }));
    // Removes the second pair only; the first copy was a command of its own.
    Trigger("edit.undo");
    EXPECT_EQ(Entries(keepers.path()), QStringList({ "p1.jpg", "p1.xmp" }));

    // Moved, when told so.
    Trigger("folderKeys.move");
    // The same kind of key as before, now moving: photo and sidecar leave the folder together, and
    // the list falls from six to five.
    Key(Qt::Key_3, Qt::ShiftModifier);
    EXPECT_FALSE(QFileInfo::exists(Photo(1)));
    EXPECT_EQ(Entries(seconds.path()), QStringList({ "p1.jpg", "p1.xmp" }));
    EXPECT_EQ(Listed().size(), 5);
    Trigger("edit.undo");
    EXPECT_TRUE(QFileInfo::exists(Photo(1)) && QFileInfo::exists(Sidecar(1)));
    EXPECT_TRUE(Entries(seconds.path()).isEmpty());
}
