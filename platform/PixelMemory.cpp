#include "PixelMemory.h"

#include <cstdint>
#include <cstdlib>
#include <new>
#include <sys/mman.h>

namespace {

struct Mapping {
    void* Base;
    size_t Bytes;
};

void Unmap(void* info)
{
    auto* mapping = static_cast<Mapping*>(info);
    UnmapHugePageBlock(mapping->Base, mapping->Bytes);
    delete mapping;
}

size_t RoundUp(size_t value, size_t unit) { return (value + unit - 1) / unit * unit; }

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

QImage AllocateZeroedImage(int width, int height, qsizetype bytesPerLine, QImage::Format format)
{
    const size_t bytes = size_t(bytesPerLine) * size_t(height);
    if (bytes < HugePageSize) {
        void* memory = std::calloc(bytes, 1);
        if (!memory)
            return QImage();
        QImage image(static_cast<uchar*>(memory), width, height, bytesPerLine, format, std::free, memory);
        if (image.isNull())
            std::free(memory);
        return image;
    }
    void* block = MapHugePageBlock(bytes);
    if (!block)
        return QImage();
    auto* mapping = new (std::nothrow) Mapping { block, bytes };
    if (!mapping) {
        UnmapHugePageBlock(block, bytes);
        return QImage();
    }
    QImage image(static_cast<uchar*>(block), width, height, bytesPerLine, format, Unmap, mapping);
    if (image.isNull())
        Unmap(mapping);
    return image;
}
