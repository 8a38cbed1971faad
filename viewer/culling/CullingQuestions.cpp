// SPDX-License-Identifier: GPL-2.0-or-later
#include "culling/CullingQuestions.h"

#include "app/Application.h"
#include "culling/FolderKeysDialog.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("CullingQuestions", text); }

} // namespace

bool TCullingDialogs::ConfirmTrashRejected(int count)
{
    QMessageBox box(QMessageBox::Question, ApplicationTitle(),
        QCoreApplication::translate("CullingQuestions", "Move the %n rejected photo(s) of this folder to the trash?", nullptr, count),
        QMessageBox::Cancel, FParent);
    QPushButton* trash = box.addButton(Tr(QT_TRANSLATE_NOOP("CullingQuestions", "Move to Trash")), QMessageBox::AcceptRole);
    box.setDefaultButton(trash);
    box.exec();
    return box.clickedButton() == trash;
}

std::optional<QStringList> TCullingDialogs::AskFolderKeys(const QStringList& folders)
{
    TFolderKeysDialog dialog(folders, FParent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.Folders();
}
