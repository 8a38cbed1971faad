// SPDX-License-Identifier: GPL-2.0-or-later
// The slideshow in the window, its clock moved by hand: F5 starts it full screen from the picture
// shown, each change shows a picture the decode service prepared (no decode of the picture
// shown starts), files that are no pictures are skipped, Space pauses, Esc ends it where it
// stands and the status line names what was skipped; its choices are remembered.

#include "ManualClock.h"
#include "ViewerFixtures.h"
#include "app/Settings.h"
#include "picture/DecodeService.h"
#include "slideshow/SlideshowControl.h"
#include "window/FileCtrls.h"
#include "window/Form1.h"
#include "window/StatusLine.h"

#include <QActionGroup>
#include <QSettings>
#include <QTest>

namespace {

class SlideshowWindowTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        auto clock = std::make_unique<TManualClock>();
        Clock = clock.get();
        Form->Slideshows().SetClock(std::move(clock));
    }
    void Key(int key) { QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : Form.get(), Qt::Key(key)); }
    static bool Prepared() { return TDecodeService::AllIdle(); }
    TManualClock* Clock = nullptr;
};

} // namespace

TEST_F(SlideshowWindowTest, RunsThroughTheFolderFromCacheSkippingWhatIsNoPictureUntilEsc)
{
    QStringList files;
    for (int row = 0; row < Form->FileListBox1->Count(); ++row)
        files << Form->FileListBox1->PathOf(row);
    Select("baseline.jpg");
    const int start = int(files.indexOf(Form->Shown().Path()));
    ASSERT_GE(start, 0);
    Form->Slideshows().SetOptions({ 4, false, false });
    Key(Qt::Key_F5);
    ASSERT_TRUE(Form->Slideshows().IsRunning());
    EXPECT_TRUE(Form->isFullScreen());
    EXPECT_TRUE(Form->Command("slideshow.run")->isChecked());

    // Every later file in turn: a picture is shown at once from what was prepared, a file that is
    // no picture never comes.
    QStringList shown;
    for (int turn = 0; turn < 10 && Form->Slideshows().IsRunning(); ++turn) {
        ASSERT_TRUE(WaitFor(Prepared));
        const QString upcoming = Form->Slideshows().Show()->Upcoming();
        if (upcoming.isEmpty())
            break;
        Decodes = 0;
        Clock->Advance(3999);
        Settle();
        EXPECT_NE(Form->Shown().Path(), upcoming);
        Clock->Advance(1);
        Settle();
        EXPECT_EQ(Form->Shown().Path(), upcoming);
        EXPECT_EQ(Form->Shown().State(), TPictureState::Shown);
        EXPECT_EQ(Decodes, 0) << "shown from the cache: " << upcoming.toStdString();
        shown << QFileInfo(upcoming).fileName();
    }
    QStringList expected;
    for (int i = start + 1; i < files.size(); ++i)
        if (!files[i].endsWith("fake.jpg") && !files[i].endsWith("gone.jpg"))
            expected << QFileInfo(files[i]).fileName();
    EXPECT_EQ(shown, expected);
    ASSERT_TRUE(Form->Slideshows().IsRunning());

    Key(Qt::Key_Space);
    EXPECT_TRUE(Form->Slideshows().Show()->IsPaused());
    EXPECT_FALSE(Clock->Running());
    const QString standing = Form->Shown().Path();
    Key(Qt::Key_Escape);
    Settle();
    EXPECT_FALSE(Form->Slideshows().IsRunning());
    EXPECT_FALSE(Form->isFullScreen());
    EXPECT_FALSE(Form->Command("slideshow.run")->isChecked());
    EXPECT_EQ(Form->Shown().Path(), standing) << "ended where it stood";
    const QString message = Form->StatusLine1->Texts().Message;
    EXPECT_TRUE(message.contains("fake.jpg") && message.contains("gone.jpg")) << message.toStdString();
    EXPECT_TRUE(Errors.isEmpty());
}

TEST_F(SlideshowWindowTest, LeftAndRightStepAndTheChoicesAreRemembered)
{
    Select("PHOTO.JPG");
    Key(Qt::Key_F5);
    ASSERT_TRUE(WaitFor(Prepared));
    const QString next = Form->Slideshows().Show()->Upcoming();
    Key(Qt::Key_Right);
    Settle();
    EXPECT_EQ(Form->Shown().Path(), next);
    Key(Qt::Key_Left);
    Settle();
    EXPECT_TRUE(Form->Shown().Path().endsWith("PHOTO.JPG"));
    Key(Qt::Key_F5);
    EXPECT_FALSE(Form->Slideshows().IsRunning());

    QTemporaryDir store;
    Form->SetSettingsStore(std::make_unique<QSettings>(store.filePath("z.conf"), QSettings::IniFormat));
    Form->Command("slideshow.interval.10")->trigger();
    Form->Command("slideshow.shuffle")->trigger();
    Form->Command("slideshow.loop")->trigger();
    EXPECT_EQ(Form->Slideshows().Options(), (TSlideOptions { 10, false, true }));
    Settle();
    QSettings written(store.filePath("z.conf"), QSettings::IniFormat);
    const TSlideOptions settings = TSlideOptions::Read(written);
    EXPECT_EQ(settings.IntervalSeconds, 10);
    EXPECT_FALSE(settings.Loop);
    EXPECT_TRUE(settings.Shuffle);
}
