// SPDX-License-Identifier: GPL-2.0-or-later
#include "JPEGCmyk.h"

#include "JPEGCodec_p.h"
#include "PixelMemory.h"

#include <algorithm>

namespace {

// Reads the header and sets the output; false when the picture has no four components.
bool StartCmykDecode(TCodec& codec, const uint8_t* data, size_t size, TJPEGScale scale)
{
    jpeg_decompress_struct& d = codec.Decompressor();
    bool fourComponent = false;
    InLibrary(codec.Error(), [&] {
        jpeg_mem_src(&d, data, static_cast<unsigned long>(size));
        jpeg_read_header(&d, TRUE);
        fourComponent = d.jpeg_color_space == JCS_CMYK || d.jpeg_color_space == JCS_YCCK;
        if (!fourComponent)
            return;
        // The library turns YCCK into CMYK itself.
        d.out_color_space = JCS_CMYK;
        d.scale_num = 1;
        d.scale_denom = 1u << scale;
        jpeg_calc_output_dimensions(&d);
    });
    return fourComponent;
}

// Decodes every row straight into the image, rec_outbuf_height rows a call.
void ReadCmykRows(TCodec& codec, QImage& samples)
{
    jpeg_decompress_struct& d = codec.Decompressor();
    uint8_t* const first = samples.bits();
    const ptrdiff_t stride = samples.bytesPerLine();
    InLibrary(codec.Error(), [&] {
        jpeg_start_decompress(&d);
        JSAMPROW rows[16];
        const int perRead = std::clamp(d.rec_outbuf_height, 1, 16);
        while (d.output_scanline < d.output_height) {
            const int count = std::min<int>(perRead, static_cast<int>(d.output_height - d.output_scanline));
            for (int i = 0; i < count; ++i)
                rows[i] = first + stride * (static_cast<ptrdiff_t>(d.output_scanline) + i);
            jpeg_read_scanlines(&d, rows, static_cast<JDIMENSION>(count));
        }
        jpeg_finish_decompress(&d);
    });
}

// Adobe's files store 255 for no ink; the samples keep 0 for no ink.
void Invert(QImage& samples)
{
    const size_t rowBytes = static_cast<size_t>(samples.width()) * 4;
    for (int y = 0; y < samples.height(); ++y) {
        uint8_t* row = samples.scanLine(y);
        for (size_t i = 0; i < rowBytes; ++i)
            row[i] = static_cast<uint8_t>(~row[i]);
    }
}

} // namespace

QImage DecodeCmykSamples(const uint8_t* data, size_t size, TJPEGScale scale)
{
    if (!data || size == 0)
        throw EJPEG::WithCode(JERR_INPUT_EMPTY);
    TCodec codec(ckDecompress, nullptr);
    if (!StartCmykDecode(codec, data, size, scale))
        return QImage();
    const jpeg_decompress_struct& d = codec.Decompressor();
    const int64_t bytes = TBitmap::BytesNeeded(d.output_width, d.output_height, pf32bit);
    if (bytes > TBitmap::MaxBytes())
        throw EOutOfMemory();
    QImage samples = AllocateZeroedImage(static_cast<int>(d.output_width), static_cast<int>(d.output_height),
        static_cast<qsizetype>(d.output_width) * 4, QImage::Format_RGBA8888);
    if (samples.isNull())
        throw EOutOfMemory();
    ReadCmykRows(codec, samples);
    if (d.saw_Adobe_marker)
        Invert(samples);
    return samples;
}

QImage DecodeCmykSamples(const TJPEGImage& image)
{
    const TJPEGData* shared = image.SharedData();
    if (!shared || !shared->CompressedStream)
        return QImage();
    TMemoryStream& stream = *shared->CompressedStream;
    return DecodeCmykSamples(stream.Memory(), static_cast<size_t>(stream.Size()), image.Scale());
}
