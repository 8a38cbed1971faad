// SPDX-License-Identifier: GPL-2.0-or-later
// The folder as thumbnails in the window: the grid in the picture's place, the strip under it,
// both moving the file list's selection.

#include "app/Settings.h"
#include "browse/FileOrder.h"
#include "JPEGImage.h"
#include "picture/ShownPicture.h"
#include "thumbnails/ThumbnailService.h"
#include "thumbnails/ThumbnailView.h"
#include "ViewerFixtures.h"
#include "window/Form1.h"
#include "window/StatusLine.h"
#include "browse/Navigation.h"
#include "browse/BrowseController.h"

#include <QAction>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class ThumbnailWindowTest : public WindowTest {
protected:
    QString Selected() const { return QFileInfo(Form->FileListBox1->FileName()).fileName(); }
    QString ShownName() const { return QFileInfo(Form->Shown().Path()).fileName(); }
    int RowOf(const char* name) const { return Form->FileListBox1->RowOf(QString::fromLatin1(name)); }
    bool AllMade() const
    {
        for (int i = 0; i < Form->Browse().Thumbnails().Count(); ++i)
            if (Form->Browse().Thumbnails().Entry(i).State == TThumbnailEntry::Waiting)
                return false;
        return true;
    }
    void Press(QWidget* widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(widget, Qt::Key(key), modifiers);
        Settle();
    }
};

} // namespace

TEST_F(ThumbnailWindowTest, TheGridShowsTheFolderMovesTheSelectionAndShowsThePictureChosen)
{
    Select("baseline.jpg");
    Press(Form.get(), Qt::Key_T, Qt::ControlModifier);
    ASSERT_TRUE(Form->Browse().GridShown());
    EXPECT_FALSE(Form->ScrollBox1->isVisible()) << "the grid takes the picture's place";
    EXPECT_TRUE(Form->Command("browse.grid")->isChecked());
    EXPECT_TRUE(Form->Browse().Grid().hasFocus());
    EXPECT_EQ(Form->Browse().Grid().Count(), Form->FileListBox1->Count());
    EXPECT_EQ(Form->Browse().Grid().Current(), RowOf("baseline.jpg"));
    ASSERT_TRUE(WaitFor([&] { return AllMade(); }));
    EXPECT_EQ(Form->Browse().Thumbnails().Entry(RowOf("PHOTO.JPG")).State, TThumbnailEntry::Ready);
    const TThumbnailEntry& fake = Form->Browse().Thumbnails().Entry(RowOf("fake.jpg"));
    EXPECT_EQ(fake.State, TThumbnailEntry::Failed);
    EXPECT_FALSE(fake.Error.isEmpty()) << "the reason, for the cell's tooltip";

    // The keys move the file list's selection; the picture waits until the grid is left.
    const int decodes = Decodes;
    Press(&Form->Browse().Grid(), Qt::Key_Home);
    EXPECT_EQ(Form->FileListBox1->SelectedRow(), 0);
    Press(&Form->Browse().Grid(), Qt::Key_Right);
    EXPECT_EQ(Form->FileListBox1->SelectedRow(), 1);
    Press(&Form->Browse().Grid(), Qt::Key_End);
    EXPECT_EQ(Form->FileListBox1->SelectedRow(), Form->FileListBox1->Count() - 1);
    Press(&Form->Browse().Grid(), Qt::Key_PageUp);
    EXPECT_LT(Form->FileListBox1->SelectedRow(), Form->FileListBox1->Count() - 1);
    EXPECT_EQ(Decodes, decodes);
    EXPECT_EQ(ShownName(), "baseline.jpg");
    EXPECT_TRUE(Errors.isEmpty()) << "a broken file passed over in the grid shows no error box";

    // Selecting a broken file in the grid: the status bar says why it has no thumbnail.
    Form->Browse().Grid().SetCurrent(RowOf("fake.jpg"));
    Form->FileListBox1->SelectRow(RowOf("fake.jpg"));
    Settle();
    EXPECT_EQ(Form->StatusLine1->Texts().Name, "fake.jpg");
    EXPECT_EQ(Form->StatusLine1->Texts().Message, fake.Error);

    // Enter shows the picture chosen, in place of the grid.
    Press(&Form->Browse().Grid(), Qt::Key_Home);
    Press(&Form->Browse().Grid(), Qt::Key_Return);
    EXPECT_FALSE(Form->Browse().GridShown());
    EXPECT_TRUE(Form->ScrollBox1->isVisible());
    EXPECT_EQ(ShownName(), Selected());
    EXPECT_EQ(Form->Shown().State(), TPictureState::Shown);

    // Esc goes back from the grid, and leaves the picture as it was.
    Press(Form.get(), Qt::Key_T, Qt::ControlModifier);
    ASSERT_TRUE(Form->Browse().GridShown());
    Press(&Form->Browse().Grid(), Qt::Key_Escape);
    EXPECT_FALSE(Form->Browse().GridShown());
    EXPECT_EQ(ShownName(), Selected());
}

