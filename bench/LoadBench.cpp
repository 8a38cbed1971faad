// SPDX-License-Identifier: GPL-2.0-or-later
// Loading: ReadFromStream of a photograph held in a TMemoryStream into a new TJPEGImage, against
// copying the same bytes into a newly allocated buffer of the final size. Loading keeps the
// bytes and reads only the header, so the ratio should be close to 1.

#include "BenchSupport.h"

#include "JPEGImage.h"
#include "Streams.h"

#include <cstring>

namespace {

void BM_Load(benchmark::State& state, const char* photo)
{
    const QByteArray* bytes = PhotoOrSkip(state, photo);
    if (!bytes)
        return;
    const auto size = static_cast<size_t>(bytes->size());
    TMemoryStream source;
    source.SetSize(bytes->size());
    std::memcpy(source.Memory(), bytes->constData(), size);

    auto ours = [&] {
        source.SetPosition(0);
        const TStopwatch stopwatch;
        auto image = std::make_unique<TJPEGImage>();
        image->ReadFromStream(source);
        benchmark::DoNotOptimize(image->Width());
        const TTiming timing = stopwatch.Elapsed();
        image.reset();
        return timing;
    };
    auto reference = [&] {
        const TStopwatch stopwatch;
        std::unique_ptr<uint8_t[]> copy(new uint8_t[size]);
        std::memcpy(copy.get(), source.Memory(), size);
        benchmark::DoNotOptimize(copy.get());
        benchmark::ClobberMemory();
        const TTiming timing = stopwatch.Elapsed();
        copy.reset();
        return timing;
    };
    RunInterleaved(state, ours, reference);
    state.counters["file_bytes"] = static_cast<double>(size);
}

} // namespace

BENCHMARK_CAPTURE(BM_Load, landing_5120x2880_baseline_420, "landing-5120x2880-baseline-420.jpg")->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Load, flow_5120x2880_progressive_444, "flow-5120x2880-progressive.jpg")->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Load, cups_2560x1600_progressive_422, "cups-2560x1600-progressive-422.jpg")->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Load, glow_2560x1600_baseline_420, "glow-2560x1600-baseline-420.jpg")->UseManualTime()->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) { return RunBenchmarks(argc, argv); }
