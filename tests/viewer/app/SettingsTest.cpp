// SPDX-License-Identifier: GPL-2.0-or-later
// The window as a desktop program: paths opened from the command line, files and folders dropped
// on it, and the user's choices kept between runs.

#include "app/Settings.h"
#include "browse/BrowseController.h"
#include "details/DetailsCommands.h"
#include "details/DetailsSettings.h"
#include "files/EditCommands.h"
#include "JPEGImage.h"
#include "slideshow/SlideshowControl.h"
#include "thumbnails/ThumbnailView.h"
#include "view/ViewCommands.h"
#include "view/ViewController.h"
#include "ViewerFixtures.h"
#include "window/Form1.h"
#include "window/StatusLine.h"
#include "window/WindowSettings.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QSettings>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// Every slice of the settings, as the window's capabilities read and write them.
struct TAllSettings {
    TWindowSettings Window;
    TViewSettings View;
    TBrowseSettings Browse;
    TEditSettings Edit;
    TDetailsSettings Details;
    TSlideOptions Slideshow;

    static TAllSettings Read(const QSettings& store)
    {
        return { TWindowSettings::Read(store), TViewSettings::Read(store), TBrowseSettings::Read(store),
            TEditSettings::Read(store), TDetailsSettings::Read(store), TSlideOptions::Read(store) };
    }
    // What the window writes of every slice.
    static TAllSettings Of(const TForm1& form)
    {
        return { Written<TWindowSettings>(form), Written<TViewSettings>(form.ViewCommands()),
            Written<TBrowseSettings>(form.Browse()), Written<TEditSettings>(form.Edits()),
            Written<TDetailsSettings>(form.Details()), Written<TSlideOptions>(form.Slideshows()) };
    }
    bool operator==(const TAllSettings&) const = default;
};

class DesktopTest : public WindowTest {
protected:
    QString Selected() const { return Form->FileListBox1->FileName(); }
    QString SettingsFile() const { return Folder.filePath("settings/zarvenko.conf"); }
    std::unique_ptr<QSettings> Store() const { return std::make_unique<QSettings>(SettingsFile(), QSettings::IniFormat); }
};

} // namespace

TEST_F(DesktopTest, OpensAFileOrAFolderAndSaysWhyNotOtherwise)
{
    QTemporaryDir other;
    WriteJpeg(other.filePath("elsewhere.jpg"), TestPattern(24, 16), TJpegKind::Baseline);
    Form->Browse().OpenPath(other.filePath("elsewhere.jpg"));
    Settle();
    EXPECT_EQ(Selected(), QDir(other.path()).absoluteFilePath("elsewhere.jpg"));
    ASSERT_NE(Jpeg(), nullptr);
    EXPECT_EQ(Jpeg()->ImageWidth(), 24);

    Form->Browse().OpenPath(Folder.path());
    Settle();
    EXPECT_EQ(Form->FileListBox1->Directory(), QDir(Folder.path()).absolutePath());
    EXPECT_TRUE(Form->Browse().GridShown()) << "a folder opens as thumbnails";
    EXPECT_EQ(Jpeg()->ImageWidth(), 24) << "browsing a folder leaves the picture";

    Form->Browse().OpenPath(Folder.filePath("no such file.jpg"));
    Settle();
    EXPECT_TRUE(Form->StatusLine1->Texts().Message.contains("no such file or folder"));
    EXPECT_TRUE(Errors.isEmpty());
}

TEST_F(DesktopTest, AFileDroppedOnTheWindowIsOpened)
{
    QMimeData data;
    data.setUrls({ QUrl::fromLocalFile(Folder.filePath("progressive.jpg")) });
    QDragEnterEvent enter(QPoint(200, 200), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Form.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(200, 200), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Form.get(), &drop);
    Settle();
    EXPECT_EQ(Selected(), QDir(Folder.path()).absoluteFilePath("progressive.jpg"));
    ASSERT_NE(Jpeg(), nullptr);
    EXPECT_EQ(Jpeg()->ImageWidth(), 40);

    QMimeData text;
    text.setText("not a file");
    QDragEnterEvent refused(QPoint(200, 200), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Form.get(), &refused);
    EXPECT_FALSE(refused.isAccepted());
}

