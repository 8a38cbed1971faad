// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The window that lists every command of the table with its keys and the menu that holds it, in
// the user's language, and finds commands by any part of their text, keys or menu as the user
// types. It is not modal: it may stay open beside the picture. The window's thread.

#include <QDialog>

class QLineEdit;
class QTreeWidget;
class TCommandTable;

class TShortcutsWindow : public QDialog {
    Q_OBJECT
public:
    TShortcutsWindow(const TCommandTable& table, QWidget* parent);

    QLineEdit& Search() const { return *FSearch; }
    QTreeWidget& List() const { return *FList; }
    // The commands' texts the list shows now, in order.
    QStringList Shown() const;

private:
    void Fill(const TCommandTable& table);
    void Filter(const QString& text);

    QLineEdit* FSearch;
    QTreeWidget* FList;
};

// A menu text without its access key: "&Aç..." is "Aç...", "A && B" is "A & B".
QString PlainMenuText(const QString& text);
