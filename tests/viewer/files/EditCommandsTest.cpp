// SPDX-License-Identifier: GPL-2.0-or-later
// The edit menu in the window: turning and saving the picture shown, the question before a
// changed picture is left, the trash, renaming, copying and moving, the grid's selection, paste.
// The questions are answered by the test, in the order they come.

#include "app/Commands.h"
#include "browse/BrowseController.h"
#include "color/Orientation.h"
#include "files/EditCommands.h"
#include "files/EditQuestions.h"
#include "files/FileFixtures.h"
#include "HostFixtures.h"
#include "files/SafeWrite.h"
#include "JPEGImage.h"
#include "JPEGMetadata.h"
#include "picture/ShownPicture.h"
#include "thumbnails/ThumbnailView.h"
#include "ViewerFixtures.h"
#include "window/FileCtrls.h"
#include "window/Form1.h"
#include "window/StatusLine.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTest>
#include <deque>
#include <gtest/gtest.h>

namespace {

// Answers in the order asked; what was asked is noted. A question without an answer left fails
// the test and cancels.
class TScriptedQuestions : public TEditQuestions {
public:
    QStringList Asked;
    std::deque<TLeaveAnswer> Leave;
    bool AlwaysSave = false;
    std::deque<std::optional<TEdgePolicy>> Edges;
    TEdgeLoss LossAsked;
    std::deque<bool> Trash;
    bool NeverAskTrash = false;
    std::deque<bool> Delete;
    std::deque<TPairAnswer> Pairs;
    std::deque<QString> Folders;
    QStringList RecentOffered;
    std::deque<std::optional<QString>> Names;
    QStringList Problems;
    std::deque<bool> NotAPicture;
    std::deque<TNameTakenAnswer> Taken;
    std::deque<std::optional<TSaveAsChoice>> SaveAs;
    std::deque<bool> OfferedSaveAs;

    TLeaveAnswer AskLeave(const QString& name, bool& saveWithoutAsking) override
    {
        Asked << QStringLiteral("leave ") + name;
        saveWithoutAsking = AlwaysSave;
        return Next(Leave, TLeaveAnswer::Cancel);
    }
    std::optional<TEdgePolicy> AskEdges(const QString& name, const TEdgeLoss& loss, bool tagOnly) override
    {
        Asked << QStringLiteral("edges %1 %2").arg(name, tagOnly ? QStringLiteral("tag or trim") : QStringLiteral("trim"));
        LossAsked = loss;
        return Next(Edges, std::optional<TEdgePolicy>());
    }
    bool ConfirmTrash(const QStringList& names, bool& dontAskAgain) override
    {
        Asked << QStringLiteral("trash ") + names.join(u',');
        dontAskAgain = NeverAskTrash;
        return Next(Trash, false);
    }
    bool ConfirmDelete(const QStringList& names) override
    {
        Asked << QStringLiteral("delete ") + names.join(u',');
        return Next(Delete, false);
    }
    TPairAnswer AskPairPart(TPairCommand command, const QStringList& names, int pairs, const QString& other,
        bool& dontAskAgain) override
    {
        const char* const commands[] = { "trash", "delete", "copy", "move" };
        Asked << QStringLiteral("%1 %2: %3 with %4").arg(QString::fromLatin1(commands[int(command)]), names.join(u','))
                     .arg(pairs)
                     .arg(other);
        dontAskAgain = NeverAskTrash;
        return Next(Pairs, TPairAnswer { .Cancelled = true });
    }
    QString AskFolder(bool move, const QStringList& recentFolders) override
    {
        Asked << (move ? QStringLiteral("move to") : QStringLiteral("copy to"));
        RecentOffered = recentFolders;
        return Next(Folders, QString());
    }
    std::optional<QString> AskNewName(const QString& name, const QString& problem) override
    {
        Asked << QStringLiteral("rename ") + name;
        Problems << problem;
        return Next(Names, std::optional<QString>());
    }
    bool ConfirmNotAPicture(const QString& newName) override
    {
        Asked << QStringLiteral("not a picture ") + newName;
        return Next(NotAPicture, false);
    }
    TNameTakenAnswer AskNameTaken(const QString& path, bool) override
    {
        Asked << QStringLiteral("taken ") + QFileInfo(path).fileName();
        return Next(Taken, TNameTakenAnswer::Cancel);
    }
    bool OfferSaveAs(const QString& reason) override
    {
        Asked << QStringLiteral("save as instead: ") + reason;
        return Next(OfferedSaveAs, false);
    }
    std::optional<TSaveAsChoice> AskSaveAs(const QString& suggestedPath, bool, const TSaveAsOptions&) override
    {
        Asked << QStringLiteral("save as ") + QFileInfo(suggestedPath).fileName();
        return Next(SaveAs, std::optional<TSaveAsChoice>());
    }

private:
    template <typename T>
    T Next(std::deque<T>& answers, T none)
    {
        if (answers.empty()) {
            ADD_FAILURE() << "not expected: " << Asked.last().toStdString();
            return none;
        }
        T answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

TOrientation TagOf(const QString& path)
{
    const QByteArray bytes = ReadAll(path);
    return OrientationOf(ReadPictureMetadata(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())).Orientation);
}

class EditCommandsTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        WriteJpeg(Folder.filePath(QStringLiteral("turn.jpg")), TestPattern(64, 48), TJpegKind::Baseline);
        WriteJpeg(Folder.filePath(QStringLiteral("turn-odd.jpg")), TestPattern(61, 45), TJpegKind::Baseline);
        Form->FileListBox1->Update();
        auto questions = std::make_unique<TScriptedQuestions>();
        Questions = questions.get();
        Form->Edits().SetQuestions(std::move(questions));
        ASSERT_TRUE(Home.isValid());
    }

