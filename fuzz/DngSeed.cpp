// SPDX-License-Identifier: GPL-2.0-or-later
// Not a fuzz program: writes the RAW seeds of the picture program, small DNG files made by the
// tests' writer (one with a JPEG preview and thumbnail, turned; one without, to be developed).
// Usage: fuzz_dng_seed FOLDER

#include "DngWriter.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    TDngFile preview;
    preview.RawSize = QSize(48, 32);
    preview.Orientation = 6;
    preview.Preview = CameraJpeg(QuarterPicture(QSize(48, 32)));
    preview.Thumbnail = CameraJpeg(QuarterPicture(QSize(16, 8)));
    TDngFile bare;
    bare.RawSize = QSize(32, 24);
    bare.WhiteLevel = 1023;
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    for (const auto& [name, file] : { std::pair { "preview.dng", preview }, std::pair { "bare.dng", bare } }) {
        QFile out(folder.filePath(QString::fromLatin1(name)));
        if (!out.open(QIODevice::WriteOnly) || out.write(DngBytes(file)) < 0)
            return 1;
    }
    return 0;
}
