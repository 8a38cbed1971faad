// SPDX-License-Identifier: GPL-2.0-or-later
#include "Streams.h"

#include "Consts.h"
#include "Exceptions.h"
#include "RegularFile.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

DEFINE_CLASS_INFO(TStream, TObject)
DEFINE_CLASS_INFO(TMemoryStream, TStream)
DEFINE_CLASS_INFO(TFileStream, TStream)

int64_t TStream::Size()
{
    const int64_t position = Seek(0, soCurrent);
    const int64_t size = Seek(0, soEnd);
    Seek(position, soBeginning);
    return size;
}

void TStream::SetSize(int64_t) { }

void TStream::ReadBuffer(void* buffer, int64_t count)
{
    if (count != 0 && Read(buffer, count) != count)
        throw EReadError(SReadError());
}

void TStream::WriteBuffer(const void* buffer, int64_t count)
{
    if (count != 0 && Write(buffer, count) != count)
        throw EWriteError(SWriteError());
}

int64_t TStream::CopyFrom(TStream& source, int64_t count)
{
    if (count == 0) {
        source.SetPosition(0);
        count = source.Size();
    }
    const int64_t total = count;
    constexpr int64_t BlockSize = 61440;
    const auto block = std::make_unique_for_overwrite<uint8_t[]>(BlockSize);
    while (count > 0) {
        const int64_t n = std::min(count, BlockSize);
        source.ReadBuffer(block.get(), n);
        WriteBuffer(block.get(), n);
        count -= n;
    }
    return total;
}

// --- TMemoryStream ---

TMemoryStream::~TMemoryStream() { std::free(FMemory); }

void TMemoryStream::SetCapacity(int64_t capacity)
{
    if (capacity == FCapacity)
        return;
    if (capacity < 0 || static_cast<uint64_t>(capacity) > static_cast<uint64_t>(std::numeric_limits<ptrdiff_t>::max()))
        throw EStreamError(SMemoryStreamError());
    if (capacity == 0) {
        std::free(FMemory);
        FMemory = nullptr;
        FCapacity = 0;
        return;
    }
    void* memory = std::realloc(FMemory, static_cast<size_t>(capacity));
    if (!memory)
        throw EStreamError(SMemoryStreamError());
    FMemory = static_cast<uint8_t*>(memory);
    FCapacity = capacity;
}

void TMemoryStream::SetSize(int64_t size)
{
    if (size < 0)
        throw EStreamError(SMemoryStreamError());
    if (size > FCapacity || size == 0)
        SetCapacity(size);
    FSize = size;
    if (FPosition > size)
        FPosition = size;
}

void TMemoryStream::Clear()
{
    SetCapacity(0);
    FSize = 0;
    FPosition = 0;
}

int64_t TMemoryStream::Read(void* buffer, int64_t count)
{
    if (count <= 0 || FPosition < 0 || FPosition >= FSize)
        return 0;
    const int64_t n = std::min(count, FSize - FPosition);
    std::memcpy(buffer, FMemory + FPosition, static_cast<size_t>(n));
    FPosition += n;
    return n;
}

int64_t TMemoryStream::Write(const void* buffer, int64_t count)
{
    if (count <= 0 || FPosition < 0)
        return 0;
    const int64_t end = FPosition + count;
    if (end > FCapacity) {
        // Grow geometrically so that writing in small blocks stays linear.
        const int64_t grown = FCapacity + FCapacity / 2;
        SetCapacity(std::max({ end, grown, int64_t(8192) }));
    }
    std::memcpy(FMemory + FPosition, buffer, static_cast<size_t>(count));
    FPosition = end;
    FSize = std::max(FSize, end);
    return count;
}

int64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin)
{
    switch (origin) {
    case soBeginning: FPosition = offset; break;
    case soCurrent: FPosition += offset; break;
    case soEnd: FPosition = FSize + offset; break;
    }
    return FPosition;
}

void TMemoryStream::LoadFromStream(TStream& source)
{
    source.SetPosition(0);
    const int64_t count = source.Size();
    SetSize(count);
    if (count != 0)
        source.ReadBuffer(FMemory, count);
    FPosition = 0;
}

void TMemoryStream::SaveToStream(TStream& target)
{
    if (FSize != 0)
        target.WriteBuffer(FMemory, FSize);
}

// --- TFileStream ---

TFileStream::TFileStream(const QString& fileName, TFileMode mode)
{
    if (mode == fmCreate) {
        FFile.setFileName(fileName);
        if (!FFile.open(QIODevice::ReadWrite | QIODevice::Truncate))
            throw EFCreateError(Format(SFCreateError(), { fileName }));
        return;
    }
    // Only a regular file is read: a named pipe or a device could hold the reader for ever.
    FRegular = std::make_unique<TRegularFile>(fileName);
    if (!FFile.open(FRegular->Descriptor(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        throw EFOpenError(Format(SFOpenError(), { fileName }));
}

TFileStream::~TFileStream() = default;

int64_t TFileStream::Read(void* buffer, int64_t count)
{
    if (count <= 0)
        return 0;
    const qint64 n = FFile.read(static_cast<char*>(buffer), count);
    return n < 0 ? 0 : n;
}

int64_t TFileStream::Write(const void* buffer, int64_t count)
{
    if (count <= 0)
        return 0;
    const qint64 n = FFile.write(static_cast<const char*>(buffer), count);
    return n < 0 ? 0 : n;
}

int64_t TFileStream::Seek(int64_t offset, TSeekOrigin origin)
{
    int64_t target = offset;
    if (origin == soCurrent)
        target += FFile.pos();
    else if (origin == soEnd)
        target += FFile.size();
    if (target >= 0)
        FFile.seek(target);
    return FFile.pos();
}

void TFileStream::SetSize(int64_t size)
{
    if (size < 0 || !FFile.resize(size))
        throw EStreamError(SWriteError());
}
