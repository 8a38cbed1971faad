// SPDX-License-Identifier: GPL-2.0-or-later
// A picture copied reaches the clipboard as an image, a file for file managers and a path; a
// picture pasted is taken from an image or from a file named on the clipboard.

#include "files/ClipboardData.h"
#include "picture/ShownPicture.h"
#include "view/ViewController.h"
#include "TestSetup.h"
#include "ViewerFixtures.h"
#include "window/Form1.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

TEST(ClipboardData, ACopiedPictureIsOfferedAsAnImageAFileAndAPathThroughTheClipboard)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("a photo #1.jpg");
    const QImage picture = SolidPicture(40, 30, Qt::red);
    WriteJpeg(path, picture, TJpegKind::Baseline);
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setMimeData(PictureClipboardData(picture, path).release());

    const QMimeData* offered = clipboard->mimeData();
    ASSERT_NE(offered, nullptr);
    for (const char* type : { "application/x-qt-image", "text/uri-list", "x-special/gnome-copied-files", "text/plain" })
        EXPECT_TRUE(offered->hasFormat(QLatin1String(type))) << type;
    EXPECT_EQ(clipboard->image(), picture);
    EXPECT_EQ(offered->urls(), QList<QUrl>({ QUrl::fromLocalFile(path) }));
    EXPECT_EQ(offered->data("x-special/gnome-copied-files"), "copy\nfile://" + QUrl::toPercentEncoding(path, "/"));
    EXPECT_EQ(clipboard->text(), path);

    clipboard->setMimeData(PathClipboardData(path).release());
    EXPECT_EQ(clipboard->text(), path);
    EXPECT_FALSE(clipboard->mimeData()->hasImage()) << "the path alone";

    // Thumbnails selected: the files, for a file manager to paste copies of.
    const QString other = folder.filePath("b.jpg");
    clipboard->setMimeData(FilesClipboardData({ path, other }).release());
    EXPECT_EQ(clipboard->mimeData()->urls(), QList<QUrl>({ QUrl::fromLocalFile(path), QUrl::fromLocalFile(other) }));
    EXPECT_EQ(clipboard->mimeData()->data("x-special/gnome-copied-files"),
        "copy\nfile://" + QUrl::toPercentEncoding(path, "/") + "\nfile://" + QUrl::toPercentEncoding(other, "/"));
    EXPECT_EQ(clipboard->text(), path + u'\n' + other);
    EXPECT_FALSE(clipboard->mimeData()->hasImage());
}

TEST(ClipboardData, APastedPictureComesFromAnImageOrAFileNamed)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("pasted.bmp");
    WriteBmp(path, SolidPicture(8, 6, Qt::blue));
    WriteText(folder.filePath("notes.txt"), "no picture");

    QMimeData image;
    image.setImageData(SolidPicture(5, 4, Qt::green));
    EXPECT_EQ(PastedPicture(image).size(), QSize(5, 4));

    QMimeData files;
    files.setUrls({ QUrl::fromLocalFile(folder.filePath("notes.txt")), QUrl("https://example.org/x.png"), QUrl::fromLocalFile(path) });
    EXPECT_EQ(PastedPicture(files).pixelColor(0, 0), QColor(Qt::blue));

    QMimeData text;
    text.setText("just words");
    EXPECT_TRUE(PastedPicture(text).isNull());

    // A named pipe is passed over without waiting for it; a drawing is pasted without the file
    // outside it that it names.
    const NamedPipe pipe(folder.filePath("pipe.png"));
    const QString drawing = folder.filePath("drawing.svg");
    WriteText(drawing, R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="8" height="6">)"
                       R"(<image width="8" height="6" xlink:href=")" + path.toUtf8() + R"("/></svg>)");
    QMimeData hostile;
    hostile.setUrls({ QUrl::fromLocalFile(pipe.Path()), QUrl::fromLocalFile(drawing) });
    const QImage pasted = PastedPicture(hostile);
    EXPECT_EQ(pasted.size(), QSize(8, 6));
    EXPECT_EQ(pasted.pixelColor(4, 3), QColor(Qt::white)) << "drawn on white, without the bitmap";
    EXPECT_FALSE(pipe.Waited());
}

namespace {

class ClipboardWindowTest : public WindowTest {};

} // namespace

TEST_F(ClipboardWindowTest, CtrlCCopiesTheWholePictureAsShownAndCtrlShiftCItsPath)
{
    Form->View()->Fit(); // a 640 x 480 photo fitted from a coarser decode
    Select("PHOTO.JPG");
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    QTest::keyClick(Form.get(), Qt::Key_C, Qt::ControlModifier);
    ASSERT_TRUE(WaitFor([&] { return !clipboard->image().isNull(); }));
    EXPECT_EQ(clipboard->image().size(), QSize(640, 480)) << "whole, not the fitted decode";
    EXPECT_EQ(clipboard->mimeData()->urls(), QList<QUrl>({ QUrl::fromLocalFile(Form->Shown().Path()) }));

    Select("picture.bmp");
    QTest::keyClick(Form.get(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(clipboard->text(), Form->Shown().Path());
    EXPECT_FALSE(clipboard->mimeData()->hasImage());
    QTest::keyClick(Form.get(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard->image().size(), QSize(20, 10)) << "a bitmap at once";
}
