// SPDX-License-Identifier: GPL-2.0-or-later
// Camera RAW files, made from the 2560 x 1600 photo with the tests' DNG writer (a sensor of the
// photo's size, the photo as its full-size JPEG preview, a small thumbnail), read with the
// decoder helpers started, as the viewer has them:
// - BM_RawPreviewFitted: the RAW file loaded, its preview taken out and decoded by TJPEGImage at
//   the DCT scale a fitted 1920 x 1080 view needs, against the same preview as a JPEG file loaded
//   and decoded at that scale (goal: ratio at most 1.15, ours over the JPEG's).
// - BM_RawThumbnails: the 256-pixel thumbnails of a folder of such files (TThumbnailMaker),
//   against `dcraw -e` and the thumbnail of the JPEG it extracted, file after file (goal: at
//   most 0.5).
// - BM_RawDevelopment: a full development of one file (LibRaw's pipeline in a helper), against
//   `dcraw_emu -w -t 0` with the same settings writing its PPM.

#include "BenchSupport.h"

#include "DngWriter.h"
#include "Exceptions.h"
#include "FileFormats.h"
#include "JPEGImage.h"
#include "Picture.h"
#include "RawImage.h"
#include "Streams.h"
#include "color/ColorManagement.h"
#include "sandbox/DecoderPool.h"
#include "thumbnails/ThumbnailMaker.h"
#include "view/ViewGeometry.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

constexpr int FolderFiles = 6;

struct TRawFiles {
    QTemporaryDir Folder;
    QByteArray Preview; // the JPEG the files carry
    QByteArray Dng;
    QStringList Paths;
    QString Scratch;

    TRawFiles()
    {
        const QByteArray* photo = PhotoBytes("glow-2560x1600-baseline-420.jpg");
        if (!photo)
            return;
        const QImage image = QImage::fromData(*photo, "JPEG");
        Preview = CameraJpeg(image);
        TDngFile file;
        file.RawSize = image.size();
        file.Preview = Preview;
        file.Thumbnail = CameraJpeg(image.scaled(160, 100));
        Dng = DngBytes(file);
        for (int i = 0; i < FolderFiles; ++i) {
            const QString path = Folder.filePath(QStringLiteral("photo%1.dng").arg(i));
            QFile out(path);
            out.open(QIODevice::WriteOnly);
            out.write(Dng);
            Paths << path;
        }
        Scratch = Folder.filePath(QStringLiteral("scratch"));
        QDir().mkpath(Scratch);
    }
};

TRawFiles& Files() { return SharedFixture<TRawFiles>(); }

void StartPool()
{
    static const bool started = [] {
        TDecoderPoolSettings settings;
        settings.Program = QStringLiteral(DECODER_PROGRAM);
        TDecoderPool::Start(settings);
        return true;
    }();
    (void)started;
}

std::unique_ptr<TGraphic> Loaded(const QString& extension, const QByteArray& bytes)
{
    std::unique_ptr<TGraphic> graphic = TFileFormatsList::Instance().FindExtension(extension)->Create();
    TMemoryStream stream;
    stream.WriteBuffer(bytes.constData(), bytes.size());
    stream.SetPosition(0);
    graphic->ReadFromStream(stream);
    return graphic;
}

// A JPEG's bytes decoded at the scale a fitted 1920 x 1080 view needs.
void DecodeFitted(const QByteArray& jpegBytes)
{
    std::unique_ptr<TGraphic> graphic = Loaded(QStringLiteral("jpg"), jpegBytes);
    auto& jpeg = dynamic_cast<TJPEGImage&>(*graphic);
    const QSize size(jpeg.ImageWidth(), jpeg.ImageHeight());
    const QSize shown = size.scaled(QSize(1920, 1080), Qt::KeepAspectRatio);
    TDecodeOptions options;
    options.Jpeg = true;
    options.Denominator = CoarsestCoveringDenominator(size, shown);
    options.ApplyTo(jpeg);
    benchmark::DoNotOptimize(jpeg.DecodedBitmap()->Image().constBits());
}

void BM_RawPreviewFitted(benchmark::State& state)
{
    TRawFiles& files = Files();
    if (files.Dng.isEmpty()) {
        state.SkipWithError("the shared photo is missing");
        return;
    }
    StartPool();
    RunInterleaved(
        state,
        [&] {
            const TStopwatch stopwatch;
            std::unique_ptr<TGraphic> raw = Loaded(QStringLiteral("dng"), files.Dng);
            DecodeFitted(dynamic_cast<TRawImage&>(*raw).Preview().Jpeg);
            return stopwatch.Elapsed();
        },
        [&] {
            const TStopwatch stopwatch;
            DecodeFitted(files.Preview);
            return stopwatch.Elapsed();
        },
        { "raw", "jpeg", "ratio" });
}

bool Run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(120000) && process.exitCode() == 0;
}

void BM_RawThumbnails(benchmark::State& state)
{
    TRawFiles& files = Files();
    if (files.Dng.isEmpty()) {
        state.SkipWithError("the shared photo is missing");
        return;
    }
    StartPool();
    const TColorManager colors;
    const TThumbnailMaker maker(colors);
    bool failed = false;
    RunInterleaved(
        state,
        [&] {
            const TStopwatch stopwatch;
            for (const QString& path : files.Paths)
                benchmark::DoNotOptimize(maker.Make(path, 256).Image.constBits());
            return stopwatch.Elapsed();
        },
        [&] {
            const TStopwatch stopwatch;
            for (const QString& path : files.Paths) {
                // dcraw -e writes NAME.thumb.jpg beside the file.
                failed |= !Run(QStringLiteral("dcraw"), { QStringLiteral("-e"), path });
                const QString extracted = path.left(path.size() - 4) + QStringLiteral(".thumb.jpg");
                benchmark::DoNotOptimize(maker.Make(extracted, 256).Image.constBits());
                QFile::remove(extracted);
            }
            return stopwatch.Elapsed();
        },
        { "ours", "dcraw_e", "ratio" });
    if (failed)
        state.SkipWithError("dcraw is missing (package dcraw)");
}

void BM_RawDevelopment(benchmark::State& state)
{
    TRawFiles& files = Files();
    if (files.Dng.isEmpty()) {
        state.SkipWithError("the shared photo is missing");
        return;
    }
    StartPool();
    std::unique_ptr<TGraphic> graphic = Loaded(QStringLiteral("dng"), files.Dng);
    const auto& raw = dynamic_cast<TRawImage&>(*graphic);
    const QString out = files.Scratch + QStringLiteral("/developed.ppm");
    bool failed = false;
    RunInterleaved(
        state,
        [&] {
            const TStopwatch stopwatch;
            benchmark::DoNotOptimize(raw.Develop(rdFull).constBits());
            return stopwatch.Elapsed();
        },
        [&] {
            const TStopwatch stopwatch;
            failed |= !Run(QStringLiteral("dcraw_emu"),
                { QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("0"), QStringLiteral("-Z"), out, files.Paths.front() });
            return stopwatch.Elapsed();
        },
        { "ours", "dcraw_emu", "ratio" });
    if (failed)
        state.SkipWithError("dcraw_emu is missing (package libraw-bin)");
}

} // namespace

int main(int argc, char** argv)
{
    RegisterTimed("BM_RawPreviewFitted/2560x1600", BM_RawPreviewFitted);
    RegisterTimed("BM_RawThumbnails/six_files", BM_RawThumbnails, 5);
    RegisterTimed("BM_RawDevelopment/2560x1600", BM_RawDevelopment, 5);
    return RunBenchmarks(argc, argv);
}
