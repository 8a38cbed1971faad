// SPDX-License-Identifier: GPL-2.0-or-later
// Decoding the compressed bytes into the cached bitmap, the scaled output size, the palette
// rules, and drawing.

#include "JPEGCodec_p.h"
#include "JPEGQuantize_p.h"

#include "Canvas.h"
#include "PixelMemory.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace {

bool IsFourComponent(const jpeg_decompress_struct& d)
{
    return d.jpeg_color_space == JCS_CMYK || d.jpeg_color_space == JCS_YCCK;
}

} // namespace

// Reads the header and applies the image's options to the open decompressor of the context.
// A failure propagates; the context's owner closes it.
void PrepareDecompressor(TJPEGImage& image, CodecContext& context)
{
    TMemoryStream& bytes = *image.FSharedData->CompressedStream;
    bytes.SetPosition(0);
    jpeg_decompress_struct& d = context.Decompressor;
    InLibrary(context.Error, [&] {
        AttachStreamSource(&d, bytes);
        jpeg_read_header(&d, TRUE);
        d.scale_num = 1;
        d.scale_denom = 1u << image.FScale;
        d.do_block_smoothing = image.FBlockSmoothing ? TRUE : FALSE;
        if (IsFourComponent(d)) {
            // The library has no conversion from four components to colour or gray, and
            // quantises three components only: the decoder converts CMYK rows itself and
            // reduces them to gray levels or a palette (see ReadFinalRows).
            d.out_color_space = JCS_CMYK;
        } else {
            if (image.FGrayscale)
                d.out_color_space = JCS_GRAYSCALE;
            if (image.FPixelFormat == Format8Bit || d.out_color_space == JCS_GRAYSCALE) {
                d.quantize_colors = TRUE;
                d.desired_number_of_colors = 236;
            } else if (d.out_color_space == JCS_RGB) {
                // Three-byte pixels in the bitmap's order: blue, green, red. Quantised
                // output stays in red, green, blue: its pixels are indices, and the
                // one-pass quantiser lays out its colour cube in component order.
                d.out_color_space = JCS_EXT_BGR;
            }
        }
        if (image.FPerformance == PreferSpeed) {
            d.dct_method = JDCT_IFAST;
            d.two_pass_quantize = FALSE;
            d.dither_mode = JDITHER_ORDERED;
        }
        context.FinalDctMethod = d.dct_method;
        context.FinalTwoPassQuantize = d.two_pass_quantize ? 1 : 0;
        context.FinalDitherMode = d.dither_mode;
        if (image.ProgressiveDisplay && jpeg_has_multiple_scans(&d) && !IsFourComponent(d)) {
            d.enable_2pass_quant = d.two_pass_quantize;
            d.dct_method = JDCT_IFAST;
            d.two_pass_quantize = FALSE;
            d.dither_mode = JDITHER_ORDERED;
            d.buffered_image = TRUE;
        }
    });
}

void TJPEGImage::ComputeOutputSize()
{
    if (!FOutputSizeStale || !FSharedData->CompressedStream)
        return;
    TCodec codec(ckDecompress, this);
    PrepareDecompressor(*this, codec.Context());
    jpeg_decompress_struct& d = codec.Decompressor();
    d.progress = nullptr;
    bool multipleScans = false;
    InLibrary(codec.Error(), [&] {
        jpeg_calc_output_dimensions(&d);
        multipleScans = jpeg_has_multiple_scans(&d);
    });
    FOutputWidth = static_cast<int32_t>(d.output_width);
    FOutputHeight = static_cast<int32_t>(d.output_height);
    FProgressive = multipleScans;
}

// The colormap row that holds red: row 2 for blue-green-red output, row 0 for red-green-blue.
static int RedRow(j_decompress_ptr cinfo) { return cinfo->out_color_space == JCS_EXT_BGR ? 2 : 0; }

