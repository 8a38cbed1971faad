// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What the user does to picture files: moving to the desktop's trash and back, deleting for
// good, copying and moving to another folder, renaming, and whether a new name may be given.
// Nothing ever replaces an existing file: a taken name raises ENameExists, so that the window can
// ask the user. Every failure raises an exception of files/SafeWrite.h saying why in words. Any
// thread.

#include <QString>
#include <QStringList>

// Moves the file to the trash of the freedesktop.org desktops (the home trash, or the trash of
// the file's own file system) with a record of where it was; its path in the trash.
QString MoveToTrash(const QString& path);
// Moves the trashed file back to its former path and removes its record in the trash; refuses
// when that path is taken now.
void RestoreFromTrash(const QString& trashedPath, const QString& originalPath);

// Removes the file; it cannot be brought back.
void DeleteForGood(const QString& path);

// Copies the file into the folder under its own name (or the name given), with its bytes,
// permission bits and modification time; the copy's path. The copy appears whole or not at all.
QString CopyToFolder(const QString& path, const QString& folder, const QString& name = QString());
// Moves the file into the folder under its own name (or the name given); its new path. Within a
// file system the file is renamed; across file systems it is copied as CopyToFolder does (also
// keeping its owner where allowed), and the source is removed only once the copy is complete and
// flushed to the disk.
QString MoveToFolder(const QString& path, const QString& folder, const QString& name = QString());
// A name for the file in the folder that is not taken: its own, else with " (2)", " (3)" ...
// before its extension.
QString FreeName(const QString& folder, const QString& name);
// Names for files that go into the folder together (a photo's files, which share the first
// one's stem) that are none of them taken: their own, else each with the same number after the
// first name's stem, so that "a.jpg", "a.cr2", "a.jpg.xmp" become "a (2).jpg", "a (2).cr2",
// "a (2).jpg.xmp".
QStringList FreeNames(const QString& folder, const QStringList& names);
// Whether a file (or a link, or anything else) has the name.
bool NameTaken(const QString& path);

// Gives the file a new name in its folder; its new path. The file's own name changes nothing.
QString RenameFile(const QString& path, const QString& newName);
// Why the name cannot be given to a file in the folder, in words that follow "Cannot rename …: ";
// empty when it can.
QString RenameProblem(const QString& folder, const QString& newName);
