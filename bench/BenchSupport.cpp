#include "BenchSupport.h"

#include "JPEGImage.h"

#include <QFile>
#include <QGuiApplication>
#include <algorithm>
#include <map>
#include <stdexcept>
#include <string>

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

int RunBenchmarks(int argc, char** argv, const TModeHandler& mode)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    JPEGUnitStartup();
    int exitCode = 0;
    if (mode && mode(argc, argv, exitCode)) {
        JPEGUnitShutdown();
        return exitCode;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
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

void RunInterleaved(benchmark::State& state, const std::function<double()>& ours, const std::function<double()>& reference)
{
    std::vector<double> oursTimes;
    std::vector<double> referenceTimes;
    bool oursFirst = true;
    for (auto _ : state) {
        double oursSeconds = 0;
        double referenceSeconds = 0;
        if (oursFirst) {
            oursSeconds = ours();
            referenceSeconds = reference();
        } else {
            referenceSeconds = reference();
            oursSeconds = ours();
        }
        oursFirst = !oursFirst;
        oursTimes.push_back(oursSeconds);
        referenceTimes.push_back(referenceSeconds);
        state.SetIterationTime(oursSeconds);
    }
    const double oursMedian = Median(oursTimes);
    const double referenceMedian = Median(referenceTimes);
    state.counters["ours_ms"] = oursMedian * 1e3;
    state.counters["ref_ms"] = referenceMedian * 1e3;
    state.counters["ratio"] = referenceMedian > 0 ? oursMedian / referenceMedian : 0;
}
