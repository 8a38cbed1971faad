// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What the culling commands ask the user: whether to move the folder's rejected photos to the
// trash, and the folders of the folder keys. TCullingDialogs asks with the desktop's dialogs;
// tests give their own answers. The window's thread.

#include <QStringList>
#include <optional>

class QWidget;

class TCullingQuestions {
public:
    virtual ~TCullingQuestions() = default;
    // Whether to move the rejected photos, `count` of them, to the trash.
    virtual bool ConfirmTrashRejected(int count) = 0;
    // The folders of the keys Shift+1 to Shift+9 (empty for none), starting from those given;
    // none to cancel.
    virtual std::optional<QStringList> AskFolderKeys(const QStringList& folders) = 0;
};

class TCullingDialogs : public TCullingQuestions {
public:
    explicit TCullingDialogs(QWidget* parent)
        : FParent(parent)
    {
    }
    bool ConfirmTrashRejected(int count) override;
    std::optional<QStringList> AskFolderKeys(const QStringList& folders) override;

private:
    QWidget* FParent;
};
