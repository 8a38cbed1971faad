// SPDX-License-Identifier: GPL-2.0-or-later
// The export of a batch: 100 photos (the shared photos, 2560 x 1600 to 5120 x 2880) resized to
// a long edge of 2048 pixels and written as JPEG, by the batch's workers, on three workers
// against one in the same process. The ratio "speedup" is the one-worker time over the
// three-worker time (3 would be perfect; the window's thread only receives the outcomes).

#include "BenchSupport.h"

#include "color/ColorManagement.h"
#include "export/BatchJob.h"
#include "export/PictureExport.h"
#include "files/SafeWrite.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QEventLoop>
#include <QTemporaryDir>
#include <unistd.h>

namespace {

const char* const Photos[] = { "cups-2560x1600-progressive-422.jpg", "flow-5120x2880-progressive.jpg",
    "glow-2560x1600-baseline-420.jpg", "landing-5120x2880-baseline-420.jpg" };
constexpr int Count = 100;

// 100 names of the photos in turn: hard links, so that each is a file of its own to the export
// without 100 copies on the disk.
struct TPhotoFolder {
    QTemporaryDir Folder;
    QStringList Paths;
    TPhotoFolder()
    {
        for (int i = 0; i < Count; ++i) {
            const QString path = Folder.filePath(QStringLiteral("%1.jpg").arg(i, 3, 10, QLatin1Char('0')));
            if (::link(QFile::encodeName(PhotoPath(Photos[i % 4])).constData(), QFile::encodeName(path).constData()) != 0
                && !QFile::copy(PhotoPath(Photos[i % 4]), path))
                return;
            Paths.append(path);
        }
    }
};

TTiming Export(const QStringList& paths, int threads)
{
    static const TColorManager colors;
    QTemporaryDir out;
    TSaveAsOptions options;
    options.Size = { TSizeMode::LongEdge, 2048 };
    TStopwatch watch;
    bool ended = false;
    int failed = 0;
    TBatchJob job(
        int(paths.size()), threads,
        [&](int i) {
            const QString target = QDir(out.path()).filePath(QFileInfo(paths[i]).fileName());
            WriteNewFileSafely(target, ExportedBytes(paths[i], options, colors));
            return target;
        },
        [&](const TBatchOutcome& outcome) { failed += outcome.Made.isEmpty(); }, [&] { ended = true; });
    while (!ended)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    const TTiming timing = watch.Elapsed();
    if (failed)
        throw std::runtime_error("an export failed");
    return timing;
}

void ExportBatch(benchmark::State& state)
{
    const TPhotoFolder& photos = SharedFixture<TPhotoFolder>();
    if (photos.Paths.size() != Count) {
        state.SkipWithError("the shared photos are missing");
        return;
    }
    // The ratio is the first side's time over the second's: one worker's over three's.
    RunInterleaved(state, [&] { return Export(photos.Paths, 1); }, [&] { return Export(photos.Paths, 3); },
        { "one_worker", "three_workers", "speedup" });
}

} // namespace

BENCHMARK(ExportBatch)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) { return RunBenchmarks(argc, argv); }
