// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The files a file command takes together: a photo's files (a RAW file and the JPEG listed as one
// with it, or a file alone) and the XMP sidecars that belong with them. "NAME.EXT.xmp" belongs
// with the file NAME.EXT; "NAME.xmp" with the files of the stem NAME together, so it leaves the
// folder with the last of them (trash, delete, move, rename) and goes with a copy of any. The
// sidecars are found in the folder when the command runs. Any thread.

#include <QList>
#include <QString>
#include <QStringList>

// Whether the command's files leave their folder or stay there (a copy).
enum class TSidecars : uint8_t { Leave, Copy };

// Each group (a photo's paths, all in one folder) followed by the sidecars in its folder that go
// with it; a sidecar goes with the first group it belongs with only.
QList<QStringList> WithSidecars(const QList<QStringList>& groups, TSidecars use);

// Which files of a RAW+JPEG pair a command takes.
enum class TPairPart : uint8_t { Both, Raw, Other };
// The photo's paths the part takes: all, its RAW file, or the others. A photo of one file is
// taken whole, whatever the part.
QStringList PartOfPhoto(const QStringList& photo, TPairPart part);

// The names a group's files take when its first file is named `newName`: a file whose name starts
// with the first one's (its sidecar) keeps what follows it, and each other file keeps what follows
// the stem (its extension, a sidecar's ".xmp") after the new stem.
QStringList RenamedNames(const QStringList& names, const QString& newName);
