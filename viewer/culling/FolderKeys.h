// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The folder keys: Shift+1 to Shift+9 copy, or move when the user chose so, the photo shown or
// the photos selected in the grid (with the other files of their items) into the folder
// assigned to the key, as the edit commands copy and move: a name taken there is asked about and
// never overwritten, and the step is taken back with undo. Their rows are a submenu of the
// Derecelendir menu with the dialog that assigns the folders; their slice of the settings the
// folders and the choice. The window's thread.

#include "app/Capability.h"
#include "culling/FolderKeySettings.h"

#include <QObject>

class TCullingCommands;
class TEditCommands;
class THost;

class TFolderKeys : public QObject, public TCapability {
    Q_OBJECT
public:
    TFolderKeys(THost& host, TEditCommands& edits, TCullingCommands& culling);

    const TFolderKeySettings& Settings() const { return FSettings; }

    TCommandRows Rows() override;
    void ReadSettings(const QSettings& store) override;
    void WriteSettings(QSettings& store) const override;

private:
    void Put(int key);
    void Assign();

    THost& FHost;
    TEditCommands& FEdits;
    TCullingCommands& FCulling;
    TFolderKeySettings FSettings;
};
