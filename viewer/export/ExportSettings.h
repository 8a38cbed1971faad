// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The export's slice of the settings: the options, folder and name pattern of the last export,
// and the last pattern files were renamed by. Plain values; any thread.

#include "files/SaveAs.h"

#include <QString>

class QSettings;

struct TExportSettings {
    TSaveAsOptions Options = DefaultOptions();
    QString Folder;                                       // empty: a folder "export" in the pictures' own
    QString Pattern = QStringLiteral("{name}");           // the exported files' names
    QString RenamePattern = QStringLiteral("{name}-{n}"); // the renamed files' names

    static TSaveAsOptions DefaultOptions();
    static TExportSettings Read(const QSettings& store);
    void Write(QSettings& store) const;
    bool operator==(const TExportSettings&) const = default;
};
