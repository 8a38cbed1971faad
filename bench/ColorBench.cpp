// SPDX-License-Identifier: GPL-2.0-or-later
// Showing a photo as it was taken: the decode followed by reading the metadata and converting
// the colours from the embedded profile to the display's, against the decode alone, for the
// large baseline photograph carrying a wide-gamut profile (Adobe RGB compatible, attached with
// exiftool into the temporary folder once). Beside it, each other step's cost against the same
// decode: reading the metadata of a photo that carries a camera's EXIF block (a Sony's, with its
// maker note, from another shared photo) and XMP packet, from the payloads the JPEG reader keeps
// and, for comparison, from the whole file through Exiv2's own JPEG reader; turning the picture upright, and the CMYK path (a separation of the photograph made
// with jpgicc, decoded to ink samples and converted through its profile).

#include "BenchSupport.h"

#include "color/ColorManagement.h"
#include "color/Orientation.h"
#include "JPEGCmyk.h"
#include "JPEGImage.h"
#include "JPEGMetadata.h"
#include "metadata/Metadata.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <map>

namespace {

const char* const Photo = "landing-5120x2880-baseline-420.jpg";
const char* const WideGamutProfile = "/usr/share/color/icc/compatibleWithAdobeRGB1998.icc";
const char* const CmykProfile = "/usr/share/color/icc/ghostscript/default_cmyk.icc";

// Runs a tool once; false (with the reason in the state) when it fails.
bool Run(benchmark::State& state, const QString& program, const QStringList& args)
{
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(300000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        state.SkipWithError((program + " failed: " + QString::fromLocal8Bit(process.readAllStandardError())).toStdString().c_str());
        return false;
    }
    return true;
}

// A derived photograph in the temporary folder, made once by the tool; its bytes, or null.
const QByteArray* Derived(benchmark::State& state, const QString& name, const QString& program, const QStringList& args)
{
    static std::map<QString, QByteArray> made;
    if (auto found = made.find(name); found != made.end())
        return &found->second;
    const QString path = QDir::temp().filePath(name);
    if (!QFileInfo::exists(path) && !Run(state, program, QStringList(args) << path))
        return nullptr;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        state.SkipWithError("cannot read the derived photograph");
        return nullptr;
    }
    return &made.emplace(name, file.readAll()).first->second;
}

const QByteArray* WideGamutPhoto(benchmark::State& state)
{
    if (!PhotoOrSkip(state, Photo))
        return nullptr;
    return Derived(state, QStringLiteral("zt-bench-landing-adobergb.jpg"), QStringLiteral("exiftool"),
        { QStringLiteral("-q"), QStringLiteral("-icc_profile<=") + WideGamutProfile, PhotoPath(Photo), QStringLiteral("-o") });
}

// The photograph with the metadata of a camera's picture copied onto it by exiftool: the cups
// photo's EXIF block of 44 KiB (a Sony NEX-3N's, with its maker note), its XMP and IPTC.
const QByteArray* CameraPhoto(benchmark::State& state)
{
    const char* const camera = "cups-2560x1600-progressive-422.jpg";
    if (!PhotoOrSkip(state, Photo) || !PhotoOrSkip(state, camera))
        return nullptr;
    return Derived(state, QStringLiteral("zt-bench-landing-sony.jpg"), QStringLiteral("exiftool"),
        { QStringLiteral("-q"), QStringLiteral("-tagsFromFile"), PhotoPath(camera), QStringLiteral("-all:all"), PhotoPath(Photo),
            QStringLiteral("-o") });
}

const QByteArray* CmykPhoto(benchmark::State& state)
{
    if (!PhotoOrSkip(state, Photo))
        return nullptr;
    return Derived(state, QStringLiteral("zt-bench-landing-cmyk.jpg"), QStringLiteral("jpgicc"),
        { QStringLiteral("-o") + CmykProfile, QStringLiteral("-e"), QStringLiteral("-q95"), PhotoPath(Photo) });
}

// The decode of a second image of the same bytes: the reference every step is measured against.
std::function<TTiming()> Decode(TJPEGImage& image)
{
    return [&image] {
        image.ReleaseBitmap();
        const TStopwatch stopwatch;
        benchmark::DoNotOptimize(image.DecodedBitmap()->Image().constBits());
        return stopwatch.Elapsed();
    };
}

