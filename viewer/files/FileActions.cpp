// SPDX-License-Identifier: GPL-2.0-or-later
#include "files/FileActions.h"

#include "files/SafeWrite.h"
#include "RegularFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qint64 CopyChunk = qint64(1) << 20;

QString FolderOf(const QString& path) { return QFileInfo(path).path(); }

[[noreturn]] void Raise(const char* text, const QString& path, int error)
{
    throw EFileError(QCoreApplication::translate("Files", text).arg(path, ErrorReason(error, FolderOf(path))), error);
}

[[noreturn]] void RaiseNotAFile(const QString& path, mode_t mode)
{
    throw EFileError(QCoreApplication::translate("Files", "Cannot copy “%1”: %2").arg(path, TRegularFile::Refusal(mode)), EINVAL);
}

QString InFolder(const QString& path, const QString& folder, const QString& name)
{
    return QDir(folder).filePath(name.isEmpty() ? QFileInfo(path).fileName() : name);
}

// Holds an open descriptor and closes it.
struct TDescriptor {
    int Fd;
    ~TDescriptor()
    {
        if (Fd >= 0)
            ::close(Fd);
    }
};

// Copies the regular file to the free name target through a temporary file; with keepOwner, the
// copy has the source's owner and group where the process may give them.
void CopyFile(const QString& path, const QString& target, bool keepOwner)
{
    // A named pipe or a device is refused before it is opened (its open could wait for ever),
    // and the descriptor's own status is checked again, as TRegularFile does.
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) == 0 && !S_ISREG(status.st_mode))
        RaiseNotAFile(path, status.st_mode);
    const TDescriptor source { ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC) };
    if (source.Fd < 0 || ::fstat(source.Fd, &status) != 0)
        Raise(QT_TRANSLATE_NOOP("Files", "Cannot read “%1”: %2"), path, errno);
    if (!S_ISREG(status.st_mode))
        RaiseNotAFile(path, status.st_mode);
    if (NameTaken(target))
        RaiseNameExists(target);
    TTemporaryFile copy(target);
    QByteArray buffer(CopyChunk, Qt::Uninitialized);
    for (;;) {
        const ssize_t got = ::read(source.Fd, buffer.data(), size_t(buffer.size()));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            Raise(QT_TRANSLATE_NOOP("Files", "Cannot read “%1”: %2"), path, errno);
        if (got == 0)
            break;
        copy.Write(buffer.constData(), got);
    }
    copy.SetMode(status.st_mode & 0777, keepOwner ? status.st_uid : uid_t(-1), status.st_gid);
    copy.SetTimesOf(status);
    copy.Commit(false);
}

// Moves the file to the free name target: a rename, or across file systems a copy, flushed,
// then the removal of the source.
void MoveFile(const QString& path, const QString& target)
{
    const QByteArray from = QFile::encodeName(path);
    int error = InjectedFault(TWriteStep::Move);
    if (error == 0 && RenameNoReplace(from, QFile::encodeName(target)) != 0)
        error = errno;
    if (error == 0) {
        FlushFolder(FolderOf(target));
        if (FolderOf(target) != FolderOf(path))
            FlushFolder(FolderOf(path));
        return;
    }
    if (error == EEXIST)
        RaiseNameExists(target);
    if (error != EXDEV)
        Raise(QT_TRANSLATE_NOOP("Files", "Cannot move “%1”: %2"), path, error);
    CopyFile(path, target, true);
    if (::unlink(from.constData()) != 0)
        Raise(QT_TRANSLATE_NOOP("Files", "“%1” was copied but cannot be removed: %2"), path, errno);
    FlushFolder(FolderOf(path));
}

// The longest name the folder's file system takes, in bytes.
qsizetype NameMax(const QString& folder)
{
    const long max = ::pathconf(QFile::encodeName(folder).constData(), _PC_NAME_MAX);
    return max > 0 ? max : NAME_MAX;
}

// Why the name cannot be a file's name in the folder, whether taken or not; empty when it can.
// Names are taken as the file system takes them: a leading or trailing space is kept (other
// programs make such names, and a file that has one must keep it when renamed), and a leading
// "." is allowed although it hides the file from most file lists.
QString NameProblem(const QString& folder, const QString& newName)
{
    if (newName.isEmpty())
        return QCoreApplication::translate("Files", "the name is empty");
    if (newName.contains(u'/'))
        return QCoreApplication::translate("Files", "a name cannot contain “/”");
    if (newName.contains(QChar(0)))
        return QCoreApplication::translate("Files", "a name cannot contain a null character");
    if (newName == QLatin1String(".") || newName == QLatin1String(".."))
        return QCoreApplication::translate("Files", "“.” and “..” name folders, not files");
    const qsizetype bytes = QFile::encodeName(newName).size();
    if (const qsizetype max = NameMax(folder); bytes > max)
        return QCoreApplication::translate("Files", "the name is longer than the file system allows (%1 bytes in UTF-8, at most %2)")
            .arg(bytes)
            .arg(max);
    return QString();
}

} // namespace

bool NameTaken(const QString& path)
{
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0;
}

