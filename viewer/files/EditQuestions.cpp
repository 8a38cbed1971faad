// SPDX-License-Identifier: GPL-2.0-or-later
#include "files/EditQuestions.h"

#include "app/Application.h"
#include "window/Dialogs.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QUrl>
#include <QVBoxLayout>

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("EditQuestions", text); }

// The names in a question: the file's own, or how many files there are.
QString NamesText(const QStringList& names)
{
    return names.size() == 1 ? QStringLiteral("“%1”").arg(names.first())
                             : Tr(QT_TRANSLATE_NOOP("EditQuestions", "%1 files")).arg(names.size());
}

// The JPEG options of a picture saved as a new file.
bool AskJpegOptions(QWidget* parent, bool jpegSource, TSaveAsChoice& choice)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(Tr(QT_TRANSLATE_NOOP("EditQuestions", "JPEG Options")));
    auto* form = new QFormLayout;
    auto* keep = new QCheckBox(Tr(QT_TRANSLATE_NOOP("EditQuestions", "Keep the compressed data (no loss)")));
    auto* quality = new QSpinBox;
    quality->setRange(1, 100);
    quality->setValue(choice.Options.Quality);
    auto* progressive = new QCheckBox(Tr(QT_TRANSLATE_NOOP("EditQuestions", "Progressive")));
    progressive->setChecked(choice.Options.Progressive);
    auto* gray = new QCheckBox(Tr(QT_TRANSLATE_NOOP("EditQuestions", "Grayscale")));
    gray->setChecked(choice.Options.Grayscale);
    if (jpegSource) {
        keep->setChecked(true);
        form->addRow(keep);
    }
    form->addRow(Tr(QT_TRANSLATE_NOOP("EditQuestions", "Quality:")), quality);
    form->addRow(progressive);
    form->addRow(gray);
    const auto follow = [=] {
        for (QWidget* option : { static_cast<QWidget*>(quality), static_cast<QWidget*>(progressive), static_cast<QWidget*>(gray) })
            option->setEnabled(!keep->isChecked());
    };
    QObject::connect(keep, &QCheckBox::toggled, &dialog, follow);
    follow();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addLayout(form);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    choice.KeepCompressed = jpegSource && keep->isChecked();
    choice.Options.Quality = quality->value();
    choice.Options.Progressive = progressive->isChecked();
    choice.Options.Grayscale = gray->isChecked();
    return true;
}

} // namespace

TLeaveAnswer TDialogQuestions::AskLeave(const QString& name, bool& saveWithoutAsking)
{
    QMessageBox box(QMessageBox::Question, ApplicationTitle(),
        Tr(QT_TRANSLATE_NOOP("EditQuestions", "“%1” has changes that are not saved.")).arg(name), QMessageBox::NoButton, FParent);
    QPushButton* save = box.addButton(Tr(QT_TRANSLATE_NOOP("EditQuestions", "Kaydet")), QMessageBox::AcceptRole);
    QPushButton* discard = box.addButton(Tr(QT_TRANSLATE_NOOP("EditQuestions", "Kaydetme")), QMessageBox::DestructiveRole);
    box.addButton(Tr(QT_TRANSLATE_NOOP("EditQuestions", "İptal")), QMessageBox::RejectRole);
    box.setDefaultButton(save);
    auto* always = new QCheckBox(Tr(QT_TRANSLATE_NOOP("EditQuestions", "From now on, save changes without asking")));
    box.setCheckBox(always);
    box.exec();
    if (box.clickedButton() == save) {
        saveWithoutAsking = always->isChecked();
        return TLeaveAnswer::Save;
    }
    return box.clickedButton() == discard ? TLeaveAnswer::Discard : TLeaveAnswer::Cancel;
}

