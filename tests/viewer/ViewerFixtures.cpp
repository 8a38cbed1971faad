// SPDX-License-Identifier: GPL-2.0-or-later
#include "ViewerFixtures.h"

#include "app/Application.h"
#include "browse/FolderListing.h"
#include "JPEGImage.h"
#include "picture/DecodeService.h"
#include "window/Form1.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include <QFile>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

QImage TestPattern(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 255 / std::max(1, width - 1), y * 255 / std::max(1, height - 1), (x / 8 % 2) * 200));
    return image;
}

QImage SolidPicture(int width, int height, QColor color)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

void WriteJpeg(const QString& path, const QImage& picture, TJpegKind kind)
{
    // Encoded in this process (with the same library and settings as cjpeg's): starting another
    // program would hide this process's locks from ThreadSanitizer, which runs these tests too.
    TBitmap bitmap;
    bitmap.SetImage(picture.convertToFormat(QImage::Format_BGR888));
    TJPEGImage jpeg;
    jpeg.CopyFrom(&bitmap);
    jpeg.SetQuality(75);
    jpeg.SetProgressive(kind == TJpegKind::Progressive);
    jpeg.WriteToFile(path);
}

void WriteBmp(const QString& path, const QImage& picture) { ASSERT_TRUE(picture.save(path, "BMP")); }

void WriteText(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

void Settle()
{
    // A paint posts the decode, which runs on the decoding thread; its end asks for one more
    // paint, which may ask for a reduction of the picture.
    const auto turn = [] {
        for (int i = 0; i < 4; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    };
    QElapsedTimer waited;
    waited.start();
    for (int round = 0; round < 3; ++round) {
        turn();
        while ((!TDecodeService::AllIdle() || !TFolderListing::AllIdle()) && waited.elapsed() < 60000) {
            QThread::msleep(1);
            turn();
        }
    }
}

bool WaitFor(const std::function<bool()>& condition)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < 10000) {
        QCoreApplication::processEvents();
        QThread::msleep(1);
    }
    return condition();
}

void ClickFile(TForm1& form, const QString& name)
{
    ASSERT_TRUE(WaitFor([] { return TFolderListing::AllIdle(); }));
    const int row = form.FileListBox1->RowOf(name);
    ASSERT_GE(row, 0) << name.toStdString();
    form.FileListBox1->scrollTo(form.FileListBox1->model()->index(row, 0));
    const QRect r = form.FileListBox1->RowRect(row);
    QTest::mouseClick(form.FileListBox1->viewport(), Qt::LeftButton, {}, r.center());
}

void ChooseItem(TComboBox& box, int index)
{
    box.setFocus();
    while (box.currentIndex() < index)
        QTest::keyClick(&box, Qt::Key_Down);
    while (box.currentIndex() > index)
        QTest::keyClick(&box, Qt::Key_Up);
}

ErrorBoxCapture::ErrorBoxCapture()
{
    SetErrorBoxHook([this](const QString& message) { Messages << message; });
}

ErrorBoxCapture::~ErrorBoxCapture() { SetErrorBoxHook(nullptr); }

void WindowTest::SetUp()
{
    ASSERT_TRUE(Folder.isValid());
    WriteJpeg(Folder.filePath("baseline.jpg"), TestPattern(64, 48), TJpegKind::Baseline);
    WriteJpeg(Folder.filePath("progressive.jpg"), TestPattern(40, 30), TJpegKind::Progressive);
    WriteJpeg(Folder.filePath("PHOTO.JPG"), TestPattern(640, 480), TJpegKind::Baseline);
    WriteJpeg(Folder.filePath("large.jpeg"), TestPattern(400, 400), TJpegKind::Progressive);
    WriteBmp(Folder.filePath("picture.bmp"), TestPattern(20, 10));
    WriteText(Folder.filePath("fake.jpg"), "these bytes are no JPEG");
    WriteText(Folder.filePath("gone.jpg"), "deleted after listing");
    WriteText(Folder.filePath("notes.txt"), "not a picture");
    SavedFolder = QDir::currentPath();
    QDir::setCurrent(Folder.path());

    Form = std::make_unique<TForm1>();
    Form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    ASSERT_TRUE(WaitFor([] { return TFolderListing::AllIdle(); }));
    TProgressEvent caption = Form->Image1->OnProgress;
    Form->Image1->OnProgress = [this, caption](TObject* s, TProgressStage stage, uint8_t p, bool redraw, const TRect& r,
                                   const QString& m) {
        if (stage == prStarting)
            ++Decodes;
        caption(s, stage, p, redraw, r, m);
        Captions << Form->windowTitle();
    };
}

void WindowTest::TearDown()
{
    Form.reset();
    QDir::setCurrent(SavedFolder);
}

TJPEGImage* WindowTest::Jpeg() const { return dynamic_cast<TJPEGImage*>(Form->Image1->Picture().Graphic()); }

void WindowTest::Select(const QString& name)
{
    ClickFile(*Form, name);
    Settle();
}

bool WindowTest::StripEnabled() const
{
    const bool on = Form->Scale->isEnabled();
    for (TComboBox* box : { Form->PixelFormat, Form->ColorSpace, Form->Performance })
        EXPECT_EQ(box->isEnabled(), on);
    return on;
}
