// SPDX-License-Identifier: GPL-2.0-or-later
#include "Dib_p.h"

#include "PlaybackDC_p.h"
#include "Png_p.h"

#include <QBuffer>
#include <QImageReader>
#include <QList>
#include <algorithm>
#include <bit>
#include <cstddef>

extern "C" {
#include <uemf.h>
#include <uwmf.h>
}

namespace metafile {

namespace {

// Run-length data may not claim more pixels than this per byte present: a run of 255 pixels
// takes two bytes, and the end-of-line and delta escapes that skip more are rare in real files.
constexpr int64_t MaxRlePixelsPerByte = 256;
// BI_ALPHABITFIELDS: bit fields with an alpha mask.
constexpr uint32_t BI_ALPHABITFIELDS = 6;

struct TDibHeader {
    int64_t Width = 0;
    int64_t Height = 0; // negative: rows run top-down
    uint32_t BitCount = 0;
    uint32_t Compression = U_BI_RGB;
    uint32_t Masks[4] = { 0, 0, 0, 0 }; // red, green, blue, alpha
    bool HasMasks = false;
    uint64_t TableOffset = 0;
    uint64_t TableEntries = 0;
    uint64_t EntrySize = 4;
};

bool ReadHeader(const uint8_t* info, uint64_t size, uint32_t usage, TDibHeader& h)
{
    constexpr uint64_t CoreSize = sizeof(U_BITMAPCOREHEADER), InfoSize = sizeof(U_BITMAPINFOHEADER);
    try {
        const TRecordReader r(info, size);
        const uint32_t headerSize = r.U32(offsetof(U_BITMAPINFOHEADER, biSize));
        if (headerSize == CoreSize) {
            // BITMAPCOREHEADER: 16-bit width and height, RGB triples.
            h.Width = r.U16(offsetof(U_BITMAPCOREHEADER, Width));
            h.Height = r.U16(offsetof(U_BITMAPCOREHEADER, Height));
            h.BitCount = r.U16(offsetof(U_BITMAPCOREHEADER, BitCount));
            h.EntrySize = 3;
            h.TableOffset = CoreSize;
        } else if (headerSize >= InfoSize && headerSize <= size) {
            // BITMAPINFOHEADER and its V4 and V5 extensions.
            h.Width = r.I32(offsetof(U_BITMAPINFOHEADER, biWidth));
            h.Height = r.I32(offsetof(U_BITMAPINFOHEADER, biHeight));
            h.BitCount = r.U16(offsetof(U_BITMAPINFOHEADER, biBitCount));
            h.Compression = r.U32(offsetof(U_BITMAPINFOHEADER, biCompression));
            h.TableEntries = r.U32(offsetof(U_BITMAPINFOHEADER, biClrUsed));
            h.TableOffset = headerSize;
            if (h.Compression == U_BI_BITFIELDS || h.Compression == BI_ALPHABITFIELDS) {
                h.HasMasks = true;
                const uint64_t maskCount = h.Compression == BI_ALPHABITFIELDS ? 4 : 3;
                // Masks live in the header from V2 (52 bytes) on, and follow a plain one; the
                // V4 header's masks stand where a plain header's following masks would.
                static_assert(offsetof(U_BITMAPV4HEADER, bV4RedMask) == InfoSize);
                const uint64_t at = headerSize >= InfoSize + 4 * maskCount ? InfoSize : headerSize;
                for (uint64_t i = 0; i < maskCount; ++i)
                    h.Masks[i] = r.U32(at + 4 * i);
                if (headerSize >= offsetof(U_BITMAPV4HEADER, bV4AlphaMask) + 4)
                    h.Masks[3] = r.U32(offsetof(U_BITMAPV4HEADER, bV4AlphaMask));
                if (at == headerSize)
                    h.TableOffset += 4 * maskCount;
            }
            h.EntrySize = usage == U_DIB_PAL_COLORS ? 2 : 4;
        } else {
            return false;
        }
        if (h.BitCount <= 8 && h.TableEntries == 0 && h.BitCount > 0)
            h.TableEntries = uint64_t(1) << h.BitCount;
        if (usage == U_DIB_PAL_INDICES && headerSize != CoreSize)
            h.TableEntries = 0;
        return r.Fits(h.TableOffset, h.TableEntries, h.EntrySize);
    } catch (const TBadRecord&) {
        return false;
    }
}

// Extracts one channel with a bit-field mask and scales it to eight bits.
struct TChannel {
    uint32_t Mask = 0;
    int Shift = 0;
    uint32_t Max = 0;

