// SPDX-License-Identifier: GPL-2.0-or-later
// Hostile files: the decompression bombs and scan bombs of the adversarial test corpus, decoded
// with every option combination, each in a fresh process. Prints per combination the wall and
// processor time of the decode, the growth of the peak resident memory and the outcome, then
// the worst of each file.
//
//   bench_refusal                 every file and combination
//   bench_refusal --one FILE OPTS one decode (used by the above; OPTS as printed in the table)

#include "BenchSupport.h"

#include "JPEGImage.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStringList>
#include <cstdio>
#include <cstring>
#include <map>

namespace {

const char* const Files[] = {
    "sof_65500x65500_bomb.jpg",
    "sof2_prog_65500x65500_bomb.jpg",
    "many_scans_16MP_1000.jpg",
    "many_scans_2010.jpg",
};

struct TOptions {
    TJPEGPixelFormat Format = Format24Bit;
    TJPEGScale Scale = ScaleFull;
    bool Gray = false;
    TJPEGPerformance Performance = PreferQuality;
    bool ProgressiveDisplay = false;

    QString Text() const
    {
        return QStringLiteral("%1/1:%2/%3/%4/%5")
            .arg(Format == Format8Bit ? "8" : "24")
            .arg(1 << Scale)
            .arg(Gray ? "gray" : "color", Performance == PreferSpeed ? "fast" : "accurate",
                ProgressiveDisplay ? "passes" : "plain");
    }

    static TOptions Parse(const QString& text)
    {
        const QStringList parts = text.split(u'/');
        TOptions options;
        options.Format = parts.value(0) == QLatin1String("8") ? Format8Bit : Format24Bit;
        const int denominator = parts.value(1).mid(2).toInt();
        options.Scale = denominator == 8 ? ScaleEighth : denominator == 4 ? ScaleQuarter : denominator == 2 ? ScaleHalf : ScaleFull;
        options.Gray = parts.value(2) == QLatin1String("gray");
        options.Performance = parts.value(3) == QLatin1String("fast") ? PreferSpeed : PreferQuality;
        options.ProgressiveDisplay = parts.value(4) == QLatin1String("passes");
        return options;
    }
};

std::vector<TOptions> EveryCombination()
{
    std::vector<TOptions> all;
    for (TJPEGPixelFormat format : { Format24Bit, Format8Bit })
        for (TJPEGScale scale : { ScaleFull, ScaleHalf, ScaleQuarter, ScaleEighth })
            for (bool gray : { false, true })
                for (TJPEGPerformance performance : { PreferQuality, PreferSpeed })
                    for (bool passes : { false, true })
                        all.push_back({ format, scale, gray, performance, passes });
    return all;
}

// In the child: loads and decodes once; prints "wall_ms cpu_ms growth_bytes outcome".
int DecodeOnce(const QString& path, const TOptions& options)
{
    ResetPeak();
    const int64_t baseline = StatusBytes("VmRSS");
    QString outcome;
    const TStopwatch stopwatch;
    try {
        TJPEGImage image;
        image.ReadFromFile(path);
        image.SetPixelFormat(options.Format);
        image.SetScale(options.Scale);
        image.SetGrayscale(options.Gray);
        image.SetPerformance(options.Performance);
        image.ProgressiveDisplay = options.ProgressiveDisplay;
        TBitmap* bitmap = image.DecodedBitmap();
        outcome = QStringLiteral("decoded_%1x%2").arg(bitmap->Width()).arg(bitmap->Height());
    } catch (const Exception& e) {
        outcome = e.Message();
        outcome.replace(u' ', u'_');
    }
    const TTiming timing = stopwatch.Elapsed();
    std::printf("%.1f %.1f %lld %s\n", timing.Wall * 1e3, timing.Cpu * 1e3,
        static_cast<long long>(PeakResidentBytes() - baseline), qPrintable(outcome));
    return 0;
}

struct TWorst {
    double Wall = 0;
    double Cpu = 0;
    double Mib = 0;
    std::map<QString, int> Outcomes;
};

int RunAll()
{
    const QString folder = QStringLiteral(BENCH_ADVERSARIAL_DIR);
    std::printf("%-32s %-30s %9s %9s %9s  %s\n", "file", "options", "wall_ms", "cpu_ms", "rss_MiB", "outcome");
    std::map<QString, TWorst> worst;
    for (const char* file : Files) {
        const QString path = folder + u'/' + QLatin1String(file);
        for (const TOptions& options : EveryCombination()) {
            QProcess child;
            child.start(QCoreApplication::applicationFilePath(), { QStringLiteral("--one"), path, options.Text() });
            QString line = QStringLiteral("- - - timeout");
            if (child.waitForFinished(120000))
                line = QString::fromLocal8Bit(child.readAllStandardOutput().trimmed());
            else
                child.kill(), child.waitForFinished();
            const QStringList fields = line.split(u' ');
            const double mib = fields.value(2).toDouble() / (1024.0 * 1024.0);
            std::printf("%-32s %-30s %9s %9s %9.1f  %s\n", file, qPrintable(options.Text()), qPrintable(fields.value(0)),
                qPrintable(fields.value(1)), mib, qPrintable(fields.value(3)));
            std::fflush(stdout);
            TWorst& w = worst[QLatin1String(file)];
            w.Wall = std::max(w.Wall, fields.value(0).toDouble());
            w.Cpu = std::max(w.Cpu, fields.value(1).toDouble());
            w.Mib = std::max(w.Mib, mib);
            ++w.Outcomes[fields.value(3)];
        }
    }
    std::printf("\n%-32s %12s %12s %12s  %s\n", "file (worst of all options)", "wall_ms", "cpu_ms", "rss_MiB", "outcomes");
    for (const auto& [file, w] : worst) {
        QStringList outcomes;
        for (const auto& [outcome, count] : w.Outcomes)
            outcomes << QStringLiteral("%1 x%2").arg(outcome).arg(count);
        std::printf("%-32s %12.1f %12.1f %12.1f  %s\n", qPrintable(file), w.Wall, w.Cpu, w.Mib, qPrintable(outcomes.join(", ")));
    }
    return 0;
}

bool Mode(int argc, char** argv, int& exitCode)
{
    if (argc >= 4 && std::strcmp(argv[1], "--one") == 0)
        exitCode = DecodeOnce(QString::fromLocal8Bit(argv[2]), TOptions::Parse(QString::fromLatin1(argv[3])));
    else
        exitCode = RunAll();
    return true;
}

} // namespace

int main(int argc, char** argv) { return RunBenchmarks(argc, argv, Mode); }
