#pragma once
// Zeroed memory for a bitmap's pixels, handed to a QImage that frees it.
//
// Blocks of 2 MiB and more are mapped fresh from the system: such memory is zero already, so
// nothing is written before the pixels themselves are, and it is aligned to 2 MiB and advised
// for transparent huge pages, so that writing it costs a page fault per 2 MiB instead of one per
// 4 KiB. Smaller blocks come from calloc.

#include <QImage>
#include <cstddef>

constexpr size_t HugePageSize = size_t(2) << 20;

// A block of bytes rounded up to whole huge pages, mapped fresh (so zero), aligned to 2 MiB and
// advised for transparent huge pages; nullptr when the system has no memory for it. Given back
// with UnmapHugePageBlock and the same byte count.
void* MapHugePageBlock(size_t bytes);
void UnmapHugePageBlock(void* block, size_t bytes);

// An image over new, zeroed memory of bytesPerLine * height bytes; a null image when the
// system has no memory for it.
QImage AllocateZeroedImage(int width, int height, qsizetype bytesPerLine, QImage::Format format);
