// SPDX-License-Identifier: GPL-2.0-or-later
#include "files/GroupActions.h"

#include "files/FileActions.h"
#include "files/SafeWrite.h"

#include <QFileInfo>

namespace {

QString NameOf(const QString& path) { return QFileInfo(path).fileName(); }
QString FolderOf(const QString& path) { return QFileInfo(path).absolutePath(); }

// Does the step to each file, which gives where the file is now. When a step fails, the files
// done are put back with `back`, the last first, and the failure is raised again; what could not
// be put back is added to its message.
template <typename Step>
TFileMoves AllOrNone(const QStringList& paths, Step step, void (*back)(const TFileMove&))
{
    TFileMoves done;
    done.reserve(size_t(paths.size()));
    try {
        for (qsizetype i = 0; i < paths.size(); ++i)
            if (const QString to = step(i); !to.isEmpty())
                done.push_back({ paths[i], to });
    } catch (const Exception& failure) {
        QStringList left;
        for (auto move = done.rbegin(); move != done.rend(); ++move) {
            try {
                back(*move);
            } catch (const Exception& e) {
                left.append(e.Message());
            }
        }
        if (left.isEmpty())
            throw;
        throw EFileError(failure.Message() + u'\n' + left.join(u'\n'));
    }
    return done;
}

// A copy made a moment ago by the same command goes away for good: it is a second copy of a file
// that is still there.
void RemoveCopy(const TFileMove& move) { DeleteForGood(move.To); }

} // namespace

TFileMoves TrashGroup(const QStringList& paths)
{
    return AllOrNone(paths, [&](qsizetype i) { return MoveToTrash(paths[i]); }, RestoreTrashed);
}

TFileMoves MoveGroup(const QStringList& paths, const QString& folder, const QStringList& names)
{
    return AllOrNone(paths, [&](qsizetype i) { return MoveToFolder(paths[i], folder, names.value(i)); }, MoveBack);
}

TFileMoves CopyGroup(const QStringList& paths, const QString& folder, const QStringList& names)
{
    return AllOrNone(paths, [&](qsizetype i) { return CopyToFolder(paths[i], folder, names.value(i)); }, RemoveCopy);
}

TFileMoves RenameGroup(const QStringList& paths, const QStringList& names)
{
    return AllOrNone(paths,
        [&](qsizetype i) {
            const QString to = RenameFile(paths[i], names.value(i));
            return to == paths[i] ? QString() : to;
        },
        RenameBack);
}

void DeleteGroup(const QStringList& paths, QStringList& deleted)
{
    for (const QString& path : paths) {
        DeleteForGood(path);
        deleted.append(path);
    }
}

void RestoreTrashed(const TFileMove& move) { RestoreFromTrash(move.To, move.From); }

void MoveBack(const TFileMove& move) { MoveToFolder(move.To, FolderOf(move.From), NameOf(move.From)); }

void TrashCopy(const TFileMove& move) { MoveToTrash(move.To); }

void RenameBack(const TFileMove& move) { RenameFile(move.To, NameOf(move.From)); }

void TakeBack(TFileMoves& moves, const std::function<void(const TFileMove&)>& back)
{
    while (!moves.empty()) {
        back(moves.back());
        moves.pop_back();
    }
}
