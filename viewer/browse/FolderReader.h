// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Reading a folder's entries at the level of the kernel's directory records (getdents64), so
// that a folder of 100,000 files costs a few dozen system calls rather than a status call a file:
// an entry's kind comes from its record. Only an entry whose record does not tell (DT_UNKNOWN, as
// some network and older file systems give) or a symbolic link is looked at with fstatat. A link
// to a regular file is a file; a link to a folder is told apart from a folder, so that a
// recursive listing never runs in a loop through one.
//
// The listing reads folders through TDirectoryReader, so that a test can give it one of its own
// (a slow, hung or failing file system). A reader belongs to the thread that opened it.

#include <QByteArray>
#include <QByteArrayView>
#include <cstdint>
#include <functional>
#include <memory>

enum class TEntryKind : uint8_t { File, Folder, FolderLink, Other };

struct TFolderEntry {
    QByteArrayView Name; // the file system's bytes; valid until the reader's next call
    TEntryKind Kind = TEntryKind::Other;
};

class TDirectoryReader {
public:
    virtual ~TDirectoryReader() = default;
    // The next entry but "." and "..", false after the last. Raises EReadError, with the
    // system's reason, when the file system fails.
    virtual bool Next(TFolderEntry& entry) = 0;
    // Whether Next can answer from what was read, without asking the file system (which may
    // take long, or hang).
    virtual bool Buffered() const = 0;
    // The size in bytes and the modification time in milliseconds of an entry (of its target,
    // for a link); false when it cannot be read (it went away meanwhile).
    virtual bool Stamp(QByteArrayView name, int64_t& size, int64_t& modified) = 0;
};

// Opens a folder for reading, by its path in the file system's bytes.
using TDirectoryOpener = std::function<std::unique_ptr<TDirectoryReader>(const QByteArray& path)>;

// The file system's folders. Raises EFOpenError, with the system's reason, when the folder
// cannot be opened.
std::unique_ptr<TDirectoryReader> OpenDirectory(const QByteArray& path);

// The opener the program's listings start with: OpenDirectory, unless a test put a file system of
// its own in its place (a slow or a hung one). Set returns the opener before; empty restores the
// file system's. The window's thread.
TDirectoryOpener DirectoryOpener();
TDirectoryOpener SetDirectoryOpener(TDirectoryOpener opener);