    explicit TChannel(uint32_t mask)
        : Mask(mask)
        , Shift(mask ? std::countr_zero(mask) : 0)
        , Max(mask ? mask >> (mask ? std::countr_zero(mask) : 0) : 0)
    {
    }
    uint32_t operator()(uint32_t v) const { return Max ? ((v & Mask) >> Shift) * 255 / Max : 0; }
};

QList<QRgb> ColorTable(const uint8_t* info, const TDibHeader& h)
{
    const uint64_t count = std::min<uint64_t>(h.TableEntries, 256);
    QList<QRgb> colors(h.BitCount <= 8 ? qsizetype(1) << h.BitCount : 0, qRgb(0, 0, 0));
    for (uint64_t i = 0; i < count && i < uint64_t(colors.size()); ++i) {
        const uint8_t* e = info + h.TableOffset + i * h.EntrySize;
        if (h.EntrySize >= 3) {
            colors[qsizetype(i)] = qRgb(e[2], e[1], e[0]);
        } else {
            // Indexes into a logical palette that we do not keep: shown as levels of grey.
            const int level = (e[0] | (e[1] << 8)) & 0xFF;
            colors[qsizetype(i)] = qRgb(level, level, level);
        }
    }
    if (h.TableEntries == 0 && h.BitCount <= 8 && h.BitCount > 0) {
        const int n = int(colors.size());
        for (int i = 0; i < n; ++i) {
            const int level = n > 1 ? i * 255 / (n - 1) : 0;
            colors[i] = qRgb(level, level, level);
        }
    }
    return colors;
}

QImage DecodeRle(const TDibHeader& h, const QList<QRgb>& colors, const uint8_t* bits, uint64_t size)
{
    const bool four = h.Compression == U_BI_RLE4;
    if ((four ? 4u : 8u) != h.BitCount || h.Height <= 0)
        return QImage();
    if (h.Width * h.Height > std::min<int64_t>(MaxBitmapPixels, MaxRlePixelsPerByte * int64_t(size) + 65536))
        return QImage();
    const int width = int(h.Width), height = int(h.Height);
    QImage image(width, height, QImage::Format_ARGB32);
    if (image.isNull())
        return image;
    image.fill(Qt::transparent);
    // Rows run bottom-up; pixels that the runs never reach stay transparent.
    int64_t x = 0, y = 0;
    auto put = [&](int64_t px, unsigned index) {
        if (px >= 0 && px < width && y >= 0 && y < height)
            reinterpret_cast<QRgb*>(image.scanLine(int(height - 1 - y)))[px]
                = index < unsigned(colors.size()) ? colors[index] : qRgb(0, 0, 0);
    };
    uint64_t i = 0;
    while (i + 1 < size && y < height) {
        const uint8_t count = bits[i], value = bits[i + 1];
        i += 2;
        if (count > 0) {
            for (unsigned k = 0; k < count; ++k)
                put(x + k, four ? ((k & 1) ? value & 0x0F : value >> 4) : value);
            x += count;
            continue;
        }
        switch (value) {
        case 0: x = 0, ++y; break;     // end of line
        case 1: return image;          // end of bitmap
        case 2:                        // delta
            if (i + 1 >= size)
                return image;
            x += bits[i], y += bits[i + 1];
            i += 2;
            break;
        default: { // absolute run of value pixels, padded to a whole word
            const uint64_t bytes = four ? (value + 1u) / 2 : value;
            if (bytes > size - i)
                return image;
            for (unsigned k = 0; k < value; ++k)
                put(x + k, four ? ((k & 1) ? bits[i + k / 2] & 0x0F : bits[i + k / 2] >> 4) : bits[i + k]);
            x += value;
            i += bytes + (bytes & 1);
            break;
        }
        }
    }
    return image;
}

QImage DecodeEmbedded(const TDibHeader& h, const uint8_t* bits, uint64_t size)
{
    if (h.Compression == U_BI_PNG)
        return DecodePng(bits, size, MaxBitmapPixels);
    if (size > uint64_t(INT32_MAX))
        return QImage();
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(bits), qsizetype(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "jpeg");
    const QSize s = reader.size();
    if (!s.isValid() || int64_t(s.width()) * s.height() > MaxBitmapPixels)
        return QImage();
    reader.setAllocationLimit(int(MaxBitmapPixels * 4 >> 20));
    return reader.read().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

uint64_t DibHeaderSize(const uint8_t* info, uint64_t size, uint32_t usage)
{
    TDibHeader h;
    if (!ReadHeader(info, size, usage, h))
        return 0;
    return h.TableOffset + h.TableEntries * h.EntrySize;
}

QImage DecodeDib(const uint8_t* info, uint64_t infoSize, const uint8_t* bits, uint64_t bitsSize, uint32_t usage,
    TDibAlpha alpha, int64_t rows)
{
    TDibHeader h;
    if (!info || !ReadHeader(info, infoSize, usage, h))
        return QImage();
    const int64_t fullHeight = h.Height < 0 ? -h.Height : h.Height;
    if (h.Width <= 0 || fullHeight <= 0 || h.Width > MaxBitmapPixels || fullHeight > MaxBitmapPixels)
        return QImage();
    if (!bits)
        return QImage();
    const QList<QRgb> colors = ColorTable(info, h);

    switch (h.Compression) {
    case U_BI_RLE8:
    case U_BI_RLE4: return DecodeRle(h, colors, bits, bitsSize);
    case U_BI_JPEG:
    case U_BI_PNG: return DecodeEmbedded(h, bits, bitsSize);
    case U_BI_RGB:
    case U_BI_BITFIELDS:
    case BI_ALPHABITFIELDS: break;
    default: return QImage();
    }

    const uint32_t bpp = h.BitCount;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return QImage();
    const int64_t height = rows >= 0 ? std::min(rows, fullHeight) : fullHeight;
    if (height <= 0 || h.Width * height > MaxBitmapPixels)
        return QImage();
    // Every scan line must be present: stride x height, in 64 bits, against the bytes there.
    const uint64_t stride = (uint64_t(h.Width) * bpp + 31) / 32 * 4;
    if (stride * uint64_t(height) > bitsSize)
        return QImage();

    uint32_t masks[4] = { h.Masks[0], h.Masks[1], h.Masks[2], h.Masks[3] };
    if (!h.HasMasks) {
        if (bpp == 16) {
            masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F, masks[3] = 0;
        } else {
            masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF, masks[3] = 0xFF000000;
        }
    }
    const bool keepAlpha = alpha == daKeepAlpha && bpp == 32;
    const TChannel red(masks[0]), green(masks[1]), blue(masks[2]), alphaChannel(keepAlpha ? masks[3] : 0);

    const int width = int(h.Width);
    QImage image(width, int(height), keepAlpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    if (image.isNull())
        return image;
    for (int64_t row = 0; row < height; ++row) {
        const uint8_t* src = bits + uint64_t(row) * stride;
        QRgb* dst = reinterpret_cast<QRgb*>(image.scanLine(int(h.Height > 0 ? height - 1 - row : row)));
        for (int x = 0; x < width; ++x) {
            switch (bpp) {
            case 1: dst[x] = colors[(src[x >> 3] >> (7 - (x & 7))) & 1]; break;
            case 4: dst[x] = colors[(x & 1) ? src[x >> 1] & 0x0F : src[x >> 1] >> 4]; break;
            case 8: dst[x] = colors[src[x]]; break;
            case 24: dst[x] = qRgb(src[3 * x + 2], src[3 * x + 1], src[3 * x]); break;
            case 16:
            case 32: {
                uint32_t v;
                if (bpp == 16)
                    v = uint32_t(src[2 * x]) | (uint32_t(src[2 * x + 1]) << 8);
                else
                    v = uint32_t(src[4 * x]) | (uint32_t(src[4 * x + 1]) << 8) | (uint32_t(src[4 * x + 2]) << 16)
                        | (uint32_t(src[4 * x + 3]) << 24);
                if (keepAlpha) {
                    // Premultiplied already; a colour above its alpha is clamped.
                    const uint32_t a = alphaChannel(v);
                    dst[x] = qRgba(int(std::min(red(v), a)), int(std::min(green(v), a)), int(std::min(blue(v), a)), int(a));
                } else {
                    dst[x] = qRgb(int(red(v)), int(green(v)), int(blue(v)));
                }
                break;
            }
            }
        }
    }
    return image;
}

} // namespace metafile
