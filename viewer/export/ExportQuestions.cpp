// SPDX-License-Identifier: GPL-2.0-or-later
#include "export/ExportQuestions.h"

#include "app/Application.h"
#include "files/SaveOptionsWidget.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Asks for a batch's choices in modal dialogs and reports how the batch goes. Both asking dialogs
// work alike: a local closure named follow hands the current fields to the caller's plan, shows
// the names or problems it gives, and enables OK while the plan is sound. It is connected to the
// edits and also called once before exec, so the first state is checked too. Nothing is stored or
// renamed here; the accepted choice is returned, and nullopt stands for a cancel.
QString Tr(const char* text) { return QCoreApplication::translate("ExportQuestions", text); }

constexpr int PreviewedNames = 3;

// The names a plan gives, the first few, or its problems.
QString PreviewText(const TNamePlan& plan)
{
    // The problems are tested first because an unsound plan can still carry targets: PlanNames
    // appends a target even for a name it refuses.
    if (!plan.Sound())
        return plan.Problems.join(u'\n');
    QStringList names;
    // The type is spelled out for std::min because the constant is an int and size() a qsizetype.
    // Five targets give three names and an ellipsis; three give just the names.
    for (int i = 0; i < std::min<qsizetype>(PreviewedNames, plan.Targets.size()); ++i)
        names.append(QFileInfo(plan.Targets[i]).fileName());
    if (plan.Targets.size() > PreviewedNames)
        names.append(QStringLiteral("…"));
    return names.join(QStringLiteral(", "));
}

// The box is made without a parent, so the caller must add it to a layout of the dialog, which
// then owns and deletes it.
QDialogButtonBox* OkCancel(QDialog& dialog)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    return buttons;
}

class TProgressDialog : public TBatchProgress {
public:
    TProgressDialog(QWidget* parent, const QString& title, int count)
        : FDialog(title, Tr(QT_TRANSLATE_NOOP("ExportQuestions", "Cancel")), 0, count, parent)
    {
        FDialog.setWindowTitle(ApplicationTitle());
        FDialog.setWindowModality(Qt::WindowModal);
        // In milliseconds: a batch expected to end sooner does not flash a dialog.
        FDialog.setMinimumDuration(300);
        // Starts the clock by which QProgressDialog estimates how long the batch will take.
        FDialog.setValue(0);
    }
    bool Step(int done) override
    {
        // Setting the value of a modal progress dialog also processes pending events. That is how
        // a click on Cancel gets through while the window's thread is busy, so the flag is read
        // after it. Other handlers may run inside this call too.
        FDialog.setValue(done);
        return !FDialog.wasCanceled();
    }

private:
    QProgressDialog FDialog;
};

} // namespace

// The dialog lives on the stack and its layouts take over the widgets made with new, so the fields
// can still be read after exec and go away on return.
std::optional<TExportSettings> TDialogExportQuestions::AskExport(int count, const TExportSettings& last, const TPlanner& plan)
{
    QDialog dialog(FParent);
    dialog.setWindowTitle(QCoreApplication::translate("ExportQuestions", "Export %n Picture(s)", nullptr, count));
    auto* folder = new QLineEdit(QDir::toNativeSeparators(last.Folder));
    auto* browse = new QPushButton(Tr(QT_TRANSLATE_NOOP("ExportQuestions", "Browse...")));
    auto* pattern = new QLineEdit(last.Pattern);
    pattern->setToolTip(Tr(QT_TRANSLATE_NOOP("ExportQuestions", "{name}: the file's name, {n}: its number, {date}: the day it was taken")));
    auto* preview = new QLabel;
    preview->setWordWrap(true);
    auto* options = new TSaveOptionsWidget(true, QSize());
    options->SetOptions(last.Options);
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(folder);
    folderRow->addWidget(browse);
    auto* form = new QFormLayout;
    form->addRow(Tr(QT_TRANSLATE_NOOP("ExportQuestions", "Folder:")), folderRow);
    form->addRow(Tr(QT_TRANSLATE_NOOP("ExportQuestions", "Names:")), pattern);
    form->addRow(Tr(QT_TRANSLATE_NOOP("ExportQuestions", "Preview:")), preview);
    QDialogButtonBox* buttons = OkCancel(dialog);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addLayout(form);
    layout->addWidget(options);
    layout->addWidget(buttons);
    // Starts from a copy of the last settings, so that what the dialog does not show, the rename
    // pattern, passes through unchanged. The capture copies the widget pointers, not the widgets,
    // so each call reads the fields as they are now.
    const auto choice = [=] {
        TExportSettings made = last;
        made.Folder = QDir::fromNativeSeparators(folder->text().trimmed());
        made.Pattern = pattern->text();
        made.Options = options->Options();
        return made;
    };
    const auto follow = [=] {
        const TNamePlan names = plan(choice());
        preview->setText(PreviewText(names));
        // The folder is tested apart from the plan: PlanNames takes an empty folder to mean each
        // file's own, so a sound plan does not prove that one was entered.
        buttons->button(QDialogButtonBox::Ok)->setEnabled(names.Sound() && !folder->text().trimmed().isEmpty());
    };
    QObject::connect(folder, &QLineEdit::textChanged, &dialog, follow);
    QObject::connect(pattern, &QLineEdit::textChanged, &dialog, follow);
    // The options are part of the choice the plan is given, so a change to them plans the names
    // again.
    QObject::connect(options, &TSaveOptionsWidget::Changed, &dialog, follow);
    // A cancelled folder dialog returns an empty string and leaves the field alone. A chosen
    // folder goes in through setText, whose textChanged signal runs follow, so no call is needed
    // here.
    QObject::connect(browse, &QPushButton::clicked, &dialog, [&dialog, folder] {
        const QString chosen = QFileDialog::getExistingDirectory(&dialog, Tr(QT_TRANSLATE_NOOP("ExportQuestions", "Export to Folder")), folder->text());
        if (!chosen.isEmpty())
            folder->setText(QDir::toNativeSeparators(chosen));
    });
    // The fields were filled before the signals were connected, so nothing has yet set the preview
    // or the state of OK.
    follow();
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return choice();
}

