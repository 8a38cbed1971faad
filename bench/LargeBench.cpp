// SPDX-License-Identifier: GPL-2.0-or-later
// The first progress event of a large decode: the time from the start of DecodedBitmap to the
// starting event, to the first call of the progress monitor and to the first running event, and
// the whole decode against tjDecompress2 into fresh memory, interleaved in one loop; for a
// 20000 x 20000 picture and the large progressive photograph. The 20000 x 20000 picture is made
// once, tiled from a shared photograph and encoded row by row by the library (4:2:0, quality
// 90), and kept in the temporary folder.

#include "BenchSupport.h"

#include "Gdi.h"
#include "JPEGImage.h"
#include "Streams.h"

#include <QDir>
#include <QFile>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <jpeglib.h>
#include <optional>
#include <vector>

namespace {

constexpr int Side = 20000;

// Writes the picture: rows of the photograph's 24-bit decode, repeated across and down.
bool WriteLargePicture(const QString& path)
{
    const QByteArray* photo = PhotoBytes("landing-5120x2880-baseline-420.jpg");
    if (!photo)
        return false;
    TMemoryStream source;
    source.WriteBuffer(photo->constData(), photo->size());
    source.SetPosition(0);
    TJPEGImage image;
    image.ReadFromStream(source);
    image.SetPixelFormat(Format24Bit);
    TBitmap* tile = image.DecodedBitmap();

    std::FILE* file = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!file)
        return false;
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, file);
    c.image_width = Side;
    c.image_height = Side;
    c.input_components = 3;
    c.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 90, TRUE);
    jpeg_start_compress(&c, TRUE);
    std::vector<JSAMPLE> row(size_t(Side) * 3);
    const size_t tileRow = size_t(tile->Width()) * 3;
    while (c.next_scanline < c.image_height) {
        const uint8_t* from = tile->ScanLine(static_cast<int32_t>(c.next_scanline % JDIMENSION(tile->Height())));
        for (size_t done = 0; done < row.size(); done += tileRow)
            std::memcpy(&row[done], from, std::min(tileRow, row.size() - done));
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    return std::fclose(file) == 0;
}

const QByteArray* LargePicture()
{
    static std::optional<QByteArray> bytes;
    if (!bytes) {
        const QString path = QDir::temp().filePath(QStringLiteral("zt-bench-20000x20000.jpg"));
        if (!QFile::exists(path) && !WriteLargePicture(path))
            QFile::remove(path);
        QFile file(path);
        bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    return bytes->isEmpty() ? nullptr : &*bytes;
}

double Seconds(std::chrono::steady_clock::time_point from)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

struct TFreeDeleter {
    void operator()(void* memory) const { std::free(memory); }
};

void BM_FirstEvent(benchmark::State& state, const QByteArray* bytes)
{
    if (!bytes) {
        state.SkipWithError("picture missing");
        return;
    }
    TTurboHandle handle(tjInitDecompress());
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    if (tjDecompressHeader3(handle.get(), reinterpret_cast<const unsigned char*>(bytes->constData()),
            static_cast<unsigned long>(bytes->size()), &width, &height, &subsampling, &colorspace)
        != 0) {
        state.SkipWithError(tjGetErrorStr2(handle.get()));
        return;
    }
    // Loaded once: only the decode is timed, and the bitmap is let go after each.
    TMemoryStream source;
    source.WriteBuffer(bytes->constData(), bytes->size());
    source.SetPosition(0);
    TJPEGImage image;
    image.ReadFromStream(source);
    image.SetPixelFormat(Format24Bit);
    const auto clockStart = std::chrono::steady_clock::now();
    // The progress monitor reads the tick count once a call: the first reading marks the first
    // call.
    std::optional<double> firstMonitorCall;
    std::chrono::steady_clock::time_point decodeStart;
    SetTickCountSource([&] {
        if (!firstMonitorCall)
            firstMonitorCall = Seconds(decodeStart);
        return static_cast<uint32_t>(Seconds(clockStart) * 1000) + 1;
    });
    std::vector<double> starting, monitor, running, percent;
    std::optional<double> startEvent, runningEvent;
    int firstPercent = 0;
    image.OnProgress = [&](TObject*, TProgressStage stage, uint8_t done, bool, const TRect&, const QString&) {
        if (stage == prStarting && !startEvent)
            startEvent = Seconds(decodeStart);
        if (stage == prRunning && !runningEvent) {
            runningEvent = Seconds(decodeStart);
            firstPercent = done;
        }
    };
    auto ours = [&] {
        startEvent.reset();
        runningEvent.reset();
        firstMonitorCall.reset();
        const TStopwatch stopwatch;
        decodeStart = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(image.DecodedBitmap()->Image().constBits());
        const TTiming timing = stopwatch.Elapsed();
        image.ReleaseBitmap();
        starting.push_back(startEvent.value_or(-1));
        monitor.push_back(firstMonitorCall.value_or(-1));
        if (runningEvent) {
            running.push_back(*runningEvent);
            percent.push_back(firstPercent);
        }
        return timing;
    };
    bool failed = false;
    auto theirs = [&] {
        const TStopwatch stopwatch;
        const int pitch = TJPAD(width * 3);
        std::unique_ptr<uint8_t, TFreeDeleter> pixels(static_cast<uint8_t*>(std::malloc(size_t(pitch) * size_t(height))));
        failed = failed || !pixels
            || tjDecompress2(handle.get(), reinterpret_cast<const unsigned char*>(bytes->constData()),
                   static_cast<unsigned long>(bytes->size()), pixels.get(), width, pitch, height, TJPF_BGR, 0)
                != 0;
        benchmark::DoNotOptimize(pixels.get());
        return stopwatch.Elapsed();
    };
    RunInterleaved(state, ours, theirs);
    SetTickCountSource(nullptr);
    if (failed)
        state.SkipWithError("tjDecompress2 failed");
    state.counters["starting_event_ms"] = Median(starting) * 1e3;
    state.counters["first_monitor_call_ms"] = Median(monitor) * 1e3;
    // A decode shorter than the progress interval raises no running event.
    if (!running.empty()) {
        state.counters["first_running_event_ms"] = Median(running) * 1e3;
        state.counters["first_percent"] = Median(percent);
    }
    state.counters["file_MiB"] = bytes->size() / (1024.0 * 1024.0);
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::RegisterBenchmark("BM_FirstEvent/20000x20000_baseline_420/24bit",
        [](benchmark::State& state) { BM_FirstEvent(state, LargePicture()); })
        ->UseManualTime()
        ->Iterations(8)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_FirstEvent/flow_5120x2880_progressive_444/24bit",
        [](benchmark::State& state) { BM_FirstEvent(state, PhotoBytes("flow-5120x2880-progressive.jpg")); })
        ->UseManualTime()
        ->Iterations(6)
        ->Unit(benchmark::kMillisecond);
    return RunBenchmarks(argc, argv);
}
