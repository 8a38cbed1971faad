// SPDX-License-Identifier: GPL-2.0-or-later
// Encoding: WriteToStream of an image that holds only a 24-bit bitmap (a decoded photograph)
// into a TMemoryStream, against TurboJPEG's tjCompress2 from the same blue, green, red pixels
// with the same settings: quality 90, 4:2:0 (libjpeg's default for colour), the accurate DCT.

#include "BenchSupport.h"

#include "JPEGImage.h"
#include "Streams.h"

#include <cstring>

namespace {

// The photograph decoded into a 24-bit bitmap of its own.
std::unique_ptr<TBitmap> DecodedPhoto(const QByteArray& bytes)
{
    TMemoryStream source;
    source.SetSize(bytes.size());
    std::memcpy(source.Memory(), bytes.constData(), static_cast<size_t>(bytes.size()));
    TJPEGImage image;
    image.SetScale(ScaleFull);
    image.SetPixelFormat(Format24Bit);
    image.ReadFromStream(source);
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->CopyFrom(image.DecodedBitmap());
    return bitmap;
}

struct TTurboFree {
    void operator()(unsigned char* buffer) const { tjFree(buffer); }
};
using TTurboBuffer = std::unique_ptr<unsigned char, TTurboFree>;

void BM_Encode(benchmark::State& state, const char* photo)
{
    const QByteArray* bytes = PhotoOrSkip(state, photo);
    if (!bytes)
        return;
    const std::unique_ptr<TBitmap> bitmap = DecodedPhoto(*bytes);
    const QImage& pixels = bitmap->Image();
    TTurboHandle handle(tjInitCompress());

    // A new image holding only the bitmap, as CopyFrom leaves it; nothing encoded yet.
    auto bitmapOnly = [&] {
        auto image = std::make_unique<TJPEGImage>();
        image->SetQuality(90);
        image->SetProgressive(false);
        image->SetGrayscale(false);
        image->CopyFrom(bitmap.get());
        return image;
    };
    // Returns the compressed bytes, or none when TurboJPEG fails.
    auto compress = [&](unsigned long& size) {
        unsigned char* buffer = nullptr;
        size = 0;
        const int result = tjCompress2(handle.get(), pixels.constBits(), pixels.width(), static_cast<int>(pixels.bytesPerLine()),
            pixels.height(), TJPF_BGR, &buffer, &size, TJSAMP_420, 90, TJFLAG_ACCURATEDCT);
        TTurboBuffer owned(buffer);
        if (result != 0)
            owned.reset();
        return owned;
    };

    // Once, untimed: with the same settings the two encoders write the same bytes.
    {
        TMemoryStream out;
        bitmapOnly()->WriteToStream(out);
        unsigned long size = 0;
        TTurboBuffer reference = compress(size);
        if (!reference) {
            state.SkipWithError(tjGetErrorStr2(handle.get()));
            return;
        }
        state.counters["ours_bytes"] = static_cast<double>(out.Size());
        state.counters["ref_bytes"] = static_cast<double>(size);
        state.counters["identical"]
            = out.Size() == static_cast<int64_t>(size) && std::memcmp(out.Memory(), reference.get(), size) == 0 ? 1 : 0;
    }

    auto ours = [&] {
        std::unique_ptr<TJPEGImage> image = bitmapOnly();
        TMemoryStream out;
        const TStopwatch stopwatch;
        image->WriteToStream(out);
        benchmark::DoNotOptimize(out.Memory());
        const TTiming timing = stopwatch.Elapsed();
        image.reset();
        return timing;
    };
    bool failed = false;
    auto theirs = [&] {
        unsigned long size = 0;
        const TStopwatch stopwatch;
        TTurboBuffer compressed = compress(size);
        benchmark::DoNotOptimize(compressed.get());
        const TTiming timing = stopwatch.Elapsed();
        failed = failed || !compressed;
        compressed.reset();
        return timing;
    };
    RunInterleaved(state, ours, theirs);
    if (failed)
        state.SkipWithError("tjCompress2 failed");
    state.counters["width"] = pixels.width();
    state.counters["height"] = pixels.height();
}

} // namespace

BENCHMARK_CAPTURE(BM_Encode, landing_5120x2880_q90_420, "landing-5120x2880-baseline-420.jpg")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Encode, glow_2560x1600_q90_420, "glow-2560x1600-baseline-420.jpg")->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return RunBenchmarks(argc, argv); }
