// SPDX-License-Identifier: GPL-2.0-or-later
// Culling in the window, as a user meets it: a rating key on a 5120 x 2880 photo until the
// rating is in its sidecar and the window painted with it, against the sidecar's write alone;
// and walking a folder of photos with a rating key that moves on to the next photo, against
// walking it with the plain next key.

#include "BenchSupport.h"

#include "browse/BrowseController.h"
#include "browse/Navigation.h"
#include "culling/CullingCommands.h"
#include "culling/MarksFile.h"
#include "culling/MarksService.h"
#include "picture/DecodeService.h"
#include "view/ViewController.h"
#include "window/FileCtrls.h"
#include "window/Form1.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

namespace {

const char* const LargePhoto = "landing-5120x2880-baseline-420.jpg";
const char* const WalkPhotos[] = {
    "flow-5120x2880-progressive.jpg",
    "landing-5120x2880-baseline-420.jpg",
    "cups-2560x1600-progressive-422.jpg",
    "glow-2560x1600-baseline-420.jpg",
};

// A 1920 x 1080 window, fitted view, browsing a folder of `count` links to the photos given in
// turn, marks in sidecars (the setting's default).
class TCullingBench {
public:
    TCullingBench(int count, const std::vector<const char*>& photos)
    {
        for (int i = 0; i < count; ++i)
            QFile::link(PhotoPath(photos[size_t(i) % photos.size()]), FFolder.filePath(QStringLiteral("p%1.jpg").arg(i, 4, 10, QLatin1Char('0'))));
        FForm = std::make_unique<TForm1>();
        FForm->resize(1920, 1080);
        FForm->show();
        FForm->View()->Fit();
        FForm->Browse().Navigator().ShowFile(Path(0));
        Settle();
    }
    TForm1& Form() { return *FForm; }
    QString Path(int i) const { return FFolder.filePath(QStringLiteral("p%1.jpg").arg(i, 4, 10, QLatin1Char('0'))); }

    void SetNextAfterMark(bool on)
    {
        QAction* toggle = FForm->Command("culling.nextAfterMark");
        if (toggle->isChecked() != on)
            toggle->trigger();
    }
    // Runs the event loop until the picture selected is shown as it will stay, and paints it.
    void Settle()
    {
        const TShownPicture& shown = FForm->Shown();
        while (!(shown.IsReady() && !shown.DecodedSize().isEmpty())) {
            QCoreApplication::processEvents();
            QThread::usleep(100);
        }
        FForm->Image1->repaint();
    }
    // Also until the photos next to it are decoded ahead and every mark is written.
    void SettleAll()
    {
        Settle();
        while (!TDecodeService::AllIdle() || !FForm->Culling().Marks().IsIdle()) {
            QCoreApplication::processEvents();
            QThread::usleep(100);
        }
    }

private:
    QTemporaryDir FFolder;
    std::unique_ptr<TForm1> FForm;
};

// The rating key on the photo shown until the sidecar holds the rating and the window (its status
// bar, its details) is painted with it, against writing the same sidecar directly; the ratings
// alternate so that every key changes the file.
void BM_RatingKeyToWrittenAndShown(benchmark::State& state)
{
    if (!PhotoOrSkip(state, LargePhoto))
        return;
    static TCullingBench* const bench = [] {
        auto made = std::make_shared<TCullingBench>(1, std::vector<const char*> { LargePhoto });
        KeepUntilTheEnd(made);
        return made.get();
    }();
    bench->SetNextAfterMark(false);
    bench->SettleAll();
    TMarksService& marks = bench->Form().Culling().Marks();
    const QString path = bench->Path(0);
    int rating = 1;
    const auto key = [&] {
        rating = rating % 5 + 1;
        bench->SettleAll();
        QAction* command = bench->Form().Command(QStringLiteral("culling.rating%1").arg(rating));
        TStopwatch watch;
        command->trigger();
        while (!marks.IsIdle()) {
            QCoreApplication::processEvents();
            QThread::usleep(50);
        }
        QCoreApplication::processEvents();
        bench->Form().repaint();
        const TTiming timing = watch.Elapsed();
        if (marks.Marks(path).value_or(TMarks()).Rating != rating)
            state.SkipWithError("the rating did not show");
        return timing;
    };
    const auto direct = [&] {
        rating = rating % 5 + 1;
        TStopwatch watch;
        WriteMarks({ path }, TMarksChange { rating, {}, {} }, marks.Place());
        return watch.Elapsed();
    };
    RunInterleaved(state, key, direct, { "key", "write", "ratio" });
    bench->SetNextAfterMark(true);
}
BENCHMARK(BM_RatingKeyToWrittenAndShown)->UseManualTime()->Unit(benchmark::kMillisecond);

// Walking the folder's photos from the first to the last, each step until the next photo is
// shown: with a rating key that moves on (and writes the photo's sidecar), against the plain next
// key. Reported per step.
void BM_WalkWithNextAfterRating(benchmark::State& state)
{
    const int count = int(state.range(0));
    for (const char* photo : WalkPhotos)
        if (!PhotoOrSkip(state, photo))
            return;
    TCullingBench bench(count, std::vector<const char*>(std::begin(WalkPhotos), std::end(WalkPhotos)));
    bench.SetNextAfterMark(true);
    int rating = 1;
    const auto walk = [&](const char* command) {
        bench.Form().FileListBox1->SelectRow(0);
        bench.SettleAll();
        QAction* step = bench.Form().Command(QString::fromLatin1(command));
        TStopwatch watch;
        for (int i = 1; i < count; ++i) {
            step->trigger();
            bench.Settle();
        }
        TTiming timing = watch.Elapsed();
        timing.Wall /= count - 1;
        timing.Cpu /= count - 1;
        timing.Faults /= count - 1;
        return timing;
    };
    RunRotated(state, {
        { "next", "", [&] { return walk("view.next"); } },
        { "rated", "next_over_rated", [&] {
             rating = rating % 5 + 1;
             return walk(QStringLiteral("culling.rating%1").arg(rating).toLatin1().constData());
         } },
    });
}
BENCHMARK(BM_WalkWithNextAfterRating)->Arg(100)->Arg(1000)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return RunBenchmarks(argc, argv, {}, akWidgets); }
