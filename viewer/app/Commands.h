// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The window's commands as rows of a table. Each capability declares its rows: an id, the text
// with its access key, the keys, what the command does, when it can run and when it is checked,
// and the places that show it (menus, submenus and context menus, each at an order). The table
// makes one action of each row and sets its state from the row; the window builds its menus from
// the places (TMenuBuilder) and lists every row in its shortcut window.
//
// Orders count within a menu; the hundreds are sections, with a separator between two sections.
// Menus are rows too (TMenuRow): a top-level menu is placed in the menu bar, whose id is empty. A
// menu whose entries depend on the moment (the applications that open the picture shown) gives
// them as it is about to show, before the rows placed in it.
// The window's thread.

#include <QIcon>
#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class QAction;

// The menus that are not submenus of another: the menu bar and the context menus.
namespace menus {
inline const QString Bar;
inline const QString PictureArea = QStringLiteral("context/picture");
inline const QString Grid = QStringLiteral("context/grid");
} // namespace menus

// Rows are written with designated initializers, naming only what they have.
struct TPlace {
    QString Menu {}; // the id of a menu row, or one of menus::
    int Order = 0;   // within the menu: sections of a hundred, separators between them
};

struct TCommand {
    QString Id {};                     // unique, "capability.command"
    QString Text {};                   // translated, with its access key
    QList<QKeySequence> Keys {};       // the first shows beside the menu item
    // Keys that work anywhere in the window but are not shown beside the menu item.
    QList<QKeySequence> WindowKeys {};
    std::function<void()> Run {};
    std::function<bool()> Enabled {};  // none: always
    std::function<bool()> Checked {};  // none: the command is not checkable
    bool Choice = false;               // one of a group of choices (a radio item), with Checked
    QList<TPlace> Places {};
    std::function<QString()> Tip {};   // what the status bar says of it; none for nothing
};

// An entry of a menu filled as it is about to show: a name (no access key), its icon, what it does.
struct TMenuItem {
    QString Text {};
    QIcon Icon {};
    std::function<void()> Run {};
};

struct TMenuRow {
    QString Id {}; // "view/sort"
    QString Text {};
    QList<TPlace> Places {};
    // Asked each time the menu is about to show; its entries come first, a separator after them.
    std::function<QList<TMenuItem>()> Items {};
    std::function<bool()> Enabled {}; // none: always
};

// What a capability brings to the table.
struct TCommandRows {
    QList<TMenuRow> Menus {};
    QList<TCommand> Commands {};
};

class TCommandTable : public QObject {
public:
    explicit TCommandTable(QObject* parent = nullptr);
    ~TCommandTable() override;

    // Adds a capability's rows, each command an action whose triggering runs it (what it raises is
    // told as an error) and then updates every action's state. Raises Exception for an id or a key
    // that another row has already. The states are set first by UpdateStates.
    void Add(TCommandRows rows);

    QAction* Action(const QString& id) const;
    const TCommand* Command(const QString& id) const;
    // Every command, in the order added.
    QList<const TCommand*> Commands() const;
    const QList<TMenuRow>& Menus() const { return FMenus; }
    const TMenuRow* Menu(const QString& id) const;
    // The actions of the window keys of a command (none for a command without).
    QAction* WindowKeysAction(const QString& id) const;

    // What a menu holds, in order: commands and submenus, each with its order.
    struct TEntry {
        int Order = 0;
        const TCommand* Command = nullptr;
        const TMenuRow* Submenu = nullptr;
    };
    QList<TEntry> Entries(const QString& menu) const;

    // The action that opens a menu row's menu, whose enabled state UpdateStates sets from the row.
    void SetMenuAction(const QString& id, QAction* action);

    // Sets every action's enabled and checked state from its row.
    void UpdateStates();

private:
    struct TRow {
        TCommand Command;
        QAction* Action = nullptr;
        QAction* WindowKeys = nullptr;
    };
    void Check(const TCommand& command) const;
    void UpdateState(const TRow& row);

    std::vector<std::unique_ptr<TRow>> FRows;
    std::map<QString, TRow*> FById;
    QList<TMenuRow> FMenus;
    std::map<QString, QPointer<QAction>> FMenuActions;
};
