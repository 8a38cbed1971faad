// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The help menu: the window that lists every command with its keys (F1), and the about box with
// the program's version, its licence and the libraries it runs on. The window's thread.

#include "app/Capability.h"

#include <QObject>
#include <QPointer>

#include "help/AboutBox.h"
#include "help/ShortcutsWindow.h"

class THost;

class THelpCommands : public QObject, public TCapability {
    Q_OBJECT
public:
    explicit THelpCommands(THost& host);
    ~THelpCommands() override;

    // The table whose commands the shortcut window lists.
    void SetTable(const TCommandTable& table) { FTable = &table; }
    // Shows the window (or raises it when it shows already); none before it was shown.
    void ShowShortcuts();
    TShortcutsWindow* Shortcuts() const { return FShortcuts; }
    void ShowAbout();
    TAboutBox* About() const { return FAbout; }

    TCommandRows Rows() override;
    void ReadSettings(const QSettings&) override {}
    void WriteSettings(QSettings&) const override {}

private:
    THost& FHost;
    const TCommandTable* FTable = nullptr;
    QPointer<TShortcutsWindow> FShortcuts;
    QPointer<TAboutBox> FAbout;
};
