// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Not API: device-independent bitmaps as metafiles carry them, decoded into QImage.

#include <QImage>
#include <cstdint>

namespace metafile {

enum TDibAlpha : uint8_t { daOpaque, daKeepAlpha };

// No bitmap in a metafile gets more pixels than this (256 MiB as 32-bit pixels).
constexpr int64_t MaxBitmapPixels = int64_t(1) << 26;

// The bytes of a DIB's header and colour table, as laid out in a packed DIB whose pixels follow
// directly; 0 when the header is not one we know or does not fit in size.
uint64_t DibHeaderSize(const uint8_t* info, uint64_t size, uint32_t usage);

// Decodes the DIB whose header and colour table are in info and whose pixels are in bits. With
// rows >= 0 only that many scan lines are present (SetDIBitsToDevice). A null image comes back
// when the header is not valid, when the pixels would need more bytes than bits holds (stride x
// height, in 64 bits), or when the image would be unreasonably large.
QImage DecodeDib(const uint8_t* info, uint64_t infoSize, const uint8_t* bits, uint64_t bitsSize, uint32_t usage,
    TDibAlpha alpha = daOpaque, int64_t rows = -1);

} // namespace metafile
