// SPDX-License-Identifier: GPL-2.0-or-later
// The formats beyond JPEG: loading a file's bytes and decoding its first image as the decode
// service does (TRasterImage::ReadFromStream, then DecodeImage) against the library's own decode
// of the same bytes in the same process, as its command-line decoder calls it: Qt's image reader
// for the formats Qt reads, heif_decode_image for HEIF and AVIF (as heif-convert), libavif's
// decoder for the first frame of an AVIF sequence (as avifdec), JxlDecoder with a thread pool for
// JPEG XL (as djxl). The pictures are made from a shared photo at its full
// size with Debian's tools when the program starts. Also the time a picture past the bitmap limit
// takes to be refused, from its header.
//
// BM_Sandboxed: the same load and first decode through the decoder helpers (the pixels handed
// back in a memfd) against the decode in this process, with the helpers started and waiting, as
// the viewer has them; the ratio's goal is at most 1.10. A drawing (SVG) is drawn at the
// photo's size.

#include "BenchSupport.h"

#include "Exceptions.h"
#include "FileFormats.h"
#include "RasterImage.h"
#include "Streams.h"
#include "Canvas.h"
#include "sandbox/DecoderPool.h"
#include "color/ColorManagement.h"
#include "thumbnails/ThumbnailMaker.h"

#include <avif/avif.h>
#include <libheif/heif.h>
#include <jxl/decode.h>
#include <jxl/decode_cxx.h>
#include <jxl/thread_parallel_runner.h>
#include <jxl/thread_parallel_runner_cxx.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <zlib.h>

namespace {

enum TReference { rfQt, rfHeif, rfAvif, rfJxl };

struct TFormatCase {
    const char* Label;
    const char* Extension; // of the file, which picks our class
    const char* QtFormat;  // for Qt's reader
    TReference Reference;
    const char* Program;   // makes the file from the photo as a PNG ("%in") into "%out"
    const char* Arguments;
};

const TFormatCase Formats[] = {
    { "png_8bit", "png", "png", rfQt, "/usr/bin/convert", "%in %out" },
    { "png_16bit", "png", "png", rfQt, "/usr/bin/convert", "%jpg -depth 16 PNG48:%out" },
    { "gif", "gif", "gif", rfQt, "/usr/bin/convert", "%in %out" },
    { "webp_lossy", "webp", "webp", rfQt, "cwebp", "-quiet -q 80 %in -o %out" },
    { "webp_lossless", "webp", "webp", rfQt, "cwebp", "-quiet -lossless -z 1 %in -o %out" },
    { "tiff_lzw", "tif", "tiff", rfQt, "/usr/bin/convert", "%in -compress lzw %out" },
    { "heic", "heic", nullptr, rfHeif, "heif-enc", "-q 80 %in -o %out" },
    { "avif", "avif", nullptr, rfHeif, "avifenc", "-s 8 -j all %in %out" },
    { "avif_10bit", "avif", nullptr, rfHeif, "avifenc", "-s 8 -j all -d 10 %in %out" },
    { "avif_sequence", "avif", nullptr, rfAvif, "avifenc", "-s 8 -j all --fps 10 %in %in %out" },
    { "jxl_lossy", "jxl", nullptr, rfJxl, "cjxl", "%in %out -d 1 --quiet" },
    { "jxl_lossless", "jxl", nullptr, rfJxl, "cjxl", "%in %out -d 0 -e 1 --quiet" },
};

const char* const Photo = "glow-2560x1600-baseline-420.jpg";

// The files' paths, for the thumbnails: label to path.
std::map<std::string, QString>& Paths()
{
    static std::map<std::string, QString> paths;
    return paths;
}

// The files, made once: label to bytes (empty when the tool failed).
std::map<std::string, QByteArray>& Files()
{
    static std::map<std::string, QByteArray> files;
    return files;
}

void MakeFiles()
{
    static QTemporaryDir folder;
    const QString photo = PhotoPath(Photo);
    const QString png = folder.filePath("photo.png");
    if (!QFile::exists(photo) || QProcess::execute("/usr/bin/convert", { photo, png }) != 0)
        return;
    for (const TFormatCase& format : Formats) {
        const QString out = folder.filePath(QString::fromLatin1(format.Label) + '.' + format.Extension);
        QStringList arguments = QString::fromLatin1(format.Arguments).split(u' ');
        arguments.replaceInStrings("%in", png).replaceInStrings("%jpg", photo).replaceInStrings("%out", out);
        QProcess tool;
        tool.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        tool.start(QString::fromLatin1(format.Program), arguments);
        tool.waitForFinished(-1);
        QFile file(out);
        if (tool.exitCode() == 0 && file.open(QIODevice::ReadOnly)) {
            Files()[format.Label] = file.readAll();
            Paths()[format.Label] = out;
        }
    }
}

// Ours: the graphic of the extension's class reads the bytes and decodes its first image.
QImage DecodeOurs(const TFormatCase& format, const QByteArray& bytes)
{
    std::unique_ptr<TGraphic> graphic = TFileFormatsList::Instance().FindExtension(format.Extension)->Create();
    TMemoryStream stream;
    stream.WriteBuffer(bytes.constData(), bytes.size());
    stream.SetPosition(0);
    graphic->ReadFromStream(stream);
    return dynamic_cast<TRasterImage&>(*graphic).DecodeImage(0).Image;
}

QImage DecodeQt(const TFormatCase& format, const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format.QtFormat);
    reader.setAllocationLimit(2048);
    return reader.read();
}

