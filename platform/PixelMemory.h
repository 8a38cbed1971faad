// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Zeroed memory for a bitmap's pixels, handed to a QImage that frees it.
//
// Blocks of 2 MiB and more are mapped fresh from the system: such memory is zero already, so
// nothing is written before the pixels themselves are, and it is aligned to 2 MiB and advised
// for transparent huge pages, so that writing it costs a page fault per 2 MiB instead of one per
// 4 KiB. Smaller blocks come from calloc.

#include <QImage>
#include <cstddef>
#include <cstdint>

constexpr size_t HugePageSize = size_t(2) << 20;

// A block of bytes rounded up to whole huge pages, mapped fresh (so zero), aligned to 2 MiB and
// advised for transparent huge pages; nullptr when the system has no memory for it. Given back
// with UnmapHugePageBlock and the same byte count.
void* MapHugePageBlock(size_t bytes);
void UnmapHugePageBlock(void* block, size_t bytes);

// Zeroed memory for pixels that is freed with its owner: a huge-page block from 2 MiB up,
// calloc below. Data() is nullptr when the system had no memory for it.
class TPixelBlock {
public:
    explicit TPixelBlock(size_t bytes);
    ~TPixelBlock();
    TPixelBlock(const TPixelBlock&) = delete;
    TPixelBlock& operator=(const TPixelBlock&) = delete;
    uint8_t* Data() const { return FData; }

private:
    uint8_t* FData = nullptr;
    size_t FBytes;
};

// An image over new, zeroed memory of bytesPerLine * height bytes; a null image when the
// system has no memory for it.
QImage AllocateZeroedImage(int width, int height, qsizetype bytesPerLine, QImage::Format format);
