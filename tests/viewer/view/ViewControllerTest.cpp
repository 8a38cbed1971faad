// SPDX-License-Identifier: GPL-2.0-or-later
// The window's commands around the view: fit, zoom, full screen, next and previous, the
// status bar, the splitter beside the left panel, and which keys act where.

#include "JpegFixtures.h"
#include "JPEGImage.h"
#include "view/ViewController.h"
#include "view/ViewGeometry.h"
#include "ViewerFixtures.h"
#include "window/Form1.h"
#include "browse/Navigation.h"
#include "window/StatusLine.h"
#include "thumbnails/ThumbnailView.h"
#include "browse/BrowseController.h"

#include <QFile>
#include <QMenuBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A folder of three large pictures and a broken one, in a window of the designed size.
class ViewWindowTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        WriteJpeg(Folder.filePath("a-wide.jpg"), TestPattern(1600, 1200), TJpegKind::Baseline);
        WriteJpeg(Folder.filePath("b-tall.jpg"), TestPattern(600, 1600), TJpegKind::Progressive);
        WriteJpeg(Folder.filePath("c-wide.jpg"), TestPattern(1600, 1000), TJpegKind::Baseline);
        Form->FileListBox1->Update();
        Settle();
    }
    TViewController& View() { return *Form->View(); }
    TStatusTexts Status() const { return Form->StatusLine1->Texts(); }
    void PressInPictureArea(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        Form->ScrollBox1->setFocus();
        QTest::keyClick(Form->ScrollBox1, Qt::Key(key), modifiers);
        Settle();
    }
    QString Selected() const { return QFileInfo(Form->FileListBox1->FileName()).fileName(); }
};

} // namespace

TEST_F(ViewWindowTest, FitDrawsTheWholePictureFromACoarserDecode)
{
    Select("a-wide.jpg");
    EXPECT_EQ(Form->Image1->size(), QSize(1600, 1200)) << "the window starts at natural size";
    Decodes = 0;
    Form->Command("view.fit")->trigger();
    Settle();
    const QSize area = Form->ScrollBox1->maximumViewportSize();
    EXPECT_EQ(Form->Image1->size(), area);
    EXPECT_EQ(Decodes, 0) << "the natural-size bitmap is finer than the fit needs";

    // A fresh load in fit mode decodes at the coarsest covering scale, leaving the image's own
    // (1:1) bitmap undecoded.
    Select("c-wide.jpg");
    EXPECT_EQ(Decodes, 1);
    const QRectF target = Form->Image1->TargetRect();
    EXPECT_DOUBLE_EQ(target.width(), area.width()) << "a landscape picture fills the width";
    EXPECT_NEAR(target.center().y(), area.height() / 2.0, 1);
    EXPECT_EQ(Form->Shown().DecodedSize(), QSize(400, 250)) << "1:4 covers " << area.width() << " x " << area.height();
    EXPECT_EQ(Jpeg()->CachedBitmap(), nullptr);

    // The splitter narrows the picture area: the picture is fitted again, no new decode.
    Decodes = 0;
    Form->Splitter2->SetExtent(300);
    Settle();
    EXPECT_EQ(Form->Panel1->width(), 300);
    EXPECT_EQ(Form->Image1->size(), Form->ScrollBox1->maximumViewportSize());
    EXPECT_LT(Form->Image1->TargetRect().width(), target.width());
    EXPECT_EQ(Decodes, 0);
}