std::optional<TEdgePolicy> TDialogQuestions::AskEdges(const QString& name, const TEdgeLoss& loss, bool tagOnly)
{
    QMessageBox box(QMessageBox::Question, ApplicationTitle(),
        Tr(QT_TRANSLATE_NOOP("EditQuestions", "The sides of “%1” are not whole blocks of pixels, so its pixels cannot be "
                                              "turned without loss."))
            .arg(name),
        QMessageBox::Cancel, FParent);
    QPushButton* tag = nullptr;
    if (tagOnly) {
        tag = box.addButton(Tr(QT_TRANSLATE_NOOP("EditQuestions", "Turn by the Orientation Tag")), QMessageBox::AcceptRole);
        box.setInformativeText(Tr(QT_TRANSLATE_NOOP("EditQuestions",
            "The orientation tag turns it without loss in every current viewer. Trimming drops %1 columns "
            "and %2 rows of pixels at the edges.")).arg(loss.Columns).arg(loss.Rows));
    } else {
        box.setInformativeText(Tr(QT_TRANSLATE_NOOP("EditQuestions", "Trimming drops %1 columns and %2 rows of pixels at the edges."))
                                   .arg(loss.Columns)
                                   .arg(loss.Rows));
    }
    QPushButton* trim = box.addButton(Tr(QT_TRANSLATE_NOOP("EditQuestions", "Trim the Edges")), QMessageBox::DestructiveRole);
    box.setDefaultButton(tag ? tag : trim);
    box.exec();
    if (tag && box.clickedButton() == tag)
        return TEdgePolicy::TagOnly;
    if (box.clickedButton() == trim)
        return TEdgePolicy::Trim;
    return std::nullopt;
}

bool TDialogQuestions::ConfirmTrash(const QStringList& names, bool& dontAskAgain)
{
    QMessageBox box(QMessageBox::Question, ApplicationTitle(),
        Tr(QT_TRANSLATE_NOOP("EditQuestions", "Move %1 to the trash?")).arg(NamesText(names)), QMessageBox::Cancel, FParent);
    QPushButton* trash = box.addButton(Tr(QT_TRANSLATE_NOOP("EditQuestions", "Move to Trash")), QMessageBox::AcceptRole);
    box.setDefaultButton(trash);
    auto* never = new QCheckBox(Tr(QT_TRANSLATE_NOOP("EditQuestions", "Do not ask again")));
    box.setCheckBox(never);
    box.exec();
    const bool yes = box.clickedButton() == trash;
    dontAskAgain = yes && never->isChecked();
    return yes;
}

bool TDialogQuestions::ConfirmDelete(const QStringList& names)
{
    QMessageBox box(QMessageBox::Warning, ApplicationTitle(),
        Tr(QT_TRANSLATE_NOOP("EditQuestions", "Delete %1 for good? It cannot be brought back.")).arg(NamesText(names)),
        QMessageBox::Cancel, FParent);
    QPushButton* remove = box.addButton(Tr(QT_TRANSLATE_NOOP("EditQuestions", "Delete")), QMessageBox::DestructiveRole);
    box.setDefaultButton(QMessageBox::Cancel);
    box.exec();
    return box.clickedButton() == remove;
}