// Selection to shown bitmap: decode, read the metadata, convert the colours (the conversion is
// built in the first run and cached, as for a series of photos).
void BM_DecodeAndConvert(benchmark::State& state, int denominator, int threads)
{
    const QByteArray* bytes = WideGamutPhoto(state);
    if (!bytes)
        return;
    std::unique_ptr<TJPEGImage> shown = LoadedImage(*bytes, ScaleOf(denominator));
    std::unique_ptr<TJPEGImage> decoded = LoadedImage(*bytes, ScaleOf(denominator));
    const TColorManager colors(threads);
    const QByteArray display; // sRGB
    // Built once before timing, as for the second photo of a series (its cost is BM_Step/build_conversion).
    colors.ToDisplay(shown->DecodedBitmap()->Image(), ReadPictureMetadata(*shown).IccProfile, display);
    bool converted = true;
    auto ours = [&] {
        shown->ReleaseBitmap();
        const TStopwatch stopwatch;
        const QImage& bitmap = shown->DecodedBitmap()->Image();
        const TPictureMetadata metadata = ReadPictureMetadata(*shown);
        const QImage result = colors.ToDisplay(bitmap, metadata.IccProfile, display);
        converted = converted && !metadata.IccProfile.isEmpty() && result.constBits() != bitmap.constBits();
        benchmark::DoNotOptimize(result.constBits());
        return stopwatch.Elapsed();
    };
    RunInterleaved(state, ours, Decode(*decoded), { "shown", "decode", "shown/decode" });
    state.counters["matrix_shaper"] = colors.LastBuiltIsMatrixShaper() ? 1 : 0;
    if (!converted)
        state.SkipWithError("the colours were not converted");
}

// One step on the decoded full-size bitmap, against the decode.
enum TStep { stMetadata, stCameraMetadata, stCameraMetadataWholeFile, stBuildConversion, stOrient90, stCmykSamples, stCmykConvert };

void BM_Step(benchmark::State& state, TStep step)
{
    const bool cmyk = step == stCmykSamples || step == stCmykConvert;
    const bool camera = step == stCameraMetadata || step == stCameraMetadataWholeFile;
    const QByteArray* bytes = cmyk ? CmykPhoto(state) : camera ? CameraPhoto(state) : WideGamutPhoto(state);
    if (!bytes)
        return;
    std::unique_ptr<TJPEGImage> decoded = LoadedImage(*bytes, ScaleFull);
    std::unique_ptr<TJPEGImage> image = LoadedImage(*bytes, ScaleFull);
    const QImage bitmap = cmyk ? QImage() : image->DecodedBitmap()->Image();
    const TPictureMetadata metadata = ReadPictureMetadata(*image);
    const QImage samples = step == stCmykConvert ? DecodeCmykSamples(*image) : QImage();
    const TColorManager colors;
    if (step == stCmykConvert)
        colors.CmykToDisplay(samples, metadata.IccProfile, {});
    auto ours = [&] {
        const TStopwatch stopwatch;
        switch (step) {
        case stMetadata:
        case stCameraMetadata: benchmark::DoNotOptimize(ReadPictureMetadata(*image).Orientation); break;
        case stCameraMetadataWholeFile: benchmark::DoNotOptimize(ReadMetadata(*bytes).Orientation); break;
        case stBuildConversion: {
            // A new manager each time: nothing cached.
            const TColorManager fresh;
            const QImage one = bitmap.copy(0, 0, 1, 1).convertToFormat(QImage::Format_BGR888);
            benchmark::DoNotOptimize(fresh.ToDisplay(one, metadata.IccProfile, {}).constBits());
            break;
        }
        case stOrient90: benchmark::DoNotOptimize(OrientedImage(bitmap, orRotate90).constBits()); break;
        case stCmykSamples: benchmark::DoNotOptimize(DecodeCmykSamples(*image).constBits()); break;
        case stCmykConvert: benchmark::DoNotOptimize(colors.CmykToDisplay(samples, metadata.IccProfile, {}).constBits()); break;
        }
        return stopwatch.Elapsed();
    };
    RunInterleaved(state, ours, Decode(*decoded), { "step", "decode", "step/decode" });
}

void RegisterBenchmarks()
{
    for (int threads : { 1, 2 })
        for (int denominator : { 1, 2, 4, 8 })
            RegisterTimed("BM_DecodeAndConvert/landing_5120x2880_adobergb/1:" + std::to_string(denominator) + "/threads:"
                    + std::to_string(threads),
                [denominator, threads](benchmark::State& state) { BM_DecodeAndConvert(state, denominator, threads); }, 10);
    const std::pair<const char*, TStep> steps[] = {
        { "BM_Step/read_metadata", stMetadata },
        { "BM_Step/read_metadata_camera", stCameraMetadata },
        { "BM_Step/read_metadata_camera_whole_file", stCameraMetadataWholeFile },
        { "BM_Step/build_conversion", stBuildConversion },
        { "BM_Step/orient_rotate90", stOrient90 },
        { "BM_Step/cmyk_decode_samples", stCmykSamples },
        { "BM_Step/cmyk_convert", stCmykConvert },
    };
    for (const auto& [name, step] : steps)
        RegisterTimed(name, [step = step](benchmark::State& state) { BM_Step(state, step); }, 10);
}

} // namespace

int main(int argc, char** argv)
{
    RegisterBenchmarks();
    return RunBenchmarks(argc, argv);
}