TEST_F(DesktopTest, ChoicesWrittenAreReadBackInANewWindow)
{
    QTemporaryDir browsed;
    Form->SetSettingsStore(Store());
    Select("baseline.jpg"); // the strip is enabled for a JPEG only
    ChooseItem(*Form->Scale, 2);
    ChooseItem(*Form->PixelFormat, 1);
    Form->IncrementalDisplay->SetChecked(true);
    Form->Splitter2->SetExtent(200);
    Form->View()->SetMode(vmZoom, 1.5);
    Form->Browse().SetStrip(true);
    Form->Browse().Grid().SetCellSize(320);
    Form->Command("view.backdrop.white")->trigger();
    Form->Command("view.alwaysDevelop")->trigger();
    Form->Command("browse.recursive")->trigger();
    Form->resize(640, 480);
    Form->Details().SetPanel(true);
    Form->Browse().OpenPath(browsed.path());
    const TAllSettings chosen = TAllSettings::Of(*Form);
    Form.reset(); // closing writes them

    auto store = Store();
    const TAllSettings read = TAllSettings::Read(*store);
    EXPECT_EQ(read, chosen);
    EXPECT_EQ(read.Browse.Folder, QDir(browsed.path()).absolutePath());

    TForm1 again;
    again.ApplySettings(*store);
    again.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&again));
    EXPECT_EQ(again.Scale->ItemIndex(), 2);
    EXPECT_EQ(again.PixelFormat->ItemIndex(), 1);
    EXPECT_FALSE(again.Scale->isEnabled()) << "no picture yet";
    EXPECT_TRUE(again.IncrementalDisplay->Checked());
    EXPECT_EQ(again.Panel1->width(), 200);
    EXPECT_EQ(again.View()->Mode(), vmZoom);
    EXPECT_TRUE(again.Shown().AlwaysDevelop());
    EXPECT_EQ(again.FileListBox1->Directory(), QDir(browsed.path()).absolutePath());
    EXPECT_EQ(again.size(), QSize(640, 480));
    EXPECT_TRUE(again.Browse().GridShown()) << "the folder was opened as thumbnails";
    EXPECT_TRUE(again.Browse().StripWanted());
    EXPECT_EQ(again.Browse().Grid().CellSize(), 320);
    EXPECT_TRUE(again.Command("details.panel")->isChecked());
    EXPECT_EQ(again.Image1->Backdrop(), bdWhite);
    EXPECT_TRUE(again.Command("view.backdrop.white")->isChecked());
    EXPECT_TRUE(again.FileListBox1->Recursive());
    EXPECT_TRUE(again.Command("browse.recursive")->isChecked());
}

TEST_F(DesktopTest, AMissingDamagedOrStrangeStoreGivesTheDefaults)
{
    const TAllSettings defaults;
    {
        auto missing = Store();
        EXPECT_EQ(TAllSettings::Read(*missing), defaults);
    }
    QDir().mkpath(Folder.filePath("settings"));
    const QByteArray stores[] = {
        QByteArray("\x00\xff\xfe garbage [[[ =\n\x01\x02", 20),
        "[decode]\nscale=7\npixelFormat=-1\ncolorSpace=yes\n[view]\nmode=9\nzoom=nan\ncacheMiB=99999999\n"
        "[browse]\nfolder=/no/such/folder\n[window]\nleftPanelWidth=100000\ngeometry=@ByteArray(\\0\\0\\0)\n",
        "[view]\nzoom=1e308\norientation=maybe\nbackdrop=3\n[browse]\nfolder=relative/path\nthumbnailCellSize=4000\n"
        "sortKey=9\nthumbnailGrid=2\n",
        "[details]\npanel=maybe\nwidth=5\nhistogramLogarithmic=2\n[slideshow]\ninterval=0\nloop=7\nshuffle=x\n",
        "[details]\nwidth=99999\n[slideshow]\ninterval=61\n",
    };
    for (const QByteArray& bytes : stores) {
        SCOPED_TRACE(bytes.left(40).toStdString());
        QFile file(SettingsFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        auto store = Store();
        TAllSettings read = TAllSettings::Read(*store);
        read.Window.Geometry.clear(); // a window refuses bad geometry itself
        EXPECT_EQ(read, defaults);
        TForm1 window;
        window.ApplySettings(*store);
        window.show();
        EXPECT_EQ(window.Scale->ItemIndex(), 0);
    }
}

namespace {

// A slice that counts its writes.
class TCountingSlice : public TCapability {
public:
    explicit TCountingSlice(const char* key)
        : FKey(QString::fromLatin1(key))
    {
    }
    int Value = 0;
    mutable int Writes = 0;
    TCommandRows Rows() override { return {}; }
    void ReadSettings(const QSettings& store) override { Value = store.value(FKey).toInt(); }
    void WriteSettings(QSettings& store) const override
    {
        ++Writes;
        store.setValue(FKey, Value);
    }

private:
    QString FKey;
};

} // namespace

// The changes of one turn of the event loop are written together, once, when the turn is over;
// each slice writes its own part of the store only.
TEST(SettingsStore, WritesTheChangesOfATurnOnceWhenItEnds)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("z.conf"));
    TCountingSlice view("view/x"), edit("edit/y"), quiet("other/z");
    TSettingsStore store;
    store.SetStore(std::make_unique<QSettings>(file, QSettings::IniFormat));
    for (TCapability* slice : std::initializer_list<TCapability*> { &view, &edit, &quiet })
        store.Add(*slice);
    view.Value = 3;
    store.Changed(view);
    edit.Value = 4;
    store.Changed(edit);
    view.Value = 5;
    store.Changed(view);
    EXPECT_FALSE(QFileInfo::exists(file)) << "nothing written during the turn";
    QCoreApplication::processEvents();
    EXPECT_EQ(view.Writes, 1);
    EXPECT_EQ(edit.Writes, 1);
    EXPECT_EQ(quiet.Writes, 0) << "a slice that did not change is not written";
    QSettings written(file, QSettings::IniFormat);
    EXPECT_EQ(written.value(QStringLiteral("view/x")).toInt(), 5);
    EXPECT_EQ(written.value(QStringLiteral("edit/y")).toInt(), 4);
    EXPECT_FALSE(written.contains(QStringLiteral("other/z")));
    store.WriteAll();
    EXPECT_EQ(quiet.Writes, 1) << "closing writes every slice";
}
