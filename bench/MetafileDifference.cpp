// metafile_difference: how far the player's drawings of metafiles are from a reference renderer's.
//
//   metafile_difference CORPUS REFERENCES [FILE...]
//
// For each metafile under CORPUS (or each FILE, a path under CORPUS) whose reference exists, draws
// it at the reference's size and prints the blurred gray mean difference (PictureDifference.h),
// then the median. A reference is REFERENCES/<folder>/<name>.png or <name>.<ext>.png, the folder
// being the metafile's under CORPUS. Either the drawing alone, or a whole page as LibreOffice
// exports it (`soffice --headless --convert-to png`, A4 at 96 dpi), where the picture sits centred
// inside margins of one centimetre, at its natural size or shrunk to fit: that rectangle is cut out.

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
    for (const QString& name : { info.completeBaseName() + ".png", info.fileName() + ".png" }) {
        const QString candidate = QDir(references).filePath(folder + "/" + name);
        if (QFileInfo::exists(candidate))
            return candidate;
    }
    return {};
}

// Where LibreOffice puts a picture of the natural size on its page.
QRect PlaceOnPage(QSize natural)
{
    const double room = std::min((Page.width() - 2 * Margin) / natural.width(),
        (Page.height() - 2 * Margin) / natural.height());
    const double scale = std::min(1.0, room);
    const double w = natural.width() * scale, h = natural.height() * scale;
    return QRectF((Page.width() - w) / 2, (Page.height() - h) / 2, w, h).toAlignedRect();
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s CORPUS REFERENCES [FILE...]\n", argv[0]);
        return 2;
    }
    const QString corpus = QString::fromLocal8Bit(argv[1]), references = QString::fromLocal8Bit(argv[2]);
    QStringList files;
    for (int i = 3; i < argc; ++i)
        files << QDir(corpus).filePath(QString::fromLocal8Bit(argv[i]));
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
        if (expected.size() == Page)
            expected = expected.copy(PlaceOnPage(QSize(metafile.Width(), metafile.Height())));
        QImage drawn(expected.size(), QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::white);
        {
            QPainter painter(&drawn);
            TCanvas canvas(painter);
            metafile.DrawInto(canvas, Rect(0, 0, drawn.width(), drawn.height()));
        }
        const double figure = picturediff::BlurredGrayDifference(drawn, expected);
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
