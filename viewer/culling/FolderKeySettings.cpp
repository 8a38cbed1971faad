// SPDX-License-Identifier: GPL-2.0-or-later
#include "culling/FolderKeySettings.h"

#include "app/Settings.h"

#include <QDir>
#include <QSettings>

TFolderKeySettings TFolderKeySettings::Read(const QSettings& store)
{
    TFolderKeySettings s;
    if (store.status() != QSettings::NoError)
        return s;
    const QStringList folders = store.value(QStringLiteral("folderKeys/folders")).toStringList();
    for (int key = 0; key < Keys; ++key) {
        const QString folder = folders.value(key);
        s.Folders[key] = QDir::isAbsolutePath(folder) ? QDir::cleanPath(folder) : QString();
    }
    s.Move = settings::BoolOr(store, "folderKeys/move", false);
    return s;
}

void TFolderKeySettings::Write(QSettings& store) const
{
    store.setValue(QStringLiteral("folderKeys/folders"), Folders);
    store.setValue(QStringLiteral("folderKeys/move"), Move);
}