HPALETTE PaletteFromColormap(j_decompress_ptr cinfo)
{
    LOGPALETTE palette {};
    palette.palVersion = 0x300;
    const int count = std::min(cinfo->actual_number_of_colors, 256);
    palette.palNumEntries = static_cast<uint16_t>(count);
    const bool gray = cinfo->out_color_space == JCS_GRAYSCALE;
    const int red = RedRow(cinfo);
    for (int i = 0; i < count; ++i) {
        PALETTEENTRY& e = palette.palPalEntry[i];
        e.peRed = gray ? cinfo->colormap[0][i] : cinfo->colormap[red][i];
        e.peGreen = gray ? cinfo->colormap[0][i] : cinfo->colormap[1][i];
        e.peBlue = gray ? cinfo->colormap[0][i] : cinfo->colormap[2 - red][i];
        e.peFlags = 0;
    }
    return CreatePalette(&palette);
}

// Library calls only: runs inside a protected step.
void ColormapFromPalette(j_decompress_ptr cinfo, HPALETTE palette)
{
    PALETTEENTRY entries[256];
    const unsigned n = GetPaletteEntries(palette, 0, 256, entries);
    if (n == 0)
        return;
    JSAMPARRAY colormap = (*cinfo->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE, n, 3);
    const int red = RedRow(cinfo);
    for (unsigned i = 0; i < n; ++i) {
        colormap[red][i] = entries[i].peRed;
        colormap[1][i] = entries[i].peGreen;
        colormap[2 - red][i] = entries[i].peBlue;
    }
    cinfo->colormap = colormap;
    cinfo->actual_number_of_colors = static_cast<int>(n);
}

namespace {

// Where the next rows go: the address of a bitmap row and the signed distance to the next.
struct RowCursor {
    uint8_t* Row;
    ptrdiff_t Stride;
    int RowsPerRead;
};

RowCursor FirstRow(TBitmap& bitmap, const jpeg_decompress_struct& d)
{
    RowCursor cursor;
    cursor.Row = bitmap.ScanLine(0);
    cursor.Stride = bitmap.Height() > 1 ? bitmap.ScanLine(1) - cursor.Row : bitmap.BytesPerLine();
    cursor.RowsPerRead = cursor.Stride > 0 && cursor.Stride % 4 == 0 ? std::clamp(d.rec_outbuf_height, 1, 16) : 1;
    return cursor;
}

// Decodes the remaining rows of the output pass straight into the bitmap's memory.
void ReadRows(CodecContext& context, RowCursor& cursor)
{
    jpeg_decompress_struct& d = context.Decompressor;
    InLibrary(context.Error, [&] {
        JSAMPROW rows[16];
        while (d.output_scanline < d.output_height) {
            const int count = std::min<int>(cursor.RowsPerRead, static_cast<int>(d.output_height - d.output_scanline));
            for (int i = 0; i < count; ++i)
                rows[i] = cursor.Row + cursor.Stride * i;
            const JDIMENSION read = jpeg_read_scanlines(&d, rows, static_cast<JDIMENSION>(count));
            cursor.Row += cursor.Stride * static_cast<ptrdiff_t>(read);
        }
    });
}

// One row of Adobe CMYK (stored inverted, as the library gives it) to blue, green, red: each of
// C, M, Y times K over 255, rounded, as the reference decoder converts it.
void CmykToBgr(const JSAMPLE* in, uint8_t* out, JDIMENSION width)
{
    for (JDIMENSION x = 0; x < width; ++x, in += 4, out += 3) {
        const unsigned k = in[3];
        out[0] = static_cast<uint8_t>((in[2] * k + 127) / 255);
        out[1] = static_cast<uint8_t>((in[1] * k + 127) / 255);
        out[2] = static_cast<uint8_t>((in[0] * k + 127) / 255);
    }
}

// Four-component rows go through one row buffer of the library; take(row) gets each in turn.
// take runs between library calls: it must not throw.
template <typename Take>
void ReadFourComponentRows(CodecContext& context, Take&& take)
{
    jpeg_decompress_struct& d = context.Decompressor;
    InLibrary(context.Error, [&] {
        JSAMPARRAY buffer = (*d.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&d), JPOOL_IMAGE, d.output_width * 4, 1);
        while (d.output_scanline < d.output_height)
            if (jpeg_read_scanlines(&d, buffer, 1) == 1)
                take(static_cast<const JSAMPLE*>(buffer[0]));
    });
}

} // namespace

