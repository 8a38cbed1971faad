// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The window's menus, built from the table of commands: the menu bar's menus with their submenus,
// and the context menus of the window's areas, each entry where its row places it, in order, with
// a separator between two sections. A menu about to show asks the rows for their state first, and
// a menu row that gives entries of the moment for them, which replace those it gave before. The
// window's thread.

#include "app/Commands.h"

#include <QList>
#include <QString>
#include <map>

class QAction;
class QMenu;
class QMenuBar;
class QObject;
class QWidget;

class TMenus {
public:
    // Builds every menu of the table, the top-level ones into the bar; menus are the bar's children.
    TMenus(TCommandTable& table, QMenuBar& bar);

    QMenu* Menu(const QString& id) const;
    // The separators made for a menu, in order.
    QList<QAction*> Separators(const QString& id) const;
    // Gives the widget the context menu's entries (it shows them as Qt::ActionsContextMenu).
    void AddContextMenu(const QString& id, QWidget& widget);
    // Every command's keys work in the window, whether its menu shows or not.
    void AddKeysTo(QWidget& window);

private:
    QList<QAction*> Entries(const QString& id, QObject& owner);
    void Fill(QMenu& menu, const TMenuRow& row);

    TCommandTable& FTable;
    QMenuBar& FBar;
    std::map<QString, QMenu*> FMenus;
    std::map<QString, QList<QAction*>> FSeparators;
    std::map<QString, QList<QAction*>> FContextEntries;
    std::map<QString, QList<QAction*>> FFilled; // a menu's entries of the moment
};