    TEditCommands& Edits() const { return Form->Edits(); }
    QAction* Item(const char* id) const { return Form->Command(QString::fromLatin1(id)); }
    void Trigger(QAction* item)
    {
        ASSERT_TRUE(item->isEnabled()) << item->text().toStdString();
        item->trigger();
        Settle();
    }
    QString Shown() const { return QFileInfo(Form->Shown().Path()).fileName(); }
    QString Selected() const { return QFileInfo(Form->FileListBox1->FileName()).fileName(); }
    QString StatusName() const { return Form->StatusLine1->Texts().Name; }
    QStringList Trashed() const { return Entries(Home.filePath(QStringLiteral("data/Trash/files"))); }

    TScriptedQuestions* Questions = nullptr;
    QTemporaryDir Home;
    EnvironmentGuard HomeGuard { "HOME", QFile::encodeName(Home.path()) };
    EnvironmentGuard DataGuard { "XDG_DATA_HOME", QFile::encodeName(Home.filePath(QStringLiteral("data"))) };
};

} // namespace

TEST_F(EditCommandsTest, TheEditMenuHasItsItemsKeysAndPlaces)
{
    const struct {
        QAction* Item;
        const char* Caption;
        QKeySequence Shortcut;
        bool InGrid;
    } items[] = {
        { Item("edit.undo"), "&Geri Al", QKeySequence(Qt::CTRL | Qt::Key_Z), true },
        { Item("edit.rotateRight"), "&Sağa Döndür", QKeySequence(Qt::CTRL | Qt::Key_R), true },
        { Item("edit.rotateLeft"), "S&ola Döndür", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R), true },
        { Item("edit.flipHorizontal"), "&Yatay Çevir", QKeySequence(), true },
        { Item("edit.flipVertical"), "&Dikey Çevir", QKeySequence(), true },
        { Item("edit.applyOrientation"), "&EXIF Yönünü Uygula", QKeySequence(), false },
        { Item("edit.save"), "&Kaydet", QKeySequence(Qt::CTRL | Qt::Key_S), false },
        { Item("edit.saveAs"), "&Farklı Kaydet...", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), false },
        { Item("edit.copy"), "Ko&pyala", QKeySequence(Qt::CTRL | Qt::Key_C), true },
        { Item("edit.copyPath"), "Yolu Kopya&la", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C), true },
        { Item("edit.paste"), "Yapış&tır", QKeySequence(Qt::CTRL | Qt::Key_V), false },
        { Item("edit.rename"), "Yeniden Adla&ndır...", QKeySequence(Qt::Key_F2), true },
        { Item("edit.copyToFolder"), "Klasö&re Kopyala...", QKeySequence(Qt::Key_F7), true },
        { Item("edit.moveToFolder"), "Klasöre Ta&şı...", QKeySequence(Qt::Key_F8), true },
        { Item("edit.trash"), "Çöpe T&aşı", QKeySequence(Qt::Key_Delete), true },
        { Item("edit.delete"), "Kalıcı Olarak S&il", QKeySequence(Qt::SHIFT | Qt::Key_Delete), true },
    };
    EXPECT_EQ(Form->Menu("edit")->title(), QString::fromUtf8("Dü&zen"));
    for (const auto& i : items) {
        SCOPED_TRACE(i.Caption);
        EXPECT_EQ(i.Item->text(), QString::fromUtf8(i.Caption));
        EXPECT_EQ(i.Item->shortcut(), i.Shortcut);
        EXPECT_TRUE(Form->Menu("edit")->actions().contains(i.Item));
        EXPECT_EQ(Form->Browse().Grid().actions().contains(i.Item), i.InGrid);
    }
    EXPECT_TRUE(Form->Image1->actions().contains(Item("edit.rotateRight"))) << "in the picture area's context menu";
    EXPECT_FALSE(Item("edit.undo")->isEnabled());
    EXPECT_FALSE(Item("edit.save")->isEnabled());
}

