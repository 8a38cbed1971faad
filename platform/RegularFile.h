// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// TRegularFile: a file opened for reading only when it is a regular file. Named pipes, sockets,
// devices and folders are refused before they are opened, from the status of the path, so that
// opening never waits for a pipe's writer or wakes a device. The descriptor is then opened
// without blocking and its own status is checked, so that a file swapped for one of those
// between the two looks is refused as well; what it reads is a regular file's bytes, which no
// other program holds back.
//
// Threads: an object belongs to one thread.

#include <QByteArray>
#include <QString>
#include <cstdint>

// Whether the last step of the path may be a symbolic link.
enum class TLinks : uint8_t { Follow, Refuse };

class TRegularFile {
public:
    // Opens the file for reading; raises EFOpenError ("Cannot open file …"), with the reason when
    // the path names something that is not a regular file, or a link with TLinks::Refuse.
    explicit TRegularFile(const QString& path, TLinks links = TLinks::Follow);
    ~TRegularFile();
    TRegularFile(const TRegularFile&) = delete;
    TRegularFile& operator=(const TRegularFile&) = delete;

    int Descriptor() const { return FFd; }
    int64_t Size() const { return FSize; }
    // The whole file from its start; EReadError when it cannot be read or is longer than
    // maxBytes.
    QByteArray ReadAll(int64_t maxBytes) const;

    // Why the file mode names no regular file ("it is a named pipe, not a file"); empty for a
    // regular file.
    static QString Refusal(uint32_t mode);

private:
    int FFd = -1;
    int64_t FSize = 0;
};

// Writes every byte to the descriptor, again where a signal interrupted it; false on an error or
// when the file takes nothing more (a full disk).
bool WriteAll(int fd, const char* data, qsizetype size);
bool WriteAll(int fd, const QByteArray& bytes);
