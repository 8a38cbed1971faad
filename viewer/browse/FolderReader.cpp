// SPDX-License-Identifier: GPL-2.0-or-later
#include "browse/FolderReader.h"

#include "Exceptions.h"

#include <QCoreApplication>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// Walks a folder's raw kernel records and reports names, kinds and stamps. OpenDirectory opens a
// descriptor and hands it to a TKernelDirectory, which closes it when destroyed. Next takes
// records one by one from a buffer that Fill loads when it runs out, and a status is asked for
// only where the record leaves the kind open. A static opener, empty at first, can take the place
// of OpenDirectory.
TDirectoryOpener& InstalledOpener()
{
    static TDirectoryOpener opener;
    return opener;
}

// Records read a call: on a network file system each call is a round trip.
constexpr size_t BufferBytes = 256 * 1024;

QString Reason(int error) { return QString::fromLocal8Bit(strerror(error)); }

class TKernelDirectory : public TDirectoryReader {
public:
    TKernelDirectory(int fd, QByteArray path)
        : FFd(fd)
        , FPath(std::move(path))
        , FBuffer(BufferBytes)
    {
    }
    ~TKernelDirectory() override { close(FFd); }
    TKernelDirectory(const TKernelDirectory&) = delete;
    TKernelDirectory& operator=(const TKernelDirectory&) = delete;

    bool Next(TFolderEntry& entry) override;
    bool Buffered() const override { return FAt < FFilled; }
    bool Stamp(QByteArrayView name, int64_t& size, int64_t& modified) override;

private:
    bool Fill();
    TEntryKind KindOf(const char* name, unsigned char type) const;
    bool StatusOf(const char* name, int flags, struct stat& status) const;

    int FFd;
    QByteArray FPath;
    std::vector<char> FBuffer;
    // Unread records lie from FAt up to FFilled; the two are equal when the buffer is used up.
    size_t FFilled = 0;
    size_t FAt = 0;
    bool FEnded = false;
};

// The kernel hands out whole records, and 0 bytes at the end of the folder. FEnded remembers that
// end, so later calls of Next return false without another system call.
bool TKernelDirectory::Fill()
{
    for (;;) {
        const ssize_t read = getdents64(FFd, FBuffer.data(), FBuffer.size());
        if (read < 0 && errno == EINTR)
            continue;
        if (read < 0)
            throw EReadError(QCoreApplication::translate("TFolderReader", "Cannot read the folder %1: %2")
                                 .arg(QFile::decodeName(FPath), Reason(errno)));
        FFilled = size_t(read);
        FAt = 0;
        FEnded = read == 0;
        return !FEnded;
    }
}

bool TKernelDirectory::Next(TFolderEntry& entry)
{
    for (;;) {
        if (FAt >= FFilled && (FEnded || !Fill()))
            return false;
        const auto* record = reinterpret_cast<const dirent64*>(FBuffer.data() + FAt);
        // A record the kernel wrote runs within what it read; anything else ends the folder.
        if (record->d_reclen == 0 || FAt + record->d_reclen > FFilled) {
            FEnded = true;
            // Makes Buffered answer false too, since the rest of the buffer cannot be split into
            // records.
            FFilled = 0;
            return false;
        }
        FAt += record->d_reclen;
        const char* name = record->d_name;
        if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0)
            continue;
        // Points into FBuffer, which the next Fill overwrites. The record bounds the search: for
        // "a.jpg" in a record of 32 bytes with the name at offset 19, it looks at 13 bytes at most
        // and finds a length of 5.
        entry.Name = QByteArrayView(name, qsizetype(strnlen(name, record->d_reclen - offsetof(dirent64, d_name))));
        entry.Kind = KindOf(name, record->d_type);
        return true;
    }
}

// Looks the name up relative to the open descriptor, so a folder renamed meanwhile is still the
// one asked.
bool TKernelDirectory::StatusOf(const char* name, int flags, struct stat& status) const
{
    while (fstatat(FFd, name, &status, flags) != 0)
        if (errno != EINTR)
            return false;
    return true;
}

TEntryKind TKernelDirectory::KindOf(const char* name, unsigned char type) const
{
    if (type == DT_REG)
        return TEntryKind::File;
    if (type == DT_DIR)
        return TEntryKind::Folder;
    if (type != DT_LNK && type != DT_UNKNOWN)
        return TEntryKind::Other;
    struct stat status {};
    if (type == DT_UNKNOWN) {
        // The link itself is looked at first, as a folder and a link to one would otherwise seem
        // the same; only a link goes on to the second look below.
        if (!StatusOf(name, AT_SYMLINK_NOFOLLOW, status))
            return TEntryKind::Other;
        if (S_ISREG(status.st_mode))
            return TEntryKind::File;
        if (S_ISDIR(status.st_mode))
            return TEntryKind::Folder;
        if (!S_ISLNK(status.st_mode))
            return TEntryKind::Other;
    }
    // A link counts by what it leads to.
    if (!StatusOf(name, 0, status))
        return TEntryKind::Other;
    return S_ISREG(status.st_mode) ? TEntryKind::File : S_ISDIR(status.st_mode) ? TEntryKind::FolderLink : TEntryKind::Other;
}

bool TKernelDirectory::Stamp(QByteArrayView name, int64_t& size, int64_t& modified)
{
    struct stat status {};
    // The view need not end in a null, which fstatat requires, hence the copy.
    if (!StatusOf(name.toByteArray().constData(), 0, status))
        return false;
    size = status.st_size;
    // Nanoseconds are cut, not rounded: 5 s and 1,999,999 ns give 5001.
    modified = int64_t(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1000000;
    return true;
}

} // namespace

std::unique_ptr<TDirectoryReader> OpenDirectory(const QByteArray& path)
{
    int fd;
    while ((fd = open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) < 0)
        if (errno != EINTR)
            throw EFOpenError(QCoreApplication::translate("TFolderReader", "Cannot open the folder %1: %2")
                                  .arg(QFile::decodeName(path), Reason(errno)));
    return std::make_unique<TKernelDirectory>(fd, path);
}

TDirectoryOpener DirectoryOpener() { return InstalledOpener() ? InstalledOpener() : TDirectoryOpener(OpenDirectory); }

// An empty result means OpenDirectory was in use; handing it back restores that.
TDirectoryOpener SetDirectoryOpener(TDirectoryOpener opener) { return std::exchange(InstalledOpener(), std::move(opener)); }