std::optional<QString> TDialogExportQuestions::AskRenamePattern(const QStringList& files, const QString& last,
    const std::function<TNamePlan(const QString& pattern)>& plan)
{
    QDialog dialog(FParent);
    dialog.setWindowTitle(QCoreApplication::translate("ExportQuestions", "Rename %n File(s)", nullptr, int(files.size())));
    auto* pattern = new QLineEdit(last);
    // Typed over at once, as a new name is.
    pattern->selectAll();
    pattern->setToolTip(Tr(QT_TRANSLATE_NOOP("ExportQuestions", "{name}: the file's name, {n}: its number, {date}: the day it was taken")));
    auto* names = new QListWidget;
    auto* problems = new QLabel;
    problems->setWordWrap(true);
    QDialogButtonBox* buttons = OkCancel(dialog);
    auto* form = new QFormLayout;
    form->addRow(Tr(QT_TRANSLATE_NOOP("ExportQuestions", "Names:")), pattern);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addLayout(form);
    layout->addWidget(names);
    layout->addWidget(problems);
    layout->addWidget(buttons);
    // Targets and problems are shown side by side here, so the user sees which names the refused
    // ones stand among.
    const auto follow = [=] {
        const TNamePlan planned = plan(pattern->text());
        names->clear();
        // Targets are matched to files by position, so the plan must keep the files' order and
        // give no more targets than files. A refused pattern gives none and leaves the list empty.
        // With "{name}-{n}", a.jpg and b.jpg show as a-1.jpg and b-2.jpg.
        for (int i = 0; i < planned.Targets.size(); ++i)
            names->addItem(QStringLiteral("%1  →  %2").arg(QFileInfo(files[i]).fileName(), QFileInfo(planned.Targets[i]).fileName()));
        problems->setText(planned.Problems.join(u'\n'));
        buttons->button(QDialogButtonBox::Ok)->setEnabled(planned.Sound());
    };
    QObject::connect(pattern, &QLineEdit::textChanged, &dialog, follow);
    follow();
    // Taken after the first follow, so the size hint counts the text already filled in; 520 by 380
    // is the least.
    dialog.resize(std::max(dialog.sizeHint().width(), 520), std::max(dialog.sizeHint().height(), 380));
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return pattern->text();
}

std::unique_ptr<TBatchProgress> TDialogExportQuestions::Progress(const QString& title, int count)
{
    return std::make_unique<TProgressDialog>(FParent, title, count);
}

void TDialogExportQuestions::ShowCancelled(const QString& title, const QStringList& done)
{
    QMessageBox box(QMessageBox::Information, ApplicationTitle(), Tr(QT_TRANSLATE_NOOP("ExportQuestions", "%1 was cancelled.")).arg(title), QMessageBox::Ok, FParent);
    box.setInformativeText(done.isEmpty() ? Tr(QT_TRANSLATE_NOOP("ExportQuestions", "Nothing was done yet.")) : Tr(QT_TRANSLATE_NOOP("ExportQuestions", "What was done stays done:")));
    // The names go into the part of the box that opens on demand, so a long list does not stretch
    // it.
    if (!done.isEmpty())
        box.setDetailedText(done.join(u'\n'));
    box.exec();
}
