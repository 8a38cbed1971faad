// SPDX-License-Identifier: GPL-2.0-or-later
// The window, as a user meets it: from the selection of a photo to the fitted picture painted,
// against a full-size decode of the same file; the step to the next photo when it was decoded
// ahead, against the same step with the cache off; four photos compared, against one of them
// alone; how long the window waits to handle input during a long decode; and, with --walk, the
// resident memory after walking fifty large photos.

#include "BenchSupport.h"

#include "JPEGImage.h"
#include "picture/DecodeService.h"
#include "Streams.h"
#include "thumbnails/ThumbnailCache.h"
#include "thumbnails/ThumbnailMaker.h"
#include "view/ViewController.h"
#include "window/Form1.h"
#include "browse/Navigation.h"
#include "thumbnails/ThumbnailView.h"
#include "browse/BrowseController.h"
#include "compare/CompareCommands.h"
#include "compare/ComparePane.h"
#include "compare/CompareView.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <optional>

namespace {

const char* const Photos[] = {
    "flow-5120x2880-progressive.jpg",
    "landing-5120x2880-baseline-420.jpg",
    "cups-2560x1600-progressive-422.jpg",
    "glow-2560x1600-baseline-420.jpg",
};

const char* const ProfiledPhoto = "landing-adobergb.jpg";
const char* const ProfileFile = "/usr/share/color/icc/compatibleWithAdobeRGB1998.icc";

// The photo's bytes with an ICC profile in an APP2 segment after the start-of-image marker.
QByteArray WithProfile(const QByteArray& jpeg, const QByteArray& profile)
{
    QByteArray payload = QByteArray("ICC_PROFILE", 12) + char(1) + char(1) + profile; // chunk 1 of 1
    const int length = int(payload.size()) + 2;
    QByteArray segment = QByteArray("\xFF\xE2", 2) + char(length >> 8) + char(length & 0xFF) + payload;
    return jpeg.left(2) + segment + jpeg.mid(2);
}

// A 1920 x 1080 window browsing a folder of links to the photos (and one of them carrying a wide
// gamut colour profile), fitted view.
class TViewerBench {
public:
    TViewerBench()
    {
        for (const char* photo : Photos)
            QFile::link(PhotoPath(photo), FFolder.filePath(photo));
        QFile profile(QString::fromLatin1(ProfileFile));
        QFile profiled(FFolder.filePath(ProfiledPhoto));
        if (profile.open(QIODevice::ReadOnly) && PhotoBytes(Photos[1]) && profiled.open(QIODevice::WriteOnly))
            profiled.write(WithProfile(*PhotoBytes(Photos[1]), profile.readAll()));
        FSaved = QDir::currentPath();
        QDir::setCurrent(FFolder.path());
        FForm = std::make_unique<TForm1>();
        FForm->resize(1920, 1080);
        FForm->show();
        FForm->View()->Fit();
        QCoreApplication::processEvents();
    }
    ~TViewerBench()
    {
        FForm.reset();
        QDir::setCurrent(FSaved);
    }
    TForm1& Form() { return *FForm; }

