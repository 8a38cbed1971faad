// SPDX-License-Identifier: GPL-2.0-or-later
#include "TiffGrayAlpha_p.h"

#include "Bitmap.h"
#include "Exceptions.h"
#include "PixelMemory.h"

#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

// The bytes as libtiff's client file: read from memory, never written.
struct TMemoryFile {
    const QByteArray& Data;
    toff_t Position = 0;
};

} // namespace

// Each callback fills one slot of TIFFClientOpenExt over a TMemoryFile; none may throw.
extern "C" {

static tmsize_t tiff_read(thandle_t handle, void* buffer, tmsize_t size)
{
    auto* file = static_cast<TMemoryFile*>(handle);
    const toff_t available = toff_t(file->Data.size()) - std::min(file->Position, toff_t(file->Data.size()));
    const toff_t count = std::min(toff_t(std::max<tmsize_t>(size, 0)), available);
    if (count == 0)
        return 0;
    std::memcpy(buffer, file->Data.constData() + file->Position, size_t(count));
    file->Position += count;
    return tmsize_t(count);
}

static tmsize_t tiff_write(thandle_t, void*, tmsize_t) { return -1; }

// Seeking past the end is allowed, as for a file: reads there give nothing.
static toff_t tiff_seek(thandle_t handle, toff_t offset, int whence)
{
    auto* file = static_cast<TMemoryFile*>(handle);
    const toff_t base = whence == SEEK_CUR ? file->Position : whence == SEEK_END ? toff_t(file->Data.size()) : 0;
    file->Position = base + offset;
    return file->Position;
}

static int tiff_close(thandle_t) { return 0; }

static toff_t tiff_size(thandle_t handle) { return toff_t(static_cast<TMemoryFile*>(handle)->Data.size()); }

// The bytes are in memory already: libtiff reads them where they are.
static int tiff_map(thandle_t handle, void** base, toff_t* size)
{
    auto* file = static_cast<TMemoryFile*>(handle);
    *base = const_cast<char*>(file->Data.constData());
    *size = toff_t(file->Data.size());
    return 1;
}

static void tiff_unmap(thandle_t, void*, toff_t) { }

// libtiff's messages stay quiet: a damaged page is refused by the read that fails.
static int tiff_message(TIFF*, void*, const char*, const char*, va_list) { return 1; }

} // extern "C"

namespace {

struct TTiffCloser {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
struct TOptionsFreer {
    void operator()(TIFFOpenOptions* options) const { TIFFOpenOptionsFree(options); }
};

// The file opened at the page, or none when it cannot be.
class TTiffPage {
public:
    TTiffPage(const QByteArray& data, int page)
        : FFile { data }
    {
        const std::unique_ptr<TIFFOpenOptions, TOptionsFreer> options(TIFFOpenOptionsAlloc());
        if (!options)
            throw EOutOfMemory();
        TIFFOpenOptionsSetErrorHandlerExtR(options.get(), tiff_message, nullptr);
        TIFFOpenOptionsSetWarningHandlerExtR(options.get(), tiff_message, nullptr);
        TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), tmsize_t(TBitmap::MaxBytes()));
        FTiff.reset(TIFFClientOpenExt("picture", "r", &FFile, tiff_read, tiff_write, tiff_seek, tiff_close, tiff_size,
            tiff_map, tiff_unmap, options.get()));
        if (FTiff && (page < 0 || !TIFFSetDirectory(FTiff.get(), tdir_t(page))))
            FTiff.reset();
    }

    TIFF* Tiff() const { return FTiff.get(); }

    // Gray (black or white as zero) with one alpha sample of 8 or 16 bits, unsigned.
    bool GrayWithAlpha(bool& associated, bool& whiteIsZero, int& bits) const
    {
        TIFF* tiff = FTiff.get();
        uint16_t photometric = 0, samples = 0, depth = 0, format = 0, extras = 0;
        uint16_t* kinds = nullptr;
        if (!tiff || !TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric)
            || (photometric != PHOTOMETRIC_MINISBLACK && photometric != PHOTOMETRIC_MINISWHITE)
            || !TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples) || samples != 2
            || !TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &depth) || (depth != 8 && depth != 16)
            || !TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLEFORMAT, &format) || format != SAMPLEFORMAT_UINT
            || !TIFFGetField(tiff, TIFFTAG_EXTRASAMPLES, &extras, &kinds) || extras != 1 || !kinds
            || (kinds[0] != EXTRASAMPLE_ASSOCALPHA && kinds[0] != EXTRASAMPLE_UNASSALPHA))
            return false;
        associated = kinds[0] == EXTRASAMPLE_ASSOCALPHA;
        whiteIsZero = photometric == PHOTOMETRIC_MINISWHITE;
        bits = depth;
        return true;
    }

private:
    TMemoryFile FFile;
    std::unique_ptr<TIFF, TTiffCloser> FTiff;
};

