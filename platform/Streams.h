// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Byte streams: the abstract TStream, the growable TMemoryStream with direct access to its
// memory, and TFileStream over a file.

#include "Persistent.h"

#include <QFile>
#include <memory>
#include <cstdint>
#include <memory>

enum TSeekOrigin { soBeginning, soCurrent, soEnd };

class TStream : public TObject {
    DECLARE_CLASS_INFO()
public:
    // Read and Write move up to count bytes and return how many they moved.
    virtual int64_t Read(void* buffer, int64_t count) = 0;
    virtual int64_t Write(const void* buffer, int64_t count) = 0;
    // Returns the new position.
    virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;

    int64_t Position() { return Seek(0, soCurrent); }
    void SetPosition(int64_t position) { Seek(position, soBeginning); }
    virtual int64_t Size();
    virtual void SetSize(int64_t size);

    // Move exactly count bytes or raise EReadError / EWriteError.
    void ReadBuffer(void* buffer, int64_t count);
    void WriteBuffer(const void* buffer, int64_t count);
    // Copies count bytes from source (all remaining bytes when count is 0); returns the count.
    int64_t CopyFrom(TStream& source, int64_t count);
};

class TMemoryStream : public TStream {
    DECLARE_CLASS_INFO()
public:
    TMemoryStream() = default;
    ~TMemoryStream() override;
    TMemoryStream(const TMemoryStream&) = delete;
    TMemoryStream& operator=(const TMemoryStream&) = delete;

    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    int64_t Size() override { return FSize; }
    // Raises EStreamError "Out of memory while expanding memory stream" for a size it
    // cannot hold, a negative one included. The position is kept, or moved to the new end.
    void SetSize(int64_t size) override;
    void Clear();

    // The stream's bytes, valid until the next size change.
    uint8_t* Memory() { return FMemory; }
    const uint8_t* Memory() const { return FMemory; }

    void LoadFromStream(TStream& source);
    void SaveToStream(TStream& target);

private:
    void SetCapacity(int64_t capacity);

    uint8_t* FMemory = nullptr;
    int64_t FSize = 0;
    int64_t FCapacity = 0;
    int64_t FPosition = 0;
};

class TRegularFile;

enum TFileMode { fmOpenRead, fmCreate };

class TFileStream : public TStream {
    DECLARE_CLASS_INFO()
public:
    // Raises EFOpenError "Cannot open file %s" or EFCreateError "Cannot create file %s". A file is
    // read only when it is a regular file (see TRegularFile): a named pipe, a socket or a device
    // is refused before it is opened, with the reason.
    TFileStream(const QString& fileName, TFileMode mode);
    ~TFileStream() override;

    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    int64_t Size() override { return FFile.size(); }
    void SetSize(int64_t size) override;

private:
    // The file read, which owns its descriptor; none for a file created. The descriptor is
    // closed by our code, as it was opened, not by Qt's.
    std::unique_ptr<TRegularFile> FRegular;
    QFile FFile;
};