TPairAnswer TDialogQuestions::AskPairPart(TPairCommand command, const QStringList& names, int pairs, const QString& other,
    bool& dontAskAgain)
{
    const QString what = NamesText(names);
    QString question;
    switch (command) {
    case TPairCommand::Trash: question = Tr(QT_TRANSLATE_NOOP("EditQuestions", "Move %1 to the trash?")).arg(what); break;
    case TPairCommand::Delete:
        question = Tr(QT_TRANSLATE_NOOP("EditQuestions", "Delete %1 for good? It cannot be brought back.")).arg(what);
        break;
    case TPairCommand::Copy: question = Tr(QT_TRANSLATE_NOOP("EditQuestions", "Which files of %1 to copy?")).arg(what); break;
    case TPairCommand::Move: question = Tr(QT_TRANSLATE_NOOP("EditQuestions", "Which files of %1 to move?")).arg(what); break;
    }
    const bool remove = command == TPairCommand::Delete;
    QMessageBox box(remove ? QMessageBox::Warning : QMessageBox::Question, ApplicationTitle(), question, QMessageBox::NoButton, FParent);
    box.setInformativeText(names.size() == 1
            ? Tr(QT_TRANSLATE_NOOP("EditQuestions", "The photo is kept as a RAW file and a %1 file.")).arg(other)
            : QCoreApplication::translate("EditQuestions", "%n of them are kept as a RAW file and a %1 file.", nullptr, pairs).arg(other));
    QPushButton* both = box.addButton(Tr(QT_TRANSLATE_NOOP("EditQuestions", "Her ikisi")), remove ? QMessageBox::DestructiveRole : QMessageBox::AcceptRole);
    QPushButton* raw = box.addButton(Tr(QT_TRANSLATE_NOOP("EditQuestions", "Yalnızca RAW")), QMessageBox::ActionRole);
    QPushButton* rest = box.addButton(Tr(QT_TRANSLATE_NOOP("EditQuestions", "Yalnızca %1")).arg(other), QMessageBox::ActionRole);
    QPushButton* cancel = box.addButton(Tr(QT_TRANSLATE_NOOP("EditQuestions", "İptal")), QMessageBox::RejectRole);
    box.setDefaultButton(remove ? cancel : both);
    QCheckBox* never = nullptr;
    if (command == TPairCommand::Trash) {
        never = new QCheckBox(Tr(QT_TRANSLATE_NOOP("EditQuestions", "Do not ask again")));
        box.setCheckBox(never);
    }
    box.exec();
    TPairAnswer answer;
    if (box.clickedButton() == both)
        answer.Part = TPairPart::Both;
    else if (box.clickedButton() == raw)
        answer.Part = TPairPart::Raw;
    else if (box.clickedButton() == rest)
        answer.Part = TPairPart::Other;
    else
        answer.Cancelled = true;
    dontAskAgain = !answer.Cancelled && never && never->isChecked();
    return answer;
}

bool TDialogQuestions::OfferSaveAs(const QString& reason)
{
    QMessageBox box(QMessageBox::Warning, ApplicationTitle(),
        reason + QStringLiteral("\n\n") + Tr(QT_TRANSLATE_NOOP("EditQuestions", "Save the picture as a new file instead?")),
        QMessageBox::Cancel, FParent);
    QPushButton* saveAs = box.addButton(Tr(QT_TRANSLATE_NOOP("EditQuestions", "Save As...")), QMessageBox::AcceptRole);
    box.setDefaultButton(saveAs);
    box.exec();
    return box.clickedButton() == saveAs;
}

QString TDialogQuestions::AskFolder(bool move, const QStringList& recentFolders)
{
    QFileDialog dialog(FParent, move ? Tr(QT_TRANSLATE_NOOP("EditQuestions", "Move to Folder"))
                                     : Tr(QT_TRANSLATE_NOOP("EditQuestions", "Copy to Folder")));
    PrepareFileDialog(dialog);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    if (!recentFolders.isEmpty())
        dialog.setDirectory(recentFolders.first());
    // The folders chosen last, in the side bar, under the desktop's usual places.
    QList<QUrl> places = dialog.sidebarUrls();
    for (const QString& folder : recentFolders)
        if (QFileInfo(folder).isDir() && !places.contains(QUrl::fromLocalFile(folder)))
            places.append(QUrl::fromLocalFile(folder));
    dialog.setSidebarUrls(places);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    return dialog.selectedFiles().value(0);
}

