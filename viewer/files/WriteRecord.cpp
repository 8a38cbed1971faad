// SPDX-License-Identifier: GPL-2.0-or-later
#include "files/WriteRecord.h"

#include "RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The first field of a record, so that nothing else in the folder is taken for one.
constexpr char Signature[] = "zarvenko-write-1";
// The name every temporary file of a safe write starts with.
constexpr char TemporaryPrefix[] = ".zarvenko-";
// A record holds two paths and three numbers.
constexpr qint64 MaxRecordBytes = 16 * 1024;

std::atomic<unsigned> Counter { 0 };

// Creates the folder and those above it that are missing, mode 0700.
bool MakeFolder(const QString& folder)
{
    if (QFileInfo(folder).isDir())
        return true;
    const QString parent = QFileInfo(folder).path();
    if (parent == folder || !MakeFolder(parent))
        return false;
    return ::mkdir(QFile::encodeName(folder).constData(), 0700) == 0 || errno == EEXIST;
}

// A record as written: its fields, each ended by a zero byte (a path may hold any other byte).
struct TRecord {
    QByteArray Temporary;
    QByteArray Target;
    TFileStamp Before;

    QByteArray Bytes() const
    {
        QByteArray bytes;
        for (const QByteArray& field : { QByteArray(Signature), Temporary, Target, QByteArray::number(Before.Size),
                 QByteArray::number(Before.Modified), QByteArray::number(Before.Inode) })
            bytes += field + '\0';
        return bytes;
    }

    static std::optional<TRecord> Parse(const QByteArray& bytes)
    {
        const QList<QByteArray> fields = bytes.split('\0');
        // Six fields and the empty piece after the last zero.
        if (fields.size() != 7 || fields[0] != Signature || !fields[6].isEmpty() || fields[1].isEmpty() || fields[2].isEmpty())
            return std::nullopt;
        TRecord record { fields[1], fields[2], {} };
        bool sized = false, timed = false, numbered = false;
        record.Before.Size = fields[3].toLongLong(&sized);
        record.Before.Modified = fields[4].toLongLong(&timed);
        record.Before.Inode = fields[5].toULongLong(&numbered);
        if (!sized || !timed || !numbered)
            return std::nullopt;
        return record;
    }
};

qint64 ModifiedMilliseconds(const struct stat& status) { return qint64(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1000000; }

// The record's file as read, when it is a regular file of the user's own and of a record's size.
QByteArray ReadRecord(const QByteArray& path, struct stat& status)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return QByteArray();
    QByteArray bytes;
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == ::geteuid() && status.st_size <= MaxRecordBytes) {
        bytes.resize(qsizetype(status.st_size));
        if (::read(fd, bytes.data(), size_t(bytes.size())) != status.st_size)
            bytes.clear();
    }
    ::close(fd);
    return bytes;
}

// Whether the record's temporary file may go: the program's own, left by a writer of an earlier
// run that no longer holds it, its original whole or never there. The file is removed then.
enum class TLeftover : uint8_t { Gone, Kept, Removed };
TLeftover Examine(const TRecord& record, qint64 runStarted)
{
    struct stat status {};
    if (::lstat(record.Temporary.constData(), &status) != 0)
        return TLeftover::Gone;
    const QFileInfo temporary(QFile::decodeName(record.Temporary));
    // Only a file the program named as its own, beside the file it was written for.
    if (!S_ISREG(status.st_mode) || !temporary.fileName().startsWith(QLatin1String(TemporaryPrefix))
        || temporary.path() != QFileInfo(QFile::decodeName(record.Target)).path())
        return TLeftover::Gone;
    if (ModifiedMilliseconds(status) >= runStarted)
        return TLeftover::Kept;
    const int fd = ::open(record.Temporary.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return TLeftover::Kept;
    // A writer alive holds the lock until its rename is done.
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    TLeftover result = TLeftover::Kept;
    if (free) {
        const TFileStamp original = TFileStamp::Of(QFile::decodeName(record.Target));
        const bool whole = !record.Before.IsValid() || original == record.Before;
        // The original changed by someone else since is whole as they left it; only a missing
        // original leaves the temporary file as a possible last copy.
        if (whole || original.IsValid())
            result = ::unlink(record.Temporary.constData()) == 0 ? TLeftover::Removed : TLeftover::Kept;
    }
    ::close(fd);
    return result;
}

} // namespace

QString TWriteRecord::Folder()
{
    const QString state = qEnvironmentVariable("XDG_STATE_HOME");
    const QString base = !state.isEmpty() && QDir::isAbsolutePath(state) ? state : QDir::homePath() + QStringLiteral("/.local/state");
    return QDir::cleanPath(base + QStringLiteral("/zarvenko/writes"));
}

TWriteRecord::TWriteRecord(const QByteArray& temporary, const QString& target, const TFileStamp& before)
{
    const QString folder = Folder();
    if (!MakeFolder(folder))
        return;
    const QString name = QStringLiteral("%1-%2-%3")
                             .arg(::getpid())
                             .arg(Counter.fetch_add(1))
                             .arg(QRandomGenerator::global()->generate(), 0, 36);
    const QByteArray path = QFile::encodeName(folder + u'/' + name);
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    const TRecord record { temporary, QFile::encodeName(QFileInfo(target).absoluteFilePath()), before };
    const bool written = WriteAll(fd, record.Bytes());
    if (::close(fd) == 0 && written)
        FPath = path;
    else
        ::unlink(path.constData());
}

TWriteRecord::~TWriteRecord()
{
    if (!FPath.isEmpty())
        ::unlink(FPath.constData());
}

int RemoveLeftoverTemporaries(const QDateTime& runStarted)
{
    const qint64 started = runStarted.toMSecsSinceEpoch();
    const QString folder = TWriteRecord::Folder();
    int removed = 0;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QByteArray path = QFile::encodeName(folder + u'/' + name);
        struct stat status {};
        const QByteArray bytes = ReadRecord(path, status);
        // A record of this run, or of a program started since, belongs to a write going on.
        if (!bytes.isEmpty() && ModifiedMilliseconds(status) >= started)
            continue;
        const std::optional<TRecord> record = TRecord::Parse(bytes);
        const TLeftover leftover = record ? Examine(*record, started) : TLeftover::Gone;
        removed += leftover == TLeftover::Removed;
        if (leftover != TLeftover::Kept)
            ::unlink(path.constData());
    }
    return removed;
}