TEST_F(ThumbnailWindowTest, GridCellsGrowAndShrinkWithinTheirLimits)
{
    Form->Browse().SetGrid(true);
    Settle();
    const int start = Form->Browse().Grid().CellSize();
    Press(Form.get(), Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_GT(Form->Browse().Grid().CellSize(), start) << "Ctrl++ makes the cells larger, not the zoom";
    const QPoint centre = Form->Browse().Grid().viewport()->rect().center();
    for (int i = 0; i < 20; ++i) {
        QWheelEvent wheel(QPointF(centre), Form->Browse().Grid().viewport()->mapToGlobal(QPointF(centre)), QPoint(), QPoint(0, 120),
            Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(Form->Browse().Grid().viewport(), &wheel);
    }
    EXPECT_EQ(Form->Browse().Grid().CellSize(), TThumbnailView::MaxCellSize);
    EXPECT_EQ(Form->Browse().Thumbnails().Size(), tsXLarge) << "the smallest size of the cache that covers the cell";
    for (int i = 0; i < 20; ++i)
        Press(Form.get(), Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_EQ(Form->Browse().Grid().CellSize(), TThumbnailView::MinCellSize);
    EXPECT_EQ(Form->Browse().Thumbnails().Size(), tsNormal);
    EXPECT_EQ(Written<TBrowseSettings>(Form->Browse()).ThumbnailCellSize, TThumbnailView::MinCellSize);
}

TEST_F(ThumbnailWindowTest, TheStripUnderThePictureShowsThePictureClicked)
{
    Select("baseline.jpg");
    Press(Form.get(), Qt::Key_F9);
    ASSERT_TRUE(Form->Browse().Strip().isVisible());
    EXPECT_TRUE(Form->ScrollBox1->isVisible());
    EXPECT_LE(Form->ScrollBox1->geometry().bottom(), Form->Browse().Strip().geometry().top());
    EXPECT_EQ(Form->Browse().Strip().Current(), RowOf("baseline.jpg"));
    const int row = RowOf("progressive.jpg");
    Form->Browse().Strip().horizontalScrollBar()->setValue(Form->Browse().Strip().horizontalScrollBar()->maximum());
    Settle();
    QTest::mouseClick(Form->Browse().Strip().viewport(), Qt::LeftButton, {}, Form->Browse().Strip().CellRect(row).center());
    Settle();
    EXPECT_EQ(Selected(), "progressive.jpg");
    EXPECT_EQ(ShownName(), "progressive.jpg");
    EXPECT_EQ(Form->Browse().Strip().Current(), row);

    // Not in full screen, and not beside the grid; back when wanted again.
    Form->SetFullScreen(true);
    Settle();
    EXPECT_FALSE(Form->Browse().Strip().isVisible());
    Form->SetFullScreen(false);
    Form->Browse().SetGrid(true);
    Settle();
    EXPECT_FALSE(Form->Browse().Strip().isVisible());
    Form->Browse().SetGrid(false);
    Settle();
    EXPECT_TRUE(Form->Browse().Strip().isVisible());
    Press(Form.get(), Qt::Key_F9);
    EXPECT_FALSE(Form->Browse().Strip().isVisible());
    EXPECT_FALSE(Written<TBrowseSettings>(Form->Browse()).ThumbnailStrip);
}

TEST_F(ThumbnailWindowTest, SpaceAndBackspaceStepPicturesFromTheFileList)
{
    Select("baseline.jpg");
    const int row = Form->FileListBox1->SelectedRow();
    Form->FileListBox1->setFocus();
    Press(Form->FileListBox1, Qt::Key_Space);
    EXPECT_EQ(Form->FileListBox1->SelectedRow(), row + 1);
    EXPECT_EQ(ShownName(), Selected());
    Press(Form->FileListBox1, Qt::Key_Backspace);
    EXPECT_EQ(Form->FileListBox1->SelectedRow(), row);
    Press(Form->FileListBox1, Qt::Key_P);
    EXPECT_EQ(Selected(), "PHOTO.JPG") << "letters still search the list";
}

TEST_F(ThumbnailWindowTest, TheListsAndThePictureFollowTheChosenOrderAndTheFolderOnDisk)
{
    Select("baseline.jpg");
    Form->Browse().SetStrip(true);
    // By size, largest first: the list, the strip and the place in the folder follow.
    Form->Command("browse.sortBySize")->trigger();
    Form->Command("browse.sortDescending")->trigger();
    Settle();
    EXPECT_EQ(Form->FileListBox1->NameOf(0), "PHOTO.JPG");
    EXPECT_EQ(Selected(), "baseline.jpg") << "the selection stays";
    EXPECT_EQ(Form->Browse().Strip().Current(), Form->FileListBox1->SelectedRow());
    EXPECT_EQ(Written<TBrowseSettings>(Form->Browse()).SortKey, int(TSortKey::Size));
    EXPECT_TRUE(Written<TBrowseSettings>(Form->Browse()).SortDescending);

    // A file added appears in the list and the views.
    const int count = Form->FileListBox1->Count();
    WriteJpeg(Folder.filePath("added.jpg"), SolidPicture(30, 20, Qt::blue), TJpegKind::Baseline);
    ASSERT_TRUE(WaitFor([&] { return Form->Browse().Strip().Count() == count + 1; }));
    EXPECT_NE(Form->FileListBox1->RowOf("added.jpg"), -1);

    // The picture shown, rewritten on disk, is shown anew.
    WriteJpeg(Folder.filePath("baseline.jpg"), SolidPicture(48, 32, Qt::green), TJpegKind::Baseline);
    ASSERT_TRUE(WaitFor([&] { return Form->Shown().FullSize() == QSize(48, 32); }));
    EXPECT_EQ(Selected(), "baseline.jpg");

    // Removed, it gives way to its neighbour, which is shown.
    ASSERT_TRUE(QFile::remove(Folder.filePath("baseline.jpg")));
    ASSERT_TRUE(WaitFor([&] { return Form->FileListBox1->RowOf("baseline.jpg") == -1 && ShownName() != "baseline.jpg"; }));
    EXPECT_EQ(ShownName(), Selected());
    EXPECT_EQ(Form->Browse().Strip().Current(), Form->FileListBox1->SelectedRow());
    EXPECT_TRUE(Errors.isEmpty());
}
