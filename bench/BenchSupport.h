// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Shared by the benchmark programs: the photographs, the entry point with the Qt application
// and the JPEG unit, TurboJPEG handles, and interleaved timing of our operation against a
// reference in the same loop.

#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include "JPEGImage.h"
#include "picture/DecodeOptions.h"

#include <QByteArray>
#include <QString>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The full path of a photograph in the shared photo folder.
QString PhotoPath(const char* name);
// The bytes of a photograph, read once and kept; nullptr when the file is missing or empty.
const QByteArray* PhotoBytes(const char* name);
// Calls state.SkipWithError and returns nullptr when the photograph is missing.
const QByteArray* PhotoOrSkip(benchmark::State& state, const char* name);

// A new image loaded from a copy of the bytes, with the scale, 24 bits and no progressive display;
// its bitmap is not decoded yet.
std::unique_ptr<TJPEGImage> LoadedImage(const QByteArray& bytes, TJPEGScale scale);

// Puts large allocations on huge pages as the program does (GLIBC_TUNABLES=glibc.malloc.hugetlb=0
// in the environment runs without), creates the Qt application (offscreen unless QT_QPA_PLATFORM
// says otherwise), starts the JPEG
// unit and runs the registered benchmarks. A handler that claims the command line (returns
// true) runs instead of the benchmarks, for the modes that need a fresh process.
using TModeHandler = std::function<bool(int argc, char** argv, int& exitCode)>;
enum TApplicationKind { akGui, akWidgets };
int RunBenchmarks(int argc, char** argv, const TModeHandler& mode = {}, TApplicationKind kind = akGui);

// Objects that a benchmark makes at its first use and the later ones share (a window, a folder
// of files, a service and its threads), destroyed when the benchmarks end, the last made first,
// while the Qt application and the units are still there. A function-local static would be
// destroyed after main returns: a widget then outlives the application, and a thread pool
// would still run while the process ends.
void KeepUntilTheEnd(std::shared_ptr<void> object);
template <class T> T& SharedFixture()
{
    static T* const object = [] {
        auto made = std::make_shared<T>();
        KeepUntilTheEnd(made);
        return made.get();
    }();
    return *object;
}

struct TTurboDeleter {
    void operator()(void* handle) const { tjDestroy(handle); }
};
using TTurboHandle = std::unique_ptr<void, TTurboDeleter>;

// The TurboJPEG scaling factor 1/denominator; raises std::runtime_error when not offered.
tjscalingfactor ScalingFactor(int denominator);

// Seconds of wall time and of this thread's processor time (user and system, page faults
// included), and the thread's minor page faults. The processor time is barely touched by other
// programs' load on the shared cores; the faults show memory that was new to the process.
struct TTiming {
    double Wall = 0;
    double Cpu = 0;
    double Faults = 0;
};

class TStopwatch {
public:
    TStopwatch() { Restart(); }
    void Restart();
    TTiming Elapsed() const;

private:
    std::chrono::steady_clock::time_point FWallStart;
    double FCpuStart = 0;
    double FFaultsStart = 0;
};

double Median(std::vector<double> values);

// Registers a benchmark that times itself (manual time, in milliseconds); with iterations above 0
// it runs that many times instead of as long as the library decides.
void RegisterTimed(const std::string& name, std::function<void(benchmark::State&)> run, int iterations = 0);

// Resident memory of this process, for runs in a fresh process of their own: a "Name:   123 kB"
// line of /proc/self/status in bytes (-1 when absent); lowering the peak resident size to the
// current one, so that the peak read later belongs to what ran in between; and that peak.
int64_t StatusBytes(const char* field);
void ResetPeak();
int64_t PeakResidentBytes();

// One of the operations a benchmark runs in turn: its counter names and the callable, which does
// its untimed preparation itself and returns the timing of its timed part.
struct TSide {
    std::string Name;  // the counters "<Name>_ms" (median wall time) and "<Name>_faults"
    std::string Ratio; // for a side after the first: the counter of the first's median over its own
    std::function<TTiming()> Run;
};

// Runs every side once per iteration, the order rotating from one iteration to the next so that
// none gains from another's warm caches, and times each on its own. The iteration time reported
// to the library is the first side's wall time (use UseManualTime). Counters: each side's median
// wall time in milliseconds and median minor page faults; for each later side the ratio of the
// first side's median wall time over its own, and the same ratio of processor-time medians
// under "cpu_" followed by the ratio's name.
void RunRotated(benchmark::State& state, const std::vector<TSide>& sides);

// RunRotated with two sides: ours, then the reference, under the given names.
struct TCounterNames {
    const char* Ours = "ours";
    const char* Reference = "ref";
    const char* Ratio = "ratio";
};
void RunInterleaved(benchmark::State& state, const std::function<TTiming()>& ours, const std::function<TTiming()>& reference,
    const TCounterNames& names = {});
