// SPDX-License-Identifier: GPL-2.0-or-later
// Decoding: DecodedBitmap of a loaded image against TurboJPEG's tjDecompress2 into a newly
// allocated buffer, for each photograph and scale, interleaved in one loop; the 8-bit, grayscale
// and fast options beside their nearest TurboJPEG counterpart; a fresh decode (a new image
// loaded and decoded) against tjDecompress2 into fresh memory on 4 KiB and on huge pages;
// drawing a cached full-size bitmap into a window-sized image against the decode; and, with
// --memory, the peak memory of one full-size decode in a fresh process per photograph.

#include "BenchSupport.h"

#include "Canvas.h"
#include "JPEGImage.h"
#include "PixelMemory.h"
#include "Streams.h"

#include <QCoreApplication>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/mman.h>

namespace {

struct TPhotoCase {
    const char* Label;
    const char* File;
    bool Progressive;
};

const TPhotoCase Photos[] = {
    { "flow_5120x2880_progressive_444", "flow-5120x2880-progressive.jpg", true },
    { "landing_5120x2880_baseline_420", "landing-5120x2880-baseline-420.jpg", false },
    { "cups_2560x1600_progressive_422", "cups-2560x1600-progressive-422.jpg", true },
    { "glow_2560x1600_baseline_420", "glow-2560x1600-baseline-420.jpg", false },
};

// Our decode options, each with the TurboJPEG call closest to it.
enum TVariant { vColor24, vColor8, vGray, vFast };

const char* VariantName(TVariant variant)
{
    switch (variant) {
    case vColor24: return "24bit";
    case vColor8: return "8bit";
    case vGray: return "gray";
    case vFast: return "fast";
    }
    return "";
}

struct TFreeDeleter {
    void operator()(void* memory) const { std::free(memory); }
};
using TBuffer = std::unique_ptr<uint8_t, TFreeDeleter>;

// A loaded image with the options of a variant; its bitmap is not decoded yet.
std::unique_ptr<TJPEGImage> LoadedImage(const QByteArray& bytes, TJPEGScale scale, TVariant variant)
{
    std::unique_ptr<TJPEGImage> image = ::LoadedImage(bytes, scale);
    image->SetPixelFormat(variant == vColor8 ? Format8Bit : Format24Bit);
    image->SetGrayscale(variant == vGray);
    image->SetPerformance(variant == vFast ? PreferSpeed : PreferQuality);
    return image;
}

// One tjDecompress2 call with its output size and buffer layout.
struct TReferenceDecode {
    tjhandle Handle = nullptr;
    const QByteArray* Bytes = nullptr;
    int Width = 0;
    int Height = 0;
    int Pitch = 0;
    int PixelFormat = TJPF_BGR;
    int Flags = 0;

