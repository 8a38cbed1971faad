// SPDX-License-Identifier: GPL-2.0-or-later
#include "help/HelpCommands.h"

#include "app/Host.h"
#include "help/AboutBox.h"
#include "help/ShortcutsWindow.h"

#include <QMainWindow>

THelpCommands::THelpCommands(THost& host)
    : FHost(host)
{
}

THelpCommands::~THelpCommands()
{
    delete FShortcuts;
    delete FAbout;
}

// The last menu, after the edit menu.
TCommandRows THelpCommands::Rows()
{
    const QString help = QStringLiteral("help");
    TCommandRows rows;
    rows.Menus = {
        { .Id = help, .Text = tr("&Yardım"), .Places = { { menus::Bar, 400 } } },
    };
    rows.Commands = {
        { .Id = QStringLiteral("help.shortcuts"), .Text = tr("&Klavye Kısayolları"), .Keys = { Qt::Key_F1 },
            .Run = [this] { ShowShortcuts(); }, .Enabled = [this] { return FTable != nullptr; },
            .Places = { { help, 100 } } },
        { .Id = QStringLiteral("help.about"), .Text = tr("&Hakkında"), .Run = [this] { ShowAbout(); },
            .Places = { { help, 200 } } },
    };
    return rows;
}

void THelpCommands::ShowShortcuts()
{
    if (!FTable)
        return;
    if (!FShortcuts)
        FShortcuts = new TShortcutsWindow(*FTable, &FHost.Window());
    FShortcuts->show();
    FShortcuts->raise();
    FShortcuts->activateWindow();
}

void THelpCommands::ShowAbout()
{
    if (!FAbout)
        FAbout = new TAboutBox(&FHost.Window());
    FAbout->open();
}