std::optional<QString> TDialogQuestions::AskNewName(const QString& name, const QString& problem)
{
    QInputDialog dialog(FParent);
    dialog.setWindowTitle(Tr(QT_TRANSLATE_NOOP("EditQuestions", "Rename")));
    dialog.setLabelText(problem.isEmpty() ? Tr(QT_TRANSLATE_NOOP("EditQuestions", "New name:"))
                                          : Tr(QT_TRANSLATE_NOOP("EditQuestions", "%1. New name:")).arg(problem));
    dialog.setTextValue(name);
    // The name without its extension is selected, to be typed over.
    if (auto* edit = dialog.findChild<QLineEdit*>()) {
        const qsizetype dot = name.lastIndexOf(u'.');
        QMetaObject::invokeMethod(edit, [edit, length = dot > 0 ? dot : name.size()] { edit->setSelection(0, int(length)); },
            Qt::QueuedConnection);
    }
    dialog.resize(std::max(dialog.sizeHint().width(), 420), dialog.sizeHint().height());
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

bool TDialogQuestions::ConfirmNotAPicture(const QString& newName)
{
    QMessageBox box(QMessageBox::Question, ApplicationTitle(),
        Tr(QT_TRANSLATE_NOOP("EditQuestions", "“%1” has no picture extension.")).arg(newName), QMessageBox::Cancel, FParent);
    box.setInformativeText(Tr(QT_TRANSLATE_NOOP("EditQuestions", "The file will no longer be shown as a picture.")));
    QPushButton* rename = box.addButton(Tr(QT_TRANSLATE_NOOP("EditQuestions", "Rename")), QMessageBox::AcceptRole);
    box.setDefaultButton(QMessageBox::Cancel);
    box.exec();
    return box.clickedButton() == rename;
}

TNameTakenAnswer TDialogQuestions::AskNameTaken(const QString& path, bool several)
{
    const QFileInfo file(path);
    QMessageBox box(QMessageBox::Question, ApplicationTitle(),
        Tr(QT_TRANSLATE_NOOP("EditQuestions", "“%1” already exists in “%2”.")).arg(file.fileName(), QDir::toNativeSeparators(file.path())),
        QMessageBox::Cancel, FParent);
    box.setInformativeText(Tr(QT_TRANSLATE_NOOP("EditQuestions", "Replacing it moves the existing file to the trash.")));
    QPushButton* both = box.addButton(Tr(QT_TRANSLATE_NOOP("EditQuestions", "Keep Both")), QMessageBox::AcceptRole);
    QPushButton* replace = box.addButton(Tr(QT_TRANSLATE_NOOP("EditQuestions", "Replace")), QMessageBox::DestructiveRole);
    QPushButton* skip = several ? box.addButton(Tr(QT_TRANSLATE_NOOP("EditQuestions", "Skip")), QMessageBox::NoRole) : nullptr;
    box.setDefaultButton(both);
    box.exec();
    if (box.clickedButton() == both)
        return TNameTakenAnswer::KeepBoth;
    if (box.clickedButton() == replace)
        return TNameTakenAnswer::Replace;
    if (skip && box.clickedButton() == skip)
        return TNameTakenAnswer::Skip;
    return TNameTakenAnswer::Cancel;
}

std::optional<TSaveAsChoice> TDialogQuestions::AskSaveAs(const QString& suggestedPath, bool jpegSource, const TSaveAsOptions& defaults)
{
    QFileDialog dialog(FParent, Tr(QT_TRANSLATE_NOOP("EditQuestions", "Save As")));
    PrepareFileDialog(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    const QStringList filters { Tr(QT_TRANSLATE_NOOP("EditQuestions", "JPEG Image File (*.jpg *.jpeg)")),
        Tr(QT_TRANSLATE_NOOP("EditQuestions", "PNG Image File (*.png)")), Tr(QT_TRANSLATE_NOOP("EditQuestions", "Bitmaps (*.bmp)")) };
    dialog.setNameFilters(filters);
    const TSaveFormat suggested = SaveFormatOf(suggestedPath).value_or(TSaveFormat::Png);
    dialog.selectNameFilter(filters[int(suggested)]);
    dialog.setDefaultSuffix(ExtensionOf(suggested));
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&](const QString& filter) {
        dialog.setDefaultSuffix(ExtensionOf(static_cast<TSaveFormat>(std::max(0, int(filters.indexOf(filter))))));
    });
    dialog.selectFile(suggestedPath);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    TSaveAsChoice choice;
    choice.Path = dialog.selectedFiles().first();
    choice.Options = defaults;
    choice.Options.Format = SaveFormatOf(choice.Path).value_or(
        static_cast<TSaveFormat>(std::max(0, int(filters.indexOf(dialog.selectedNameFilter())))));
    if (choice.Options.Format == TSaveFormat::Jpeg && !AskJpegOptions(FParent, jpegSource, choice))
        return std::nullopt;
    return choice;
}