    // Returns false when TurboJPEG fails.
    bool Into(uint8_t* buffer) const
    {
        return tjDecompress2(Handle, reinterpret_cast<const unsigned char*>(Bytes->constData()),
                   static_cast<unsigned long>(Bytes->size()), buffer, Width, Pitch, Height, PixelFormat, Flags)
            == 0;
    }
    size_t Size() const { return static_cast<size_t>(Pitch) * static_cast<size_t>(Height); }
};

// Whether our bitmap holds exactly the reference's pixels.
bool SamePixels(TBitmap& bitmap, const TReferenceDecode& reference, const uint8_t* pixels)
{
    if (bitmap.Width() != reference.Width || bitmap.Height() != reference.Height)
        return false;
    const QImage& image = bitmap.Image();
    const size_t rowBytes = static_cast<size_t>(reference.Width) * static_cast<size_t>(tjPixelSize[reference.PixelFormat]);
    for (int y = 0; y < reference.Height; ++y)
        if (std::memcmp(image.constScanLine(y), pixels + static_cast<size_t>(reference.Pitch) * static_cast<size_t>(y), rowBytes) != 0)
            return false;
    return true;
}

// Reads the header with TurboJPEG and fills in the reference decode for the scale and variant;
// false (after state.SkipWithError) when TurboJPEG fails.
bool PrepareReference(benchmark::State& state, const QByteArray* bytes, int denominator, TVariant variant,
    tjhandle handle, TReferenceDecode& reference)
{
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    if (tjDecompressHeader3(handle, reinterpret_cast<const unsigned char*>(bytes->constData()),
            static_cast<unsigned long>(bytes->size()), &width, &height, &subsampling, &colorspace)
        != 0) {
        state.SkipWithError(tjGetErrorStr2(handle));
        return false;
    }
    const tjscalingfactor factor = ScalingFactor(denominator);
    reference.Handle = handle;
    reference.Bytes = bytes;
    reference.Width = TJSCALED(width, factor);
    reference.Height = TJSCALED(height, factor);
    reference.PixelFormat = variant == vGray ? TJPF_GRAY : TJPF_BGR;
    reference.Flags = variant == vFast ? TJFLAG_FASTDCT : 0;
    reference.Pitch = TJPAD(reference.Width * tjPixelSize[reference.PixelFormat]);
    return true;
}

// Once, untimed: whether our bitmap holds exactly the pixels of the reference decode; false
// (after state.SkipWithError) when TurboJPEG fails.
bool CompareOnce(benchmark::State& state, TBitmap& bitmap, const TReferenceDecode& reference)
{
    TBuffer pixels(static_cast<uint8_t*>(std::malloc(reference.Size())));
    if (!pixels || !reference.Into(pixels.get())) {
        state.SkipWithError("tjDecompress2 failed");
        return false;
    }
    state.counters["identical"] = SamePixels(bitmap, reference, pixels.get()) ? 1 : 0;
    return true;
}

void BM_Decode(benchmark::State& state, const TPhotoCase& photo, int denominator, TVariant variant)
{
    const QByteArray* bytes = PhotoOrSkip(state, photo.File);
    if (!bytes)
        return;
    std::unique_ptr<TJPEGImage> image = LoadedImage(*bytes, ScaleOf(denominator), variant);
    TTurboHandle handle(tjInitDecompress());
    TReferenceDecode reference;
    if (!PrepareReference(state, bytes, denominator, variant, handle.get(), reference))
        return;
    // The two decodes agree where the options make them comparable.
    if ((variant == vColor24 || variant == vFast) && !CompareOnce(state, *image->DecodedBitmap(), reference))
        return;

    auto ours = [&] {
        image->ReleaseBitmap();
        const TStopwatch stopwatch;
        TBitmap* bitmap = image->DecodedBitmap();
        benchmark::DoNotOptimize(bitmap->Image().constBits());
        return stopwatch.Elapsed();
    };
    bool failed = false;
    auto theirs = [&] {
        const TStopwatch stopwatch;
        TBuffer pixels(static_cast<uint8_t*>(std::malloc(reference.Size())));
        failed = failed || !pixels || !reference.Into(pixels.get());
        benchmark::DoNotOptimize(pixels.get());
        const TTiming timing = stopwatch.Elapsed();
        pixels.reset();
        return timing;
    };
    RunInterleaved(state, ours, theirs);
    if (failed)
        state.SkipWithError("tjDecompress2 failed");
    state.counters["width"] = reference.Width;
    state.counters["height"] = reference.Height;
}

// Fresh memory for a reference decode, mapped for it alone and given back after it: on 4 KiB
// pages, as a default allocation of a large block gets it (the advice keeps it so even where
// malloc advises huge pages), or on huge pages as our bitmaps get it.
class TFreshMemory {
public:
    TFreshMemory(size_t bytes, bool hugePages)
        : FBytes(bytes)
        , FHugePages(hugePages)
    {
        if (hugePages) {
            FMemory = MapHugePageBlock(bytes);
            return;
        }
        FMemory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (FMemory == MAP_FAILED)
            FMemory = nullptr;
        else
            madvise(FMemory, bytes, MADV_NOHUGEPAGE);
    }
    ~TFreshMemory()
    {
        if (FHugePages)
            UnmapHugePageBlock(FMemory, FBytes);
        else if (FMemory)
            munmap(FMemory, FBytes);
    }
    TFreshMemory(const TFreshMemory&) = delete;
    TFreshMemory& operator=(const TFreshMemory&) = delete;
    uint8_t* Bytes() const { return static_cast<uint8_t*>(FMemory); }

private:
    void* FMemory = nullptr;
    size_t FBytes;
    bool FHugePages;
};

// A fresh decode as the viewer makes one for a newly selected picture: loading a new image from
// the file's bytes and decoding it (24-bit), against tjDecompress2 into fresh memory on 4 KiB
// pages and on huge pages. Giving the memory back is not timed on any side.
void BM_FreshDecode(benchmark::State& state, const TPhotoCase& photo, int denominator)
{
    const QByteArray* bytes = PhotoOrSkip(state, photo.File);
    if (!bytes)
        return;
    TMemoryStream source;
    source.SetSize(bytes->size());
    std::memcpy(source.Memory(), bytes->constData(), static_cast<size_t>(bytes->size()));
    auto decodeFresh = [&] {
        source.SetPosition(0);
        auto image = std::make_unique<TJPEGImage>();
        image->ReadFromStream(source);
        image->SetScale(ScaleOf(denominator));
        image->SetPixelFormat(Format24Bit);
        image->DecodedBitmap();
        return image;
    };
    TTurboHandle handle(tjInitDecompress());
    TReferenceDecode reference;
    if (!PrepareReference(state, bytes, denominator, vColor24, handle.get(), reference)
        || !CompareOnce(state, *decodeFresh()->DecodedBitmap(), reference))
        return;

    auto ours = [&] {
        const TStopwatch stopwatch;
        std::unique_ptr<TJPEGImage> image = decodeFresh();
        benchmark::DoNotOptimize(image->DecodedBitmap()->Image().constBits());
        return stopwatch.Elapsed();
    };
    bool failed = false;
    auto theirs = [&](bool hugePages) {
        const TStopwatch stopwatch;
        const TFreshMemory pixels(reference.Size(), hugePages);
        failed = failed || !pixels.Bytes() || !reference.Into(pixels.Bytes());
        benchmark::DoNotOptimize(pixels.Bytes());
        return stopwatch.Elapsed();
    };
    RunRotated(state,
        { { "ours", "", ours }, { "tj_4k", "ratio_4k", [&] { return theirs(false); } },
            { "tj_huge", "ratio_huge", [&] { return theirs(true); } } });
    if (failed)
        state.SkipWithError("tjDecompress2 failed");
}

// Drawing the cached full-size bitmap of the large baseline photograph into a 1280 x 720 image,
// as a window's paint event does, against a full-size decode of the same photograph.
enum TDrawMode { dmStretched, dmNaturalClipped, dmNaturalUnclipped };

void BM_Draw(benchmark::State& state, TDrawMode mode)
{
    const char* file = "landing-5120x2880-baseline-420.jpg";
    const QByteArray* bytes = PhotoOrSkip(state, file);
    if (!bytes)
        return;
    std::unique_ptr<TJPEGImage> shown = LoadedImage(*bytes, ScaleFull, vColor24);
    shown->DecodedBitmap();
    std::unique_ptr<TJPEGImage> decoded = LoadedImage(*bytes, ScaleFull, vColor24);
    QImage window(1280, 720, QImage::Format_ARGB32_Premultiplied);
    window.fill(Qt::white);

    auto draw = [&] {
        const TStopwatch stopwatch;
        QPainter painter(&window);
        // A paint event's painter is clipped to the exposed part of the window.
        if (mode == dmNaturalClipped)
            painter.setClipRect(0, 0, window.width(), window.height());
        TCanvas canvas(painter);
        if (mode == dmStretched)
            canvas.StretchDraw(Rect(0, 0, window.width(), window.height()), shown.get());
        else
            canvas.Draw(0, 0, shown.get());
        painter.end();
        benchmark::DoNotOptimize(window.constBits());
        return stopwatch.Elapsed();
    };
    auto decode = [&] {
        decoded->ReleaseBitmap();
        const TStopwatch stopwatch;
        benchmark::DoNotOptimize(decoded->DecodedBitmap()->Image().constBits());
        return stopwatch.Elapsed();
    };
    RunInterleaved(state, draw, decode, { "draw", "decode", "draw/decode" });
}

// Decoding for the view at eighths of the size (DecodeInto) on one thread and on two, and the
// image's scale that covers it followed by the area-averaged reduction to the same size, against
// the full-size decode of the same photograph.
enum TEighthsWay { ewOneThread, ewTwoThreads, ewCoveringScaleReduced };

void BM_Eighths(benchmark::State& state, const TPhotoCase& photo, int eighths, TEighthsWay way)
{
    const QByteArray* bytes = PhotoOrSkip(state, photo.File);
    if (!bytes)
        return;
    std::unique_ptr<TJPEGImage> image = LoadedImage(*bytes, ScaleFull, vColor24);
    std::unique_ptr<TJPEGImage> full = LoadedImage(*bytes, ScaleFull, vColor24);
    const int covering = int(std::bit_ceil(unsigned(eighths)));
    std::unique_ptr<TJPEGImage> scaled = LoadedImage(*bytes, ScaleOf(8 / covering), vColor24);
    const QSize size((image->ImageWidth() * eighths + 7) / 8, (image->ImageHeight() * eighths + 7) / 8);
    auto ours = [&] {
        const TStopwatch stopwatch;
        if (way == ewCoveringScaleReduced) {
            scaled->ReleaseBitmap();
            const QImage& decoded = scaled->DecodedBitmap()->Image();
            const QImage reduced = decoded.size() == size ? decoded
                : decoded.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32);
            benchmark::DoNotOptimize(reduced.constBits());
        } else {
            TBitmap bitmap;
            image->DecodeInto(bitmap, eighths, way == ewTwoThreads ? dtTwo : dtOne);
            benchmark::DoNotOptimize(bitmap.Image().constBits());
        }
        return stopwatch.Elapsed();
    };
    auto whole = [&] {
        full->ReleaseBitmap();
        const TStopwatch stopwatch;
        benchmark::DoNotOptimize(full->DecodedBitmap()->Image().constBits());
        return stopwatch.Elapsed();
    };
    RunInterleaved(state, ours, whole, { "ours", "full", "ratio" });
}

