// SPDX-License-Identifier: GPL-2.0-or-later
#include "RegularFile.h"

#include "Consts.h"
#include "Exceptions.h"

#include <QCoreApplication>
#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("RegularFile", text); }

[[noreturn]] void Refuse(const QString& path, const QString& reason)
{
    const QString message = Format(SFOpenError(), { path });
    throw EFOpenError(reason.isEmpty() ? message : message + QStringLiteral(": ") + reason);
}

} // namespace

QString TRegularFile::Refusal(uint32_t mode)
{
    switch (mode & S_IFMT) {
    case S_IFREG: return QString();
    case S_IFIFO: return Tr(QT_TRANSLATE_NOOP("RegularFile", "it is a named pipe, not a file"));
    case S_IFSOCK: return Tr(QT_TRANSLATE_NOOP("RegularFile", "it is a socket, not a file"));
    case S_IFCHR:
    case S_IFBLK: return Tr(QT_TRANSLATE_NOOP("RegularFile", "it is a device, not a file"));
    case S_IFDIR: return Tr(QT_TRANSLATE_NOOP("RegularFile", "it is a folder, not a file"));
    case S_IFLNK: return Tr(QT_TRANSLATE_NOOP("RegularFile", "it is a symbolic link"));
    default: return Tr(QT_TRANSLATE_NOOP("RegularFile", "it is not a regular file"));
    }
}

TRegularFile::TRegularFile(const QString& path, TLinks links)
{
    const QByteArray name = QFile::encodeName(path);
    // The path's status first, so that nothing but a regular file is ever opened.
    struct stat status {};
    const int looked = links == TLinks::Follow ? ::stat(name.constData(), &status) : ::lstat(name.constData(), &status);
    if (looked != 0)
        Refuse(path, QString());
    if (const QString refusal = Refusal(status.st_mode); !refusal.isEmpty())
        Refuse(path, refusal);
    // Opened without waiting (a pipe put in its place meanwhile has no writer to wait for), then
    // the descriptor's own status, which no rename can change.
    const int flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (links == TLinks::Refuse ? O_NOFOLLOW : 0);
    do
        FFd = ::open(name.constData(), flags);
    while (FFd < 0 && errno == EINTR);
    if (FFd < 0)
        Refuse(path, errno == ELOOP && links == TLinks::Refuse ? Refusal(S_IFLNK) : QString());
    if (::fstat(FFd, &status) != 0 || !S_ISREG(status.st_mode)) {
        const QString refusal = Refusal(status.st_mode);
        ::close(FFd);
        FFd = -1;
        Refuse(path, refusal);
    }
    // Reads of a regular file do not block; a file system that passes the flag on might still
    // answer "try again", so it goes.
    ::fcntl(FFd, F_SETFL, ::fcntl(FFd, F_GETFL) & ~O_NONBLOCK);
    FSize = status.st_size;
}

TRegularFile::~TRegularFile()
{
    if (FFd >= 0)
        ::close(FFd);
}

QByteArray TRegularFile::ReadAll(int64_t maxBytes) const
{
    if (FSize > maxBytes)
        throw EReadError(SReadError());
    // One byte more than allowed is asked for, so that a file that grew since is noticed.
    QByteArray bytes(qsizetype(FSize) + 1, Qt::Uninitialized);
    qsizetype done = 0;
    for (;;) {
        if (done == bytes.size()) {
            if (done > maxBytes)
                throw EReadError(SReadError());
            bytes.resize(std::min<qsizetype>(qsizetype(maxBytes) + 1, bytes.size() * 2));
        }
        const ssize_t n = ::pread(FFd, bytes.data() + done, size_t(bytes.size() - done), off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw EReadError(SReadError());
        if (n == 0)
            break;
        done += n;
    }
    if (done > maxBytes)
        throw EReadError(SReadError());
    bytes.truncate(done);
    return bytes;
}

bool WriteAll(int fd, const char* data, qsizetype size)
{
    for (qsizetype done = 0; done < size;) {
        const ssize_t written = ::write(fd, data + done, size_t(size - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}

bool WriteAll(int fd, const QByteArray& bytes) { return WriteAll(fd, bytes.constData(), bytes.size()); }
