// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The dialog that assigns folders to the folder keys Shift+1 to Shift+9: a row a key, with the
// folder's path, a button that chooses it in the desktop's folder dialog and one that clears it.
// The window's thread.

#include <QDialog>
#include <QList>
#include <QStringList>

class QLineEdit;

class TFolderKeysDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int Keys = 9;

    TFolderKeysDialog(const QStringList& folders, QWidget* parent = nullptr);
    // The folders, a key each (empty for none).
    QStringList Folders() const;
    // The field of a key, from 0.
    QLineEdit& Field(int key) const { return *FFields.at(key); }

private:
    void Choose(int key);

    QList<QLineEdit*> FFields;
};
