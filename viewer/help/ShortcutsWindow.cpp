// SPDX-License-Identifier: GPL-2.0-or-later
#include "help/ShortcutsWindow.h"

#include "app/Commands.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

enum TColumn { clCommand, clKeys, clMenu };

// Two keys may read alike (Return and the keypad's Enter both read "Enter"): each text once.
QString KeysText(const TCommand& command)
{
    QStringList keys;
    for (const QKeySequence& key : command.Keys + command.WindowKeys)
        if (const QString text = key.toString(QKeySequence::NativeText); !keys.contains(text))
            keys.append(text);
    return keys.join(QStringLiteral(", "));
}

// The menus that lead to the command's first place in the menu bar, "Görünüm › Sırala"; empty
// for a command only in context menus.
QString MenuPath(const TCommandTable& table, const TCommand& command)
{
    for (const TPlace& place : command.Places) {
        QStringList path;
        const TMenuRow* menu = table.Menu(place.Menu);
        while (menu) {
            path.prepend(PlainMenuText(menu->Text));
            menu = menu->Places.isEmpty() ? nullptr : table.Menu(menu->Places.first().Menu);
        }
        if (!path.isEmpty())
            return path.join(QStringLiteral(" › "));
    }
    return QString();
}

} // namespace

QString PlainMenuText(const QString& text)
{
    QString plain;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size())
            ++i;
        plain.append(text[i]);
    }
    return plain;
}

TShortcutsWindow::TShortcutsWindow(const TCommandTable& table, QWidget* parent)
    : QDialog(parent)
    , FSearch(new QLineEdit(this))
    , FList(new QTreeWidget(this))
{
    setWindowTitle(tr("Keyboard Shortcuts"));
    FSearch->setPlaceholderText(tr("Search"));
    FSearch->setClearButtonEnabled(true);
    FList->setHeaderLabels({ tr("Command"), tr("Keys"), tr("Menu") });
    FList->setRootIsDecorated(false);
    FList->setSelectionMode(QAbstractItemView::NoSelection);
    FList->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FSearch);
    layout->addWidget(FList);
    layout->addWidget(buttons);
    connect(FSearch, &QLineEdit::textChanged, this, [this](const QString& text) { Filter(text); });
    Fill(table);
    resize(560, 520);
}

void TShortcutsWindow::Fill(const TCommandTable& table)
{
    for (const TCommand* command : table.Commands()) {
        auto* item = new QTreeWidgetItem(FList);
        item->setText(clCommand, PlainMenuText(command->Text));
        item->setText(clKeys, KeysText(*command));
        item->setText(clMenu, MenuPath(table, *command));
    }
}

// A text finds the commands whose text or menu holds it, and those with a key it names: whole
// ("F1" is not "F11"), or up to one of its modifiers ("Ctrl+Shift" finds Ctrl+Shift+S, "Ctrl+P"
// does not find Ctrl+PgDown).
void TShortcutsWindow::Filter(const QString& text)
{
    const QString wanted = text.trimmed();
    const auto namesKey = [&](const QString& keys) {
        for (const QString& key : keys.split(QStringLiteral(", "), Qt::SkipEmptyParts))
            if (key.startsWith(wanted, Qt::CaseInsensitive)
                && (key.size() == wanted.size() || key[wanted.size()] == u'+' || wanted.endsWith(u'+')))
                return true;
        return false;
    };
    for (int row = 0; row < FList->topLevelItemCount(); ++row) {
        QTreeWidgetItem* item = FList->topLevelItem(row);
        const bool matches = wanted.isEmpty() || item->text(clCommand).contains(wanted, Qt::CaseInsensitive)
            || item->text(clMenu).contains(wanted, Qt::CaseInsensitive) || namesKey(item->text(clKeys));
        item->setHidden(!matches);
    }
}

QStringList TShortcutsWindow::Shown() const
{
    QStringList texts;
    for (int row = 0; row < FList->topLevelItemCount(); ++row)
        if (!FList->topLevelItem(row)->isHidden())
            texts.append(FList->topLevelItem(row)->text(clCommand));
    return texts;
}
