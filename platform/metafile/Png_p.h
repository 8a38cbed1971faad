// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Not API: PNG images embedded in metafile bitmaps, decoded with libpng directly so that its
// messages stay ours to drop and a damaged chunk after the pixels costs nothing.

#include <QImage>
#include <cstdint>

namespace metafile {

// Decodes the PNG stream into an ARGB32 image. Only the chunks up to the last row of pixels are
// read: whatever follows them (text, time, the end chunk) is not looked at, so damage there
// loses nothing. A null image comes back when the stream is not a PNG, when its pixels cannot be
// read in full, or when it would have more than maxPixels pixels. libpng's errors and warnings
// are never printed.
QImage DecodePng(const uint8_t* bytes, uint64_t size, int64_t maxPixels);

} // namespace metafile
