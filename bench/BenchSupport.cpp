// SPDX-License-Identifier: GPL-2.0-or-later
#include "BenchSupport.h"

#include "HugePages.h"
#include "ImageFormats.h"
#include "JPEGImage.h"
#include "Streams.h"

#include <QFile>
#include <QApplication>
#include <algorithm>
#include <cstring>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <ctime>
#include <sys/resource.h>

QString PhotoPath(const char* name) { return QStringLiteral(BENCH_PHOTOS_DIR "/") + QString::fromUtf8(name); }

const QByteArray* PhotoBytes(const char* name)
{
    static std::map<std::string, QByteArray> cache;
    auto found = cache.find(name);
    if (found == cache.end()) {
        QFile file(PhotoPath(name));
        QByteArray bytes;
        if (file.open(QIODevice::ReadOnly))
            bytes = file.readAll();
        found = cache.emplace(name, bytes).first;
    }
    return found->second.isEmpty() ? nullptr : &found->second;
}

const QByteArray* PhotoOrSkip(benchmark::State& state, const char* name)
{
    const QByteArray* bytes = PhotoBytes(name);
    if (!bytes)
        state.SkipWithError(("photo missing: " + PhotoPath(name).toStdString()).c_str());
    return bytes;
}

namespace {

std::vector<std::shared_ptr<void>>& Kept()
{
    static std::vector<std::shared_ptr<void>> objects;
    return objects;
}

void DestroyKept()
{
    while (!Kept().empty())
        Kept().pop_back();
}

} // namespace

void KeepUntilTheEnd(std::shared_ptr<void> object) { Kept().push_back(std::move(object)); }

int RunBenchmarks(int argc, char** argv, const TModeHandler& mode, TApplicationKind kind)
{
    UseHugePagesForLargeAllocations(argv);
    KeepLargeBlocksForReuse();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The window's benchmarks need the widgets' application object.
    std::unique_ptr<QGuiApplication> app(kind == akWidgets ? new QApplication(argc, argv) : new QGuiApplication(argc, argv));
    JPEGUnitStartup();
    ImageFormatsStartup();
    int exitCode = 0;
    if (mode && mode(argc, argv, exitCode)) {
        DestroyKept();
        ImageFormatsShutdown();
        JPEGUnitShutdown();
        return exitCode;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    DestroyKept();
    ImageFormatsShutdown();
    JPEGUnitShutdown();
    return 0;
}

tjscalingfactor ScalingFactor(int denominator)
{
    int count = 0;
    const tjscalingfactor* factors = tjGetScalingFactors(&count);
    for (int i = 0; factors && i < count; ++i)
        if (factors[i].num == 1 && factors[i].denom == denominator)
            return factors[i];
    throw std::runtime_error("TurboJPEG offers no scaling factor 1/" + std::to_string(denominator));
}

void RegisterTimed(const std::string& name, std::function<void(benchmark::State&)> run, int iterations)
{
    benchmark::internal::Benchmark* b = benchmark::RegisterBenchmark(name.c_str(), std::move(run));
    b->UseManualTime()->Unit(benchmark::kMillisecond);
    if (iterations > 0)
        b->Iterations(iterations);
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    if (values.size() % 2 == 1)
        return *middle;
    const double upper = *middle;
    const double lower = *std::max_element(values.begin(), middle);
    return (lower + upper) / 2;
}

int64_t StatusBytes(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLongLong() * 1024;
    return -1;
}

void ResetPeak()
{
    if (std::FILE* file = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", file);
        std::fclose(file);
    }
}

int64_t PeakResidentBytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return std::max(StatusBytes("VmHWM"), static_cast<int64_t>(usage.ru_maxrss) * 1024);
}

namespace {

double ThreadCpuSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double ThreadMinorFaults()
{
    rusage usage {};
    getrusage(RUSAGE_THREAD, &usage);
    return static_cast<double>(usage.ru_minflt);
}

double RatioOf(double numerator, double denominator) { return denominator > 0 ? numerator / denominator : 0; }

} // namespace

void TStopwatch::Restart()
{
    FWallStart = std::chrono::steady_clock::now();
    FCpuStart = ThreadCpuSeconds();
    FFaultsStart = ThreadMinorFaults();
}

TTiming TStopwatch::Elapsed() const
{
    TTiming timing;
    timing.Cpu = ThreadCpuSeconds() - FCpuStart;
    timing.Faults = ThreadMinorFaults() - FFaultsStart;
    timing.Wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - FWallStart).count();
    return timing;
}

void RunRotated(benchmark::State& state, const std::vector<TSide>& sides)
{
    const size_t count = sides.size();
    std::vector<std::vector<double>> wall(count), cpu(count), faults(count);
    size_t first = 0;
    for (auto _ : state) {
        for (size_t n = 0; n < count; ++n) {
            const size_t i = (first + n) % count;
            const TTiming timing = sides[i].Run();
            wall[i].push_back(timing.Wall);
            cpu[i].push_back(timing.Cpu);
            faults[i].push_back(timing.Faults);
            if (i == 0)
                state.SetIterationTime(timing.Wall);
        }
        first = (first + 1) % count;
    }
    for (size_t i = 0; i < count; ++i) {
        state.counters[sides[i].Name + "_ms"] = Median(wall[i]) * 1e3;
        state.counters[sides[i].Name + "_faults"] = Median(faults[i]);
        if (i > 0) {
            state.counters[sides[i].Ratio] = RatioOf(Median(wall[0]), Median(wall[i]));
            state.counters["cpu_" + sides[i].Ratio] = RatioOf(Median(cpu[0]), Median(cpu[i]));
        }
    }
}

void RunInterleaved(benchmark::State& state, const std::function<TTiming()>& ours, const std::function<TTiming()>& reference,
    const TCounterNames& names)
{
    RunRotated(state, { { names.Ours, "", ours }, { names.Reference, names.Ratio, reference } });
}

std::unique_ptr<TJPEGImage> LoadedImage(const QByteArray& bytes, TJPEGScale scale)
{
    TMemoryStream source;
    source.SetSize(bytes.size());
    std::memcpy(source.Memory(), bytes.constData(), static_cast<size_t>(bytes.size()));
    auto image = std::make_unique<TJPEGImage>();
    image->ReadFromStream(source);
    image->SetScale(scale);
    image->SetPixelFormat(Format24Bit);
    image->ProgressiveDisplay = false;
    return image;
}
