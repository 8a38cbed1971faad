// SPDX-License-Identifier: GPL-2.0-or-later
#include "culling/FolderKeysDialog.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFolderKeysDialog::TFolderKeysDialog(const QStringList& folders, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(tr("Folder Keys"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("The key copies or moves the photo shown, or those selected, into its folder."), this));
    auto* grid = new QGridLayout;
    for (int key = 0; key < Keys; ++key) {
        const QKeySequence shortcut(Qt::SHIFT | (Qt::Key_1 + key));
        grid->addWidget(new QLabel(shortcut.toString(QKeySequence::NativeText), this), key, 0);
        auto* field = new QLineEdit(QDir::toNativeSeparators(folders.value(key)), this);
        field->setPlaceholderText(tr("No folder"));
        field->setMinimumWidth(320);
        grid->addWidget(field, key, 1);
        auto* choose = new QPushButton(tr("Choose..."), this);
        connect(choose, &QPushButton::clicked, this, [this, key] { Choose(key); });
        grid->addWidget(choose, key, 2);
        auto* clear = new QPushButton(tr("Clear"), this);
        connect(clear, &QPushButton::clicked, field, &QLineEdit::clear);
        grid->addWidget(clear, key, 3);
        FFields.append(field);
    }
    layout->addLayout(grid);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

QStringList TFolderKeysDialog::Folders() const
{
    QStringList folders;
    for (const QLineEdit* field : FFields) {
        const QString text = field->text().trimmed();
        folders.append(text.isEmpty() ? QString() : QDir::cleanPath(QDir::fromNativeSeparators(text)));
    }
    return folders;
}

void TFolderKeysDialog::Choose(int key)
{
    const QString folder = QFileDialog::getExistingDirectory(this, tr("Folder of Shift+%1").arg(key + 1), FFields[key]->text());
    if (!folder.isEmpty())
        FFields[key]->setText(QDir::toNativeSeparators(folder));
}
