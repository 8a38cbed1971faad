// SPDX-License-Identifier: GPL-2.0-or-later
#include "files/SafeWrite.h"

#include "files/WriteRecord.h"
#include "RegularFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The errno of each step's injected fault, 0 for none; how many calls of the step it lets through
// first; how many it fails then (0 for every call), and how many it failed.
constexpr int StepCount = int(TWriteStep::Remove) + 1;
std::atomic<int> Faults[StepCount] {};
std::atomic<int> Passes[StepCount] {};
std::atomic<int> Limits[StepCount] {};
std::atomic<int> Failed[StepCount] {};

// Hidden and short: a file list skips it, and it fits in the folder whatever the target's name
// is. A crash between its creation and its rename leaves it behind, named as the program's own.
constexpr char TemporaryPattern[] = ".zarvenko-XXXXXX";

[[noreturn]] void RaiseWriteError(const QString& target, const QString& reason, int error)
{
    throw EFileError(QCoreApplication::translate("Files", "Cannot write “%1”: %2").arg(target, reason), error);
}

// Runs the call, again when a signal interrupted it; its result, or -1 with errno set when the
// step has an injected fault.
template <typename Call>
int Step(TWriteStep step, Call call)
{
    if (const int error = InjectedFault(step)) {
        errno = error;
        return -1;
    }
    int result;
    do
        result = call();
    while (result < 0 && errno == EINTR);
    return result;
}

// The umask, read without changing it (umask(2) would set it for every thread for a moment).
mode_t CurrentUmask()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("Umask:"))
                return mode_t(line.mid(6).trimmed().toUInt(nullptr, 8));
    return 022;
}

// The path with its symbolic links resolved, for a file that exists; the path itself otherwise.
QString Resolved(const QString& path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? path : canonical;
}

// Why the user may not change the file, or empty when the user may. The rename of a new file
// over it needs only its folder's permission, so the file's own is asked for here: its mode (as
// access(2) judges it for the process, the superuser passing), the sticky bit of its folder,
// which lets only a file's owner, the folder's owner and the superuser replace it, and the
// immutable and append-only attributes, which bind even the superuser.
QString WhyNotWritable(const QString& target, const struct stat& file)
{
    const QByteArray name = QFile::encodeName(target);
    if (const int error = InjectedFault(TWriteStep::Permission))
        return ErrorReason(error, QString());
    // The attributes first: access(2) refuses an immutable file as it refuses a read-only one.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    int attributes = 0;
    const bool read = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &attributes) == 0;
    if (fd >= 0)
        ::close(fd);
    if (read && (attributes & FS_IMMUTABLE_FL) != 0)
        return QCoreApplication::translate("Files", "the file is marked immutable");
    if (read && (attributes & FS_APPEND_FL) != 0)
        return QCoreApplication::translate("Files", "the file may only be added to");
    if (::faccessat(AT_FDCWD, name.constData(), W_OK, AT_EACCESS) != 0) {
        if (errno == EACCES || errno == EPERM)
            return QCoreApplication::translate("Files", "the file is read-only");
        if (errno == EROFS)
            return ErrorReason(EROFS, QString());
    }
    struct stat folder {};
    const uid_t user = ::geteuid();
    if (::stat(QFile::encodeName(QFileInfo(target).path()).constData(), &folder) == 0 && (folder.st_mode & S_ISVTX) != 0
        && user != 0 && file.st_uid != user && folder.st_uid != user)
        return QCoreApplication::translate("Files", "the file belongs to another user, in a folder where only its owner may replace it");
    return QString();
}

} // namespace

// Flushes the folder's entries, so that a rename in it survives a crash of the system. Some file
// systems cannot flush a folder; the rename is done by then and readers see the new file, so a
// failure here is not reported as a failed write.
void FlushFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

int RenameNoReplace(const QByteArray& from, const QByteArray& to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL)
        return -1;
    // A file system that cannot rename without replacing: a new link fails as well when the name
    // exists, and the old name is removed only once the new one is in place.
    if (::link(from.constData(), to.constData()) != 0)
        return -1;
    ::unlink(from.constData());
    return 0;
}