// One decode of an image into a bitmap (its cached bitmap, or one for showing at another scale),
// phase by phase: the held palette, sizing the bitmap, the passes of a progressive display, the
// final pass, the end. The library's warnings go to `warnings`.
class TJPEGDecoder {
public:
    // Opens the decompressor, reads the header and applies the image's options; eighths other
    // than 0 decode at that many eighths of the picture's size in place of the image's scale.
    TJPEGDecoder(TJPEGImage& image, TBitmap& bitmap, TJPEGWarnings& warnings, int eighths = 0)
        : FImage(image)
        , FBitmap(bitmap)
        , FWarnings(warnings)
        , FCodec(ckDecompress, &image)
        , d(FCodec.Decompressor())
    {
        PrepareDecompressor(image, FCodec.Context());
        if (eighths > 0) {
            d.scale_num = static_cast<unsigned>(eighths);
            d.scale_denom = 8;
        }
        FFourComponent = d.out_color_space == JCS_CMYK;
        FGrayOutput = FFourComponent ? image.FGrayscale : d.out_color_space == JCS_GRAYSCALE;
    }

    void Run()
    {
        const bool eightBit = FImage.FPixelFormat == Format8Bit || FGrayOutput;
        FBitmap.SetPixelFormat(eightBit ? pf8bit : pf24bit);
        FImage.Progress(&FImage, prStarting, 0, false, TRect {}, QString());
        try {
            UseHeldPalette();
            SizeBitmap();
            InLibrary(FCodec.Error(), [&] { jpeg_start_decompress(&d); });
            FCursor = FirstRow(FBitmap, d);
            if (d.buffered_image) {
                ProgressivePasses();
                StartFinalPass();
            }
            TakeColormapPalette();
            ReadFinalRows();
            Finish();
        } catch (...) {
            FWarnings = WarningsOf(FCodec.Error());
            End(0);
            throw;
        }
        FWarnings = WarningsOf(FCodec.Error());
        End(100);
    }

private:
    // A held palette is the colormap of an 8-bit decode; a 24-bit decode lets it go.
    void UseHeldPalette()
    {
        HPALETTE& held = FImage.FPalette;
        if (!held)
            return;
        // The library takes an external colormap only for three output components; for gray
        // output it chooses its own, and the bitmap takes that one. The colours of a
        // four-component picture are mapped onto the held palette by the decoder itself.
        if (FImage.FPixelFormat == Format8Bit && !FGrayOutput) {
            if (FFourComponent)
                FHeldColors = ColorTableFromPalette(held);
            else
                InLibrary(FCodec.Error(), [&] { ColormapFromPalette(&d, held); });
            FBitmap.SetPalette(CopyPalette(held));
            FColormapPalette = false;
        } else if (FImage.FPixelFormat == Format24Bit) {
            DeleteObject(held);
            held = 0;
        }
    }

    // The bitmap takes the output size before the library starts: a picture too large for
    // memory is refused before the library allocates its whole-image buffers, and the bitmap
    // lies below them in memory. Its memory comes zeroed from the system, so rows not decoded
    // yet show as black without a pass that clears them. A decode the library would refuse,
    // or that the data cannot justify, is refused before the bitmap is allocated.
    void SizeBitmap()
    {
        InLibrary(FCodec.Error(), [&] { jpeg_calc_output_dimensions(&d); });
        TMemoryStream& bytes = *FImage.FSharedData->CompressedStream;
        RefuseHopelessDecode(d, bytes.Memory(), static_cast<size_t>(bytes.Size()), OwnWholeImageBytes());
        FBitmap.SetWidth(static_cast<int32_t>(d.output_width));
        FBitmap.SetHeight(static_cast<int32_t>(d.output_height));
    }

