// SPDX-License-Identifier: GPL-2.0-or-later
// Thumbnails: making the large thumbnails of a folder of photos from a cold cache, against
// gdk-pixbuf-thumbnailer run on each file in turn (what the GNOME desktop does); and a folder of
// 10,000 pictures with a warm cache, opened in the grid and scrolled through, against listing
// that folder in the file list; and the desktop thumbnailer, one call a picture as file managers
// run it, against gdk-pixbuf-thumbnailer.

#include "BenchSupport.h"

#include "color/ColorManagement.h"
#include "thumbnails/PathList.h"
#include "thumbnails/ThumbnailService.h"
#include "thumbnails/ThumbnailView.h"
#include "window/Form1.h"
#include "browse/Navigation.h"
#include "browse/BrowseController.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>

namespace {

const char* const Photos[] = { "cups-2560x1600-progressive-422.jpg", "flow-5120x2880-progressive.jpg",
    "glow-2560x1600-baseline-420.jpg", "landing-5120x2880-baseline-420.jpg" };
constexpr int Copies = 3;
constexpr int LargeFolderCount = 10000;

// Runs the event loop until the condition holds.
void SpinUntil(const std::function<bool()>& done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
}

bool AllDone(const TThumbnailService& service, int first, int last)
{
    for (int i = first; i <= last; ++i)
        if (service.Entry(i).State == TThumbnailEntry::Waiting)
            return false;
    return true;
}

// --- A folder of photos from cold ---

// Copies of the shared photos under names of their own (each gets a thumbnail of its own).
const QTemporaryDir* PhotoFolder()
{
    static QTemporaryDir folder;
    static const bool filled = [] {
        for (int copy = 0; copy < Copies; ++copy)
            for (const char* photo : Photos)
                if (!QFile::copy(PhotoPath(photo), folder.filePath(QStringLiteral("%1-%2").arg(copy).arg(QLatin1String(photo)))))
                    return false;
        return true;
    }();
    return filled ? &folder : nullptr;
}

QStringList FilesOf(const QString& folder)
{
    QStringList paths;
    for (const QString& name : QDir(folder).entryList(QDir::Files, QDir::Name))
        paths << QDir(folder).filePath(name);
    return paths;
}

// On the workers given, 0 for one a core.
TTiming OursFromCold(const QStringList& paths, int workers)
{
    static const TColorManager colors;
    QTemporaryDir cache;
    TThumbnailService service(colors, TThumbnailCache(cache.path()), workers);
    service.SetBudget(qint64(1) << 30);
    const TPathList files(paths);
    service.SetFiles(files);
    TStopwatch watch;
    service.SetVisible(0, int(paths.size()) - 1);
    // Waited for in turns of the loop, not at each thumbnail taken: the worker that posted the
    // last one may not yet count itself done when it arrives.
    SpinUntil([&] { return service.IsIdle(); });
    return watch.Elapsed();
}

TTiming GdkPixbufOneByOne(const QStringList& paths)
{
    QTemporaryDir out;
    TStopwatch watch;
    for (const QString& path : paths) {
        QProcess process;
        process.start(QStringLiteral("gdk-pixbuf-thumbnailer"),
            { QStringLiteral("-s"), QStringLiteral("256"), path, out.filePath(QFileInfo(path).fileName() + ".png") });
        process.waitForFinished(-1);
    }
    return watch.Elapsed();
}

void BM_LargeThumbnailsFromCold(benchmark::State& state)
{
    const QTemporaryDir* folder = PhotoFolder();
    if (!folder || QStandardPaths::findExecutable(QStringLiteral("gdk-pixbuf-thumbnailer")).isEmpty()) {
        state.SkipWithError("no photos, or no gdk-pixbuf-thumbnailer (package libgdk-pixbuf2.0-bin)");
        return;
    }
    const QStringList paths = FilesOf(folder->path());
    RunInterleaved(
        state, [&] { return OursFromCold(paths, int(state.range(0))); }, [&] { return GdkPixbufOneByOne(paths); },
        { "ours", "gdk_pixbuf", "ratio" });
}
// On one worker, three, and one a core.
BENCHMARK(BM_LargeThumbnailsFromCold)->Arg(1)->Arg(3)->Arg(0)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// --- A folder of 10,000 pictures, warm ---

// Small photos (a thumbnail each), their thumbnails made once into the bench's own cache.
const QTemporaryDir* LargeFolder()
{
    static QTemporaryDir folder;
    static const bool filled = [] {
        QImage picture(QImage(PhotoPath(Photos[2])).scaled(200, 125, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        if (picture.isNull())
            return false;
        QDir(folder.path()).mkdir(QStringLiteral("pictures"));
        for (int i = 0; i < LargeFolderCount; ++i)
            if (!picture.save(folder.filePath(QStringLiteral("pictures/photo%1.jpg").arg(i)), "JPEG", 80))
                return false;
        qputenv("XDG_CACHE_HOME", folder.filePath(QStringLiteral("cache")).toLocal8Bit());
        static const TColorManager colors;
        TThumbnailService warm(colors);
        warm.SetBudget(qint64(4) << 30);
        const TPathList files(FilesOf(folder.filePath(QStringLiteral("pictures"))));
        warm.SetFiles(files);
        warm.SetVisible(0, LargeFolderCount - 1);
        SpinUntil([&] { return warm.IsIdle(); });
        return true;
    }();
    return filled ? &folder : nullptr;
}

// A window of the size of a laptop's screen, browsing an empty folder.
std::unique_ptr<TForm1> BrowsingWindow(const QString& emptyFolder)
{
    auto form = std::make_unique<TForm1>();
    form->resize(1366, 768);
    form->show();
    form->Browse().Navigator().ShowFolder(emptyFolder);
    SpinUntil([&] { return !form->FileListBox1->Listing(); });
    return form;
}

void BM_GridOfTenThousandFirstScreen(benchmark::State& state)
{
    const QTemporaryDir* folder = LargeFolder();
    if (!folder) {
        state.SkipWithError("no photo to make the folder from");
        return;
    }
    const QString pictures = folder->filePath(QStringLiteral("pictures"));
    QTemporaryDir empty;
    RunInterleaved(
        state,
        [&] {
            auto form = BrowsingWindow(empty.path());
            TStopwatch watch;
            form->Browse().OpenPath(pictures);
            TThumbnailView& grid = form->Browse().Grid();
            SpinUntil([&] {
                QCoreApplication::processEvents();
                return !form->FileListBox1->Listing() && grid.Count() > 0
                    && AllDone(form->Browse().Thumbnails(), 0, grid.IndexAt(grid.viewport()->rect().bottomRight() - QPoint(8, 8)));
            });
            grid.viewport()->repaint();
            return watch.Elapsed();
        },
        [&] {
            auto form = BrowsingWindow(empty.path());
            TStopwatch watch;
            form->Browse().Navigator().ShowFolder(pictures);
            SpinUntil([&] { return !form->FileListBox1->Listing(); });
            form->FileListBox1->viewport()->repaint();
            return watch.Elapsed();
        },
        { "grid", "file_list", "ratio" });
}
BENCHMARK(BM_GridOfTenThousandFirstScreen)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

// Scrolling the grid of 10,000 from its top to its end a page at a time, each page waited for:
// the longest the window's event loop went unanswered (a timer asks every 5 ms) and the most
// thumbnail memory held, against the time listing the folder takes.
void BM_GridOfTenThousandScrolled(benchmark::State& state)
{
    const QTemporaryDir* folder = LargeFolder();
    if (!folder) {
        state.SkipWithError("no photo to make the folder from");
        return;
    }
    const QString pictures = folder->filePath(QStringLiteral("pictures"));
    QTemporaryDir empty;
    std::vector<double> stalls, held, listings;
    for (auto _ : state) {
        auto form = BrowsingWindow(empty.path());
        TStopwatch listing;
        form->Browse().Navigator().ShowFolder(pictures);
        SpinUntil([&] { return !form->FileListBox1->Listing(); });
        listings.push_back(listing.Elapsed().Wall * 1000);
        form->Browse().SetGrid(true);
        TThumbnailView& grid = form->Browse().Grid();
        QScrollBar& bar = *grid.verticalScrollBar();
        QElapsedTimer clock;
        clock.start();
        qint64 last = 0, longest = 0, most = 0;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            longest = std::max(longest, clock.elapsed() - last);
            last = clock.elapsed();
            most = std::max(most, form->Browse().Thumbnails().MemoryUsed());
        });
        ticker.start(5);
        for (int value = 0;; value += bar.pageStep()) {
            bar.setValue(value);
            SpinUntil([&] { return form->Browse().Thumbnails().IsIdle(); });
            if (value >= bar.maximum())
                break;
        }
        ticker.stop();
        stalls.push_back(double(longest));
        held.push_back(double(most) / (1 << 20));
        state.SetIterationTime(double(clock.elapsed()) / 1000);
    }
    state.counters["longest_wait_ms"] = Median(stalls);
    state.counters["held_MiB"] = Median(held);
    state.counters["list_ms"] = Median(listings);
    state.counters["ratio"] = Median(stalls) / Median(listings);
}
BENCHMARK(BM_GridOfTenThousandScrolled)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// --- The desktop thumbnailer, one call ---

// The picture of the size: 0 a small JPEG (320 x 200, made here), 1 a photo of 2560 x 1600.
QString ThumbnailerInput(int64_t size)
{
    static QTemporaryDir folder;
    if (size != 0)
        return PhotoPath(Photos[2]);
    const QString small = folder.filePath(QStringLiteral("small.jpg"));
    if (!QFile::exists(small))
        QImage(PhotoPath(Photos[2])).scaled(320, 200, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).save(small, "JPEG", 85);
    return small;
}

TTiming OneCall(const QString& program, const QString& input)
{
    QTemporaryDir out;
    QProcess process;
    TStopwatch watch;
    process.start(program, { QStringLiteral("-s"), QStringLiteral("256"), input, out.filePath(QStringLiteral("t.png")) });
    process.waitForFinished(-1);
    return watch.Elapsed();
}

void BM_ThumbnailerACall(benchmark::State& state)
{
    const QString input = ThumbnailerInput(state.range(0));
    if (!QFile::exists(input) || QStandardPaths::findExecutable(QStringLiteral("gdk-pixbuf-thumbnailer")).isEmpty()) {
        state.SkipWithError("no photo, or no gdk-pixbuf-thumbnailer (package libgdk-pixbuf2.0-bin)");
        return;
    }
    state.SetLabel(state.range(0) == 0 ? "small JPEG" : "2560 x 1600 JPEG");
    RunInterleaved(
        state, [&] { return OneCall(QStringLiteral(ZARVENKO_THUMBNAILER), input); },
        [&] { return OneCall(QStringLiteral("gdk-pixbuf-thumbnailer"), input); }, { "ours", "gdk_pixbuf", "ratio" });
}
BENCHMARK(BM_ThumbnailerACall)->Arg(0)->Arg(1)->Iterations(15)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return RunBenchmarks(argc, argv, {}, akWidgets); }
