// SPDX-License-Identifier: GPL-2.0-or-later
#include "PixelMemory.h"

#include <cstdint>
#include <cstdlib>
#include <new>
#include <sys/mman.h>

namespace {

size_t RoundUp(size_t value, size_t unit) { return (value + unit - 1) / unit * unit; }

void DeleteBlock(void* block) { delete static_cast<TPixelBlock*>(block); }

} // namespace

// A larger mapping is made and the parts before and after the aligned block are given back.
void* MapHugePageBlock(size_t bytes)
{
    const size_t length = RoundUp(bytes, HugePageSize);
    const size_t padded = length + HugePageSize;
    void* raw = mmap(nullptr, padded, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    const auto start = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t aligned = RoundUp(start, HugePageSize);
    if (aligned > start)
        munmap(raw, aligned - start);
    const uintptr_t end = start + padded;
    if (end > aligned + length)
        munmap(reinterpret_cast<void*>(aligned + length), end - (aligned + length));
    void* block = reinterpret_cast<void*>(aligned);
    // Without transparent huge pages (mode "never") the advice is refused, harmlessly.
    madvise(block, length, MADV_HUGEPAGE);
    return block;
}

void UnmapHugePageBlock(void* block, size_t bytes)
{
    if (block)
        munmap(block, RoundUp(bytes, HugePageSize));
}

TPixelBlock::TPixelBlock(size_t bytes)
    : FBytes(bytes)
{
    FData = static_cast<uint8_t*>(bytes < HugePageSize ? std::calloc(bytes, 1) : MapHugePageBlock(bytes));
}

TPixelBlock::~TPixelBlock()
{
    if (FBytes < HugePageSize)
        std::free(FData);
    else
        UnmapHugePageBlock(FData, FBytes);
}

QImage AllocateZeroedImage(int width, int height, qsizetype bytesPerLine, QImage::Format format)
{
    auto* block = new (std::nothrow) TPixelBlock(size_t(bytesPerLine) * size_t(height));
    if (!block || !block->Data()) {
        delete block;
        return QImage();
    }
    QImage image(block->Data(), width, height, bytesPerLine, format, DeleteBlock, block);
    if (image.isNull())
        delete block;
    return image;
}
