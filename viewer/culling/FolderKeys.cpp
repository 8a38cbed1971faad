// SPDX-License-Identifier: GPL-2.0-or-later
#include "culling/FolderKeys.h"

#include "app/Host.h"
#include "app/Messages.h"
#include "culling/CullingCommands.h"
#include "culling/CullingQuestions.h"
#include "files/EditCommands.h"

#include <QDir>
#include <QFileInfo>

TFolderKeys::TFolderKeys(THost& host, TEditCommands& edits, TCullingCommands& culling)
    : FHost(host)
    , FEdits(edits)
    , FCulling(culling)
{
}

void TFolderKeys::Put(int key)
{
    const QString folder = FSettings.Folders.value(key);
    if (folder.isEmpty())
        return;
    if (!QFileInfo(folder).isDir()) {
        TellWarning(tr("The folder of Shift+%1 is not there: %2").arg(key + 1).arg(QDir::toNativeSeparators(folder)));
        return;
    }
    // The edit commands take each photo's other files (a pair's, the sidecars) with it.
    if (const QStringList targets = FCulling.Targets(); !targets.isEmpty())
        FEdits.PutInFolder(targets, folder, FSettings.Move);
}

void TFolderKeys::Assign()
{
    const std::optional<QStringList> folders = FCulling.Questions().AskFolderKeys(FSettings.Folders);
    if (!folders)
        return;
    for (int key = 0; key < TFolderKeySettings::Keys; ++key)
        FSettings.Folders[key] = folders->value(key);
    FHost.SettingsChanged(*this);
    FHost.StateChanged();
}

TCommandRows TFolderKeys::Rows()
{
    const QString menu = QStringLiteral("culling/folderKeys");
    TCommandRows rows;
    rows.Menus = {
        { .Id = menu, .Text = tr("&Klasör Tuşları"), .Places = { { QStringLiteral("culling"), 600 } } },
    };
    rows.Commands = {
        { .Id = QStringLiteral("folderKeys.assign"), .Text = tr("Klasörleri &Ata..."), .Run = [this] { Assign(); },
            .Places = { { menu, 100 } } },
        { .Id = QStringLiteral("folderKeys.move"), .Text = tr("Kopyalamak Yerine &Taşı"),
            .Run = [this] {
                FSettings.Move = !FSettings.Move;
                FHost.SettingsChanged(*this);
            },
            .Checked = [this] { return FSettings.Move; }, .Places = { { menu, 101 } } },
    };
    for (int key = 0; key < TFolderKeySettings::Keys; ++key)
        rows.Commands.append({ .Id = QStringLiteral("folderKeys.%1").arg(key + 1), .Text = tr("Klasör &%1").arg(key + 1),
            .Keys = { Qt::SHIFT | Qt::Key(Qt::Key_1 + key) }, .Run = [this, key] { Put(key); },
            .Enabled = [this, key] { return !FSettings.Folders.value(key).isEmpty() && !FCulling.Targets().isEmpty(); },
            .Places = { { menu, 200 + key } },
            .Tip = [this, key] { return QDir::toNativeSeparators(FSettings.Folders.value(key)); } });
    return rows;
}

void TFolderKeys::ReadSettings(const QSettings& store) { FSettings = TFolderKeySettings::Read(store); }

void TFolderKeys::WriteSettings(QSettings& store) const { FSettings.Write(store); }
