// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What the file commands do to a group of files that belong together (files/FileGroups.h): each
// action of files/FileActions.h done to every file of the group, or, when one fails, the files
// already done put back as they were and the failure raised, so that a failure never parts a
// photo's files. Deleting for good cannot be put back: it stops at the first file it cannot
// delete. Taking back a command (undo) goes file by file, newest first. Any thread.

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

// Where a file was and where it is now (in the trash, another folder, under another name, or a
// copy's path).
struct TFileMove {
    QString From;
    QString To;
};
using TFileMoves = std::vector<TFileMove>;

TFileMoves TrashGroup(const QStringList& paths);
// Into the folder under the names given, one for each file.
TFileMoves MoveGroup(const QStringList& paths, const QString& folder, const QStringList& names);
TFileMoves CopyGroup(const QStringList& paths, const QString& folder, const QStringList& names);
// In their folder, under the names given; a file whose name stays is not moved (and not listed).
TFileMoves RenameGroup(const QStringList& paths, const QStringList& names);
// Deletes the files in order; a file that cannot be deleted raises, and `deleted` holds those
// deleted before it.
void DeleteGroup(const QStringList& paths, QStringList& deleted);

// What takes back one move of each kind.
void RestoreTrashed(const TFileMove& move);
void MoveBack(const TFileMove& move);
void TrashCopy(const TFileMove& move);
void RenameBack(const TFileMove& move);

// Takes back the moves with `back`, the last first; each move taken back leaves the list, so that
// after a failure (raised) a second try does only the rest.
void TakeBack(TFileMoves& moves, const std::function<void(const TFileMove&)>& back);