TEST_F(EditCommandsTest, ATurnShowsAtOnceIsSavedIntoTheFileAndTakenBack)
{
    const QString path = Folder.filePath(QStringLiteral("turn.jpg"));
    const QByteArray original = ReadAll(path);
    Select(QStringLiteral("turn.jpg"));
    const QSize before = Form->Image1->size();
    const int decodes = Decodes;
    Trigger(Item("edit.rotateRight"));
    EXPECT_EQ(Form->Image1->size(), before.transposed()) << "the turn shows at once";
    EXPECT_EQ(Decodes, decodes) << "from what was decoded";
    EXPECT_EQ(StatusName(), QStringLiteral("turn.jpg (not saved)"));
    EXPECT_EQ(ReadAll(path), original);

    Trigger(Item("edit.save"));
    EXPECT_TRUE(Questions->Asked.isEmpty()) << "whole blocks turn without a question";
    EXPECT_EQ(TagOf(path), orNormal);
    TJPEGImage saved;
    saved.ReadFromFile(path);
    EXPECT_EQ(QSize(saved.Width(), saved.Height()), QSize(48, 64)) << "the pixels turned";
    EXPECT_EQ(StatusName(), QStringLiteral("turn.jpg"));
    EXPECT_EQ(Form->Image1->size(), before.transposed());

    Trigger(Item("edit.undo"));
    EXPECT_EQ(ReadAll(path), original) << "the file as it was";
    EXPECT_FALSE(Form->Edits().Editor().IsModified());
    EXPECT_EQ(Form->Image1->size(), before);
}

TEST_F(EditCommandsTest, AChangedPictureIsLeftOnlyOnceSavedOrDropped)
{
    Select(QStringLiteral("turn.jpg"));
    Trigger(Item("edit.rotateLeft"));

    Questions->Leave = { TLeaveAnswer::Cancel };
    Select(QStringLiteral("baseline.jpg"));
    EXPECT_EQ(Questions->Asked, QStringList { QStringLiteral("leave turn.jpg") });
    EXPECT_EQ(Shown(), QStringLiteral("turn.jpg"));
    EXPECT_EQ(Selected(), QStringLiteral("turn.jpg")) << "the list keeps the picture shown";
    EXPECT_TRUE(Form->Edits().Editor().IsModified());

    // Closing the window asks too, and cancelling keeps it open.
    Questions->Leave = { TLeaveAnswer::Cancel };
    EXPECT_FALSE(Form->close());
    EXPECT_TRUE(Form->isVisible());

    const QByteArray untouched = ReadAll(Folder.filePath(QStringLiteral("turn.jpg")));
    Questions->Leave = { TLeaveAnswer::Discard };
    Select(QStringLiteral("baseline.jpg"));
    EXPECT_EQ(Shown(), QStringLiteral("baseline.jpg"));
    EXPECT_EQ(ReadAll(Folder.filePath(QStringLiteral("turn.jpg"))), untouched);

    // Saved, and from then on without the question.
    Trigger(Item("edit.rotateRight"));
    Questions->Leave = { TLeaveAnswer::Save };
    Questions->AlwaysSave = true;
    Select(QStringLiteral("turn.jpg"));
    EXPECT_EQ(Shown(), QStringLiteral("turn.jpg"));
    EXPECT_TRUE(Item("edit.saveWithoutAsking")->isChecked());
    TJPEGImage saved;
    saved.ReadFromFile(Folder.filePath(QStringLiteral("baseline.jpg")));
    EXPECT_EQ(saved.Width(), 48);
    Questions->Asked.clear();
    Trigger(Item("edit.rotateRight"));
    Select(QStringLiteral("baseline.jpg"));
    EXPECT_TRUE(Questions->Asked.isEmpty());
    saved.ReadFromFile(Folder.filePath(QStringLiteral("turn.jpg")));
    EXPECT_EQ(saved.Width(), 48);
    EXPECT_TRUE(Edits().Settings().SaveWithoutAsking) << "remembered";
}

TEST_F(EditCommandsTest, ATurnThatCannotMoveWholeBlocksAsksAndTheTagKeepsThePixels)
{
    const QString path = Folder.filePath(QStringLiteral("turn-odd.jpg"));
    const QByteArray original = ReadAll(path);
    Select(QStringLiteral("turn-odd.jpg"));
    Trigger(Item("edit.rotateRight"));
    Questions->Edges = { std::nullopt };
    Trigger(Item("edit.save"));
    EXPECT_EQ(Questions->Asked, QStringList { QStringLiteral("edges turn-odd.jpg tag or trim") });
    EXPECT_EQ(Questions->LossAsked, TrimLoss(original, orRotate90));
    EXPECT_EQ(ReadAll(path), original) << "cancelled";
    EXPECT_TRUE(Form->Edits().Editor().IsModified());

    Questions->Edges = { TEdgePolicy::TagOnly };
    Trigger(Item("edit.save"));
    EXPECT_EQ(TagOf(path), orRotate90);
    TJPEGImage saved;
    saved.ReadFromFile(path);
    EXPECT_EQ(QSize(saved.Width(), saved.Height()), QSize(61, 45)) << "every pixel kept as stored";
    EXPECT_EQ(Form->Shown().FullSize(), QSize(45, 61)) << "shown upright by its tag";
}

