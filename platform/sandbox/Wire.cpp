// SPDX-License-Identifier: GPL-2.0-or-later
#include "sandbox/Wire_p.h"

#include "RegularFile.h"

#include <QtEndian>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sandbox {

namespace {

// The body goes whole into one packet up to this size; a larger one in a memfd.
constexpr qsizetype InlineBodyBytes = 48 * 1024;
// The first field of every packet: how its body travels.
enum : uint32_t { bodyInline = 1, bodyInMemfd = 2 };

constexpr int RequiredSeals = F_SEAL_WRITE | F_SEAL_SHRINK | F_SEAL_GROW;

} // namespace

void TFd::Reset()
{
    if (FFd >= 0)
        ::close(FFd);
    FFd = -1;
}

void TWireWriter::U32(uint32_t value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    FData.append(bytes, 4);
}

void TWireWriter::U64(uint64_t value)
{
    char bytes[8];
    qToLittleEndian(value, bytes);
    FData.append(bytes, 8);
}

void TWireWriter::Bytes(const QByteArray& bytes)
{
    U32(uint32_t(bytes.size()));
    FData.append(bytes);
}

const char* TWireReader::Take(qsizetype count)
{
    if (count < 0 || count > FData.size() - FPosition)
        throw EWire();
    const char* at = FData.constData() + FPosition;
    FPosition += count;
    return at;
}

uint32_t TWireReader::U32() { return qFromLittleEndian<uint32_t>(Take(4)); }

uint64_t TWireReader::U64() { return qFromLittleEndian<uint64_t>(Take(8)); }

QByteArray TWireReader::Bytes(qsizetype limit)
{
    const uint32_t size = U32();
    if (size > uint64_t(limit))
        throw EWire();
    return QByteArray(Take(qsizetype(size)), qsizetype(size));
}

QSize TWireReader::Size()
{
    const int width = I32();
    const int height = I32();
    return QSize(width, height);
}

int TWireReader::Count(int limit)
{
    const uint32_t count = U32();
    if (count > uint32_t(limit))
        throw EWire();
    return int(count);
}

void TWireReader::End() const
{
    if (FPosition != FData.size())
        throw EWire();
}

// The bytes go into the memfd by write: a write costs less than a writable mapping, whose every
// new page is a fault.
TFd SealedBytes(const char* data, qsizetype size, const char* name)
{
    TFd fd(memfd_create(name, MFD_CLOEXEC | MFD_ALLOW_SEALING));
    if (!fd.IsValid() || !WriteAll(fd.Get(), data, size))
        return TFd();
    if (fcntl(fd.Get(), F_ADD_SEALS, RequiredSeals | F_SEAL_SEAL) != 0)
        return TFd();
    return fd;
}

TFd SealedPieces(qsizetype size, const char* name, const std::function<void(char* buffer, qsizetype count)>& fill)
{
    // A piece stays in the processor's cache between its read and its write.
    constexpr qsizetype PieceBytes = qsizetype(1) << 20;
    TFd fd(memfd_create(name, MFD_CLOEXEC | MFD_ALLOW_SEALING));
    if (!fd.IsValid())
        return TFd();
    QByteArray piece(std::min(size, PieceBytes), Qt::Uninitialized);
    for (qsizetype done = 0; done < size;) {
        const qsizetype count = std::min(size - done, PieceBytes);
        fill(piece.data(), count);
        if (!WriteAll(fd.Get(), piece.constData(), count))
            return TFd();
        done += count;
    }
    if (fcntl(fd.Get(), F_ADD_SEALS, RequiredSeals | F_SEAL_SEAL) != 0)
        return TFd();
    return fd;
}

namespace {

// The size of a memfd sealed against writing, shrinking and growing, of at most `limit` bytes.
qsizetype SealedSize(int fd, qsizetype limit)
{
    struct stat status {};
    const int seals = fcntl(fd, F_GET_SEALS);
    if (seals < 0 || (seals & RequiredSeals) != RequiredSeals || fstat(fd, &status) != 0 || status.st_size < 0
        || status.st_size > limit)
        throw EWire();
    return qsizetype(status.st_size);
}

} // namespace

TSealedMap::TSealedMap(int fd, qsizetype limit)
    : FSize(SealedSize(fd, limit))
{
    if (FSize == 0)
        return;
    void* map = mmap(nullptr, size_t(FSize), PROT_READ, MAP_SHARED, fd, 0);
    if (map == MAP_FAILED)
        throw EWire();
    FData = static_cast<const char*>(map);
}

TSealedMap::~TSealedMap()
{
    if (FData)
        munmap(const_cast<char*>(FData), size_t(FSize));
}

