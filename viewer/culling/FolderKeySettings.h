// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The folder keys' slice of the settings: the folder of each of the keys Shift+1 to Shift+9, and
// whether a key moves the photos rather than copying them. Plain values; any thread.

#include <QStringList>

class QSettings;

struct TFolderKeySettings {
    static constexpr int Keys = 9;
    QStringList Folders = QStringList(Keys); // a key each; empty for none
    bool Move = false;

    // Folders that do not exist any more are kept: a disk that is not mounted comes back.
    static TFolderKeySettings Read(const QSettings& store);
    void Write(QSettings& store) const;
    bool operator==(const TFolderKeySettings&) const = default;
};
