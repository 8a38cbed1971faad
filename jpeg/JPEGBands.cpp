// SPDX-License-Identifier: GPL-2.0-or-later
// A sequential picture decoded in two bands on two threads, into exactly the pixels one thread
// gives. The top band, on the calling thread, decodes the first rows and raises the image's
// progress events; the bottom band, on a thread of its own, skips to the middle with
// jpeg_skip_scanlines (which still reads the entropy-coded data of the top, but leaves out its
// inverse DCT, upsampling and colour conversion, and decodes the rows of context the upsampling
// needs) and decodes the rest. The top band is the longer by what the bottom one spends on the
// data it skips, so that both end together.
//
// Why the pixels and the warnings are those of one decode: each band is the library's own decode
// of the same bytes with the same settings, and the bottom band reads all of the data in order,
// so it meets every warning and every failure the whole decode meets. The skip is one call: in
// libjpeg-turbo 2.1.5 several calls in a row at 5/8 give other rows than one (tried on this
// machine), one call gives the whole decode's rows at every scale (the tests check each).

#include "JPEGCodec_p.h"
#include "WorkerThread.h"

#include <algorithm>
#include <atomic>
#include <chrono>

namespace {

// What skipping a row costs against decoding it, by the scale's eighths: measured on the shared
// photos at first (bench_decode), then learnt from each decode in bands. The rest of a row's cost
// shrinks with the scale faster than its entropy decoding does.
std::atomic<float>* SkipCosts()
{
    static std::atomic<float> costs[17] = { 0.f, 0.87f, 0.8f, 0.62f, 0.68f, 0.42f, 0.35f, 0.3f, 0.53f, 0.5f, 0.45f, 0.4f,
        0.4f, 0.35f, 0.35f, 0.3f, 0.3f };
    return costs;
}

// The first row of the bottom band: the top band takes 1 / (2 - skip cost) of the rows, on a
// whole iMCU row, so that both bands take as long.
JDIMENSION SplitRow(const jpeg_decompress_struct& d, int eighths)
{
    const double cost = std::clamp(double(SkipCosts()[eighths].load(std::memory_order_relaxed)), 0.1, 0.95);
    const JDIMENSION rowGroup = JDIMENSION(d.max_v_samp_factor * d.min_DCT_scaled_size);
    const auto rows = JDIMENSION(d.output_height / (2 - cost));
    return std::clamp<JDIMENSION>(rows / rowGroup * rowGroup, rowGroup, d.output_height - rowGroup);
}

// Learns the skip cost from the two bands' times.
void LearnSkipCost(int eighths, JDIMENSION split, JDIMENSION height, double topSeconds, double bottomSeconds)
{
    if (topSeconds <= 0 || split == 0)
        return;
    const double perRow = topSeconds / split;
    const double measured = (bottomSeconds - perRow * (height - split)) / (perRow * split);
    std::atomic<float>& cost = SkipCosts()[eighths];
    const double learnt = (cost.load(std::memory_order_relaxed) + std::clamp(measured, 0.1, 0.95)) / 2;
    cost.store(float(learnt), std::memory_order_relaxed);
}

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Reads rows [output_scanline, end) into the rows from `row` on.
void ReadRowsUntil(jpeg_decompress_struct& d, uint8_t* row, ptrdiff_t stride, int rowsPerRead, JDIMENSION end)
{
    JSAMPROW rows[16];
    while (d.output_scanline < end) {
        const int count = std::min<int>(rowsPerRead, static_cast<int>(end - d.output_scanline));
        for (int i = 0; i < count; ++i)
            rows[i] = row + stride * i;
        row += stride * static_cast<ptrdiff_t>(jpeg_read_scanlines(&d, rows, static_cast<JDIMENSION>(count)));
    }
}

// Whether the band's exception is the stop the other band's failure asked for.
bool IsStop(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const TBandStopped&) {
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace

// Both decompressors read their headers here, one after the other, from the image's stream; the
// first fill hands each all of the bytes in place (a memory stream always does), and each is
// then given an empty stream of its own for any fill after the end, so that the two threads never
// share the image's stream (whose position a fill moves).
bool DecodeInBands(TJPEGImage& image, TBitmap& bitmap, int eighths, TJPEGWarnings& warnings)
{
    TMemoryStream& bytes = *image.FSharedData->CompressedStream;
    TCodec top(ckDecompress, &image);
    TCodec bottom(ckDecompress, &image);
    jpeg_decompress_struct& t = top.Decompressor();
    jpeg_decompress_struct& b = bottom.Decompressor();
    TMemoryStream afterEnd[2];
    int index = 0;
    for (TCodec* codec : { &top, &bottom }) {
        PrepareDecompressor(image, codec->Context());
        jpeg_decompress_struct& d = codec->Decompressor();
        d.scale_num = static_cast<unsigned>(eighths);
        d.scale_denom = 8;
        InLibrary(codec->Error(), [&] { jpeg_calc_output_dimensions(&d); });
        auto* source = reinterpret_cast<StreamSourceManager*>(d.src);
        const bool whole = source->Public.next_input_byte + source->Public.bytes_in_buffer == bytes.Memory() + bytes.Size();
        const bool banded = whole && !jpeg_has_multiple_scans(&d) && !d.buffered_image && !d.quantize_colors
            && d.out_color_space == JCS_EXT_BGR && d.output_height >= JDIMENSION(4 * d.max_v_samp_factor * d.min_DCT_scaled_size);
        if (!banded)
            return false;
        source->Stream = &afterEnd[index++];
    }
    bottom.Context().Progress.Quiet = true;
    std::atomic<bool> stop { false };
    top.Context().Progress.Stop = &stop;
    bottom.Context().Progress.Stop = &stop;

    // The phases of the one-thread decode: the start event, the held palette (a 24-bit decode
    // lets it go), the bitmap sized before the library starts, the rows, the end event.
    bitmap.SetPixelFormat(pf24bit);
    image.Progress(&image, prStarting, 0, false, TRect {}, QString());
    std::exception_ptr topError, bottomError;
    const JDIMENSION split = SplitRow(t, eighths);
    double topSeconds = 0, bottomSeconds = 0;
    try {
        if (image.FPalette) {
            DeleteObject(image.FPalette);
            image.FPalette = 0;
        }
        RefuseHopelessDecode(t, bytes.Memory(), static_cast<size_t>(bytes.Size()), 0);
        bitmap.SetWidth(static_cast<int32_t>(t.output_width));
        bitmap.SetHeight(static_cast<int32_t>(t.output_height));
        // Row addresses are taken here: QImage::scanLine is no call for two threads at once.
        uint8_t* const first = bitmap.ScanLine(0);
        const ptrdiff_t stride = bitmap.ScanLine(1) - first;
        const int rowsPerRead = stride > 0 && stride % 4 == 0 ? std::clamp(t.rec_outbuf_height, 1, 16) : 1;
        top.Context().Progress.BandRows = static_cast<int32_t>(split);

        const auto start = std::chrono::steady_clock::now();
        TWorkerThread lower("decode band", [&] {
            try {
                InLibrary(bottom.Error(), [&] {
                    jpeg_start_decompress(&b);
                    jpeg_skip_scanlines(&b, split);
                    ReadRowsUntil(b, first + stride * ptrdiff_t(b.output_scanline), stride, rowsPerRead, b.output_height);
                    jpeg_finish_decompress(&b);
                });
            } catch (...) {
                bottomError = std::current_exception();
                stop = true;
            }
            bottomSeconds = SecondsSince(start);
        });
        try {
            InLibrary(top.Error(), [&] {
                jpeg_start_decompress(&t);
                ReadRowsUntil(t, first, stride, rowsPerRead, split);
            });
        } catch (...) {
            topError = std::current_exception();
            stop = true;
        }
        topSeconds = SecondsSince(start);
        lower.Join();
        // The first failure in the data's order: the top band's, unless it only stopped for the
        // bottom band's.
        if (topError && !IsStop(topError))
            std::rethrow_exception(topError);
        if (bottomError)
            std::rethrow_exception(bottomError);
    } catch (...) {
        warnings = WarningsOf(bottom.Error());
        image.Progress(&image, prEnding, 0, image.FPaletteModified, TRect {}, QString());
        if (image.FPaletteModified)
            image.NotifyChange(&image);
        throw;
    }
    LearnSkipCost(eighths, split, t.output_height, topSeconds, bottomSeconds);
    warnings = WarningsOf(bottom.Error());
    image.Progress(&image, prEnding, 100, image.FPaletteModified, TRect {}, QString());
    if (image.FPaletteModified)
        image.NotifyChange(&image);
    return true;
}
