// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The edit commands' slice of the settings: whether a change is saved without a question and the
// trash asks first, the folders files went to, the options of the last picture saved as a new
// file. Plain values; any thread.

#include <QStringList>

class QSettings;

struct TEditSettings {
    bool SaveWithoutAsking = false; // a changed picture left is saved without the question
    bool ConfirmTrash = true;       // moving files to the trash asks first
    QStringList RecentFolders;      // folders files were copied or moved to, the last first
    int SaveQuality = 90;           // the JPEG options of the last picture saved as a new file
    bool SaveProgressive = false;

    static constexpr int MaxRecentFolders = 8;

    static TEditSettings Read(const QSettings& store);
    void Write(QSettings& store) const;
    bool operator==(const TEditSettings&) const = default;
};