TEST_F(EditCommandsTest, TheTrashTakesTheFileShowsTheNextAndGivesItBack)
{
    Select(QStringLiteral("baseline.jpg"));
    const int row = Form->FileListBox1->SelectedRow();
    const QString next = QFileInfo(Form->FileListBox1->PathOf(row + 1)).fileName();
    Questions->Trash = { true };
    Trigger(Item("edit.trash"));
    EXPECT_EQ(Questions->Asked, QStringList { QStringLiteral("trash baseline.jpg") });
    EXPECT_FALSE(QFileInfo::exists(Folder.filePath(QStringLiteral("baseline.jpg"))));
    EXPECT_EQ(Trashed(), QStringList { QStringLiteral("baseline.jpg") });
    EXPECT_EQ(Shown(), next) << "the next picture";
    EXPECT_EQ(Form->FileListBox1->RowOf(QStringLiteral("baseline.jpg")), -1);

    Trigger(Item("edit.undo"));
    EXPECT_TRUE(QFileInfo::exists(Folder.filePath(QStringLiteral("baseline.jpg"))));
    EXPECT_TRUE(Trashed().isEmpty());
    EXPECT_EQ(Shown(), QStringLiteral("baseline.jpg")) << "shown again";

    // No more questions once the user said so; deleting for good always asks, naming the file.
    Questions->Trash = { true };
    Questions->NeverAskTrash = true;
    Trigger(Item("edit.trash"));
    EXPECT_FALSE(Item("edit.confirmTrash")->isChecked());
    Select(QStringLiteral("picture.bmp"));
    Questions->Asked.clear();
    Trigger(Item("edit.trash"));
    EXPECT_TRUE(Questions->Asked.isEmpty());
    EXPECT_EQ(Trashed().size(), 2);
    Select(QStringLiteral("turn.jpg"));
    Questions->Delete = { false, true };
    Trigger(Item("edit.delete"));
    EXPECT_TRUE(QFileInfo::exists(Folder.filePath(QStringLiteral("turn.jpg")))) << "not confirmed";
    Trigger(Item("edit.delete"));
    EXPECT_EQ(Questions->Asked, QStringList({ QStringLiteral("delete turn.jpg"), QStringLiteral("delete turn.jpg") }));
    EXPECT_FALSE(QFileInfo::exists(Folder.filePath(QStringLiteral("turn.jpg"))));
    EXPECT_EQ(Trashed().size(), 2) << "gone for good, not into the trash";
}

TEST_F(EditCommandsTest, RenamingKeepsThePictureAndRefusesANameThatCannotBeUsed)
{
    Select(QStringLiteral("turn.jpg"));
    const int decodes = Decodes;
    Questions->Names = { QStringLiteral("turn-odd.jpg"), QStringLiteral("a/b.jpg"), QStringLiteral("renamed.jpg") };
    Trigger(Item("edit.rename"));
    ASSERT_EQ(Questions->Problems.size(), 3);
    EXPECT_TRUE(Questions->Problems[0].isEmpty());
    EXPECT_TRUE(Questions->Problems[1].contains(QLatin1String("already exists"))) << Questions->Problems[1].toStdString();
    EXPECT_TRUE(Questions->Problems[2].contains(QLatin1String("/"))) << Questions->Problems[2].toStdString();
    EXPECT_TRUE(QFileInfo::exists(Folder.filePath(QStringLiteral("renamed.jpg"))));
    EXPECT_FALSE(QFileInfo::exists(Folder.filePath(QStringLiteral("turn.jpg"))));
    EXPECT_EQ(Shown(), QStringLiteral("renamed.jpg"));
    EXPECT_EQ(Selected(), QStringLiteral("renamed.jpg"));
    EXPECT_EQ(Decodes, decodes) << "nothing read again";

    Trigger(Item("edit.undo"));
    EXPECT_TRUE(QFileInfo::exists(Folder.filePath(QStringLiteral("turn.jpg"))));
    EXPECT_EQ(Shown(), QStringLiteral("turn.jpg"));
    EXPECT_EQ(Selected(), QStringLiteral("turn.jpg"));
}

// A name that is no picture's is asked about, as the file would leave the lists; declined, the
// name is asked for again. Another picture extension, in any case, is no question.
TEST_F(EditCommandsTest, RenamingAwayThePictureExtensionIsAskedAbout)
{
    Select(QStringLiteral("turn.jpg"));
    Questions->Names = { QStringLiteral("turn.txt"), QStringLiteral("turn.PNG") };
    Questions->NotAPicture = { false };
    Trigger(Item("edit.rename"));
    EXPECT_EQ(Questions->Asked, QStringList({ "rename turn.jpg", "not a picture turn.txt", "rename turn.txt" }));
    EXPECT_TRUE(QFileInfo::exists(Folder.filePath(QStringLiteral("turn.PNG"))));

    Questions->Asked.clear();
    Questions->Names = { QStringLiteral("turn") };
    Questions->NotAPicture = { true };
    Trigger(Item("edit.rename"));
    EXPECT_EQ(Questions->Asked, QStringList({ "rename turn.PNG", "not a picture turn" }));
    EXPECT_TRUE(QFileInfo::exists(Folder.filePath(QStringLiteral("turn"))));
    EXPECT_EQ(Form->FileListBox1->RowOf(QStringLiteral("turn")), -1) << "no longer listed";
}

