// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The hand-off to the desktop, in the file menu and the picture area's and the grid's context
// menus: Open With (a submenu of the applications for the files' type, the desktop's default
// first, filled as it opens, and a chooser of every application that opens files), Show in
// Folder (the file manager's window of the folder, the files selected) and Set as Desktop
// Background. They act on the grid's selection while the grid shows, else on the picture shown.
// Nothing of it is kept in the settings. The window's thread.

#include "app/Capability.h"
#include "desktop/Applications.h"

#include <QDBusConnection>
#include <QObject>
#include <functional>
#include <memory>

class THost;
class TWallpaper;

class TDesktopCommands : public QObject, public TCapability {
    Q_OBJECT
public:
    // The session bus, asked for when a command first needs it.
    using TBus = std::function<QDBusConnection()>;

    // `ownId` is this program's desktop entry, which Open With does not offer.
    TDesktopCommands(THost& host, TBus bus, QString ownId);
    ~TDesktopCommands() override;

    // The applications the submenu offers for the files the commands act on now.
    QList<TDesktopApplication> Offered() const;
    // Chooses an application in the chooser and opens the files with it.
    void ChooseApplication();
    void ShowInFolder();
    void SetWallpaper();

    TCommandRows Rows() override;
    void ReadSettings(const QSettings&) override {}
    void WriteSettings(QSettings&) const override {}

private:
    QList<TMenuItem> OpenWithItems() const;
    QDBusConnection Bus();
    // The portal's name of the window, for the dialogs it shows over it.
    QString ParentWindow() const;

    THost& FHost;
    TBus FBus;
    QString FOwnId;
    std::unique_ptr<QDBusConnection> FConnection;
    std::unique_ptr<TWallpaper> FWallpaper;
};