QByteArray ReadSealedBytes(int fd, qsizetype limit)
{
    QByteArray bytes(SealedSize(fd, limit), Qt::Uninitialized);
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t got = pread(fd, bytes.data() + done, size_t(bytes.size() - done), off_t(done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            throw EWire();
        done += got;
    }
    return bytes;
}

bool SendMessage(int socket, const QByteArray& body, const std::vector<int>& fds)
{
    if (fds.size() + 1 > size_t(MaxMessageFds) || body.size() > MaxBodyBytes)
        return false;
    std::vector<int> sent = fds;
    TFd memfd;
    TWireWriter packet;
    if (body.size() > InlineBodyBytes) {
        memfd = SealedBytes(body.constData(), body.size(), "message");
        if (!memfd.IsValid())
            return false;
        sent.insert(sent.begin(), memfd.Get());
        packet.U32(bodyInMemfd);
    } else {
        packet.U32(bodyInline);
    }
    QByteArray data = packet.Data();
    if (!memfd.IsValid())
        data += body;

    iovec vector { data.data(), size_t(data.size()) };
    msghdr header {};
    header.msg_iov = &vector;
    header.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * MaxMessageFds)] = {};
    if (!sent.empty()) {
        header.msg_control = control;
        header.msg_controllen = CMSG_SPACE(sizeof(int) * sent.size());
        cmsghdr* message = CMSG_FIRSTHDR(&header);
        message->cmsg_level = SOL_SOCKET;
        message->cmsg_type = SCM_RIGHTS;
        message->cmsg_len = CMSG_LEN(sizeof(int) * sent.size());
        std::memcpy(CMSG_DATA(message), sent.data(), sizeof(int) * sent.size());
    }
    for (;;) {
        const ssize_t written = sendmsg(socket, &header, MSG_NOSIGNAL);
        if (written < 0 && errno == EINTR)
            continue;
        return written == ssize_t(data.size());
    }
}

TReceive ReceiveMessage(int socket, std::chrono::milliseconds timeout, TMessage& message)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + timeout;
    for (;;) {
        int wait = -1;
        if (timeout.count() >= 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            wait = int(std::clamp<int64_t>(left.count(), 0, INT32_MAX));
        }
        pollfd ready { socket, POLLIN, 0 };
        const int polled = poll(&ready, 1, wait);
        if (polled < 0 && errno == EINTR)
            continue;
        if (polled < 0)
            return TReceive::Broken;
        if (polled == 0)
            return TReceive::TimedOut;
        break;
    }

    // A packet's inline part is at most the inline body and its first field.
    QByteArray data(InlineBodyBytes + 16, Qt::Uninitialized);
    iovec vector { data.data(), size_t(data.size()) };
    msghdr header {};
    header.msg_iov = &vector;
    header.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * MaxMessageFds)] = {};
    header.msg_control = control;
    header.msg_controllen = sizeof control;
    ssize_t got = 0;
    do
        got = recvmsg(socket, &header, MSG_CMSG_CLOEXEC);
    while (got < 0 && errno == EINTR);
    if (got == 0)
        return TReceive::Closed;
    if (got < 0)
        return errno == ECONNRESET ? TReceive::Closed : TReceive::Broken;

    // The descriptors are owned at once, so that they are closed whatever the body says.
    message = TMessage();
    for (cmsghdr* part = CMSG_FIRSTHDR(&header); part; part = CMSG_NXTHDR(&header, part)) {
        if (part->cmsg_level != SOL_SOCKET || part->cmsg_type != SCM_RIGHTS)
            continue;
        const size_t count = (part->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        for (size_t i = 0; i < count; ++i) {
            int fd = -1;
            std::memcpy(&fd, CMSG_DATA(part) + i * sizeof(int), sizeof(int));
            message.Fds.emplace_back(fd);
        }
    }
    if (header.msg_flags & (MSG_TRUNC | MSG_CTRUNC))
        return TReceive::Broken;
    data.truncate(got);
    try {
        TWireReader reader(data);
        const uint32_t how = reader.U32();
        if (how == bodyInline) {
            message.Body = data.mid(4);
        } else if (how == bodyInMemfd && got == 4 && !message.Fds.empty()) {
            message.Body = ReadSealedBytes(message.Fds.front().Get(), MaxBodyBytes);
            message.Fds.erase(message.Fds.begin());
        } else {
            return TReceive::Broken;
        }
    } catch (const EWire&) {
        return TReceive::Broken;
    }
    return TReceive::Received;
}

} // namespace sandbox
