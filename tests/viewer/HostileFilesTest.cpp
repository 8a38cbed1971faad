// SPDX-License-Identifier: GPL-2.0-or-later
// The hostile camera files of the shared corpus (malformed CRW, RAF and RW2 files that once
// crashed or hung a metadata reader, and pruned real CR3 and DNG files) through every reader the
// viewer has: the class of every registered format on the bytes (a first frame decoded and a
// drawing drawn where one loads), the details panel's reading of the file (its markers and EXIF,
// or Qt's sniffing of the format and its texts), the sort's date taken, the metadata of a JPEG's
// segments, the thumbnail maker and a paste of the file. Each must give a picture or a clear
// error: never a crash, a hang or unbounded memory (the sanitizers watch the build of CI). Skips
// when the corpus is not there.

#include "browse/FileOrder.h"
#include "Canvas.h"
#include "color/ColorManagement.h"
#include "details/PictureDetails.h"
#include "Exceptions.h"
#include "FileFormats.h"
#include "files/ClipboardData.h"
#include "JPEGMetadata.h"
#include "RasterImage.h"
#include "Streams.h"
#include "TestSetup.h"
#include "thumbnails/ThumbnailMaker.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMimeData>
#include <QPainter>
#include <QUrl>
#include <gtest/gtest.h>
#include <iostream>

namespace {

// Loads the bytes into a graphic of the format's class; when it loads, decodes its first frame
// or page, or draws it into a small canvas. Whether it loaded; a refusal must be one of the
// platform's exceptions.
bool ReadAs(const TFileFormat& format, const QByteArray& bytes)
{
    std::unique_ptr<TGraphic> graphic = format.GraphicClass.Create();
    try {
        TMemoryStream stream;
        stream.WriteBuffer(bytes.constData(), bytes.size());
        stream.SetPosition(0);
        graphic->ReadFromStream(stream);
    } catch (const Exception&) {
        return false;
    }
    try {
        if (auto* raster = dynamic_cast<TRasterImage*>(graphic.get())) {
            raster->DecodeImage(0);
        } else {
            QImage canvas(64, 64, QImage::Format_ARGB32_Premultiplied);
            canvas.fill(Qt::transparent);
            QPainter painter(&canvas);
            TCanvas target(painter);
            target.StretchDraw(Rect(0, 0, 64, 64), graphic.get());
        }
    } catch (const Exception&) {
        // Damaged pixels are refused when they are decoded.
    }
    return true;
}

} // namespace

TEST(HostileFiles, CameraFilesGiveAPictureOrAClearErrorInEveryReader)
{
    const QString folder = SharedFolder(QStringLiteral("testdata/raw/hostile"));
    if (folder.isEmpty())
        GTEST_SKIP() << "no shared RAW corpus";
    const TColorManager colors;
    const TThumbnailMaker maker(colors);
    const QList<TFileFormat> formats = TFileFormatsList::Instance().Formats();
    const QStringList names = QDir(folder).entryList(QDir::Files, QDir::Name);
    ASSERT_GE(names.size(), 20);
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const QString path = folder + u'/' + name;
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QElapsedTimer timer;
        timer.start();

        QStringList loaded;
        for (const TFileFormat& format : formats)
            if (ReadAs(format, bytes))
                loaded.append(format.Extension);

        const TPictureDetails details = ReadPictureDetails(path);
        EXPECT_EQ(details.Bytes, bytes.size());
        ReadDateTaken(path);
        ReadPictureMetadata(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
        // No class reads a camera file by its own extension yet: the maker says so.
        EXPECT_THROW(maker.Make(path, 128), EInvalidGraphic);
        QMimeData pasted;
        pasted.setUrls({ QUrl::fromLocalFile(path) });
        PastedPicture(pasted);

        EXPECT_LT(timer.elapsed(), 20000) << "milliseconds through every reader";
        std::cout << "[ corpus   ] " << name.toStdString() << ": " << bytes.size() << " bytes, read as "
                  << (loaded.isEmpty() ? QStringLiteral("no picture") : loaded.join(u' ')).toStdString() << ", details say "
                  << (details.Format.isEmpty() ? "no format" : details.Format.toStdString()) << "\n";
    }
}
