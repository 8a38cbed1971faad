// SPDX-License-Identifier: GPL-2.0-or-later
// A RAW file and the JPEG beside it in the window: one item in the file list, the grid and the
// strip, marked "RAW" there and in the status bar, the JPEG shown; a key shows the other file and
// back, the place in the folder kept; opening the RAW selects its pair; pairing is a setting.

#include "browse/BrowseController.h"
#include "browse/BrowseSettings.h"
#include "picture/ShownPicture.h"
#include "thumbnails/ThumbnailView.h"
#include "ViewerFixtures.h"
#include "window/Form1.h"
#include "window/StatusLine.h"

#include <QAction>
#include <QScrollArea>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class PairsWindowTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        WriteJpeg(Folder.filePath(QStringLiteral("IMG_1.JPG")), TestPattern(48, 32), TJpegKind::Baseline);
        WriteText(Folder.filePath(QStringLiteral("IMG_1.CR2")), "the camera's RAW file");
        Form->FileListBox1->Update();
        Settle();
    }
    QString ShownName() const { return QFileInfo(Form->Shown().Path()).fileName(); }
    QString Selected() const { return QFileInfo(Form->FileListBox1->FileName()).fileName(); }
    int Row() const { return Form->FileListBox1->RowOf(QStringLiteral("IMG_1.JPG")); }
    TStatusTexts Status() const { return Form->StatusLine1->Texts(); }
    void PressInPicture(int key)
    {
        Form->ScrollBox1->setFocus();
        QTest::keyClick(Form->ScrollBox1, Qt::Key(key));
        Settle();
    }
};

} // namespace

TEST_F(PairsWindowTest, APairIsOneMarkedItemAndTheKeyShowsItsOtherFile)
{
    TFileListBox& list = *Form->FileListBox1;
    ASSERT_GE(Row(), 0);
    EXPECT_EQ(list.RowOf(QStringLiteral("IMG_1.CR2")), Row()) << "one entry";
    Form->Browse().SetStrip(true);
    for (TThumbnailView* view : { &Form->Browse().Grid(), &Form->Browse().Strip() }) {
        EXPECT_EQ(view->Count(), list.Count());
        EXPECT_EQ(view->Mark(Row()), QStringLiteral("RAW"));
        EXPECT_EQ(view->Mark(list.RowOf(QStringLiteral("baseline.jpg"))), QString());
    }

    Select(QStringLiteral("IMG_1.JPG"));
    EXPECT_EQ(ShownName(), QStringLiteral("IMG_1.JPG")) << "the JPEG is shown";
    EXPECT_EQ(Status().Pair, QStringLiteral("RAW"));
    const QString place = Status().Position;
    EXPECT_FALSE(place.isEmpty());
    QAction* other = Form->Command(QStringLiteral("browse.otherOfPair"));
    EXPECT_EQ(other->shortcut(), QKeySequence(Qt::Key_R));
    EXPECT_TRUE(other->isEnabled());

    PressInPicture(Qt::Key_R);
    EXPECT_EQ(ShownName(), QStringLiteral("IMG_1.CR2"));
    EXPECT_EQ(Selected(), QStringLiteral("IMG_1.JPG")) << "the list keeps the pair's entry";
    EXPECT_EQ(Status().Position, place);
    EXPECT_EQ(Status().Pair, QStringLiteral("RAW"));
    PressInPicture(Qt::Key_R);
    EXPECT_EQ(ShownName(), QStringLiteral("IMG_1.JPG"));
    // Typed in the file list, the letter searches the list.
    Form->FileListBox1->setFocus();
    QTest::keyClick(Form->FileListBox1, Qt::Key_R);
    Settle();
    EXPECT_EQ(ShownName(), QStringLiteral("IMG_1.JPG"));

    // Opened from elsewhere, the RAW is shown and its pair's entry selected.
    Select(QStringLiteral("baseline.jpg"));
    EXPECT_FALSE(other->isEnabled()) << "a file alone has no other";
    EXPECT_EQ(Status().Pair, QString());
    Form->OpenFile(Folder.filePath(QStringLiteral("IMG_1.CR2")));
    Settle();
    EXPECT_EQ(ShownName(), QStringLiteral("IMG_1.CR2"));
    EXPECT_EQ(Selected(), QStringLiteral("IMG_1.JPG"));
    EXPECT_EQ(Status().Position, place);
}

TEST_F(PairsWindowTest, PairingIsASettingOnAtFirst)
{
    QAction* pairing = Form->Command(QStringLiteral("browse.pairRawJpeg"));
    EXPECT_TRUE(pairing->isChecked());
    EXPECT_TRUE(Written<TBrowseSettings>(Form->Browse()).PairRawJpeg);
    Select(QStringLiteral("IMG_1.JPG"));
    pairing->trigger();
    Settle();
    EXPECT_FALSE(pairing->isChecked());
    EXPECT_FALSE(Written<TBrowseSettings>(Form->Browse()).PairRawJpeg);
    EXPECT_EQ(Form->Browse().Grid().Mark(Row()), QString());
    EXPECT_EQ(Status().Pair, QString());
    EXPECT_EQ(Selected(), QStringLiteral("IMG_1.JPG"));
    EXPECT_FALSE(Form->Command(QStringLiteral("browse.otherOfPair"))->isEnabled());

    QTemporaryDir folder;
    QSettings store(folder.filePath(QStringLiteral("z.conf")), QSettings::IniFormat);
    store.setValue(QStringLiteral("browse/pairRawJpeg"), true);
    Form->Browse().ReadSettings(store);
    Settle();
    EXPECT_TRUE(pairing->isChecked());
    EXPECT_EQ(Form->Browse().Grid().Mark(Row()), QStringLiteral("RAW"));
}
