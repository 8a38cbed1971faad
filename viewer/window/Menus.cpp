// SPDX-License-Identifier: GPL-2.0-or-later
#include "window/Menus.h"

#include "app/Messages.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>
#include <utility>

// Turns the table's menu rows into QMenus and keeps them by id. The constructor needs two passes:
// the first creates every menu and only then does the second place the entries, because Entries
// looks a submenu up with at(), which throws for one not created yet. Entries serves the menus,
// the bar and the context menus alike. Later, a menu about to show refreshes the table's states,
// and Fill then swaps its entries of the moment.
TMenus::TMenus(TCommandTable& table, QMenuBar& bar)
    : FTable(table)
    , FBar(bar)
{
    for (const TMenuRow& row : table.Menus()) {
        auto* menu = new QMenu(row.Text, &bar);
        menu->setObjectName(row.Id);
        QObject::connect(menu, &QMenu::aboutToShow, &table, [&table] { table.UpdateStates(); });
        // Connected after the refresh of the states, so it runs after it. The row is looked up by
        // its id at each showing, so the slot holds no reference to a row.
        if (row.Items)
            QObject::connect(menu, &QMenu::aboutToShow, menu, [this, menu, id = row.Id] {
                Guarded([&] {
                    if (const TMenuRow* filled = FTable.Menu(id))
                        Fill(*menu, *filled);
                });
            });
        table.SetMenuAction(row.Id, menu->menuAction());
        FMenus.emplace(row.Id, menu);
    }
    for (const TMenuRow& row : table.Menus()) {
        QMenu* menu = FMenus.at(row.Id);
        menu->addActions(Entries(row.Id, *menu));
    }
    bar.addActions(Entries(menus::Bar, bar));
}

QMenu* TMenus::Menu(const QString& id) const
{
    const auto found = FMenus.find(id);
    return found == FMenus.end() ? nullptr : found->second;
}

QList<QAction*> TMenus::Separators(const QString& id) const
{
    const auto found = FSeparators.find(id);
    return found == FSeparators.end() ? QList<QAction*>() : found->second;
}

// The entries of the menu, in order, a separator (owned by `owner`) between sections (the menu
// bar has none); choices of one section are one group, so that they show as choices.
QList<QAction*> TMenus::Entries(const QString& id, QObject& owner)
{
    QList<QAction*> actions;
    int section = -1;
    QActionGroup* choices = nullptr;
    for (const TCommandTable::TEntry& entry : FTable.Entries(id)) {
        // The hundreds of Order are the section: orders 110, 120 and 210 give sections 1, 1 and 2,
        // so one separator stands before the third entry. The -1 at the start keeps a separator
        // from coming first.
        if (section >= 0 && entry.Order / 100 != section && id != menus::Bar) {
            auto* separator = new QAction(&owner);
            separator->setSeparator(true);
            actions.append(separator);
            FSeparators[id].append(separator);
            choices = nullptr;
        }
        section = entry.Order / 100;
        if (entry.Submenu) {
            actions.append(FMenus.at(entry.Submenu->Id)->menuAction());
            continue;
        }
        QAction* action = FTable.Action(entry.Command->Id);
        // An action has at most one group, so one that was grouped for another menu stays there
        // instead of being moved.
        if (entry.Command->Choice && !action->actionGroup()) {
            if (!choices)
                choices = new QActionGroup(&owner);
            choices->addAction(action);
        }
        actions.append(action);
    }
    return actions;
}

// The entries come before the rows placed in the menu; a name's '&' is no access key.
void TMenus::Fill(QMenu& menu, const TMenuRow& row)
{
    // The kept list is emptied before the deletes and before Items() runs, so a throw there leaves
    // no dangling pointers for the next showing.
    for (QAction* old : std::exchange(FFilled[row.Id], {}))
        delete old;
    QList<QAction*> filled;
    for (const TMenuItem& item : row.Items()) {
        auto* action = new QAction(item.Icon, QString(item.Text).replace(u'&', QStringLiteral("&&")), &menu);
        QObject::connect(action, &QAction::triggered, &FTable, [this, run = item.Run] {
            Guarded(run);
            FTable.UpdateStates();
        });
        filled.append(action);
    }
    // Read once the old entries are gone, so it is a placed row or, in an empty menu, null, for
    // which insertActions appends.
    QAction* first = menu.actions().value(0);
    if (!filled.isEmpty() && first) {
        auto* separator = new QAction(&menu);
        separator->setSeparator(true);
        filled.append(separator);
    }
    menu.insertActions(first, filled);
    FFilled[row.Id] = filled;
}

void TMenus::AddContextMenu(const QString& id, QWidget& widget)
{
    // Another build for the same id would append its separators to FSeparators a second time.
    auto found = FContextEntries.find(id);
    if (found == FContextEntries.end()) {
        // Built once, and shared by every widget that shows it.
        found = FContextEntries.emplace(id, Entries(id, FBar)).first;
    }
    widget.setContextMenuPolicy(Qt::ActionsContextMenu);
    widget.addActions(found->second);
}

void TMenus::AddKeysTo(QWidget& window)
{
    for (const TCommand* command : FTable.Commands()) {
        window.addAction(FTable.Action(command->Id));
        if (QAction* keys = FTable.WindowKeysAction(command->Id))
            window.addAction(keys);
    }
}
