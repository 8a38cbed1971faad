// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The culling marks of photo files, read and written where other programs read them: xmp:Rating
// (-1 for a rejected photo), xmp:Label by the colour's name and the pick flag, in an XMP sidecar
// beside the file (files/MetadataSave.h names it) or, when the user wants it so, in a JPEG, PNG,
// TIFF, WebP or JPEG XL file itself. Camera RAW files and every other format always take a
// sidecar. Every write goes through the safe write. Plain functions; any thread.

#include "culling/Marks.h"
#include "files/MetadataSave.h"
#include "picture/PictureCache.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

struct TMarksPlace {
    bool InFile = false; // into the files whose format takes it, not into their sidecars
    TSidecarNaming Naming = TSidecarNaming::BaseName;
    bool operator==(const TMarksPlace&) const = default;
};

// What tells whether a file's marks may have changed: the stamps of the file and of both its
// sidecars (invalid for one that does not exist).
struct TMarksStamp {
    TFileStamp File;
    TFileStamp BaseSidecar;
    TFileStamp FullSidecar;
    bool operator==(const TMarksStamp&) const = default;
};
TMarksStamp MarksStampOf(const QString& path);

// A photo file's marks: its own XMP (and EXIF rating), a JPEG's read from its head and another
// format's from the whole file up to the metadata unit's limit, then the sidecar's over them.
// Never raises: what cannot be read (no regular file, a damaged one) gives no marks.
TMarks ReadMarks(const QString& path, TSidecarNaming naming);

// Whether the file's own bytes take its marks under the place: the user asked for it and the file
// is a JPEG, PNG, TIFF, WebP or JPEG XL (by its extension; a RAW file built on TIFF never).
bool MarksInFile(const QString& path, const TMarksPlace& place);

// One file's part in a write, to be taken back: where its marks went and what they were, and for
// a sidecar its bytes before (none when there was none) and as written.
struct TMarksWrite {
    QString File;
    QString WrittenTo;
    TMarks Before;
    std::optional<QByteArray> SidecarBefore;
    QByteArray SidecarWritten;
};

// Writes the change into every file of an item (a camera's RAW file and its JPEG take the same
// marks). All or nothing: when a file fails, the files written before it get their earlier marks
// back, and the exception says why (as SaveMetadataChange raises).
QList<TMarksWrite> WriteMarks(const QStringList& files, const TMarksChange& change, const TMarksPlace& place);
// Takes a write back, the last file first: a sidecar that is still as the write left it gets its
// bytes back (or goes, when the write made it); a file that took its marks itself, or a sidecar
// another program changed since, gets its earlier marks written. Raises as WriteMarks.
void UndoMarks(const QList<TMarksWrite>& writes, const TMarksPlace& place);