TEST_F(EditCommandsTest, CopiesAndMovesToAFolderAskBeforeANameIsTaken)
{
    QTemporaryDir other;
    const QString source = Folder.filePath(QStringLiteral("turn.jpg"));
    Select(QStringLiteral("turn.jpg"));
    Questions->Folders = { other.path(), other.path(), other.path() };
    Trigger(Item("edit.copyToFolder"));
    EXPECT_EQ(ReadAll(other.filePath(QStringLiteral("turn.jpg"))), ReadAll(source));

    // The name is taken now: both kept, or the one there replaced (into the trash).
    WriteFile(other.filePath(QStringLiteral("turn.jpg")), "theirs");
    Questions->Taken = { TNameTakenAnswer::KeepBoth, TNameTakenAnswer::Replace };
    Trigger(Item("edit.copyToFolder"));
    EXPECT_EQ(ReadAll(other.filePath(QStringLiteral("turn (2).jpg"))), ReadAll(source));
    EXPECT_EQ(ReadAll(other.filePath(QStringLiteral("turn.jpg"))), "theirs");
    Trigger(Item("edit.copyToFolder"));
    EXPECT_EQ(ReadAll(other.filePath(QStringLiteral("turn.jpg"))), ReadAll(source));
    EXPECT_EQ(Trashed(), QStringList { QStringLiteral("turn.jpg") });
    Trigger(Item("edit.undo"));
    EXPECT_EQ(ReadAll(other.filePath(QStringLiteral("turn.jpg"))), "theirs") << "the replaced file is back";
    EXPECT_EQ(QDir(other.path()).entryList(QDir::Files).size(), 2);
    EXPECT_EQ(Questions->RecentOffered, QStringList { QDir::cleanPath(other.path()) }) << "the folder chosen last first";

    const QByteArray bytes = ReadAll(source);
    QTemporaryDir target;
    Questions->Folders = { target.path() };
    Trigger(Item("edit.moveToFolder"));
    EXPECT_FALSE(QFileInfo::exists(source));
    EXPECT_EQ(ReadAll(target.filePath(QStringLiteral("turn.jpg"))), bytes);
    EXPECT_NE(Shown(), QStringLiteral("turn.jpg")) << "the next picture of the folder is shown";
    Trigger(Item("edit.undo"));
    EXPECT_EQ(ReadAll(source), bytes);
    EXPECT_TRUE(Entries(target.path()).isEmpty());
    EXPECT_EQ(Edits().Settings().RecentFolders.value(0), QDir::cleanPath(target.path()));
}