    // The passes of a progressive display, each read in full with the fast settings.
    void ProgressivePasses()
    {
        for (;;) {
            int status = 0;
            InLibrary(FCodec.Error(), [&] {
                status = jpeg_consume_input(&d);
                if (status != JPEG_REACHED_EOI) {
                    if (d.input_scan_number > MaxScans)
                        ERREXIT4(&d, JERR_BAD_PROGRESSION, d.Ss, d.Se, d.Ah, d.Al);
                    jpeg_start_output(&d, d.input_scan_number);
                }
            });
            if (status == JPEG_REACHED_EOI)
                return;
            if (FCodec.Context().Progress.completed_passes == 0 && d.colormap && FBitmap.PixelFormat() == pf8bit
                && FColormapPalette)
                TakePaletteOfColormap();
            FCursor = FirstRow(FBitmap, d);
            ReadRows(FCodec.Context(), FCursor);
            InLibrary(FCodec.Error(), [&] { jpeg_finish_output(&d); });
        }
    }

    // The final pass of a progressive display gets back the settings the options chose.
    void StartFinalPass()
    {
        const CodecContext& context = FCodec.Context();
        d.dct_method = context.FinalDctMethod;
        d.dither_mode = context.FinalDitherMode;
        // With an external colormap the final pass keeps it, so that the indices still match
        // the palette the bitmap holds.
        if (FColormapPalette && context.FinalTwoPassQuantize) {
            d.two_pass_quantize = TRUE;
            d.colormap = nullptr;
        }
        InLibrary(FCodec.Error(), [&] { jpeg_start_output(&d, d.input_scan_number); });
        FCursor = FirstRow(FBitmap, d);
    }

    void TakeColormapPalette()
    {
        if ((!d.buffered_image || FCodec.Context().FinalTwoPassQuantize) && d.colormap && FColormapPalette) {
            TakePaletteOfColormap();
            FCursor = FirstRow(FBitmap, d);
        }
    }

    void TakePaletteOfColormap() { TakePalette(PaletteFromColormap(&d)); }

    void TakePalette(HPALETTE palette)
    {
        FBitmap.SetPalette(palette);
        FImage.FPaletteModified = true;
    }

    void ReadFinalRows()
    {
        if (!FFourComponent)
            ReadRows(FCodec.Context(), FCursor);
        else if (FBitmap.PixelFormat() == pf24bit)
            ReadFourComponentRows(FCodec.Context(), [&](const JSAMPLE* cmyk) {
                CmykToBgr(cmyk, FCursor.Row, d.output_width);
                FCursor.Row += FCursor.Stride;
            });
        else if (FGrayOutput)
            ReadFourComponentGrays();
        else
            ReadFourComponentColors();
    }

    // The library quantises three components only: a four-component picture's gray levels and
    // colours are reduced here, as well as the library does it for other pictures.
    void ReadFourComponentGrays()
    {
        TakePalette(PaletteFromColorTable(GrayLevels()));
        FCursor = FirstRow(FBitmap, d);
        std::vector<uint8_t> bgr(size_t(d.output_width) * 3);
        TGrayDither dither(static_cast<int>(d.output_width));
        ReadFourComponentRows(FCodec.Context(), [&](const JSAMPLE* cmyk) {
            CmykToBgr(cmyk, bgr.data(), d.output_width);
            dither.MapRow(bgr.data(), FCursor.Row);
            FCursor.Row += FCursor.Stride;
        });
    }

    // Two passes, as two-pass quantisation has: the picture in colour and the histogram of its
    // colours, then each row mapped onto the palette made from it (or the held one).
    void ReadFourComponentColors()
    {
        const size_t rowBytes = size_t(d.output_width) * 3;
        const TPixelBlock picture(rowBytes * d.output_height);
        if (!picture.Data())
            throw EOutOfMemory();
        std::optional<TColorHistogram> histogram;
        if (FColormapPalette)
            histogram.emplace();
        uint8_t* row = picture.Data();
        ReadFourComponentRows(FCodec.Context(), [&](const JSAMPLE* cmyk) {
            CmykToBgr(cmyk, row, d.output_width);
            if (histogram)
                histogram->AddRow(row, static_cast<int>(d.output_width));
            row += rowBytes;
        });
        const QList<QRgb> palette = histogram ? histogram->Palette(ReducedColors) : FHeldColors;
        if (histogram) {
            TakePalette(PaletteFromColorTable(palette));
            FCursor = FirstRow(FBitmap, d);
        }
        TPaletteDither dither(palette, static_cast<int>(d.output_width));
        for (JDIMENSION y = 0; y < d.output_height; ++y) {
            dither.MapRow(picture.Data() + rowBytes * y, FCursor.Row);
            FCursor.Row += FCursor.Stride;
        }
    }

