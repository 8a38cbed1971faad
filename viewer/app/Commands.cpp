// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/Commands.h"

#include "app/Messages.h"
#include "Exceptions.h"

#include <QAction>
#include <algorithm>

TCommandTable::TCommandTable(QObject* parent)
    : QObject(parent)
{
}

TCommandTable::~TCommandTable() = default;

// Each id once, each key once in the whole table: a key bound twice would run neither.
void TCommandTable::Check(const TCommand& command) const
{
    if (command.Id.isEmpty() || FById.count(command.Id) || Menu(command.Id))
        throw Exception(QStringLiteral("The command id \"%1\" is empty or taken").arg(command.Id));
    for (const auto& row : FRows)
        for (const QKeySequence& key : command.Keys + command.WindowKeys)
            if (row->Command.Keys.contains(key) || row->Command.WindowKeys.contains(key))
                throw Exception(QStringLiteral("The key %1 of \"%2\" is \"%3\"'s already")
                                    .arg(key.toString(QKeySequence::PortableText), command.Id, row->Command.Id));
}

void TCommandTable::Add(TCommandRows rows)
{
    for (TMenuRow& menu : rows.Menus) {
        if (menu.Id.isEmpty() || Menu(menu.Id) || FById.count(menu.Id))
            throw Exception(QStringLiteral("The menu id \"%1\" is empty or taken").arg(menu.Id));
        FMenus.append(std::move(menu));
    }
    for (TCommand& command : rows.Commands) {
        Check(command);
        auto row = std::make_unique<TRow>();
        row->Command = std::move(command);
        const TCommand& c = row->Command;
        row->Action = new QAction(c.Text, this);
        row->Action->setObjectName(c.Id);
        row->Action->setShortcuts(c.Keys);
        row->Action->setCheckable(bool(c.Checked));
        const auto run = [this, &c] {
            Guarded(c.Run);
            UpdateStates();
        };
        connect(row->Action, &QAction::triggered, this, run);
        if (!c.WindowKeys.isEmpty()) {
            row->WindowKeys = new QAction(this);
            row->WindowKeys->setShortcuts(c.WindowKeys);
            connect(row->WindowKeys, &QAction::triggered, this, run);
        }
        FById.emplace(c.Id, row.get());
        FRows.push_back(std::move(row));
    }
}

QAction* TCommandTable::Action(const QString& id) const
{
    const auto found = FById.find(id);
    return found == FById.end() ? nullptr : found->second->Action;
}

QAction* TCommandTable::WindowKeysAction(const QString& id) const
{
    const auto found = FById.find(id);
    return found == FById.end() ? nullptr : found->second->WindowKeys;
}

const TCommand* TCommandTable::Command(const QString& id) const
{
    const auto found = FById.find(id);
    return found == FById.end() ? nullptr : &found->second->Command;
}

QList<const TCommand*> TCommandTable::Commands() const
{
    QList<const TCommand*> commands;
    for (const auto& row : FRows)
        commands.append(&row->Command);
    return commands;
}

const TMenuRow* TCommandTable::Menu(const QString& id) const
{
    const auto found = std::find_if(FMenus.begin(), FMenus.end(), [&](const TMenuRow& menu) { return menu.Id == id; });
    return found == FMenus.end() ? nullptr : &*found;
}

QList<TCommandTable::TEntry> TCommandTable::Entries(const QString& menu) const
{
    QList<TEntry> entries;
    for (const TMenuRow& submenu : FMenus)
        for (const TPlace& place : submenu.Places)
            if (place.Menu == menu)
                entries.append({ place.Order, nullptr, &submenu });
    for (const auto& row : FRows)
        for (const TPlace& place : row->Command.Places)
            if (place.Menu == menu)
                entries.append({ place.Order, &row->Command, nullptr });
    std::stable_sort(entries.begin(), entries.end(), [](const TEntry& a, const TEntry& b) { return a.Order < b.Order; });
    return entries;
}

void TCommandTable::UpdateState(const TRow& row)
{
    const TCommand& c = row.Command;
    const bool enabled = !c.Enabled || c.Enabled();
    row.Action->setEnabled(enabled);
    if (row.WindowKeys)
        row.WindowKeys->setEnabled(enabled);
    if (c.Checked)
        row.Action->setChecked(c.Checked());
    if (c.Tip)
        row.Action->setStatusTip(c.Tip());
}

void TCommandTable::SetMenuAction(const QString& id, QAction* action) { FMenuActions[id] = action; }

void TCommandTable::UpdateStates()
{
    for (const auto& row : FRows)
        UpdateState(*row);
    for (const TMenuRow& menu : FMenus) {
        const auto bound = FMenuActions.find(menu.Id);
        if (menu.Enabled && bound != FMenuActions.end() && bound->second)
            bound->second->setEnabled(menu.Enabled());
    }
}