TEST_F(EditCommandsTest, InTheGridTheCommandsActOnTheThumbnailsSelected)
{
    Select(QStringLiteral("turn-odd.jpg"));
    Form->Browse().SetGrid(true);
    TThumbnailView& grid = Form->Browse().Grid();
    const int odd = Form->FileListBox1->RowOf(QStringLiteral("turn-odd.jpg"));
    ASSERT_EQ(Form->FileListBox1->RowOf(QStringLiteral("turn.jpg")), odd + 1);
    QTest::keyClick(&grid, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(grid.Selection(), QList<int>({ odd, odd + 1 }));

    const QByteArray oddBefore = ReadAll(Folder.filePath(QStringLiteral("turn-odd.jpg")));
    const QByteArray turnBefore = ReadAll(Folder.filePath(QStringLiteral("turn.jpg")));
    Trigger(Item("edit.rotateRight"));
    Form->FileListBox1->Refresh();
    EXPECT_EQ(grid.Selection(), QList<int>({ odd, odd + 1 })) << "still selected when the folder is read again";
    EXPECT_EQ(TagOf(Folder.filePath(QStringLiteral("turn-odd.jpg"))), orRotate90) << "by its tag: partial blocks";
    TJPEGImage turned;
    turned.ReadFromFile(Folder.filePath(QStringLiteral("turn.jpg")));
    EXPECT_EQ(turned.Width(), 48) << "its pixels: whole blocks";
    Trigger(Item("edit.undo"));
    EXPECT_EQ(ReadAll(Folder.filePath(QStringLiteral("turn-odd.jpg"))), oddBefore);
    EXPECT_EQ(ReadAll(Folder.filePath(QStringLiteral("turn.jpg"))), turnBefore);

    Questions->Trash = { true };
    Trigger(Item("edit.trash"));
    EXPECT_EQ(Questions->Asked.value(0).count(u','), 1) << "both named";
    EXPECT_EQ(Trashed().size(), 2);
    EXPECT_TRUE(Form->Browse().GridShown());
}

namespace {

// A photo kept as a RAW file and a JPEG, with the sidecars of each and of their stem, shown.
class PairCommandsTest : public EditCommandsTest {
protected:
    void SetUp() override
    {
        EditCommandsTest::SetUp();
        WriteJpeg(Folder.filePath(QStringLiteral("IMG.JPG")), TestPattern(32, 24), TJpegKind::Baseline);
        for (const char* name : { "IMG.CR2", "IMG.JPG.xmp", "IMG.CR2.xmp", "IMG.xmp" })
            WriteFile(Folder.filePath(QString::fromLatin1(name)), name);
        Form->FileListBox1->Update();
        Select(QStringLiteral("IMG.JPG"));
    }
    // The folder's entries of the photo named (its stem and a space or a dot).
    static QStringList PhotoIn(const QString& folder, const QString& stem = QStringLiteral("IMG"))
    {
        QStringList names = Entries(folder);
        names.removeIf([&](const QString& name) {
            return !name.startsWith(stem + u'.') && !name.startsWith(stem + QStringLiteral(" ("));
        });
        return names;
    }
    // The bytes of each file are its own name: none was changed.
    void ExpectWhole(const QString& folder) const
    {
        for (const QString& name : PhotoIn(folder)) {
            if (!name.endsWith(QLatin1String(".JPG"))) {
                EXPECT_EQ(ReadAll(QDir(folder).filePath(name)), name.toUtf8()) << name.toStdString();
            }
        }
    }
    bool Paired() const { return !Form->FileListBox1->CompanionOf(Form->FileListBox1->RowOf(QStringLiteral("IMG.JPG"))).isEmpty(); }

    const QStringList All { QStringLiteral("IMG.CR2"), QStringLiteral("IMG.CR2.xmp"), QStringLiteral("IMG.JPG"),
        QStringLiteral("IMG.JPG.xmp"), QStringLiteral("IMG.xmp") };
};

} // namespace

// The trash asks which files of the pair go (its confirmation too): both go with every sidecar,
// or the RAW with its own, the stem's sidecar staying with the JPEG; undo brings back all. A
// fault at the second file leaves the photo whole, and the error says why.
TEST_F(PairCommandsTest, TheTrashTakesBothOrOneAndUndoBringsThemBack)
{
    Questions->Pairs = { TPairAnswer { .Part = TPairPart::Both } };
    Trigger(Item("edit.trash"));
    EXPECT_EQ(Questions->Asked, QStringList { QStringLiteral("trash IMG.JPG: 1 with JPEG") });
    EXPECT_EQ(Trashed(), All);
    EXPECT_TRUE(PhotoIn(Folder.path()).isEmpty());
    EXPECT_NE(Shown(), QStringLiteral("IMG.JPG"));
    Trigger(Item("edit.undo"));
    EXPECT_EQ(PhotoIn(Folder.path()), All);
    EXPECT_TRUE(Trashed().isEmpty());
    ExpectWhole(Folder.path());
    EXPECT_EQ(Shown(), QStringLiteral("IMG.JPG"));
    EXPECT_TRUE(Paired());

    Questions->Pairs = { TPairAnswer { .Part = TPairPart::Raw } };
    Trigger(Item("edit.trash"));
    EXPECT_EQ(Trashed(), (QStringList { QStringLiteral("IMG.CR2"), QStringLiteral("IMG.CR2.xmp") }));
    EXPECT_EQ(Shown(), QStringLiteral("IMG.JPG"));
    EXPECT_FALSE(Paired()) << "the JPEG alone";
    Trigger(Item("edit.undo"));
    EXPECT_EQ(PhotoIn(Folder.path()), All);
    EXPECT_TRUE(Paired());

    Questions->Asked.clear();
    Questions->Pairs = { TPairAnswer { .Part = TPairPart::Both }, TPairAnswer { .Cancelled = true } };
    {
        const TWriteFaultGuard fault(TWriteStep::Trash, EIO, 1, 1);
        Trigger(Item("edit.trash"));
    }
    EXPECT_EQ(PhotoIn(Folder.path()), All);
    EXPECT_TRUE(Trashed().isEmpty());
    ExpectWhole(Folder.path());
    ASSERT_EQ(Errors.size(), 1);
    EXPECT_TRUE(Errors[0].contains(QLatin1String("IMG.CR2"))) << Errors[0].toStdString();
    EXPECT_EQ(Shown(), QStringLiteral("IMG.JPG"));
    EXPECT_FALSE(Item("edit.undo")->isEnabled()) << "nothing to take back";
    Trigger(Item("edit.trash"));
    EXPECT_EQ(PhotoIn(Folder.path()), All) << "cancelled";

    // Without the question, both go.
    Item("edit.confirmTrash")->trigger();
    Trigger(Item("edit.trash"));
    EXPECT_EQ(Trashed(), All);
}

// Deleting asks as its confirmation; the JPEG alone goes with its sidecar, the RAW stays.
TEST_F(PairCommandsTest, DeletingTakesThePartAnswered)
{
    Questions->Pairs = { TPairAnswer { .Cancelled = true }, TPairAnswer { .Part = TPairPart::Other } };
    Trigger(Item("edit.delete"));
    EXPECT_EQ(PhotoIn(Folder.path()), All);
    Trigger(Item("edit.delete"));
    EXPECT_EQ(Questions->Asked.value(1), QStringLiteral("delete IMG.JPG: 1 with JPEG"));
    EXPECT_EQ(PhotoIn(Folder.path()), (QStringList { QStringLiteral("IMG.CR2"), QStringLiteral("IMG.CR2.xmp"), QStringLiteral("IMG.xmp") }));
    EXPECT_TRUE(Trashed().isEmpty());
    EXPECT_NE(Shown(), QStringLiteral("IMG.JPG"));
}

// Copies and moves take the pair and its sidecars: a name taken there gives every file the same
// new number; a fault at the second file of a move leaves it all in place; undo takes back all.
TEST_F(PairCommandsTest, CopiesAndMovesTakeThePhotoWhole)
{
    QTemporaryDir other;
    Questions->Pairs = { TPairAnswer { .Part = TPairPart::Both }, TPairAnswer { .Part = TPairPart::Both } };
    Questions->Folders = { other.path(), other.path() };
    Trigger(Item("edit.copyToFolder"));
    EXPECT_EQ(Questions->Asked.value(0), QStringLiteral("copy IMG.JPG: 1 with JPEG"));
    EXPECT_EQ(PhotoIn(other.path()), All);
    EXPECT_EQ(PhotoIn(Folder.path()), All);
    ExpectWhole(other.path());

    Questions->Taken = { TNameTakenAnswer::KeepBoth };
    Trigger(Item("edit.copyToFolder"));
    EXPECT_EQ(Questions->Asked.value(4), QStringLiteral("taken IMG.JPG"));
    EXPECT_EQ(PhotoIn(other.path(), QStringLiteral("IMG (2)")),
        (QStringList { QStringLiteral("IMG (2).CR2"), QStringLiteral("IMG (2).CR2.xmp"), QStringLiteral("IMG (2).JPG"),
            QStringLiteral("IMG (2).JPG.xmp"), QStringLiteral("IMG (2).xmp") }));
    Trigger(Item("edit.undo"));
    EXPECT_EQ(Entries(other.path()), All) << "the second copies went to the trash";

    QTemporaryDir target;
    Questions->Pairs = { TPairAnswer { .Part = TPairPart::Both }, TPairAnswer { .Part = TPairPart::Both } };
    Questions->Folders = { target.path(), target.path() };
    {
        const TWriteFaultGuard fault(TWriteStep::Move, ENOSPC, 1, 1);
        Trigger(Item("edit.moveToFolder"));
    }
    EXPECT_EQ(PhotoIn(Folder.path()), All);
    EXPECT_TRUE(Entries(target.path()).isEmpty());
    EXPECT_EQ(Errors.size(), 1);
    EXPECT_EQ(Shown(), QStringLiteral("IMG.JPG"));

    Trigger(Item("edit.moveToFolder"));
    EXPECT_EQ(Entries(target.path()), All);
    EXPECT_TRUE(PhotoIn(Folder.path()).isEmpty());
    Trigger(Item("edit.undo"));
    EXPECT_EQ(PhotoIn(Folder.path()), All);
    EXPECT_TRUE(Entries(target.path()).isEmpty());
    ExpectWhole(Folder.path());
}

// Renaming takes the pair and its sidecars without a question, refuses a name one of them cannot
// take, and is taken back whole, also after a fault in its undo.
TEST_F(PairCommandsTest, RenamingRenamesThePhotoWhole)
{
    WriteFile(Folder.filePath(QStringLiteral("taken.CR2")), "another RAW");
    Questions->Names = { QStringLiteral("taken.JPG"), QStringLiteral("beach.JPG") };
    Trigger(Item("edit.rename"));
    ASSERT_EQ(Questions->Problems.size(), 2);
    EXPECT_TRUE(Questions->Problems[1].contains(QStringLiteral("“taken.CR2” already exists"))) << Questions->Problems[1].toStdString();
    EXPECT_TRUE(PhotoIn(Folder.path()).isEmpty());
    EXPECT_EQ(PhotoIn(Folder.path(), QStringLiteral("beach")),
        (QStringList { QStringLiteral("beach.CR2"), QStringLiteral("beach.CR2.xmp"), QStringLiteral("beach.JPG"),
            QStringLiteral("beach.JPG.xmp"), QStringLiteral("beach.xmp") }));
    EXPECT_EQ(Shown(), QStringLiteral("beach.JPG"));
    EXPECT_EQ(Selected(), QStringLiteral("beach.JPG"));
    EXPECT_EQ(Form->FileListBox1->CompanionOf(Form->FileListBox1->SelectedRow()), Folder.filePath(QStringLiteral("beach.CR2")));

    {
        const TWriteFaultGuard fault(TWriteStep::Move, EIO, 2, 1);
        Trigger(Item("edit.undo"));
    }
    EXPECT_EQ(PhotoIn(Folder.path(), QStringLiteral("beach")).size(), 5) << "a failed undo leaves the rename whole";
    EXPECT_EQ(Errors.size(), 1);
    Trigger(Item("edit.undo"));
    EXPECT_EQ(PhotoIn(Folder.path()), All);
    ExpectWhole(Folder.path());
    EXPECT_EQ(Shown(), QStringLiteral("IMG.JPG"));
    EXPECT_EQ(Selected(), QStringLiteral("IMG.JPG"));
}

TEST_F(EditCommandsTest, APastedPictureIsShownUnsavedAndSavedAsANewFile)
{
    QGuiApplication::clipboard()->setImage(SolidPicture(30, 20, Qt::red));
    Select(QStringLiteral("baseline.jpg"));
    Trigger(Item("edit.paste"));
    EXPECT_TRUE(Form->Shown().Path().isEmpty());
    EXPECT_EQ(Form->Shown().FullSize(), QSize(30, 20));
    EXPECT_EQ(StatusName(), QStringLiteral("Pasted picture (not saved)"));
    EXPECT_FALSE(Form->Scale->isEnabled());

    const QString saved = Folder.filePath(QStringLiteral("pasted.png"));
    Questions->SaveAs = { TSaveAsChoice { saved, { TSaveFormat::Png }, false } };
    Trigger(Item("edit.save"));
    EXPECT_EQ(Questions->Asked, QStringList { QStringLiteral("save as Pasted picture.png") });
    EXPECT_EQ(QImage(saved).pixel(3, 3), qRgb(255, 0, 0));
    EXPECT_EQ(Shown(), QStringLiteral("pasted.png")) << "the new file is shown";
    EXPECT_FALSE(Form->Edits().Editor().IsModified());

    QGuiApplication::clipboard()->clear();
    Trigger(Item("edit.paste"));
    EXPECT_EQ(Shown(), QStringLiteral("pasted.png")) << "nothing to paste";
}

// The edit commands as a capability alone, with a host of the test's own and no window: its rows
// act on the picture shown or on the grid's files, tell the host, and are taken back.
TEST(EditCommandsAlone, ActThroughTheirRowsOnWhatTheHostShows)
{
    QTemporaryDir folder, home;
    const EnvironmentGuard homeGuard { "HOME", QFile::encodeName(home.path()) };
    const EnvironmentGuard dataGuard { "XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))) };
    for (const char* name : { "a.jpg", "b.jpg" })
        WriteJpeg(folder.filePath(QString::fromLatin1(name)), TestPattern(32, 24), TJpegKind::Baseline);
    TFakeHost host(folder.path());
    auto script = std::make_unique<TScriptedQuestions>();
    TScriptedQuestions& questions = *script;
    TEditCommands edits(host, std::move(script));
    TCommandTable table;
    table.Add(edits.Rows());
    const auto run = [&](const char* id) {
        table.UpdateStates();
        QAction* action = table.Action(QString::fromLatin1(id));
        ASSERT_TRUE(action->isEnabled()) << id;
        action->trigger();
    };
    host.OpenFile(folder.filePath(QStringLiteral("a.jpg")));

    questions.Names = { QStringLiteral("c.jpg") };
    run("edit.rename");
    EXPECT_EQ(QFileInfo(host.Shown().Path()).fileName(), QStringLiteral("c.jpg")) << "the picture follows its file";
    EXPECT_EQ(QFileInfo(host.SelectedFile()).fileName(), QStringLiteral("c.jpg")) << "so does the list";
    run("edit.undo");
    EXPECT_EQ(host.Files(), (QStringList { folder.filePath(QStringLiteral("a.jpg")), folder.filePath(QStringLiteral("b.jpg")) }));

    host.Grid = true;
    host.GridFiles = { folder.filePath(QStringLiteral("b.jpg")) };
    questions.Trash = { true };
    run("edit.trash");
    EXPECT_EQ(questions.Asked.last(), QStringLiteral("trash b.jpg")) << "the grid's files, not the picture";
    EXPECT_EQ(Entries(home.filePath(QStringLiteral("data/Trash/files"))), QStringList { QStringLiteral("b.jpg") });
    EXPECT_EQ(host.Count(), 1);
    run("edit.undo");
    EXPECT_EQ(host.Count(), 2) << "back from the trash";
    EXPECT_GT(host.StateChanges, 0);

    // Its own choices are its slice of the settings.
    const int changes = host.SettingsChanges;
    run("edit.confirmTrash");
    EXPECT_FALSE(edits.Settings().ConfirmTrash);
    EXPECT_EQ(host.SettingsChanges, changes + 1);
    EXPECT_FALSE(table.Action(QStringLiteral("edit.confirmTrash"))->isChecked());
}

// A save over a file the user may not change (here the check made to say so) is refused with the
// reason and offers to save the picture as a new file: declined, the change stays; taken, the
// picture goes into the new file. The file itself is never touched.
TEST_F(EditCommandsTest, ASaveOverAFileTheUserMayNotChangeOffersSaveAs)
{
    const QString path = Folder.filePath(QStringLiteral("turn.jpg"));
    const QByteArray original = ReadAll(path);
    Select(QStringLiteral("turn.jpg"));
    Trigger(Item("edit.rotateRight"));
    const TWriteFaultGuard readOnly(TWriteStep::Permission, EACCES);
    const QString offer = QStringLiteral("save as instead: Cannot write “%1”: permission denied").arg(path);

    Questions->OfferedSaveAs = { false };
    Trigger(Item("edit.save"));
    EXPECT_EQ(Questions->Asked, QStringList { offer });
    EXPECT_TRUE(Edits().Editor().IsModified()) << "the change stays";
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join(u'\n').toStdString();

    const QString copy = Folder.filePath(QStringLiteral("turned copy.jpg"));
    Questions->Asked.clear();
    Questions->OfferedSaveAs = { true };
    Questions->SaveAs = { TSaveAsChoice { copy, { TSaveFormat::Jpeg }, true } };
    Trigger(Item("edit.save"));
    EXPECT_EQ(Questions->Asked, (QStringList { offer, QStringLiteral("save as turn.jpg") }));
    EXPECT_EQ(ReadAll(path), original);
    TJPEGImage saved;
    saved.ReadFromFile(copy);
    EXPECT_EQ(QSize(saved.Width(), saved.Height()), QSize(48, 64)) << "the new file has the turn";
    EXPECT_EQ(Shown(), QStringLiteral("turned copy.jpg"));
}
