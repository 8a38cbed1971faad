// SPDX-License-Identifier: GPL-2.0-or-later
// A lossless crop of the large baseline photograph (3840 x 2160 from an offset off the block
// grid, snapped) beside jpegtran's crop of the same rectangle: the program run on the file, as a
// user runs it, and the library's transform that it makes, called in this process.

#include "BenchSupport.h"

#include "files/LosslessTransform.h"

#include <QProcess>

namespace {

const char* const Photo = "landing-5120x2880-baseline-420.jpg";
const QRect Asked(643, 371, 3840, 2160);

std::function<TTiming()> OurCrop(const QByteArray& bytes)
{
    return [&bytes] {
        const TStopwatch stopwatch;
        benchmark::DoNotOptimize(CropJpeg(bytes, orNormal, Asked).Jpeg.size());
        return stopwatch.Elapsed();
    };
}

void BM_LosslessCropAgainstJpegtran(benchmark::State& state)
{
    const QByteArray* bytes = PhotoOrSkip(state, Photo);
    if (!bytes)
        return;
    const QString crop = QStringLiteral("%1x%2+%3+%4").arg(Asked.width()).arg(Asked.height()).arg(Asked.x()).arg(Asked.y());
    const QString path = PhotoPath(Photo);
    auto jpegtran = [&] {
        QProcess process;
        process.setStandardOutputFile(QProcess::nullDevice());
        const TStopwatch stopwatch;
        process.start(QStringLiteral("jpegtran"), { QStringLiteral("-copy"), QStringLiteral("all"), QStringLiteral("-crop"), crop, path });
        process.waitForFinished(-1);
        TTiming timing = stopwatch.Elapsed();
        // The program's work is done in another process: its wall time is the figure.
        timing.Cpu = timing.Wall;
        if (process.exitCode() != 0)
            state.SkipWithError("jpegtran failed (package libjpeg-turbo-progs)");
        return timing;
    };
    RunInterleaved(state, OurCrop(*bytes), jpegtran, { "crop", "jpegtran", "crop/jpegtran" });
}

void BM_LosslessCropAgainstTheTransform(benchmark::State& state)
{
    const QByteArray* bytes = PhotoOrSkip(state, Photo);
    if (!bytes)
        return;
    const TTurboHandle handle(tjInitTransform());
    const TCropGrid grid = CropGridOf(*bytes, orNormal);
    const QRect snapped = SnappedCrop(Asked, grid);
    auto transform = [&] {
        tjtransform request {};
        request.op = TJXOP_NONE;
        request.options = TJXOPT_CROP;
        request.r = tjregion { snapped.x(), snapped.y(), snapped.width(), snapped.height() };
        unsigned char* out = nullptr;
        unsigned long size = 0;
        const TStopwatch stopwatch;
        tjTransform(handle.get(), reinterpret_cast<const unsigned char*>(bytes->constData()), static_cast<unsigned long>(bytes->size()),
            1, &out, &size, &request, 0);
        const TTiming timing = stopwatch.Elapsed();
        tjFree(out);
        return timing;
    };
    RunInterleaved(state, OurCrop(*bytes), transform, { "crop", "tjTransform", "crop/tjTransform" });
}

} // namespace

int main(int argc, char** argv)
{
    RegisterTimed("BM_LosslessCrop/landing_5120x2880/jpegtran", BM_LosslessCropAgainstJpegtran, 10);
    RegisterTimed("BM_LosslessCrop/landing_5120x2880/tjTransform", BM_LosslessCropAgainstTheTransform, 10);
    return RunBenchmarks(argc, argv);
}