EFileError::EFileError(QString message, int error)
    : EStreamError(std::move(message))
    , FError(error)
{
}

ENameExists::ENameExists(QString message, QString path)
    : EFileError(std::move(message), EEXIST)
    , FPath(std::move(path))
{
}

void RaiseNameExists(const QString& path)
{
    throw ENameExists(QCoreApplication::translate("Files", "“%1” already exists").arg(path), path);
}

TWriteFaultGuard::TWriteFaultGuard(TWriteStep step, int error)
    : TWriteFaultGuard(step, error, 0, 0)
{
}

TWriteFaultGuard::TWriteFaultGuard(TWriteStep step, int error, int passes, int failures)
    : FStep(step)
    , FSaved(Faults[int(step)].exchange(error))
    , FSavedPasses(Passes[int(step)].exchange(passes))
    , FSavedLimit(Limits[int(step)].exchange(failures))
    , FSavedFailed(Failed[int(step)].exchange(0))
{
}

TWriteFaultGuard::~TWriteFaultGuard()
{
    Faults[int(FStep)] = FSaved;
    Passes[int(FStep)] = FSavedPasses;
    Limits[int(FStep)] = FSavedLimit;
    Failed[int(FStep)] = FSavedFailed;
}

int InjectedFault(TWriteStep step)
{
    const int i = int(step);
    const int error = Faults[i];
    if (error == 0)
        return 0;
    for (int passes = Passes[i]; passes > 0;)
        if (Passes[i].compare_exchange_weak(passes, passes - 1))
            return 0;
    const int limit = Limits[i];
    return limit == 0 || Failed[i]++ < limit ? error : 0;
}

QString ErrorReason(int error, const QString& folder)
{
    switch (error) {
    case ENOSPC:
        return QCoreApplication::translate("Files", "the disk is full");
    case EDQUOT:
        return QCoreApplication::translate("Files", "the disk quota is used up");
    case EACCES:
    case EPERM:
        return QCoreApplication::translate("Files", "permission denied");
    case EROFS:
        return QCoreApplication::translate("Files", "the disk is read-only");
    case EIO:
        return QCoreApplication::translate("Files", "the disk could not be read or written (input/output error)");
    case ENOENT:
        return QFileInfo(folder).isDir() ? QCoreApplication::translate("Files", "the file no longer exists")
                                         : QCoreApplication::translate("Files", "the folder no longer exists");
    case ENAMETOOLONG:
        return QCoreApplication::translate("Files", "the name is too long");
    case EEXIST:
    case ENOTEMPTY:
        return QCoreApplication::translate("Files", "the name already exists");
    case EISDIR:
        return QCoreApplication::translate("Files", "it is a folder");
    default:
        return QString::fromLocal8Bit(std::strerror(error));
    }
}

TTemporaryFile::TTemporaryFile(const QString& target)
    : FTarget(target)
    , FName(QFile::encodeName(QFileInfo(target).path() + u'/' + QLatin1String(TemporaryPattern)))
{
    FFd = Step(TWriteStep::CreateTemporary, [this] { return ::mkostemp(FName.data(), O_CLOEXEC); });
    if (FFd < 0) {
        FName.clear();
        Fail(errno);
    }
    if (::flock(FFd, LOCK_EX) == 0)
        FLock = ::fcntl(FFd, F_DUPFD_CLOEXEC, 0);
    FRecord = std::make_unique<TWriteRecord>(FName, target, TFileStamp::Of(target));
}

TTemporaryFile::~TTemporaryFile()
{
    if (FFd >= 0)
        ::close(FFd);
    if (!FName.isEmpty())
        ::unlink(FName.constData());
    if (FLock >= 0)
        ::close(FLock);
    // The record goes last, once its file is renamed or removed.
    FRecord.reset();
}

void TTemporaryFile::Fail(int error) const { RaiseWriteError(FTarget, ErrorReason(error, QFileInfo(FTarget).path()), error); }