QString MoveToTrash(const QString& path)
{
    const char* const text = QT_TRANSLATE_NOOP("Files", "Cannot move “%1” to the trash: %2");
    if (!NameTaken(path))
        Raise(text, path, ENOENT);
    if (const int error = InjectedFault(TWriteStep::Trash))
        Raise(text, path, error);
    // Qt 6.4 makes the home trash only in an existing data folder; without one it reports
    // success for a file it moved into "files" under the current folder.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (!QDir().mkpath(data))
        throw EFileError(QCoreApplication::translate("Files", text).arg(path, QCoreApplication::translate("Files", "the trash folder cannot be made")));
    QFile file(path);
    if (!file.moveToTrash())
        throw EFileError(QCoreApplication::translate("Files", text).arg(path, file.errorString()));
    if (QFileInfo(file.fileName()).isRelative()) {
        ::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(path).constData());
        throw EFileError(QCoreApplication::translate("Files", text).arg(path, QCoreApplication::translate("Files", "the trash folder cannot be made")));
    }
    return file.fileName();
}

void RestoreFromTrash(const QString& trashedPath, const QString& originalPath)
{
    if (NameTaken(originalPath))
        RaiseNameExists(originalPath);
    if (!NameTaken(trashedPath))
        Raise(QT_TRANSLATE_NOOP("Files", "Cannot restore “%1”: %2"), originalPath, ENOENT);
    if (!QFileInfo(FolderOf(originalPath)).isDir())
        Raise(QT_TRANSLATE_NOOP("Files", "Cannot restore “%1”: %2"), originalPath, ENOENT);
    MoveFile(trashedPath, originalPath);
    // The trash keeps files in "files" and their records, named after them, in "info" beside it.
    const QFileInfo trashed(trashedPath);
    if (trashed.dir().dirName() == QLatin1String("files")) {
        const QString info = QStringLiteral("%1/../info/%2.trashinfo").arg(trashed.path(), trashed.fileName());
        QFile::remove(QDir::cleanPath(info));
    }
}

void DeleteForGood(const QString& path)
{
    if (QFileInfo(path).isDir() && !QFileInfo(path).isSymLink())
        Raise(QT_TRANSLATE_NOOP("Files", "Cannot delete “%1”: %2"), path, EISDIR);
    int error = InjectedFault(TWriteStep::Remove);
    if (error == 0 && ::unlink(QFile::encodeName(path).constData()) != 0)
        error = errno;
    if (error != 0)
        Raise(QT_TRANSLATE_NOOP("Files", "Cannot delete “%1”: %2"), path, error);
    FlushFolder(FolderOf(path));
}

QString CopyToFolder(const QString& path, const QString& folder, const QString& name)
{
    const QString target = InFolder(path, folder, name);
    CopyFile(path, target, false);
    return target;
}

QString MoveToFolder(const QString& path, const QString& folder, const QString& name)
{
    const QString target = InFolder(path, folder, name);
    if (NameTaken(target))
        RaiseNameExists(target);
    if (!QFileInfo(folder).isDir())
        Raise(QT_TRANSLATE_NOOP("Files", "Cannot move “%1”: %2"), target, ENOENT);
    MoveFile(path, target);
    return target;
}

QString RenameFile(const QString& path, const QString& newName)
{
    const QFileInfo file(path);
    if (newName == file.fileName())
        return path;
    if (const QString problem = NameProblem(file.path(), newName); !problem.isEmpty())
        throw EFileError(QCoreApplication::translate("Files", "Cannot rename “%1”: %2").arg(path, problem));
    const QString target = file.dir().filePath(newName);
    if (NameTaken(target))
        RaiseNameExists(target);
    int error = InjectedFault(TWriteStep::Move);
    if (error == 0 && RenameNoReplace(QFile::encodeName(path), QFile::encodeName(target)) != 0)
        error = errno;
    if (error == EEXIST)
        RaiseNameExists(target);
    if (error != 0)
        Raise(QT_TRANSLATE_NOOP("Files", "Cannot rename “%1”: %2"), path, error);
    FlushFolder(file.path());
    return target;
}

QString RenameProblem(const QString& folder, const QString& newName)
{
    if (const QString problem = NameProblem(folder, newName); !problem.isEmpty())
        return problem;
    if (NameTaken(QDir(folder).filePath(newName)))
        return QCoreApplication::translate("Files", "“%1” already exists").arg(newName);
    return QString();
}

QString FreeName(const QString& folder, const QString& name) { return FreeNames(folder, { name }).first(); }

QStringList FreeNames(const QString& folder, const QStringList& names)
{
    const QDir dir(folder);
    const auto free = [&](const QStringList& candidates) {
        return std::none_of(candidates.begin(), candidates.end(), [&](const QString& name) { return NameTaken(dir.filePath(name)); });
    };
    if (names.isEmpty() || free(names))
        return names;
    // The extension is what follows the last dot, unless the name starts with it (".hidden"); the
    // number goes after the first name's stem, which the others start with.
    const QString& first = names.first();
    const qsizetype dot = first.lastIndexOf(u'.');
    const qsizetype stem = dot > 0 ? dot : first.size();
    for (int number = 2;; ++number) {
        QStringList candidates;
        for (const QString& name : names)
            candidates.append(name.left(stem) + QStringLiteral(" (%1)").arg(number) + name.mid(stem));
        if (free(candidates))
            return candidates;
    }
}
