// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Writing the user's files so that none is ever lost: the new bytes go to a temporary file in
// the same folder, flushed to the disk, which is then renamed over the old file (or onto the new
// name), so that the name holds the whole old content or the whole new one, even after a crash.
// On any failure the temporary file is removed, the old file is left as it was and an exception
// says why in words. Also the exceptions of files/FileActions.h and the words for the system's
// error numbers. Any thread; the fault injection is for tests only.

#include "Exceptions.h"
#include "picture/PictureCache.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <sys/types.h>

class TWriteRecord;

// A file operation that failed; the message names the file and says why. Error() is the errno
// behind it, 0 when the reason is not one of the system's.
class EFileError : public EStreamError {
public:
    explicit EFileError(QString message, int error = 0);
    int Error() const { return FError; }

private:
    int FError;
};

// The file was changed on disk since it was loaded: writing over it would lose those changes.
class EFileChanged : public EFileError {
public:
    using EFileError::EFileError;
};

// The user may not change the file: its mode, its folder's sticky bit (another user's file in a
// shared folder) or an immutable attribute forbids it, though the folder would let a new file be
// renamed over it. Nothing was written; the message says which.
class EReadOnlyFile : public EFileError {
public:
    using EFileError::EFileError;
};

// The name asked for is taken; nothing was written. Path() is the existing file, so that the
// window can ask the user what to do.
class ENameExists : public EFileError {
public:
    ENameExists(QString message, QString path);
    const QString& Path() const { return FPath; }

private:
    QString FPath;
};

// Raises ENameExists for the path.
[[noreturn]] void RaiseNameExists(const QString& path);

// Raises EReadOnlyFile when the user may not change the file (a symbolic link: the file it
// points to), before anything is written.
void CheckMayReplace(const QString& path);
// Replaces the file's content with the bytes. Refuses a file the user may not change
// (EReadOnlyFile, see CheckMayReplace). With an expected stamp, refuses (EFileChanged)
// when the file on disk no longer has it. The new file keeps the old one's permission bits, and
// its owner and group where the process may give them. A symbolic link is followed: the file it
// points to is replaced and the link stays.
void ReplaceFileSafely(const QString& path, const QByteArray& bytes, const TFileStamp* expected);
// Writes the bytes as a new file (permission bits 0666 less the umask); refuses (ENameExists)
// when the name exists, even when it appears while the bytes are written.
void WriteNewFileSafely(const QString& path, const QByteArray& bytes);

// The steps of a safe write, in their order, and the faults tests make them fail with.
enum class TWriteStep {
    Permission,      // whether the user may change the file (EReadOnlyFile)
    CreateTemporary, // the temporary file in the target's folder
    Write,           // the bytes into it
    SetAttributes,   // its permission bits (and for a copy, the source's modification time)
    Flush,           // fsync of the temporary file
    Close,
    Rename,          // the temporary file onto the target's name
    Move,            // the rename of a whole file to another folder or name (files/FileActions.h)
    Trash,           // the move of a file to the trash
    Remove,          // the removal of a file deleted for good
};

// Makes the step fail with the errno for its lifetime, then puts back the fault it found (guards
// of several steps may be alive together): every call of the step, or, after letting the first
// `passes` calls through, the next `failures` calls (every one for 0). Set only by tests.
class TWriteFaultGuard {
public:
    TWriteFaultGuard(TWriteStep step, int error);
    TWriteFaultGuard(TWriteStep step, int error, int passes, int failures);
    ~TWriteFaultGuard();
    TWriteFaultGuard(const TWriteFaultGuard&) = delete;
    TWriteFaultGuard& operator=(const TWriteFaultGuard&) = delete;

private:
    TWriteStep FStep;
    int FSaved;
    int FSavedPasses;
    int FSavedLimit;
    int FSavedFailed;
};

// The errno the step should fail with now, 0 for none: the injected fault, if any. Each call
// counts as one of the step's calls.
int InjectedFault(TWriteStep step);

// rename(2) that fails with EEXIST where the target name exists.
int RenameNoReplace(const QByteArray& from, const QByteArray& to);

// fsync(2) of the folder, so that a rename in it survives a crash of the system.
void FlushFolder(const QString& folder);

// Why an operation failed, in words, for the errno; ENOENT says whether the folder is gone.
QString ErrorReason(int error, const QString& folder);

// The pieces of a safe write, for the copies of files/FileActions.h: a temporary file in the
// target's folder, removed unless committed, locked and recorded (files/WriteRecord.h) while it
// lives, so that one a killed program left is removed at the next start.
class TTemporaryFile {
public:
    // Creates the temporary file in the target's folder; raises EFileError naming the target.
    explicit TTemporaryFile(const QString& target);
    ~TTemporaryFile();
    TTemporaryFile(const TTemporaryFile&) = delete;
    TTemporaryFile& operator=(const TTemporaryFile&) = delete;

    void Write(const char* data, qint64 size);
    // Permission bits and, when owner >= 0, owner and group (kept as they are where not allowed).
    void SetMode(mode_t mode, uid_t owner = uid_t(-1), gid_t group = gid_t(-1));
    // The source's access and modification times.
    void SetTimesOf(const struct stat& source);
    // Flushes, closes and renames the file onto the target: over it, or only when the name is
    // free (ENameExists otherwise).
    void Commit(bool replace);

private:
    [[noreturn]] void Fail(int error) const;

    QString FTarget;
    QByteArray FName;
    int FFd = -1;
    // A second descriptor of the file that keeps it locked until it is renamed or removed, so
    // that the removal of leftovers at a start never takes a file still being written.
    int FLock = -1;
    std::unique_ptr<TWriteRecord> FRecord;
};
