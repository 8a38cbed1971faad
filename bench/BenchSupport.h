#pragma once
// Shared by the benchmark programs: the photographs, the entry point with the Qt application
// and the JPEG unit, TurboJPEG handles, and interleaved timing of our operation against a
// reference in the same loop.

#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <QByteArray>
#include <QString>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// The full path of a photograph in the shared photo folder.
QString PhotoPath(const char* name);
// The bytes of a photograph, read once and kept; nullptr when the file is missing or empty.
const QByteArray* PhotoBytes(const char* name);
// Calls state.SkipWithError and returns nullptr when the photograph is missing.
const QByteArray* PhotoOrSkip(benchmark::State& state, const char* name);

// Creates the Qt application (offscreen unless QT_QPA_PLATFORM says otherwise), starts the JPEG
// unit and runs the registered benchmarks. A handler that claims the command line (returns
// true) runs instead of the benchmarks, for the modes that need a fresh process.
using TModeHandler = std::function<bool(int argc, char** argv, int& exitCode)>;
int RunBenchmarks(int argc, char** argv, const TModeHandler& mode = {});

struct TTurboDeleter {
    void operator()(void* handle) const { tjDestroy(handle); }
};
using TTurboHandle = std::unique_ptr<void, TTurboDeleter>;

// The TurboJPEG scaling factor 1/denominator; raises std::runtime_error when not offered.
tjscalingfactor ScalingFactor(int denominator);

using TClock = std::chrono::steady_clock;
inline double SecondsSince(TClock::time_point start)
{
    return std::chrono::duration<double>(TClock::now() - start).count();
}

double Median(std::vector<double> values);

// Runs both operations once per iteration, alternating which goes first so that neither gains
// from the other's warm caches, and times each on its own. Each callable does its untimed
// preparation itself and returns the seconds of its timed part. The iteration time reported to
// the library is ours (use UseManualTime); the counters give both medians in milliseconds and
// their ratio, ours over the reference.
void RunInterleaved(benchmark::State& state, const std::function<double()>& ours, const std::function<double()>& reference);
