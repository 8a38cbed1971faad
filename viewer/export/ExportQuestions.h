// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What the export's commands ask and show: where, under which names and how the files are
// exported (with a preview of the names), the pattern files are renamed by (with every new name
// shown before anything moves), the progress of a batch, which the user may cancel, and what a
// cancelled batch did. TDialogExportQuestions asks with dialogs; tests answer themselves. The
// window's thread.

#include "export/ExportSettings.h"
#include "export/NamePattern.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

// The progress of a batch the user sees.
class TBatchProgress {
public:
    virtual ~TBatchProgress() = default;
    // `done` steps of the batch are over; false when the user cancelled it.
    virtual bool Step(int done) = 0;
};

class TExportQuestions {
public:
    // The plan a choice gives: the new names, or why they cannot be given.
    using TPlanner = std::function<TNamePlan(const TExportSettings& choice)>;

    virtual ~TExportQuestions() = default;
    // The folder, name pattern and options to export `count` files with, `last` the choice made
    // before; `plan` previews the names. None to cancel.
    virtual std::optional<TExportSettings> AskExport(int count, const TExportSettings& last, const TPlanner& plan) = 0;
    // The pattern to rename the files by, `last` the one used before; `plan` gives the names it
    // makes. None to cancel.
    virtual std::optional<QString> AskRenamePattern(const QStringList& files, const QString& last,
        const std::function<TNamePlan(const QString& pattern)>& plan) = 0;
    // Shows a batch of `count` steps under way.
    virtual std::unique_ptr<TBatchProgress> Progress(const QString& title, int count) = 0;
    // A batch was cancelled: the names of what it did, which stays done.
    virtual void ShowCancelled(const QString& title, const QStringList& done) = 0;
};

class TDialogExportQuestions : public TExportQuestions {
public:
    explicit TDialogExportQuestions(QWidget* parent)
        : FParent(parent)
    {
    }

    std::optional<TExportSettings> AskExport(int count, const TExportSettings& last, const TPlanner& plan) override;
    std::optional<QString> AskRenamePattern(const QStringList& files, const QString& last,
        const std::function<TNamePlan(const QString& pattern)>& plan) override;
    std::unique_ptr<TBatchProgress> Progress(const QString& title, int count) override;
    void ShowCancelled(const QString& title, const QStringList& done) override;

private:
    QWidget* FParent;
};