// As heif-convert decodes: the primary image, interleaved 8-bit RGB (16-bit for deeper samples).
size_t DecodeHeif(const QByteArray& bytes)
{
    heif_context* context = heif_context_alloc();
    heif_context_read_from_memory_without_copy(context, bytes.constData(), size_t(bytes.size()), nullptr);
    heif_image_handle* handle = nullptr;
    heif_context_get_primary_image_handle(context, &handle);
    size_t result = 0;
    if (handle) {
        const bool deep = heif_image_handle_get_luma_bits_per_pixel(handle) > 8;
        const bool alpha = heif_image_handle_has_alpha_channel(handle);
        heif_image* image = nullptr;
        heif_decode_image(handle, &image, heif_colorspace_RGB,
            deep ? (alpha ? heif_chroma_interleaved_RRGGBBAA_LE : heif_chroma_interleaved_RRGGBB_LE)
                 : (alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB),
            nullptr);
        if (image) {
            int stride = 0;
            result = reinterpret_cast<size_t>(heif_image_get_plane_readonly(image, heif_channel_interleaved, &stride));
            heif_image_release(image);
        }
        heif_image_handle_release(handle);
    }
    heif_context_free(context);
    return result;
}

// As avifdec decodes an image sequence's first frame: its default threads, the frame converted
// to 8-bit RGBA into a buffer of its own.
size_t DecodeAvif(const QByteArray& bytes)
{
    avifDecoder* decoder = avifDecoderCreate();
    size_t result = 0;
    if (avifDecoderSetIOMemory(decoder, reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())) == AVIF_RESULT_OK
        && avifDecoderParse(decoder) == AVIF_RESULT_OK && avifDecoderNextImage(decoder) == AVIF_RESULT_OK) {
        avifRGBImage rgb;
        avifRGBImageSetDefaults(&rgb, decoder->image);
        rgb.depth = 8;
        avifRGBImageAllocatePixels(&rgb);
        if (avifImageYUVToRGB(decoder->image, &rgb) == AVIF_RESULT_OK)
            result = size_t(rgb.rowBytes) * rgb.height;
        avifRGBImageFreePixels(&rgb);
    }
    avifDecoderDestroy(decoder);
    return result;
}