void TTemporaryFile::Write(const char* data, qint64 size)
{
    for (qint64 done = 0; done < size;) {
        const int chunk = int(qMin<qint64>(size - done, 1 << 30));
        const int written = Step(TWriteStep::Write, [&] { return int(::write(FFd, data + done, size_t(chunk))); });
        if (written < 0)
            Fail(errno);
        // A write that takes nothing and says no error: nothing more will fit.
        if (written == 0)
            Fail(ENOSPC);
        done += written;
    }
}

void TTemporaryFile::SetMode(mode_t mode, uid_t owner, gid_t group)
{
    // The owner first: a change of owner clears the set-user-ID and set-group-ID bits.
    if (owner != uid_t(-1) && ::fchown(FFd, owner, group) != 0)
        ::fchown(FFd, uid_t(-1), group);
    if (Step(TWriteStep::SetAttributes, [&] { return ::fchmod(FFd, mode & 07777); }) != 0)
        Fail(errno);
}

void TTemporaryFile::SetTimesOf(const struct stat& source)
{
    const struct timespec times[2] = { source.st_atim, source.st_mtim };
    if (Step(TWriteStep::SetAttributes, [&] { return ::futimens(FFd, times); }) != 0)
        Fail(errno);
}

void TTemporaryFile::Commit(bool replace)
{
    if (Step(TWriteStep::Flush, [this] { return ::fsync(FFd); }) != 0)
        Fail(errno);
    const int fd = FFd;
    FFd = -1;
    // close(2) must not be retried: the descriptor is released even when it reports an error.
    const int closed = ::close(fd) == 0 ? 0 : errno;
    if (const int error = InjectedFault(TWriteStep::Close); error != 0 || closed != 0)
        Fail(error != 0 ? error : closed);
    const QByteArray target = QFile::encodeName(FTarget);
    const int renamed = Step(TWriteStep::Rename, [&] {
        return replace ? ::rename(FName.constData(), target.constData()) : RenameNoReplace(FName, target);
    });
    if (renamed != 0 && errno == EEXIST)
        RaiseNameExists(FTarget);
    if (renamed != 0)
        Fail(errno);
    FName.clear();
    FlushFolder(QFileInfo(FTarget).path());
}

namespace {

// The file a write replaces, when it is a regular file the user may change; raises otherwise.
struct stat ReplacedFile(const QString& path, const QString& target)
{
    struct stat original {};
    if (::stat(QFile::encodeName(target).constData(), &original) != 0)
        RaiseWriteError(path, ErrorReason(errno, QFileInfo(target).path()), errno);
    if (!S_ISREG(original.st_mode))
        RaiseWriteError(path, ErrorReason(EISDIR, QString()), EISDIR);
    if (const QString reason = WhyNotWritable(target, original); !reason.isEmpty())
        throw EReadOnlyFile(QCoreApplication::translate("Files", "Cannot write “%1”: %2").arg(path, reason), EACCES);
    return original;
}

} // namespace

void CheckMayReplace(const QString& path) { ReplacedFile(path, Resolved(path)); }

void ReplaceFileSafely(const QString& path, const QByteArray& bytes, const TFileStamp* expected)
{
    const QString target = Resolved(path);
    const struct stat original = ReplacedFile(path, target);
    const auto unchanged = [&] { return !expected || TFileStamp::Of(target) == *expected; };
    const auto changed = [&] {
        return EFileChanged(QCoreApplication::translate("Files", "Cannot write “%1”: the file was changed on disk since it was opened")
                                .arg(path));
    };
    if (!unchanged())
        throw changed();
    TTemporaryFile temporary(target);
    temporary.Write(bytes.constData(), bytes.size());
    temporary.SetMode(original.st_mode, original.st_uid, original.st_gid);
    // Again just before the rename: an editor may have saved the file while the bytes were written.
    if (!unchanged())
        throw changed();
    temporary.Commit(true);
}

void WriteNewFileSafely(const QString& path, const QByteArray& bytes)
{
    // Refused before anything is written; the rename refuses again if the name appears meanwhile.
    if (QFileInfo(path).exists() || QFileInfo(path).isSymLink())
        RaiseNameExists(path);
    TTemporaryFile temporary(path);
    temporary.Write(bytes.constData(), bytes.size());
    temporary.SetMode(0666 & ~CurrentUmask());
    temporary.Commit(false);
}