// --- Peak memory, one fresh process per photograph ---

// The bytes of the coefficient buffer a multi-scan file needs: every block of every component,
// 64 coefficients of 2 bytes, with the sampled sizes rounded up to whole MCUs.
int64_t CoefficientBytes(int width, int height, int subsampling)
{
    const int64_t mcuWidth = tjMCUWidth[subsampling];
    const int64_t mcuHeight = tjMCUHeight[subsampling];
    const int64_t mcusAcross = (width + mcuWidth - 1) / mcuWidth;
    const int64_t mcusDown = (height + mcuHeight - 1) / mcuHeight;
    const int64_t lumaBlocks = mcusAcross * (mcuWidth / 8) * mcusDown * (mcuHeight / 8);
    const int64_t chromaBlocks = subsampling == TJSAMP_GRAY ? 0 : 2 * mcusAcross * mcusDown;
    return (lumaBlocks + chromaBlocks) * 64 * 2;
}

// In the child: one full-size 24-bit decode by us ("ours") or by TurboJPEG ("tj"); prints
// "baseline peak" in bytes.
int MeasureOneDecode(const QString& path, const QString& who)
{
    ResetPeak();
    const int64_t baseline = StatusBytes("VmRSS");
    if (who == QLatin1String("ours")) {
        TFileStream file(path, fmOpenRead);
        TJPEGImage image;
        image.SetScale(ScaleFull);
        image.SetPixelFormat(Format24Bit);
        image.ReadFromStream(file);
        benchmark::DoNotOptimize(image.DecodedBitmap()->Image().constBits());
    } else {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return 1;
        const auto size = static_cast<size_t>(file.size());
        TBuffer jpeg(static_cast<uint8_t*>(std::malloc(size)));
        if (!jpeg || file.read(reinterpret_cast<char*>(jpeg.get()), file.size()) != file.size())
            return 1;
        TTurboHandle handle(tjInitDecompress());
        int width = 0, height = 0, subsampling = 0, colorspace = 0;
        if (tjDecompressHeader3(handle.get(), jpeg.get(), size, &width, &height, &subsampling, &colorspace) != 0)
            return 1;
        const int pitch = TJPAD(width * 3);
        TBuffer pixels(static_cast<uint8_t*>(std::malloc(static_cast<size_t>(pitch) * static_cast<size_t>(height))));
        if (!pixels || tjDecompress2(handle.get(), jpeg.get(), size, pixels.get(), width, pitch, height, TJPF_BGR, 0) != 0)
            return 1;
        benchmark::DoNotOptimize(pixels.get());
    }
    const int64_t peak = PeakResidentBytes();
    std::printf("%lld %lld\n", static_cast<long long>(baseline), static_cast<long long>(peak));
    return 0;
}

