// SPDX-License-Identifier: GPL-2.0-or-later
// metafile_difference: how far the player's drawings of metafiles are from a reference renderer's.
//
//   metafile_difference [--save FOLDER] CORPUS REFERENCES [FILE...]
//
// With --save, each drawing is written beside its reference into FOLDER (<name>.png), to look at.
// For each metafile under CORPUS (or each FILE, a path under CORPUS) whose reference exists, draws
// it at the reference's size and prints the blurred gray mean difference (PictureDifference.h),
// then the median. A reference is REFERENCES/<folder>/<name>.<ext>.png or <name>.png, the folder
// being the metafile's under CORPUS (LibreOffice names its PNG <name>.png: rename it where an EMF
// and a WMF share a name). Either the drawing alone, or a whole page as LibreOffice
// exports it (`soffice --headless --convert-to png`, A4 at 96 dpi, or a whole multiple of that
// size with the export filter's PixelWidth and PixelHeight, for small pictures), where the picture
// sits centred inside margins of one centimetre, at its natural size or shrunk to fit: that
// rectangle is cut out.

#include "Canvas.h"
#include "Exceptions.h"
#include "Metafile.h"
#include "PictureDifference.h"
#include "Streams.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr QSize Page(794, 1123);
constexpr double Margin = 96 / 2.54;

QString ReferenceOf(const QString& corpus, const QString& references, const QString& path)
{
    const QFileInfo info(path);
    const QString folder = QDir(corpus).relativeFilePath(info.absolutePath());
    for (const QString& name : { info.fileName() + ".png", info.completeBaseName() + ".png" }) {
        const QString candidate = QDir(references).filePath(folder + "/" + name);
        if (QFileInfo::exists(candidate))
            return candidate;
    }
    return {};
}

// The page's size as a multiple of the A4 page at 96 dpi; 0 when it is not one.
int PageMultiple(QSize size)
{
    const int k = size.width() / Page.width();
    return k >= 1 && size == Page * k ? k : 0;
}

// Where LibreOffice puts a picture of the natural size on its page, k times the A4 page.
QRect PlaceOnPage(QSize natural, int k)
{
    const double room = std::min((Page.width() - 2 * Margin) / natural.width(),
        (Page.height() - 2 * Margin) / natural.height());
    const double scale = std::min(1.0, room);
    const double w = natural.width() * scale, h = natural.height() * scale;
    return QRectF(k * (Page.width() - w) / 2, k * (Page.height() - h) / 2, k * w, k * h).toAlignedRect();
}

} // namespace

int main(int argc, char** argv)
{
    // It draws into images only: without a display it starts as the benchmarks do.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString save;
    if (args.size() >= 2 && args[0] == "--save") {
        save = args[1];
        args = args.mid(2);
    }
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: %s [--save FOLDER] CORPUS REFERENCES [FILE...]\n", argv[0]);
        return 2;
    }
    const QString corpus = args[0], references = args[1];
    QStringList files;
    for (qsizetype i = 2; i < args.size(); ++i)
        files << QDir(corpus).filePath(args[i]);
    if (files.isEmpty()) {
        QDirIterator it(corpus, { "*.emf", "*.wmf" }, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        files.sort();
    }
    std::vector<double> figures;
    for (const QString& path : files) {
        const QString reference = ReferenceOf(corpus, references, path);
        if (reference.isEmpty())
            continue;
        TMetafile metafile;
        try {
            TFileStream stream(path, fmOpenRead);
            metafile.ReadFromStream(stream);
        } catch (const Exception&) {
            continue;
        }
        QImage expected(reference);
        if (expected.isNull())
            continue;
        if (const int k = PageMultiple(expected.size()))
            expected = expected.copy(PlaceOnPage(QSize(metafile.Width(), metafile.Height()), k));
        QImage drawn(expected.size(), QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::white);
        {
            QPainter painter(&drawn);
            TCanvas canvas(painter);
            metafile.DrawInto(canvas, Rect(0, 0, drawn.width(), drawn.height()));
        }
        const double figure = picturediff::BlurredGrayDifference(drawn, expected);
        if (!save.isEmpty()) {
            QImage both(drawn.width() * 2 + 8, drawn.height(), QImage::Format_RGB32);
            both.fill(Qt::gray);
            QPainter painter(&both);
            painter.drawImage(0, 0, drawn);
            painter.drawImage(drawn.width() + 8, 0, expected);
            painter.end();
            both.save(QDir(save).filePath(QFileInfo(path).fileName() + ".png"));
        }
        figures.push_back(figure);
        std::printf("%6.2f  %s\n", figure, qPrintable(QDir(corpus).relativeFilePath(path)));
    }
    if (figures.empty())
        return 1;
    std::sort(figures.begin(), figures.end());
    const size_t n = figures.size();
    const double median = n % 2 ? figures[n / 2] : (figures[n / 2 - 1] + figures[n / 2]) / 2;
    std::printf("median %.2f over %zu files\n", median, n);
    return 0;
}
