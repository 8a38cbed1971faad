#include "ViewerFixtures.h"

#include "DecodeService.h"
#include "Form1.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QTemporaryFile>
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
    QTemporaryFile ppm(QDir::tempPath() + QStringLiteral("/viewer-XXXXXX.ppm"));
    ASSERT_TRUE(ppm.open());
    ASSERT_TRUE(picture.save(&ppm, "PPM"));
    ppm.close();
    QStringList arguments;
    if (kind == TJpegKind::Progressive)
        arguments << QStringLiteral("-progressive");
    arguments << QStringLiteral("-outfile") << path << ppm.fileName();
    QProcess cjpeg;
    cjpeg.start(QStringLiteral("cjpeg"), arguments);
    ASSERT_TRUE(cjpeg.waitForFinished(30000)) << "cjpeg (package libjpeg-turbo-progs) did not run";
    ASSERT_EQ(cjpeg.exitCode(), 0) << cjpeg.readAllStandardError().constData();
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
        while (!TDecodeService::AllIdle() && waited.elapsed() < 60000) {
            QThread::msleep(1);
            turn();
        }
    }
}

void ClickFile(TForm1& form, const QString& name)
{
    const QList<QListWidgetItem*> found = form.FileListBox1->findItems(name, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << name.toStdString();
    const QRect r = form.FileListBox1->visualItemRect(found.first());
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
