// SPDX-License-Identifier: GPL-2.0-or-later
#include "files/EditSettings.h"

#include "app/Settings.h"

#include <QSettings>

using namespace settings;

TEditSettings TEditSettings::Read(const QSettings& store)
{
    TEditSettings s;
    if (store.status() != QSettings::NoError)
        return s;
    s.SaveWithoutAsking = BoolOr(store, "edit/saveWithoutAsking", false);
    s.ConfirmTrash = BoolOr(store, "edit/confirmTrash", true);
    s.RecentFolders = FoldersOr(store, "edit/recentFolders", MaxRecentFolders);
    s.SaveQuality = IntOr(store, "edit/saveQuality", s.SaveQuality, 1, 100);
    s.SaveProgressive = BoolOr(store, "edit/saveProgressive", false);
    return s;
}

void TEditSettings::Write(QSettings& store) const
{
    store.setValue(QStringLiteral("edit/saveWithoutAsking"), SaveWithoutAsking);
    store.setValue(QStringLiteral("edit/confirmTrash"), ConfirmTrash);
    store.setValue(QStringLiteral("edit/recentFolders"), RecentFolders);
    store.setValue(QStringLiteral("edit/saveQuality"), SaveQuality);
    store.setValue(QStringLiteral("edit/saveProgressive"), SaveProgressive);
}
