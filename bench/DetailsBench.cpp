// SPDX-License-Identifier: GPL-2.0-or-later
// What the details cost beside the decode they accompany, for the large baseline photograph:
// the histogram the decode service makes of every decoded bitmap (at full size and at 1:4), and
// reading a file's details for the panel (the walk over its markers and scans, the EXIF block).

#include "BenchSupport.h"

#include "picture/Histogram.h"
#include "details/PictureDetails.h"

namespace {

const char* const Photo = "landing-5120x2880-baseline-420.jpg";

std::function<TTiming()> Decode(TJPEGImage& image)
{
    return [&image] {
        image.ReleaseBitmap();
        const TStopwatch stopwatch;
        benchmark::DoNotOptimize(image.DecodedBitmap()->Image().constBits());
        return stopwatch.Elapsed();
    };
}

void BM_Histogram(benchmark::State& state, int denominator)
{
    const QByteArray* bytes = PhotoOrSkip(state, Photo);
    if (!bytes)
        return;
    std::unique_ptr<TJPEGImage> decoded = LoadedImage(*bytes, ScaleOf(denominator));
    std::unique_ptr<TJPEGImage> counted = LoadedImage(*bytes, ScaleOf(denominator));
    const QImage bitmap = counted->DecodedBitmap()->Image();
    auto ours = [&] {
        const TStopwatch stopwatch;
        benchmark::DoNotOptimize(THistogram::Of(bitmap).Pixels);
        return stopwatch.Elapsed();
    };
    RunInterleaved(state, ours, Decode(*decoded), { "histogram", "decode", "histogram/decode" });
}

void BM_ReadDetails(benchmark::State& state)
{
    const QByteArray* bytes = PhotoOrSkip(state, Photo);
    if (!bytes)
        return;
    std::unique_ptr<TJPEGImage> decoded = LoadedImage(*bytes, ScaleFull);
    const QString path = PhotoPath(Photo);
    auto ours = [&] {
        const TStopwatch stopwatch;
        benchmark::DoNotOptimize(ReadPictureDetails(path).Jpeg.Scans);
        return stopwatch.Elapsed();
    };
    RunInterleaved(state, ours, Decode(*decoded), { "details", "decode", "details/decode" });
}

} // namespace

int main(int argc, char** argv)
{
    for (int denominator : { 1, 4 })
        RegisterTimed("BM_Histogram/landing_5120x2880/1:" + std::to_string(denominator),
            [denominator](benchmark::State& state) { BM_Histogram(state, denominator); }, 10);
    RegisterTimed("BM_ReadDetails/landing_5120x2880", BM_ReadDetails, 10);
    return RunBenchmarks(argc, argv);
}