TEST_F(ViewWindowTest, ZoomingInPastTheDecodedScaleDecodesFinerAndZoomingOutDoesNot)
{
    View().Fit();
    Select("a-wide.jpg");
    const QSize coarse = Form->Shown().DecodedSize();
    Decodes = 0;
    for (int i = 0; i < 3; ++i)
        PressInPictureArea(Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_EQ(View().Mode(), vmZoom);
    EXPECT_GT(Form->Shown().DecodedSize().width(), coarse.width());
    EXPECT_EQ(Decodes, 1);
    Decodes = 0;
    for (int i = 0; i < 5; ++i)
        PressInPictureArea(Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_EQ(Decodes, 0);

    // At the ends of the steps the zoom stays.
    for (int i = 0; i < 20; ++i)
        Form->Command("view.zoomIn")->trigger();
    EXPECT_DOUBLE_EQ(View().Zoom(), MaxZoom);
    for (int i = 0; i < 30; ++i)
        Form->Command("view.zoomOut")->trigger();
    EXPECT_DOUBLE_EQ(View().Zoom(), MinZoom);
    Form->Command("view.actualSize")->trigger();
    Settle();
    EXPECT_EQ(View().Mode(), vmNatural);
    EXPECT_EQ(Form->Image1->size(), QSize(1600, 1200));
}

TEST_F(ViewWindowTest, CtrlWheelZoomsAroundThePointer)
{
    Form->resize(900, 700);
    Select("a-wide.jpg");
    View().SetMode(vmZoom, 0.5);
    Settle();
    const QPoint at(100, 80);
    // The picture point under the pointer before and after.
    const auto pictureAt = [&] {
        const QPointF onImage = Form->Image1->mapFrom(Form->ScrollBox1->viewport(), at);
        return (onImage - Form->Image1->TargetRect().topLeft()) / Form->Shown().ShownScale();
    };
    const QPointF before = pictureAt();
    QWheelEvent wheel(QPointF(at), Form->ScrollBox1->viewport()->mapToGlobal(QPointF(at)), QPoint(), QPoint(0, 120),
        Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(Form->ScrollBox1->viewport(), &wheel);
    Settle();
    EXPECT_DOUBLE_EQ(View().Zoom(), 2.0 / 3);
    const QPointF after = pictureAt();
    EXPECT_NEAR(after.x(), before.x(), 2);
    EXPECT_NEAR(after.y(), before.y(), 2);
}

TEST_F(ViewWindowTest, DraggingThePicturePansIt)
{
    Select("a-wide.jpg");
    QScrollBar* across = Form->ScrollBox1->horizontalScrollBar();
    QScrollBar* down = Form->ScrollBox1->verticalScrollBar();
    ASSERT_GT(across->maximum(), 100);
    QTest::mousePress(Form->Image1, Qt::LeftButton, {}, QPoint(200, 200));
    QTest::mouseMove(Form->Image1, QPoint(150, 170));
    QTest::mouseRelease(Form->Image1, Qt::LeftButton, {}, QPoint(150, 170));
    EXPECT_EQ(across->value(), 50);
    EXPECT_EQ(down->value(), 30);
}

TEST_F(ViewWindowTest, NextAndPreviousStopAtTheEndsOfTheList)
{
    // a-wide, b-tall, baseline, c-wide, fake, gone, large, PHOTO, picture.bmp, progressive
    const int count = Form->FileListBox1->Count();
    ClickFile(*Form, "a-wide.jpg");
    Settle();
    Form->Command("view.previous")->trigger();
    Settle();
    EXPECT_EQ(Selected(), "a-wide.jpg") << "nothing before the first";
    Form->Command("view.next")->trigger();
    Settle();
    EXPECT_EQ(Selected(), "b-tall.jpg");
    ASSERT_NE(Jpeg(), nullptr);
    EXPECT_EQ(Jpeg()->ImageHeight(), 1600) << "the selection showed the picture";
    for (int i = 0; i < count + 2; ++i)
        Form->Command("view.next")->trigger();
    Settle();
    EXPECT_EQ(Selected(), "progressive.jpg") << "nothing after the last";
    EXPECT_EQ(Form->Browse().Navigator().Position(), count);

    // Right and Left in the picture area, while the picture fits across it.
    View().Fit();
    PressInPictureArea(Qt::Key_Left);
    EXPECT_EQ(Selected(), "picture.bmp");
    PressInPictureArea(Qt::Key_Right);
    EXPECT_EQ(Selected(), "progressive.jpg");
}

TEST_F(ViewWindowTest, AmbiguousKeysActInThePictureAreaOnlyAndTheMenuAlways)
{
    Select("a-wide.jpg");
    // In the file list, F searches the list and Space selects: the view stays.
    Form->FileListBox1->setFocus();
    QTest::keyClick(Form->FileListBox1, Qt::Key_F);
    Settle();
    EXPECT_EQ(View().Mode(), vmNatural);
    EXPECT_EQ(Selected(), "fake.jpg") << "typing in the list searched it";
    // In the picture area F fits and Backspace goes back.
    PressInPictureArea(Qt::Key_F);
    EXPECT_EQ(View().Mode(), vmFit);
    PressInPictureArea(Qt::Key_Backspace);
    EXPECT_EQ(Selected(), "c-wide.jpg");
    // Page Down works from the list, too.
    Form->FileListBox1->setFocus();
    QTest::keyClick(Form->FileListBox1, Qt::Key_PageDown);
    Settle();
    EXPECT_EQ(Selected(), "fake.jpg");
}

TEST_F(ViewWindowTest, TheStatusBarSaysWhatIsShownAndWhyNot)
{
    Select("a-wide.jpg");
    const int count = Form->FileListBox1->Count();
    TStatusTexts status = Status();
    EXPECT_EQ(status.Name, "a-wide.jpg");
    EXPECT_EQ(status.Position, QStringLiteral("1 / %1").arg(count));
    EXPECT_EQ(status.Size, QString::fromUtf8("1600 × 1200"));
    EXPECT_EQ(status.Zoom, "100%");
    EXPECT_FALSE(status.FileSize.isEmpty()) << "the file's size";
    EXPECT_TRUE(status.Message.isEmpty());

    View().Fit();
    Select("c-wide.jpg");
    status = Status();
    EXPECT_EQ(status.Size, QString::fromUtf8("1600 × 1000 (decoded 400 × 250)"));
    EXPECT_TRUE(status.Zoom.endsWith('%'));
    EXPECT_LT(status.Zoom.chopped(1).toDouble(), 100);

    // A file that is no picture: the area is empty, and the status bar says why.
    Select("fake.jpg");
    status = Status();
    EXPECT_EQ(status.Name, "fake.jpg");
    EXPECT_TRUE(status.Message.startsWith("JPEG error #")) << status.Message.toStdString();
    EXPECT_TRUE(status.Message.contains("Not a JPEG file")) << "the library's own words";
    EXPECT_TRUE(Errors.isEmpty()) << "no message box for it";

    // A file that ends early shows what it has, and says so.
    QFile whole(Folder.filePath("c-wide.jpg"));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    WriteText(Folder.filePath("d-cut.jpg"), whole.readAll().chopped(int(whole.size() / 2)));
    Form->FileListBox1->Update();
    Select("d-cut.jpg");
    status = Status();
    EXPECT_EQ(status.Size, QString::fromUtf8("1600 × 1000 (decoded 400 × 250)"));
    EXPECT_EQ(status.Message, "Damaged file: Premature end of JPEG file");
    EXPECT_TRUE(Errors.isEmpty());
}

TEST_F(ViewWindowTest, FullScreenShowsThePictureAloneFittedAndComesBack)
{
    Select("a-wide.jpg");
    View().SetMode(vmZoom, 1.5);
    Form->Command("view.fullScreen")->trigger();
    Settle();
    EXPECT_TRUE(Form->isFullScreen());
    for (QWidget* hidden : { static_cast<QWidget*>(Form->menuBar()), static_cast<QWidget*>(Form->statusBar()),
             static_cast<QWidget*>(Form->Panel1), static_cast<QWidget*>(Form->Panel3) })
        EXPECT_FALSE(hidden->isVisible());
    EXPECT_EQ(View().Mode(), vmFit);
    EXPECT_EQ(Form->ScrollBox1->geometry(), Form->centralWidget()->rect());
    PressInPictureArea(Qt::Key_Space);
    EXPECT_EQ(Selected(), "b-tall.jpg") << "next works in full screen";

    PressInPictureArea(Qt::Key_Escape);
    EXPECT_FALSE(Form->isFullScreen());
    EXPECT_TRUE(Form->Panel1->isVisible());
    EXPECT_TRUE(Form->menuBar()->isVisible());
    EXPECT_EQ(View().Mode(), vmZoom);
    EXPECT_DOUBLE_EQ(View().Zoom(), 1.5);
    EXPECT_EQ(Form->ScrollBox1->geometry().left(), Form->Panel1->geometry().right() + 1);
}

TEST_F(ViewWindowTest, TheLeftPanelWidensByDraggingItsEdge)
{
    EXPECT_EQ(Form->Panel1->width(), 129) << "the designed width to start with";
    const QPoint grip = Form->Splitter2->rect().center();
    QTest::mousePress(Form->Splitter2, Qt::LeftButton, {}, grip);
    QTest::mouseMove(Form->Splitter2, grip + QPoint(100, 0));
    QTest::mouseRelease(Form->Splitter2, Qt::LeftButton, {}, grip + QPoint(100, 0));
    EXPECT_EQ(Form->Panel1->width(), 229);
    EXPECT_EQ(Form->ScrollBox1->geometry().left(), 229);
    EXPECT_EQ(Form->FileListBox1->width(), 227) << "the lists take the width";
}

TEST_F(ViewWindowTest, TheViewMenuFollowsTheFileMenu)
{
    const QList<QAction*> menus = Form->MainMenu1->actions();
    ASSERT_EQ(menus.size(), 5);
    EXPECT_EQ(menus[1], Form->Menu("view")->menuAction());
    EXPECT_EQ(menus[2], Form->Menu("edit")->menuAction());
    EXPECT_EQ(menus[3], Form->Menu("culling")->menuAction());
    EXPECT_EQ(menus[4], Form->Menu("help")->menuAction()) << "help comes last";
    EXPECT_EQ(Form->Menu("view")->title(), QString::fromUtf8("&Görünüm"));
    const struct {
        QAction* Item;
        const char* Caption;
        QKeySequence Shortcut;
    } items[] = {
        { Form->Command("view.fit"), "&Pencereye Sığdır", QKeySequence(Qt::Key_F) },
        { Form->Command("view.actualSize"), "&Gerçek Boyut", QKeySequence(Qt::CTRL | Qt::Key_0) },
        { Form->Command("view.zoomIn"), "&Yakınlaştır", QKeySequence(Qt::CTRL | Qt::Key_Plus) },
        { Form->Command("view.zoomOut"), "&Uzaklaştır", QKeySequence(Qt::CTRL | Qt::Key_Minus) },
        { Form->Command("view.fullScreen"), "&Tam Ekran", QKeySequence(Qt::Key_F11) },
        { Form->Command("view.next"), "&Sonraki Resim", QKeySequence(Qt::Key_Space) },
        { Form->Command("view.previous"), "Ö&nceki Resim", QKeySequence(Qt::Key_Backspace) },
        { Form->Command("view.cancel"), "İpt&al", QKeySequence(Qt::Key_Escape) },
    };
    for (const auto& i : items) {
        SCOPED_TRACE(i.Caption);
        EXPECT_EQ(i.Item->text(), QString::fromUtf8(i.Caption));
        EXPECT_EQ(i.Item->shortcut(), i.Shortcut);
    }
    EXPECT_FALSE(Form->Command("view.cancel")->isEnabled()) << "nothing to cancel";
    EXPECT_TRUE(Form->Image1->actions().contains(Form->Command("view.fit"))) << "in the picture area's context menu";
}

TEST_F(ViewWindowTest, AReducedPictureIsAveragedNotSampled)
{
    // One-pixel stripes of black and white: reduced by averaging they are an even gray; sampled
    // (nearest or bilinear) they would alias into bands.
    QImage stripes(900, 600, QImage::Format_RGB32);
    for (int y = 0; y < stripes.height(); ++y)
        for (int x = 0; x < stripes.width(); ++x)
            stripes.setPixel(x, y, (x + y) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    WriteBmp(Folder.filePath("stripes.bmp"), stripes);
    Form->FileListBox1->Update();
    View().Fit();
    Select("stripes.bmp");
    const QImage shown = Form->Image1->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect target = Form->Image1->TargetRect().toAlignedRect().adjusted(2, 2, -2, -2);
    double deviation = 0;
    int count = 0;
    for (int y = target.top(); y <= target.bottom(); ++y)
        for (int x = target.left(); x <= target.right(); ++x, ++count)
            deviation += std::abs(qGray(shown.pixel(x, y)) - 128);
    EXPECT_LT(deviation / count, 8) << "mean distance from the average gray";
}

// --- Photos as they were taken ---

namespace {

// An APP1 segment with the EXIF orientation, as a camera writes it (little-endian TIFF, one
// entry in the first directory).
QByteArray ExifOrientation(int value)
{
    QByteArray tiff("II*\0\x08\0\0\0", 8);                // byte order, magic, first directory at 8
    tiff += QByteArray("\x01\0", 2);                       // one entry
    tiff += QByteArray("\x12\x01\x03\0\x01\0\0\0", 8);     // tag 0x112 (orientation), SHORT, count 1
    tiff += char(value) + QByteArray(3, '\0');             // the value, padded to four bytes
    tiff += QByteArray(4, '\0');                           // no next directory
    return AppSegment(1, QByteArray("Exif\0\0", 6) + tiff);
}

void WriteWithSegments(const QString& path, const QImage& picture, const QList<QByteArray>& segments)
{
    WriteJpeg(path, picture, TJpegKind::Baseline);
    WriteText(path, WithSegments(FileBytes(path), segments));
}

} // namespace

TEST_F(ViewWindowTest, PhotosShowUprightByTheirExifOrientation)
{
    QImage picture = SolidPicture(64, 48, Qt::blue);
    picture.setPixel(0, 0, qRgb(255, 0, 0)); // a red top-left corner, in a red 8 x 8 block
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            picture.setPixel(x, y, qRgb(255, 0, 0));
    WriteWithSegments(Folder.filePath("turned.jpg"), picture, { ExifOrientation(6) });
    Form->FileListBox1->Update();
    Select("turned.jpg");
    EXPECT_EQ(Form->Image1->size(), QSize(48, 64)) << "turned a quarter clockwise";
    EXPECT_EQ(Jpeg()->CachedBitmap()->Width(), 64) << "the image's own bitmap is as stored";
    EXPECT_TRUE(Status().Colour.contains("Turned 90° clockwise")) << Status().Colour.toStdString();
    // The stored top-left corner is now at the top right.
    const QImage shown = Form->Image1->grab().toImage();
    EXPECT_GT(qRed(shown.pixel(44, 3)), 200);
    EXPECT_LT(qRed(shown.pixel(3, 3)), 60);

    Decodes = 0;
    Form->Command("view.orientation")->trigger();
    Settle();
    EXPECT_FALSE(Form->Command("view.orientation")->isChecked());
    EXPECT_EQ(Form->Image1->size(), QSize(64, 48)) << "shown as stored";
    EXPECT_EQ(Decodes, 0) << "the bitmap is not decoded again";
    EXPECT_TRUE(Status().Colour.isEmpty());
}

TEST_F(ViewWindowTest, EmbeddedProfilesAreConvertedForTheDisplay)
{
    const QByteArray profile = FileBytes("/usr/share/color/icc/compatibleWithAdobeRGB1998.icc");
    ASSERT_FALSE(profile.isEmpty()) << "package icc-profiles-free";
    // Large enough for the conversion to use more than one thread.
    WriteWithSegments(Folder.filePath("wide.jpg"), SolidPicture(640, 480, QColor(200, 40, 40)), { IccChunk(1, 1, profile) });
    Form->FileListBox1->Update();
    Select("wide.jpg");
    const QRgb stored = Jpeg()->CachedBitmap()->Image().pixel(320, 240);
    const QRgb shown = Form->Image1->grab().toImage().pixel(320, 240);
    const QRgb expected = Form->Decoder().Colors().ToDisplay(Jpeg()->CachedBitmap()->Image(), profile, {}).pixel(320, 240);
    EXPECT_NE(shown, stored) << "a wide-gamut red is redder on an sRGB display";
    EXPECT_EQ(shown, expected);
    EXPECT_TRUE(Status().Colour.contains("Adobe")) << Status().Colour.toStdString();

    Form->Command("view.colorManagement")->trigger();
    Settle();
    EXPECT_EQ(Form->Image1->grab().toImage().pixel(320, 240), stored);
    EXPECT_TRUE(Status().Colour.isEmpty());
}
