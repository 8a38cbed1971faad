// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What the edit commands ask the user: whether to save a changed picture that is left, how to
// save a turn that cannot keep every pixel, whether to save as a new file what its own file
// cannot take, whether to trash or delete files, which files of a RAW+JPEG pair a command takes,
// which folder to copy or move them to, a new name (and whether to give one that is no
// picture's), what to do with a name that is taken, and where and how to save a picture as a
// new file. TDialogQuestions asks with the desktop's dialogs; tests give their own answers. The
// window's thread.

#include "files/FileGroups.h"
#include "files/LosslessTransform.h"
#include "files/SaveAs.h"

#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

enum class TLeaveAnswer : uint8_t { Save, Discard, Cancel };
enum class TNameTakenAnswer : uint8_t { Replace, KeepBoth, Skip, Cancel };
// The commands that ask which files of a RAW+JPEG pair they take.
enum class TPairCommand : uint8_t { Trash, Delete, Copy, Move };
// The part of each pair taken, or none to cancel.
struct TPairAnswer {
    bool Cancelled = false;
    TPairPart Part = TPairPart::Both;
};

struct TSaveAsChoice {
    QString Path;
    TSaveAsOptions Options;
    // A JPEG saved as JPEG keeps its compressed data: turned without loss, not encoded again.
    bool KeepCompressed = false;
};

class TEditQuestions {
public:
    virtual ~TEditQuestions() = default;

    // The picture named has changes not saved. `saveWithoutAsking` comes back true when the user
    // wants such changes saved from now on without the question.
    virtual TLeaveAnswer AskLeave(const QString& name, bool& saveWithoutAsking) = 0;
    // The picture's sides are not whole blocks: the turn as the orientation tag alone (when
    // `tagOnly`), or with the partial edge blocks trimmed; none to cancel.
    virtual std::optional<TEdgePolicy> AskEdges(const QString& name, const TEdgeLoss& loss, bool tagOnly) = 0;
    // Whether to move the files to the trash; `dontAskAgain` comes back true when the user wants
    // no more such questions.
    virtual bool ConfirmTrash(const QStringList& names, bool& dontAskAgain) = 0;
    // Whether to delete the files for good.
    virtual bool ConfirmDelete(const QStringList& names) = 0;
    // Of the files named, `pairs` are photos kept as a RAW file and a JPEG (`other` names the
    // second kind: "JPEG", "HEIF"): whether the command takes both files of each pair, or one of
    // them. For the trash and deleting it is the confirmation too; `dontAskAgain` comes back true
    // when the user wants the trash to ask no more.
    virtual TPairAnswer AskPairPart(TPairCommand command, const QStringList& names, int pairs, const QString& other,
        bool& dontAskAgain) = 0;
    // A folder to copy (or move) files to, the last chosen offered first; empty to cancel.
    virtual QString AskFolder(bool move, const QStringList& recentFolders) = 0;
    // A new name for the file; `problem` says why the name asked for before cannot be used.
    virtual std::optional<QString> AskNewName(const QString& name, const QString& problem) = 0;
    // The new name has no picture extension: whether to rename the picture all the same, though
    // the file will no longer be shown as a picture.
    virtual bool ConfirmNotAPicture(const QString& newName) = 0;
    // The name is taken in the folder a file goes to; `several` when more files go there.
    virtual TNameTakenAnswer AskNameTaken(const QString& path, bool several) = 0;
    // The picture's own file cannot be written (`reason` says why): whether to save the picture
    // as a new file instead.
    virtual bool OfferSaveAs(const QString& reason) = 0;
    // Where and how to save the picture as a new file; `jpegSource` when it is a JPEG whose
    // compressed data can be kept. `defaults` holds the options chosen last.
    virtual std::optional<TSaveAsChoice> AskSaveAs(const QString& suggestedPath, bool jpegSource, const TSaveAsOptions& defaults) = 0;
};

class TDialogQuestions : public TEditQuestions {
public:
    explicit TDialogQuestions(QWidget* parent)
        : FParent(parent)
    {
    }

    TLeaveAnswer AskLeave(const QString& name, bool& saveWithoutAsking) override;
    std::optional<TEdgePolicy> AskEdges(const QString& name, const TEdgeLoss& loss, bool tagOnly) override;
    bool ConfirmTrash(const QStringList& names, bool& dontAskAgain) override;
    bool ConfirmDelete(const QStringList& names) override;
    TPairAnswer AskPairPart(TPairCommand command, const QStringList& names, int pairs, const QString& other,
        bool& dontAskAgain) override;
    QString AskFolder(bool move, const QStringList& recentFolders) override;
    std::optional<QString> AskNewName(const QString& name, const QString& problem) override;
    bool ConfirmNotAPicture(const QString& newName) override;
    TNameTakenAnswer AskNameTaken(const QString& path, bool several) override;
    bool OfferSaveAs(const QString& reason) override;
    std::optional<TSaveAsChoice> AskSaveAs(const QString& suggestedPath, bool jpegSource, const TSaveAsOptions& defaults) override;

private:
    QWidget* FParent;
};
