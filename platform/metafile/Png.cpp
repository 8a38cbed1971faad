// SPDX-License-Identifier: GPL-2.0-or-later
#include "Png_p.h"

#include <cstring>
#include <vector>

extern "C" {
#include <png.h>
}

namespace metafile {

namespace {

// The bytes being decoded and how far libpng has read them.
struct TPngSource {
    const uint8_t* Bytes;
    uint64_t Size;
    uint64_t Position;
};

} // namespace

extern "C" {

// Drops the message and jumps back to PngGuarded; libpng requires that it does not return.
[[noreturn]] static void png_error_exit(png_structp png, png_const_charp) { png_longjmp(png, 1); }

// Drops the message.
static void png_warning_drop(png_structp, png_const_charp) { }

// Hands libpng the next count bytes of the source; reading past its end is an error.
static void png_read_source(png_structp png, png_bytep out, size_t count)
{
    auto* source = static_cast<TPngSource*>(png_get_io_ptr(png));
    if (count > source->Size - source->Position)
        png_error(png, "read past the end");
    std::memcpy(out, source->Bytes + source->Position, count);
    source->Position += count;
}

} // extern "C"

namespace {

// Runs step with libpng's errors caught: an error jumps back here and makes the result false.
// WARNING: step runs below this setjmp point. Nothing in its frames may have a destructor or be
// allocated with new; it may only call libpng and write to variables of its callers.
template <typename Step>
bool PngGuarded(png_structp png, Step&& step)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    step();
    return true;
}

// Owns libpng's read and info structures.
struct TPngReader {
    png_structp Png = nullptr;
    png_infop Info = nullptr;
    ~TPngReader() { png_destroy_read_struct(&Png, Info ? &Info : nullptr, nullptr); }
};

} // namespace

QImage DecodePng(const uint8_t* bytes, uint64_t size, int64_t maxPixels)
{
    if (size < 8 || png_sig_cmp(bytes, 0, 8) != 0)
        return QImage();
    TPngReader reader;
    reader.Png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, png_error_exit, png_warning_drop);
    if (!reader.Png)
        return QImage();
    reader.Info = png_create_info_struct(reader.Png);
    if (!reader.Info)
        return QImage();
    TPngSource source { bytes, size, 0 };
    png_set_read_fn(reader.Png, &source, png_read_source);
    // No chunk can hold more than the stream: a length claiming more is refused before libpng
    // allocates it.
    png_set_chunk_malloc_max(reader.Png, size);

    // The header, and the transforms to 8-bit blue, green, red and alpha (QImage's ARGB32 in
    // this machine's little-endian order).
    png_uint_32 width = 0, height = 0;
    size_t rowBytes = 0;
    const bool header = PngGuarded(reader.Png, [&] {
        png_read_info(reader.Png, reader.Info);
        width = png_get_image_width(reader.Png, reader.Info);
        height = png_get_image_height(reader.Png, reader.Info);
        png_set_expand(reader.Png);
        png_set_scale_16(reader.Png);
        png_set_gray_to_rgb(reader.Png);
        png_set_bgr(reader.Png);
        png_set_add_alpha(reader.Png, 0xFF, PNG_FILLER_AFTER);
        png_set_interlace_handling(reader.Png);
        png_read_update_info(reader.Png, reader.Info);
        rowBytes = png_get_rowbytes(reader.Png, reader.Info);
    });
    if (!header || width == 0 || height == 0 || int64_t(width) * height > maxPixels
        || rowBytes != size_t(width) * 4)
        return QImage();

    // The image and the row pointers exist before the protected region, which only fills them.
    QImage image(int(width), int(height), QImage::Format_ARGB32);
    if (image.isNull())
        return image;
    std::vector<png_bytep> rows(height);
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = image.scanLine(int(y));
    if (!PngGuarded(reader.Png, [&] { png_read_image(reader.Png, rows.data()); }))
        return QImage();
    return image;
}

} // namespace metafile