// Runs this program again for each photograph and decoder, and prints the peak growth of each
// beside the bytes a decode cannot do without: the file, the bitmap and, for a multi-scan file,
// the coefficient buffer.
int ReportMemory()
{
    std::printf("%-36s %10s %10s %10s %10s %12s %12s %8s %8s\n", "photo", "file_MiB", "bitmap_MiB", "coef_MiB",
        "need_MiB", "ours_MiB", "tj_MiB", "ours/need", "ours/tj");
    for (const TPhotoCase& photo : Photos) {
        const QByteArray* bytes = PhotoBytes(photo.File);
        if (!bytes) {
            std::printf("%-36s photo missing\n", photo.Label);
            continue;
        }
        TTurboHandle handle(tjInitDecompress());
        int width = 0, height = 0, subsampling = 0, colorspace = 0;
        tjDecompressHeader3(handle.get(), reinterpret_cast<const unsigned char*>(bytes->constData()),
            static_cast<unsigned long>(bytes->size()), &width, &height, &subsampling, &colorspace);
        const double mib = 1024.0 * 1024.0;
        const int64_t bitmap = TBitmap::BytesNeeded(width, height, pf24bit);
        const int64_t coefficients = photo.Progressive ? CoefficientBytes(width, height, subsampling) : 0;
        const int64_t needed = bytes->size() + bitmap + coefficients;
        double growth[2] = { 0, 0 };
        const char* who[2] = { "ours", "tj" };
        for (int i = 0; i < 2; ++i) {
            QProcess child;
            child.start(QCoreApplication::applicationFilePath(),
                { QStringLiteral("--memory-one"), PhotoPath(photo.File), QString::fromLatin1(who[i]) });
            child.waitForFinished(-1);
            const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
            if (child.exitCode() == 0 && fields.size() == 2)
                growth[i] = static_cast<double>(fields[1].toLongLong() - fields[0].toLongLong());
        }
        std::printf("%-36s %10.2f %10.2f %10.2f %10.2f %12.2f %12.2f %8.3f %8.3f\n", photo.Label, bytes->size() / mib,
            bitmap / mib, coefficients / mib, needed / mib, growth[0] / mib, growth[1] / mib, growth[0] / needed,
            growth[1] > 0 ? growth[0] / growth[1] : 0.0);
    }
    return 0;
}

