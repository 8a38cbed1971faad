// SPDX-License-Identifier: GPL-2.0-or-later
// Folders of any size, in folders of hard links to a few small JPEGs (a folder costs its entries,
// not its pictures). From the program's start, in a fresh process: with a photo of a folder of
// 100,000 files to the photo painted, against the same in a folder of 10; with a folder of
// 100,000 to the grid's first screen painted, against a folder of 1,000 (thumbnails in the
// cache). In the window: the same first screen from the folder opened; the file list's listing
// at 12,500 to 200,000 files, with its slope per 1,000 files, against reading the folder's
// records alone; and the memory the window holds a file beyond its name.

#include "BenchSupport.h"

#include "browse/BrowseController.h"
#include "browse/FolderListing.h"
#include "browse/Navigation.h"
#include "FileFormats.h"
#include "Graphic.h"
#include "picture/ShownPicture.h"
#include "thumbnails/ThumbnailService.h"
#include "thumbnails/ThumbnailView.h"
#include "window/Form1.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QImage>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <malloc.h>
#include <unistd.h>
#include <vector>

namespace {

const char* const Photo = "glow-2560x1600-baseline-420.jpg";
// The photo opened in each folder.
const QString Opened = QStringLiteral("IMG_000005.jpg");

// Runs the event loop until the condition holds.
void SpinUntil(const std::function<bool()>& done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 2);
}

// Bytes malloc hands out, the blocks it maps apart among them.
int64_t HeapBytes()
{
    const struct mallinfo2 info = mallinfo2();
    return int64_t(info.uordblks + info.hblkhd);
}

// The folders, each made once: IMG_000000.jpg on, hard links to sixteen small JPEGs in turn (a
// file system keeps a count of links a file, 65,000 on ext4); an empty folder the window starts
// in; the thumbnail cache of the run.
class TFolders {
public:
    static constexpr int Pictures = 16;

