// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The record of a safe write in progress, so that a temporary file a killed program left behind
// is found and removed at the next start. Each write keeps, for as long as its temporary file
// lives, a small file in $XDG_STATE_HOME/zarvenko/writes (~/.local/state/zarvenko/writes) naming
// the temporary file, the file it was to replace or become, and that file's stamp before the
// write; the temporary file itself stays locked (flock) by its writer. A record is kept on a best
// effort: a write goes on without one when the folder cannot take it.
//
// At the start, a record older than the program's run whose temporary file is older too, locked
// by nobody, and still one of the program's own (a regular file named .zarvenko-… beside its
// target), has that file removed when the original is whole: the file it was to replace is there
// as the record found it, or it was to be a new file. A temporary file whose original is gone is
// kept: it may hold the only copy. Any thread; a record belongs to the writer's.

#include "picture/PictureCache.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

class TWriteRecord {
public:
    // Records the write of `temporary` onto `target`; `before` is the target's stamp, or none
    // (invalid) for a new file.
    TWriteRecord(const QByteArray& temporary, const QString& target, const TFileStamp& before);
    // Removes the record.
    ~TWriteRecord();
    TWriteRecord(const TWriteRecord&) = delete;
    TWriteRecord& operator=(const TWriteRecord&) = delete;

    // The folder of the records.
    static QString Folder();

private:
    QByteArray FPath; // the record's file; empty when none was written
};

// Removes what killed writes left behind, as the header says; the number of temporary files
// removed.
int RemoveLeftoverTemporaries(const QDateTime& runStarted);