    // The bytes of the whole-image buffers the decoder allocates itself.
    int64_t OwnWholeImageBytes() const
    {
        if (!FFourComponent || FImage.FPixelFormat != Format8Bit || FGrayOutput)
            return 0;
        return int64_t(d.output_width) * 3 * d.output_height + (FColormapPalette ? TColorHistogram::Bytes() : 0);
    }

    void Finish()
    {
        InLibrary(FCodec.Error(), [&] {
            if (d.buffered_image)
                jpeg_finish_output(&d);
            jpeg_finish_decompress(&d);
        });
    }

    // The end event, and a change notice when the palette changed.
    void End(uint8_t percent)
    {
        FImage.Progress(&FImage, prEnding, percent, FImage.FPaletteModified, TRect {}, QString());
        if (FImage.FPaletteModified)
            FImage.NotifyChange(&FImage);
    }

    TJPEGImage& FImage;
    TBitmap& FBitmap;
    TJPEGWarnings& FWarnings;
    TCodec FCodec;
    jpeg_decompress_struct& d;
    RowCursor FCursor {};
    bool FFourComponent = false;
    bool FGrayOutput = false;
    // The entries of the held palette, for a four-component picture mapped onto it.
    QList<QRgb> FHeldColors;
    // Whether the bitmap's palette may be made from the library's colormap (no external one).
    bool FColormapPalette = true;
};

TBitmap* TJPEGImage::DecodedBitmap()
{
    if (FCachedBitmap)
        return FCachedBitmap.get();
    // Installed before decoding: a repaint from a progress handler gets this bitmap with the
    // rows decoded so far, and no second decode starts.
    NewCachedBitmap();
    if (!FSharedData->CompressedStream)
        return FCachedBitmap.get();
    TJPEGDecoder decoder(*this, *FCachedBitmap, FDecodeWarnings);
    try {
        decoder.Run();
    } catch (const EAbort&) {
        // The quiet cancel: the bitmap keeps the rows decoded so far.
    }
    return FCachedBitmap.get();
}

TJPEGWarnings TJPEGImage::DecodeInto(TBitmap& bitmap, int eighths, TDecodeThreads threads)
{
    TJPEGWarnings warnings;
    if (!FSharedData->CompressedStream)
        return warnings;
    eighths = std::clamp(eighths, 1, 16);
    try {
        if (threads == dtTwo && DecodeInBands(*this, bitmap, eighths, warnings))
            return warnings;
        TJPEGDecoder decoder(*this, bitmap, warnings, eighths);
        decoder.Run();
    } catch (const EAbort&) {
        // The quiet cancel, as DecodedBitmap has it.
    }
    return warnings;
}

void TJPEGImage::DrawInto(TCanvas& canvas, const TRect& rect) { canvas.StretchDraw(rect, DecodedBitmap()); }

HPALETTE TJPEGImage::Palette()
{
    if (FCachedBitmap)
        return FCachedBitmap->Palette();
    if (FPalette)
        return FPalette;
    if (FPixelFormat == Format8Bit)
        return 0;
    const HDC dc = GetDC(0);
    if (GetDeviceCaps(dc, BITSPIXEL) * GetDeviceCaps(dc, PLANES) <= 8)
        FPalette = CreateHalftonePalette(dc);
    ReleaseDC(0, dc);
    return FPalette;
}

void TJPEGImage::SetPalette(HPALETTE value)
{
    if (value == FPalette)
        return;
    const bool changed = FCachedBitmap && value != FCachedBitmap->Palette();
    if (changed)
        ReleaseBitmap();
    FPalette = value;
    if (changed) {
        FPaletteModified = true;
        NotifyChange(this);
    }
}