// As djxl decodes: its thread pool, 8-bit RGB(A) into a buffer of its own.
size_t DecodeJxl(const QByteArray& bytes)
{
    JxlDecoderPtr decoder = JxlDecoderMake(nullptr);
    JxlThreadParallelRunnerPtr runner = JxlThreadParallelRunnerMake(nullptr, JxlThreadParallelRunnerDefaultNumWorkerThreads());
    JxlDecoderSetParallelRunner(decoder.get(), JxlThreadParallelRunner, runner.get());
    JxlDecoderSubscribeEvents(decoder.get(), JXL_DEC_BASIC_INFO | JXL_DEC_FULL_IMAGE);
    JxlDecoderSetInput(decoder.get(), reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
    JxlDecoderCloseInput(decoder.get());
    JxlBasicInfo info {};
    JxlPixelFormat format { 3, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0 };
    std::vector<uint8_t> pixels;
    for (;;) {
        const JxlDecoderStatus status = JxlDecoderProcessInput(decoder.get());
        if (status == JXL_DEC_BASIC_INFO) {
            JxlDecoderGetBasicInfo(decoder.get(), &info);
            format.num_channels = info.alpha_bits ? 4 : 3;
        } else if (status == JXL_DEC_NEED_IMAGE_OUT_BUFFER) {
            size_t size = 0;
            JxlDecoderImageOutBufferSize(decoder.get(), &format, &size);
            pixels.resize(size);
            JxlDecoderSetImageOutBuffer(decoder.get(), &format, pixels.data(), pixels.size());
        } else if (status == JXL_DEC_FULL_IMAGE) {
            return pixels.size();
        } else {
            return 0;
        }
    }
}

void BM_Format(benchmark::State& state, const TFormatCase& format)
{
    const QByteArray& bytes = Files()[format.Label];
    if (bytes.isEmpty()) {
        state.SkipWithError("no file: the photo or the tool is missing");
        return;
    }
    bool failed = false;
    QSize size;
    auto ours = [&] {
        const TStopwatch stopwatch;
        try {
            const QImage image = DecodeOurs(format, bytes);
            size = image.size();
            benchmark::DoNotOptimize(image.constBits());
        } catch (const Exception&) {
            failed = true;
        }
        return stopwatch.Elapsed();
    };
    auto theirs = [&] {
        const TStopwatch stopwatch;
        switch (format.Reference) {
        case rfQt: {
            const QImage image = DecodeQt(format, bytes);
            failed = failed || image.isNull();
            benchmark::DoNotOptimize(image.constBits());
            break;
        }
        case rfHeif: failed = failed || DecodeHeif(bytes) == 0; break;
        case rfAvif: failed = failed || DecodeAvif(bytes) == 0; break;
        case rfJxl: failed = failed || DecodeJxl(bytes) == 0; break;
        }
        return stopwatch.Elapsed();
    };
    RunInterleaved(state, ours, theirs);
    if (failed)
        state.SkipWithError("a decode failed");
    state.counters["width"] = size.width();
    state.counters["height"] = size.height();
    state.counters["file_KiB"] = double(bytes.size()) / 1024;
}

// The helpers' pool, started once; the in-process side takes it away for its run.
std::shared_ptr<TDecoderPool>& Pool()
{
    static std::shared_ptr<TDecoderPool> pool = [] {
        TDecoderPoolSettings settings;
        settings.Program = QStringLiteral(DECODER_PROGRAM);
        TDecoderPool::Start(settings);
        return TDecoderPool::Exchange(nullptr);
    }();
    return pool;
}

// An SVG drawing of many shapes, drawn at the photo's size.
QByteArray Drawing()
{
    QByteArray svg = "<svg xmlns='http://www.w3.org/2000/svg' width='2560' height='1600'>";
    for (int i = 0; i < 400; ++i)
        svg += QByteArrayLiteral("<circle cx='%1' cy='%2' r='%3' fill='#%4' fill-opacity='0.6'/>")
                   .replace("%1", QByteArray::number(i * 37 % 2560))
                   .replace("%2", QByteArray::number(i * 53 % 1600))
                   .replace("%3", QByteArray::number(20 + i % 90))
                   .replace("%4", QByteArray::number(0x101010 + i * 0x2f1b3, 16).right(6).rightJustified(6, '0'));
    return svg + "</svg>";
}

QImage DrawOurs(const QByteArray& bytes)
{
    std::unique_ptr<TGraphic> graphic = TFileFormatsList::Instance().FindExtension("svg")->Create();
    TMemoryStream stream;
    stream.WriteBuffer(bytes.constData(), bytes.size());
    stream.SetPosition(0);
    graphic->ReadFromStream(stream);
    QImage image(graphic->Width(), graphic->Height(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    TCanvas canvas(painter);
    canvas.StretchDraw(Rect(0, 0, image.width(), image.height()), graphic.get());
    return image;
}

void BM_Sandboxed(benchmark::State& state, const char* label, const char* extension)
{
    static const QByteArray drawing = Drawing();
    const bool isDrawing = std::strcmp(extension, "svg") == 0;
    const QByteArray& bytes = isDrawing ? drawing : Files()[label];
    if (bytes.isEmpty()) {
        state.SkipWithError("no file: the photo or the tool is missing");
        return;
    }
    const TFormatCase format { label, extension, nullptr, rfQt, nullptr, nullptr };
    bool failed = false;
    QImage sandboxed, local;
    auto run = [&](std::shared_ptr<TDecoderPool> pool, QImage& result) {
        TDecoderPool::Exchange(std::move(pool));
        const TStopwatch stopwatch;
        try {
            result = isDrawing ? DrawOurs(bytes) : DecodeOurs(format, bytes);
            benchmark::DoNotOptimize(result.constBits());
        } catch (const Exception&) {
            failed = true;
        }
        const auto elapsed = stopwatch.Elapsed();
        TDecoderPool::Exchange(nullptr);
        return elapsed;
    };
    RunInterleaved(state, [&] { return run(Pool(), sandboxed); }, [&] { return run(nullptr, local); });
    if (failed || !Pool())
        state.SkipWithError("a decode failed");
    state.counters["identical"] = sandboxed == local ? 1 : 0;
    state.counters["width"] = sandboxed.width();
    state.counters["height"] = sandboxed.height();
}

// The large thumbnails of a folder of every format (and the photo as a JPEG), made one after
// the other as a thumbnail worker makes them, through the helpers and in this process.
void BM_SandboxedThumbnails(benchmark::State& state)
{
    QStringList paths { PhotoPath(Photo) };
    for (const auto& [label, path] : Paths())
        paths.append(path);
    const TColorManager colors(1);
    const TThumbnailMaker maker(colors);
    bool failed = false;
    auto run = [&](std::shared_ptr<TDecoderPool> pool) {
        TDecoderPool::Exchange(std::move(pool));
        const TStopwatch stopwatch;
        for (const QString& path : paths) {
            try {
                benchmark::DoNotOptimize(maker.Make(path, 256).Image.constBits());
            } catch (const Exception&) {
                failed = true;
            }
        }
        const auto elapsed = stopwatch.Elapsed();
        TDecoderPool::Exchange(nullptr);
        return elapsed;
    };
    RunInterleaved(state, [&] { return run(Pool()); }, [&] { return run(nullptr); });
    if (failed)
        state.SkipWithError("a thumbnail failed");
    state.counters["files"] = double(paths.size());
}

// --- Refusals ---

void AppendChunk(QByteArray& png, const char* type, const QByteArray& payload)
{
    char field[4];
    qToBigEndian<quint32>(quint32(payload.size()), field);
    const QByteArray body = QByteArray(type, 4) + payload;
    png.append(field, 4).append(body);
    qToBigEndian<quint32>(quint32(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()))), field);
    png.append(field, 4);
}

QByteArray HugePng()
{
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(100000, header.data());
    qToBigEndian<quint32>(100000, header.data() + 4);
    header[8] = 8;
    AppendChunk(png, "IHDR", header);
    AppendChunk(png, "IDAT", QByteArray::fromHex("789c030000000001"));
    AppendChunk(png, "IEND", QByteArray());
    return png;
}

QByteArray EndlessGif()
{
    QByteArray gif("GIF89a\xe8\x03\xe8\x03\x80\0\0", 13); // 1000 x 1000, two colours
    gif.append(QByteArray::fromHex("000000ffffff"));
    for (int i = 0; i < 10000; ++i)
        gif.append(QByteArray::fromHex("21f904000a0000002c0000000001000100000202444c00"));
    return gif.append(';');
}

void BM_Refusal(benchmark::State& state, const char* extension, const QByteArray& bytes)
{
    for (auto _ : state) {
        const TStopwatch stopwatch;
        bool refused = false;
        try {
            std::unique_ptr<TGraphic> graphic = TFileFormatsList::Instance().FindExtension(extension)->Create();
            TMemoryStream stream;
            stream.WriteBuffer(bytes.constData(), bytes.size());
            stream.SetPosition(0);
            graphic->ReadFromStream(stream);
        } catch (const EOutOfMemory&) {
            refused = true;
        } catch (const Exception&) {
        }
        state.SetIterationTime(stopwatch.Elapsed().Wall);
        if (!refused)
            state.SkipWithError("not refused");
    }
    state.counters["file_KiB"] = double(bytes.size()) / 1024;
}

void RegisterBenchmarks()
{
    for (const TFormatCase& format : Formats)
        RegisterTimed(std::string("BM_Format/") + format.Label,
            [&format](benchmark::State& state) { BM_Format(state, format); });
    for (const TFormatCase& format : Formats)
        RegisterTimed(std::string("BM_Sandboxed/") + format.Label,
            [&format](benchmark::State& state) { BM_Sandboxed(state, format.Label, format.Extension); });
    RegisterTimed("BM_Sandboxed/svg", [](benchmark::State& state) { BM_Sandboxed(state, "svg", "svg"); });
    RegisterTimed("BM_SandboxedThumbnails/mixed_folder", BM_SandboxedThumbnails);
    static const QByteArray png = HugePng(), gif = EndlessGif();
    benchmark::RegisterBenchmark("BM_Refusal/png_100000x100000", [](benchmark::State& state) { BM_Refusal(state, "png", png); })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_Refusal/gif_10000_frames_of_1000x1000", [](benchmark::State& state) { BM_Refusal(state, "gif", gif); })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}

bool MakeFilesFirst(int, char**, int&)
{
    MakeFiles();
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    RegisterBenchmarks();
    return RunBenchmarks(argc, argv, MakeFilesFirst);
}
