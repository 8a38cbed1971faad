// SPDX-License-Identifier: GPL-2.0-or-later
// The window as a desktop program: paths opened from the command line, files and folders dropped
// on it, and the user's choices kept between runs.

#include "app/Settings.h"
#include "JPEGImage.h"
#include "view/ViewController.h"
#include "ViewerFixtures.h"
#include "thumbnails/ThumbnailView.h"
#include "window/Form1.h"
#include "window/StatusLine.h"

#include <QFile>
#include <QMimeData>
#include <QSettings>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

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
    Form->OpenPath(other.filePath("elsewhere.jpg"));
    Settle();
    EXPECT_EQ(Selected(), QDir(other.path()).absoluteFilePath("elsewhere.jpg"));
    ASSERT_NE(Jpeg(), nullptr);
    EXPECT_EQ(Jpeg()->ImageWidth(), 24);

    Form->OpenPath(Folder.path());
    Settle();
    EXPECT_EQ(Form->FileListBox1->Directory(), QDir(Folder.path()).absolutePath());
    EXPECT_TRUE(Form->GridShown()) << "a folder opens as thumbnails";
    EXPECT_EQ(Jpeg()->ImageWidth(), 24) << "browsing a folder leaves the picture";

    Form->OpenPath(Folder.filePath("no such file.jpg"));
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
    Form->SetThumbnailStrip(true);
    Form->Grid1->SetCellSize(320);
    Form->BackdropWhite1->trigger();
    Form->resize(640, 480);
    Form->SetDetailsPanel(true);
    Form->OpenPath(browsed.path());
    const TViewerSettings chosen = Form->CurrentSettings();
    Form.reset(); // closing writes them

    auto store = Store();
    const TViewerSettings read = TViewerSettings::Read(*store);
    EXPECT_EQ(read, chosen);
    EXPECT_EQ(read.Folder, QDir(browsed.path()).absolutePath());

    TForm1 again;
    again.ApplySettings(read);
    again.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&again));
    EXPECT_EQ(again.Scale->ItemIndex(), 2);
    EXPECT_EQ(again.PixelFormat->ItemIndex(), 1);
    EXPECT_FALSE(again.Scale->isEnabled()) << "no picture yet";
    EXPECT_TRUE(again.IncrementalDisplay->Checked());
    EXPECT_EQ(again.Panel1->width(), 200);
    EXPECT_EQ(again.View()->Mode(), vmZoom);
    EXPECT_EQ(again.FileListBox1->Directory(), QDir(browsed.path()).absolutePath());
    EXPECT_EQ(again.size(), QSize(640, 480));
    EXPECT_TRUE(again.GridShown()) << "the folder was opened as thumbnails";
    EXPECT_TRUE(again.StripWanted());
    EXPECT_EQ(again.Grid1->CellSize(), 320);
    EXPECT_TRUE(again.Details1->isChecked());
    EXPECT_EQ(again.Image1->Backdrop(), bdWhite);
    EXPECT_TRUE(again.BackdropWhite1->isChecked());
}

TEST_F(DesktopTest, AMissingDamagedOrStrangeStoreGivesTheDefaults)
{
    const TViewerSettings defaults;
    {
        auto missing = Store();
        EXPECT_EQ(TViewerSettings::Read(*missing), defaults);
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
        TViewerSettings read = TViewerSettings::Read(*store);
        read.Geometry.clear(); // a window refuses bad geometry itself
        EXPECT_EQ(read, defaults);
        TForm1 window;
        window.ApplySettings(TViewerSettings::Read(*store));
        window.show();
        EXPECT_EQ(window.Scale->ItemIndex(), 0);
    }
}
