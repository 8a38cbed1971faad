// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Not API: the messages between the viewer and its decoder helpers. A message is a body of
// fields written in order (little-endian integers, byte strings with their length first) and the
// file descriptors it carries (SCM_RIGHTS) over a SOCK_SEQPACKET socket, so that each message
// arrives whole or not at all. A body too large for one packet travels in a sealed memfd of its
// own, the message's first descriptor. Every read is bounds-checked: a helper may have been
// taken over by the file it decoded, so what it sends is as hostile as the file.
//
// Threads: a socket belongs to the one thread that holds it; the helpers are single-threaded
// where they read and write their socket.

#include <QByteArray>
#include <QSize>
#include <QString>
#include <chrono>
#include <functional>
#include <cstdint>
#include <vector>

namespace sandbox {

// An owned file descriptor, closed with its owner.
class TFd {
public:
    TFd() = default;
    explicit TFd(int fd)
        : FFd(fd)
    {
    }
    ~TFd() { Reset(); }
    TFd(TFd&& other) noexcept
        : FFd(other.Release())
    {
    }
    TFd& operator=(TFd&& other) noexcept
    {
        if (this != &other) {
            Reset();
            FFd = other.Release();
        }
        return *this;
    }
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;

    int Get() const { return FFd; }
    bool IsValid() const { return FFd >= 0; }
    int Release()
    {
        const int fd = FFd;
        FFd = -1;
        return fd;
    }
    void Reset();

private:
    int FFd = -1;
};

// A message that could not be read as its kind: the other side is broken or hostile.
struct EWire {
};

class TWireWriter {
public:
    void U32(uint32_t value);
    void I32(int32_t value) { U32(uint32_t(value)); }
    void U64(uint64_t value);
    void Bytes(const QByteArray& bytes);
    void Text(const QString& text) { Bytes(text.toUtf8()); }
    void Size(QSize size)
    {
        I32(size.width());
        I32(size.height());
    }
    const QByteArray& Data() const { return FData; }

private:
    QByteArray FData;
};

class TWireReader {
public:
    explicit TWireReader(const QByteArray& data)
        : FData(data)
    {
    }
    uint32_t U32();
    int32_t I32() { return int32_t(U32()); }
    uint64_t U64();
    // A byte string of at most `limit` bytes; a longer one is refused.
    QByteArray Bytes(qsizetype limit);
    QString Text(qsizetype limit = 4096) { return QString::fromUtf8(Bytes(limit)); }
    QSize Size();
    // A count of items that follow, at most `limit`.
    int Count(int limit);
    // Raises EWire unless everything was read.
    void End() const;

private:
    const char* Take(qsizetype count);

    QByteArray FData;
    qsizetype FPosition = 0;
};

struct TMessage {
    QByteArray Body;
    std::vector<TFd> Fds;
};

// The most descriptors a message carries, and the largest body a message may have at all.
constexpr int MaxMessageFds = 4;
constexpr qsizetype MaxBodyBytes = qsizetype(64) << 20;
// The largest colour profile a message may carry.
constexpr qsizetype MaxProfileBytes = qsizetype(16) << 20;

// Sends the body and the descriptors (which stay the caller's); false when the socket is
// closed or the body cannot be sent.
bool SendMessage(int socket, const QByteArray& body, const std::vector<int>& fds = {});

enum class TReceive : uint8_t { Received, Closed, TimedOut, Broken };
// Waits for the next message for at most `timeout` (a negative timeout: as long as it takes).
// Closed when the other side has gone, Broken when what came is no message of ours.
TReceive ReceiveMessage(int socket, std::chrono::milliseconds timeout, TMessage& message);

// A sealed memfd holding the bytes: no one can change, grow or shrink it once made. An invalid
// descriptor when the system cannot make one.
TFd SealedBytes(const char* data, qsizetype size, const char* name);
// The same, of `size` bytes that `fill` gives piece by piece into the buffer (at most `count`
// bytes a call, in order), so that a file read into it is never held whole in this process
// first. Whatever `fill` raises goes on, the memfd closed.
TFd SealedPieces(qsizetype size, const char* name, const std::function<void(char* buffer, qsizetype count)>& fill);
// The bytes of a sealed memfd of at most `limit` bytes; raises EWire when it is not sealed
// against writing, shrinking and growing, or is larger.
QByteArray ReadSealedBytes(int fd, qsizetype limit);

// A sealed memfd, checked as ReadSealedBytes checks it, mapped read-only: its bytes without a
// copy, while the map lives.
class TSealedMap {
public:
    TSealedMap(int fd, qsizetype limit);
    ~TSealedMap();
    TSealedMap(const TSealedMap&) = delete;
    TSealedMap& operator=(const TSealedMap&) = delete;
    // The array does not own them.
    QByteArray Bytes() const { return QByteArray::fromRawData(FData, FSize); }

private:
    const char* FData = nullptr;
    qsizetype FSize = 0;
};

} // namespace sandbox