    TFolders()
    {
        qputenv("XDG_CACHE_HOME", QFile::encodeName(FRoot.filePath(QStringLiteral("cache"))));
        QDir(FRoot.path()).mkdir(QStringLiteral("empty"));
        QDir(FRoot.path()).mkdir(QStringLiteral("pictures"));
        const QImage photo(PhotoPath(Photo));
        for (int i = 0; i < Pictures && !photo.isNull(); ++i) {
            const QImage small = photo.copy(i % 4 * 300, i / 4 * 200, 1600, 1000).scaled(160, 100, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            FPictures.append(FRoot.filePath(QStringLiteral("pictures/%1.jpg").arg(i)));
            small.save(FPictures.last(), "JPEG", 80);
        }
    }
    bool Ready() const { return FPictures.size() == Pictures; }
    QString Empty() const { return FRoot.filePath(QStringLiteral("empty")); }
    QString Folder(int count)
    {
        const QString folder = FRoot.filePath(QStringLiteral("n%1").arg(count));
        if (QDir(folder).exists())
            return folder;
        QDir(FRoot.path()).mkdir(QStringLiteral("n%1").arg(count));
        for (int i = 0; i < count; ++i) {
            const QByteArray link = QFile::encodeName(QStringLiteral("%1/IMG_%2.jpg").arg(folder).arg(i, 6, 10, QChar(u'0')));
            if (::link(QFile::encodeName(FPictures[i % Pictures]).constData(), link.constData()) != 0)
                return QString();
        }
        return folder;
    }
    // The bytes of the file names of a folder of the count, as the lists hold them (UTF-16).
    static int64_t NameBytes(int count) { return int64_t(count) * Opened.size() * 2; }

private:
    QTemporaryDir FRoot;
    QStringList FPictures;
};

TFolders& Folders()
{
    static TFolders folders;
    return folders;
}

// The folders of the counts, or none when they cannot be made: the benchmark is then skipped.
std::vector<QString> FoldersOf(benchmark::State& state, const std::vector<int>& counts)
{
    std::vector<QString> paths;
    for (int count : counts)
        paths.push_back(Folders().Ready() ? Folders().Folder(count) : QString());
    if (std::count(paths.begin(), paths.end(), QString()) > 0) {
        state.SkipWithError("no photo to make the folders from, or no hard links");
        return {};
    }
    return paths;
}

// A window of a laptop's screen, started in the empty folder, as the program starts.
std::unique_ptr<TForm1> Window()
{
    QDir::setCurrent(Folders().Empty());
    auto form = std::make_unique<TForm1>();
    form->resize(1366, 768);
    form->show();
    return form;
}


bool Painted(TForm1& form)
{
    return form.Shown().IsReady() && !form.Shown().DecodedSize().isEmpty();
}

// The grid's first screen: full of cells (or the folder listed), each with its thumbnail. A large
// folder's first screen comes from its first batch, before the folder is listed. The screen is
// full when a cell lies beyond it; the cells are centred across, so that a point near its corner
// may fall between them.
bool FirstScreenDone(TForm1& form)
{
    TThumbnailView& grid = form.Browse().Grid();
    const int height = grid.viewport()->height();
    int last = -1;
    while (last + 1 < grid.Count() && grid.CellRect(last + 1).top() < height)
        ++last;
    const bool full = last + 1 < grid.Count();
    if (grid.Count() == 0 || (!full && form.FileListBox1->Listing()))
        return false;
    for (int i = 0; i <= last; ++i)
        if (form.Browse().Thumbnails().Entry(i).State == TThumbnailEntry::Waiting)
            return false;
    return true;
}

// --- In a fresh process, as the program starts ---

// The child's side (--launch PATH, in the empty folder): the window as the program makes it (its
// folder listed ahead, with the default settings), opening the photo or the folder; "painted" on
// the standard output once the photo is painted, or the grid's first screen. It ends at once,
// without its teardown.
bool LaunchMode(int argc, char** argv, int&)
{
    if (argc != 3 || std::strcmp(argv[1], "--launch") != 0)
        return false;
    const QString path = QString::fromLocal8Bit(argv[2]);
    const QSettings none;
    TBrowseController::ListAhead(path, none);
    TForm1 form;
    form.resize(1366, 768);
    form.show();
    form.Browse().OpenPath(path);
    TFolderListing::DropAhead();
    const bool folder = QFileInfo(path).isDir();
    SpinUntil([&] { return folder ? FirstScreenDone(form) : Painted(form); });
    (folder ? static_cast<QWidget*>(form.Browse().Grid().viewport()) : form.Image1)->repaint();
    std::fputs("painted\n", stdout);
    std::fflush(stdout);
    _exit(0);
}

// From the program's start with the photo or folder to it painted.
TTiming Launch(const QString& path)
{
    QProcess child;
    child.setWorkingDirectory(Folders().Empty());
    TStopwatch watch;
    child.start(QCoreApplication::applicationFilePath(), { QStringLiteral("--launch"), path });
    while (!child.canReadLine() && child.waitForReadyRead(30000)) {
    }
    const TTiming timing = watch.Elapsed();
    child.waitForFinished(30000);
    return timing;
}

void BM_LaunchWithAPhotoToItPainted(benchmark::State& state)
{
    const std::vector<QString> paths = FoldersOf(state, { 100'000, 10 });
    if (paths.empty())
        return;
    const QString& large = paths[0];
    const QString& small = paths[1];
    RunInterleaved(
        state, [&] { return Launch(QDir(large).filePath(Opened)); }, [&] { return Launch(QDir(small).filePath(Opened)); },
        { "in_100000", "in_10", "ratio" });
}
BENCHMARK(BM_LaunchWithAPhotoToItPainted)->Iterations(9)->UseManualTime()->Unit(benchmark::kMillisecond);

// The grid's first screen of a folder of 100,000 against one of 1,000, each measured so, its
// thumbnails made into the run's cache first.
void FirstScreensSideBySide(benchmark::State& state, const std::function<TTiming(const QString&)>& measure)
{
    const std::vector<QString> paths = FoldersOf(state, { 100'000, 1000 });
    if (paths.empty())
        return;
    measure(paths[0]);
    measure(paths[1]);
    RunInterleaved(
        state, [&] { return measure(paths[0]); }, [&] { return measure(paths[1]); }, { "of_100000", "of_1000", "ratio" });
}

void BM_LaunchWithAFolderToItsFirstGridScreen(benchmark::State& state) { FirstScreensSideBySide(state, Launch); }
BENCHMARK(BM_LaunchWithAFolderToItsFirstGridScreen)->Iterations(9)->UseManualTime()->Unit(benchmark::kMillisecond);

// --- In this process ---

// From the folder opened (as thumbnails) to the grid's first screen painted.
TTiming FirstGridScreen(const QString& folder)
{
    auto form = Window();
    SpinUntil([&] { return !form->FileListBox1->Listing(); });
    TStopwatch watch;
    form->Browse().OpenPath(folder);
    SpinUntil([&] { return FirstScreenDone(*form); });
    form->Browse().Grid().viewport()->repaint();
    return watch.Elapsed();
}

void BM_FirstGridScreenInTheWindow(benchmark::State& state) { FirstScreensSideBySide(state, FirstGridScreen); }
BENCHMARK(BM_FirstGridScreenInTheWindow)->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);

// The file list of the window, as it lists a folder, to the list painted; against reading the
// folder's records alone (readdir), the floor of any listing.
TTiming ListFolder(TFileListBox& list, const QString& folder)
{
    list.SetDirectory(Folders().Empty());
    SpinUntil([&] { return !list.Listing(); });
    TStopwatch watch;
    list.SetDirectory(folder);
    SpinUntil([&] { return !list.Listing(); });
    list.viewport()->repaint();
    return watch.Elapsed();
}

TTiming ReadRecords(const QString& folder)
{
    TStopwatch watch;
    DIR* dir = opendir(QFile::encodeName(folder).constData());
    int entries = 0;
    while (dir && readdir(dir))
        ++entries;
    if (dir)
        closedir(dir);
    benchmark::DoNotOptimize(entries);
    return watch.Elapsed();
}

void BM_ListingSlope(benchmark::State& state)
{
    const std::vector<int> counts = { 12'500, 25'000, 50'000, 100'000, 200'000 };
    const std::vector<QString> paths = FoldersOf(state, counts);
    if (paths.empty())
        return;
    TFileListBox list(nullptr);
    list.resize(129, 224);
    list.SetMask(GraphicFileMask(TGraphic::StaticClassInfo()));
    list.show();
    std::vector<TSide> sides;
    for (size_t i = 0; i < std::size(counts); ++i)
        sides.push_back({ "list_" + std::to_string(counts[i]), "ratio_" + std::to_string(counts[i]),
            [&, i] { return ListFolder(list, paths[i]); } });
    sides.push_back({ "readdir_100000", "ratio_readdir", [&] { return ReadRecords(paths[3]); } });
    RunRotated(state, sides);
    // The least-squares line through the medians: milliseconds per 1,000 files.
    double meanN = 0, meanT = 0;
    for (int count : counts) {
        meanN += count / 1000.0 / std::size(counts);
        meanT += state.counters["list_" + std::to_string(count) + "_ms"] / std::size(counts);
    }
    double covariance = 0, variance = 0;
    for (int count : counts) {
        const double n = count / 1000.0 - meanN;
        covariance += n * (state.counters["list_" + std::to_string(count) + "_ms"] - meanT);
        variance += n * n;
    }
    state.counters["slope_ms_per_1000"] = covariance / variance;
    for (int count : counts)
        state.counters.erase("ratio_" + std::to_string(count));
}
BENCHMARK(BM_ListingSlope)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

// What the window holds for a folder of 100,000 files shown as thumbnails, beyond the files'
// names and the thumbnails' pixels, a file; and the file list's model alone.
void BM_MemoryAFile(benchmark::State& state)
{
    constexpr int Count = 100'000;
    const std::vector<QString> paths = FoldersOf(state, { Count });
    if (paths.empty())
        return;
    const QString& large = paths[0];
    std::vector<double> window, model;
    for (auto _ : state) {
        auto form = Window();
        SpinUntil([&] { return !form->FileListBox1->Listing(); });
        const int64_t before = HeapBytes();
        TStopwatch watch;
        form->Browse().OpenPath(large);
        SpinUntil([&] { return !form->FileListBox1->Listing() && FirstScreenDone(*form); });
        form->Browse().Grid().viewport()->repaint();
        state.SetIterationTime(watch.Elapsed().Wall);
        const int64_t held = HeapBytes() - before - form->Browse().Thumbnails().MemoryUsed();
        window.push_back(double(held - TFolders::NameBytes(Count)) / Count);
        model.push_back(double(form->FileListBox1->Files().MemoryUsed() - TFolders::NameBytes(Count)) / Count);
    }
    state.counters["window_bytes_a_file"] = Median(window);
    state.counters["model_bytes_a_file"] = Median(model);
}
BENCHMARK(BM_MemoryAFile)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return RunBenchmarks(argc, argv, LaunchMode, akWidgets); }