// Puts `count` pixels of a row, from column x, out of decoded samples into the image's words:
// each word holds the gray in its low 16 bits and the alpha in its high 16 bits until Finish
// turns it into a pixel. `plane` is the sample a plane holds, or -1 for both interleaved.
void Put(QImage& out, const uchar* in, int bits, int x, int y, int count, int plane)
{
    auto* row = reinterpret_cast<uint32_t*>(out.scanLine(y)) + x;
    const auto sample = [&](int i) {
        return bits == 16 ? uint32_t(reinterpret_cast<const uint16_t*>(in)[i]) : uint32_t(in[i]) * 257;
    };
    for (int i = 0; i < count; ++i) {
        if (plane < 0)
            row[i] = sample(2 * i) | sample(2 * i + 1) << 16;
        else if (plane == 0)
            row[i] = (row[i] & 0xffff0000u) | sample(i);
        else
            row[i] = (row[i] & 0xffffu) | sample(i) << 16;
    }
}

// The nearest 8-bit value of a 16-bit one.
inline uint32_t Eight(uint32_t v) { return (v * 255 + 32767) / 65535; }

// Each word becomes a pixel of Format_ARGB32: associated gray divided by its alpha, gray
// measured from white turned round, both rounded to 8 bits.
void Finish(QImage& out, bool associated, bool whiteIsZero)
{
    for (int y = 0; y < out.height(); ++y) {
        auto* row = reinterpret_cast<uint32_t*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            uint32_t gray = row[x] & 0xffff;
            const uint32_t alpha = row[x] >> 16;
            if (associated)
                gray = alpha == 0 ? 0 : std::min<uint32_t>(65535, (gray * 65535 + alpha / 2) / alpha);
            if (whiteIsZero)
                gray = 65535 - gray;
            const uint32_t g = Eight(gray);
            row[x] = Eight(alpha) << 24 | g << 16 | g << 8 | g;
        }
    }
}

std::vector<uchar> Buffer(tmsize_t size, tmsize_t needed)
{
    if (size < needed || size <= 0)
        return {};
    if (size > TBitmap::MaxBytes())
        throw EOutOfMemory();
    try {
        return std::vector<uchar>(size_t(size));
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory();
    }
}

} // namespace

bool IsGrayAlphaTiffPage(const QByteArray& data, int page)
{
    bool associated = false, whiteIsZero = false;
    int bits = 0;
    return TTiffPage(data, page).GrayWithAlpha(associated, whiteIsZero, bits);
}

QImage DecodeGrayAlphaTiffPage(const QByteArray& data, int page, const QString& invalid)
{
    const TTiffPage file(data, page);
    bool associated = false, whiteIsZero = false;
    int bits = 0;
    if (!file.GrayWithAlpha(associated, whiteIsZero, bits))
        return QImage();
    TIFF* tiff = file.Tiff();
    uint32_t width = 0, height = 0;
    uint16_t planar = PLANARCONFIG_CONTIG;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
    if (!TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height) || width == 0
        || height == 0 || width > INT_MAX || height > INT_MAX)
        throw EInvalidGraphic(invalid);
    if (TBitmap::BytesNeeded(width, height, pf32bit) > TBitmap::MaxBytes())
        throw EOutOfMemory();
    QImage out = AllocateZeroedImage(int(width), int(height), qsizetype(width) * 4, QImage::Format_ARGB32);
    if (out.isNull())
        throw EOutOfMemory();
    const bool separate = planar == PLANARCONFIG_SEPARATE;
    const tmsize_t bytesPerSample = bits / 8;
    const tmsize_t perPixel = separate ? bytesPerSample : 2 * bytesPerSample;
    for (int plane = 0; plane < (separate ? 2 : 1); ++plane) {
        const int target = separate ? plane : -1;
        if (!TIFFIsTiled(tiff)) {
            // Rows in their order, as compressed strips must be read.
            std::vector<uchar> row = Buffer(TIFFScanlineSize(tiff), tmsize_t(width) * perPixel);
            if (row.empty())
                throw EInvalidGraphic(invalid);
            for (uint32_t y = 0; y < height; ++y) {
                if (TIFFReadScanline(tiff, row.data(), y, uint16_t(plane)) < 0)
                    throw EInvalidGraphic(invalid);
                Put(out, row.data(), bits, 0, int(y), int(width), target);
            }
            continue;
        }
        uint32_t tileWidth = 0, tileHeight = 0;
        if (!TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &tileWidth) || !TIFFGetField(tiff, TIFFTAG_TILELENGTH, &tileHeight)
            || tileWidth == 0 || tileHeight == 0)
            throw EInvalidGraphic(invalid);
        const tmsize_t tileRow = tmsize_t(tileWidth) * perPixel;
        std::vector<uchar> tile = Buffer(TIFFTileSize(tiff), tileRow * tileHeight);
        if (tile.empty())
            throw EInvalidGraphic(invalid);
        for (uint32_t y = 0; y < height; y += tileHeight)
            for (uint32_t x = 0; x < width; x += tileWidth) {
                if (TIFFReadTile(tiff, tile.data(), x, y, 0, uint16_t(plane)) < 0)
                    throw EInvalidGraphic(invalid);
                const uint32_t rows = std::min(tileHeight, height - y), columns = std::min(tileWidth, width - x);
                for (uint32_t r = 0; r < rows; ++r)
                    Put(out, tile.data() + tmsize_t(r) * tileRow, bits, int(x), int(y + r), int(columns), target);
            }
    }
    Finish(out, associated, whiteIsZero);
    return out;
}