bool MemoryMode(int argc, char** argv, int& exitCode)
{
    if (argc >= 4 && std::strcmp(argv[1], "--memory-one") == 0) {
        exitCode = MeasureOneDecode(QString::fromLocal8Bit(argv[2]), QString::fromLatin1(argv[3]));
        return true;
    }
    if (argc >= 2 && std::strcmp(argv[1], "--memory") == 0) {
        exitCode = ReportMemory();
        return true;
    }
    return false;
}

void RegisterBenchmarks()
{
    for (const TPhotoCase& photo : Photos)
        for (int denominator : { 1, 2, 4, 8 })
            RegisterTimed("BM_Decode/" + std::string(photo.Label) + "/24bit/1:" + std::to_string(denominator),
                [&photo, denominator](benchmark::State& state) { BM_Decode(state, photo, denominator, vColor24); });
    for (TVariant variant : { vColor8, vGray, vFast })
        for (const TPhotoCase& photo : Photos)
            RegisterTimed("BM_Decode/" + std::string(photo.Label) + "/" + VariantName(variant) + "/1:1",
                [&photo, variant](benchmark::State& state) { BM_Decode(state, photo, 1, variant); });
    for (const TPhotoCase& photo : Photos)
        for (int denominator : { 1, 2 })
            RegisterTimed("BM_FreshDecode/" + std::string(photo.Label) + "/1:" + std::to_string(denominator),
                [&photo, denominator](benchmark::State& state) { BM_FreshDecode(state, photo, denominator); });
    const std::pair<const char*, TEighthsWay> ways[] = { { "one_thread", ewOneThread }, { "two_threads", ewTwoThreads },
        { "covering_scale_reduced", ewCoveringScaleReduced } };
    for (const TPhotoCase& photo : Photos)
        for (int eighths : { 1, 2, 3, 4, 5, 6, 7, 8 })
            for (const auto& [name, way] : ways)
                RegisterTimed("BM_Eighths/" + std::string(photo.Label) + "/" + std::to_string(eighths) + ":8/" + name,
                    [&photo, eighths, way = way](benchmark::State& state) { BM_Eighths(state, photo, eighths, way); }, 5);
    // Fixed iterations: each also runs a full decode, which would otherwise take most of the time.
    const std::pair<const char*, TDrawMode> draws[] = {
        { "BM_Draw/landing_5120x2880/stretched_1280x720", dmStretched },
        { "BM_Draw/landing_5120x2880/natural_clipped_1280x720", dmNaturalClipped },
        { "BM_Draw/landing_5120x2880/natural_unclipped_on_1280x720", dmNaturalUnclipped },
    };
    for (const auto& [name, mode] : draws)
        RegisterTimed(name, [mode = mode](benchmark::State& state) { BM_Draw(state, mode); }, 10);
}

} // namespace

int main(int argc, char** argv)
{
    RegisterBenchmarks();
    return RunBenchmarks(argc, argv, MemoryMode);
}