    // Runs the event loop until the picture selected is shown as it will stay (the decoding
    // ahead that follows does not count), and paints it once more, as the screen would show it.
    void Settle()
    {
        const TImage& image = *FForm->Image1;
        do {
            QCoreApplication::processEvents();
        } while (!(image.Model().IsReady() && !image.Model().DecodedSize().isEmpty()) && (QThread::usleep(100), true));
        FForm->Image1->repaint();
    }
    // Also until the pictures next to it are decoded ahead.
    void SettleAhead()
    {
        Settle();
        while (!TDecodeService::AllIdle()) {
            QCoreApplication::processEvents();
            QThread::usleep(100);
        }
    }
    void Select(const char* photo)
    {
        FForm->OpenFile(FFolder.filePath(photo));
        Settle();
    }
    bool Has(const char* name) const { return QFileInfo::exists(FFolder.filePath(name)); }
    QString Path(const char* name) const { return FFolder.filePath(name); }

private:
    QTemporaryDir FFolder;
    QString FSaved;
    std::unique_ptr<TForm1> FForm;
};

TViewerBench& Bench() { return SharedFixture<TViewerBench>(); }

// The full-size decode of the photo's bytes, as the window's own image would do it.
TTiming FullDecode(const QByteArray& bytes)
{
    TMemoryStream source;
    source.SetSize(bytes.size());
    std::memcpy(source.Memory(), bytes.constData(), static_cast<size_t>(bytes.size()));
    TJPEGImage image;
    image.ReadFromStream(source);
    TStopwatch watch;
    image.DecodedBitmap();
    return watch.Elapsed();
}

// From the selection of the photo (after another one) to the picture painted, against a full
// decode of its bytes, interleaved.
void SelectAgainstFullDecode(benchmark::State& state, TViewerBench& bench, const char* photo, const QByteArray& bytes)
{
    RunInterleaved(
        state,
        [&] {
            bench.Select(Photos[(state.range(0) + 1) % std::size(Photos)]);
            TStopwatch watch;
            bench.Select(photo);
            return watch.Elapsed();
        },
        [&] { return FullDecode(bytes); });
}

void BM_SelectToFittedPicture(benchmark::State& state)
{
    const char* photo = Photos[state.range(0)];
    const QByteArray* bytes = PhotoOrSkip(state, photo);
    if (!bytes)
        return;
    TViewerBench& bench = Bench();
    bench.Form().Decoder().Cache().SetBudget(0); // every selection decodes
    SelectAgainstFullDecode(state, bench, photo, *bytes);
    bench.Form().Decoder().Cache().SetBudget(TPictureCache::DefaultBudget);
}
BENCHMARK(BM_SelectToFittedPicture)->DenseRange(0, 3)->UseManualTime()->Unit(benchmark::kMillisecond);

// From the selection of a photo not decoded ahead to its preview painted (range 1: 0 the first
// scan of a progressive photo, 1 the desktop's x-large thumbnail, stored in the benchmark's own
// thumbnail cache first), against a full-size decode; the picture that follows is not timed.
void BM_SelectToPreview(benchmark::State& state)
{
    const char* photo = Photos[state.range(0)];
    const bool fromThumbnail = state.range(1) == 1;
    const QByteArray* bytes = PhotoOrSkip(state, photo);
    if (!bytes)
        return;
    TViewerBench& bench = Bench();
    const QString path = bench.Path(photo);
    const std::optional<TThumbnailSource> source = TThumbnailSource::Of(path);
    const TThumbnailCache thumbnails;
    if (fromThumbnail) {
        const TThumbnail made = TThumbnailMaker(bench.Form().Decoder().Colors()).Make(path, PixelsOf(tsXLarge));
        if (!source || !thumbnails.Store(*source, tsXLarge, made.Image, { made.PictureSize, made.MimeType })) {
            state.SkipWithError("the thumbnail could not be stored");
            return;
        }
    } else if (!QString::fromLatin1(photo).contains(QLatin1String("progressive"))) {
        state.SkipWithError("a baseline photo has no first scan");
        return;
    }
    bench.Form().Decoder().Cache().SetBudget(0);
    const TShownPicture& shown = bench.Form().Shown();
    RunInterleaved(
        state,
        [&] {
            bench.Select(Photos[(state.range(0) + 1) % std::size(Photos)]);
            TStopwatch watch;
            bench.Form().OpenFile(path);
            do
                QCoreApplication::processEvents();
            while (!shown.Drawing().Preview && !shown.IsReady());
            bench.Form().Image1->repaint();
            const TTiming timing = watch.Elapsed();
            bench.Settle();
            return timing;
        },
        [&] { return FullDecode(*bytes); });
    if (source)
        QFile::remove(thumbnails.PathFor(source->Uri, tsXLarge));
    bench.Form().Decoder().Cache().SetBudget(TPictureCache::DefaultBudget);
}
BENCHMARK(BM_SelectToPreview)->ArgsProduct({ { 0, 1, 2, 3 }, { 0, 1 } })->UseManualTime()->Unit(benchmark::kMillisecond);

// Actual size (one picture pixel a device pixel, as the window starts): from the selection to the
// picture painted, a large sequential photo decoded in two bands, against a full-size decode on
// one thread.
void BM_SelectToActualSize(benchmark::State& state)
{
    const char* photo = Photos[state.range(0)];
    const QByteArray* bytes = PhotoOrSkip(state, photo);
    if (!bytes)
        return;
    TViewerBench& bench = Bench();
    bench.Form().Decoder().Cache().SetBudget(0);
    bench.Form().View()->ActualSize();
    SelectAgainstFullDecode(state, bench, photo, *bytes);
    bench.Form().View()->Fit();
    bench.Form().Decoder().Cache().SetBudget(TPictureCache::DefaultBudget);
}
BENCHMARK(BM_SelectToActualSize)->Arg(1)->Arg(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// The same 5120 x 2880 photo with a wide-gamut profile (converted for the display) and without.
void BM_SelectProfiledPicture(benchmark::State& state)
{
    TViewerBench& bench = Bench();
    if (!bench.Has(ProfiledPhoto)) {
        state.SkipWithError("no profile (package icc-profiles-free) or no photo");
        return;
    }
    bench.Form().Decoder().Cache().SetBudget(0);
    const auto select = [&](const char* photo) {
        bench.Select(Photos[2]);
        TStopwatch watch;
        bench.Select(photo);
        return watch.Elapsed();
    };
    RunInterleaved(
        state, [&] { return select(ProfiledPhoto); }, [&] { return select(Photos[1]); },
        { "profiled", "plain", "ratio" });
    bench.Form().Decoder().Cache().SetBudget(TPictureCache::DefaultBudget);
}
BENCHMARK(BM_SelectProfiledPicture)->UseManualTime()->Unit(benchmark::kMillisecond);

// Next from the photo before it in the list (cups, flow, glow, landing), once its neighbours
// were decoded ahead, against the same step with the cache off.
void BM_NextToPrefetchedPicture(benchmark::State& state)
{
    const int row = int(state.range(0));
    TViewerBench& bench = Bench();
    TDecodeService& decoder = bench.Form().Decoder();
    const auto step = [&](qint64 budget) {
        decoder.Cache().SetBudget(0);
        decoder.Cache().SetBudget(budget);
        bench.Form().FileListBox1->SelectRow(row - 1); // decodes, then decodes its neighbours ahead
        bench.SettleAhead();
        TStopwatch watch;
        bench.Form().Command("view.next")->trigger();
        bench.Settle();
        return watch.Elapsed();
    };
    RunInterleaved(
        state, [&] { return step(TPictureCache::DefaultBudget); }, [&] { return step(0); },
        { "cached", "uncached", "ratio" });
    decoder.Cache().SetBudget(TPictureCache::DefaultBudget);
}
BENCHMARK(BM_NextToPrefetchedPicture)->Arg(1)->Arg(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// Four copies of a 5120 x 2880 photo compared, from Karşılaştır to the four pictures fitted in
// their panes and painted, against one of them selected alone and painted fitted (in a folder of
// the four, after another of them), with the cache off. The four decode on the service's
// workers side by side; the one alone in two bands.
void BM_CompareFourFitted(benchmark::State& state)
{
    const char* photo = Photos[state.range(0)];
    if (!PhotoOrSkip(state, photo))
        return;
    TViewerBench& bench = Bench();
    TForm1& form = bench.Form();
    QTemporaryDir folder;
    QStringList paths;
    for (int i = 1; i <= 4; ++i) {
        paths << folder.filePath(QStringLiteral("%1-%2").arg(i).arg(QString::fromLatin1(photo)));
        QFile::link(PhotoPath(photo), paths.last());
    }
    form.Decoder().Cache().SetBudget(0);
    form.Browse().Navigator().ShowFile(paths[1]);
    bench.Settle();
    TCompareCommands& compare = form.Compare();
    const auto allShown = [&] {
        for (int i = 0; i < compare.View().Count(); ++i) {
            const TShownPicture& shown = compare.View().Pane(i).Model();
            if (!shown.IsReady() || shown.DecodedSize().isEmpty())
                return false;
        }
        return true;
    };
    RunInterleaved(
        state,
        [&] {
            TStopwatch watch;
            compare.Compare(paths);
            do
                QCoreApplication::processEvents();
            while (!allShown() && (QThread::usleep(100), true));
            compare.View().repaint();
            const TTiming timing = watch.Elapsed();
            compare.Leave();
            bench.Settle();
            return timing;
        },
        [&] {
            form.Browse().Navigator().ShowFile(paths[1]);
            bench.Settle();
            TStopwatch watch;
            form.Browse().Navigator().ShowFile(paths[0]);
            bench.Settle();
            return watch.Elapsed();
        },
        { "four", "one", "ratio" });
    form.Decoder().Cache().SetBudget(TPictureCache::DefaultBudget);
    bench.Select(Photos[0]);
}
BENCHMARK(BM_CompareFourFitted)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The longest the window's event loop waited during a full-size decode of the photo in natural
// view: a timer asks every 5 ms, and the longest gap between two of its calls is reported.
void BM_InputWaitDuringDecode(benchmark::State& state)
{
    const char* photo = Photos[state.range(0)];
    TViewerBench& bench = Bench();
    bench.Form().Decoder().Cache().SetBudget(0);
    bench.Form().View()->ActualSize();
    std::vector<double> gaps;
    for (auto _ : state) {
        bench.Select(Photos[(state.range(0) + 1) % std::size(Photos)]);
        QElapsedTimer clock;
        clock.start();
        qint64 last = 0, longest = 0;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            longest = std::max(longest, clock.elapsed() - last);
            last = clock.elapsed();
        });
        ticker.start(5);
        bench.Form().OpenFile(QDir::current().filePath(photo));
        do {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        } while (!TDecodeService::AllIdle() || bench.Form().Shown().DecodedSize().isEmpty());
        ticker.stop();
        gaps.push_back(double(longest));
        state.SetIterationTime(double(clock.elapsed()) / 1000);
    }
    state.counters["longest_wait_ms"] = Median(gaps);
    bench.Form().View()->Fit();
    bench.Form().Decoder().Cache().SetBudget(TPictureCache::DefaultBudget);
}
BENCHMARK(BM_InputWaitDuringDecode)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// --- Walking fifty photos, in a fresh process ---

long ResidentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

int Walk()
{
    QTemporaryDir folder;
    for (int i = 0; i < 50; ++i) {
        const char* photo = Photos[i % 2]; // the two 5120 x 2880 photos
        QFile::link(PhotoPath(photo), folder.filePath(QStringLiteral("%1-%2").arg(i, 2, 10, QLatin1Char('0')).arg(photo)));
    }
    const QString saved = QDir::currentPath();
    QDir::setCurrent(folder.path());
    long peak = 0;
    {
        TForm1 form;
        form.resize(1920, 1080);
        form.show();
        form.View()->Fit();
        const auto settle = [&] {
            do
                QCoreApplication::processEvents();
            while ((!TDecodeService::AllIdle() || form.Shown().DecodedSize().isEmpty()) && (QThread::usleep(200), true));
        };
        form.Browse().Navigator().Next();
        settle();
        const long start = ResidentKiB();
        for (int i = 1; i < 50; ++i) {
            form.Browse().Navigator().Next();
            settle();
            peak = std::max(peak, ResidentKiB());
        }
        const long end = ResidentKiB();
        const double budget = double(form.Decoder().Cache().Budget()) / 1024;
        std::printf("walked 50 photos of 5120 x 2880, fitted in 1920 x 1080\n");
        std::printf("resident after the first: %ld KiB, after the last: %ld KiB, peak: %ld KiB\n", start, end, peak);
        std::printf("cache budget %.0f KiB, cache holds %.0f KiB in %d pictures\n", budget,
            double(form.Decoder().Cache().Bytes()) / 1024, form.Decoder().Cache().Count());
    }
    QDir::setCurrent(saved);
    return 0;
}

bool WalkMode(int argc, char** argv, int& exitCode)
{
    if (argc >= 2 && std::strcmp(argv[1], "--walk") == 0) {
        exitCode = Walk();
        return true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    // Thumbnails stored for the previews go into a cache of the run's own.
    const QTemporaryDir thumbnails;
    qputenv("XDG_CACHE_HOME", QFile::encodeName(thumbnails.path()));
    return RunBenchmarks(argc, argv, WalkMode, akWidgets);
}
