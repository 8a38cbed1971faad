// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The edit menu and what its commands do: taking back, turning and mirroring, saving, the
// clipboard, and the commands on files: renaming, copying and moving to a folder, the trash and
// deleting for good. They act on the picture shown, and while the grid is shown on the
// thumbnails selected in it (turning, which then changes the files at once, copying, moving, the
// trash, deleting) or its current one (renaming, copying the path). The commands on files take a
// photo's files together: the other file of its RAW+JPEG pair (asking, but for renaming, whether
// to take both or one) and its XMP sidecars; a failure leaves a photo's files as they were, and
// taking back brings them all back. Nothing replaces or removes a file the user did not name: a
// taken name is asked about, and a file replaced goes to the trash. Its rows are the edit menu
// and parts of the context menus; the window asks it before a changed picture gives way to
// another. The window's thread.

#include "app/Capability.h"
#include "files/EditSettings.h"
#include "files/FileGroups.h"
#include "files/GroupActions.h"
#include "files/PictureEditor.h"
#include "files/SaveAs.h"

#include <QObject>
#include <QStringList>
#include <memory>
#include <optional>

class TEditQuestions;
enum class TPairCommand : uint8_t;
class THost;
struct TSaveAsChoice;

class TEditCommands : public QObject, public TCapability {
    Q_OBJECT
public:
    TEditCommands(THost& host, std::unique_ptr<TEditQuestions> questions);
    ~TEditCommands() override;

    TPictureEditor& Editor() { return FEditor; }
    // Tests answer the questions themselves.
    void SetQuestions(std::unique_ptr<TEditQuestions> questions);

    // Whether the picture shown may give way to another, or the window close: it has no change,
    // or the user saved it or dropped the change.
    bool MayLeave();
    // Copies or moves the photos' files (a pair's both, their sidecars) into the folder, as one
    // step of undo: a name taken there is asked about. For other capabilities' commands (the
    // folder keys).
    void PutInFolder(const QStringList& paths, const QString& folder, bool move);
    // Moves the photos' files to the trash, as one step of undo, without a question (the caller
    // asked); the picture shown, when it went, gives way to its neighbour.
    void TrashFiles(const QStringList& paths);

    TCommandRows Rows() override;
    void ReadSettings(const QSettings& store) override;
    void WriteSettings(QSettings& store) const override;
    const TEditSettings& Settings() const { return FSettings; }

private:
    QStringList TargetFiles() const;
    QString CurrentFile() const;
    // Each file named with the files listed as one photo with it, the file named first.
    QList<QStringList> Photos(const QStringList& paths) const;
    // Which files of the pairs among the photos the command takes: both when there is no pair,
    // else as the user answers; none when cancelled.
    std::optional<TPairPart> AskPart(TPairCommand command, const QList<QStringList>& photos, bool& dontAskAgain);
    void Turn(TOrientation turn);
    void TurnFiles(const QStringList& paths, TOrientation turn);
    bool SaveChanges(bool askNothing);
    bool SaveAs(bool showSaved);
    QByteArray SaveAsBytes(const TSaveAsChoice& choice);
    std::optional<TEdgePolicy> EdgePolicy(bool askNothing);
    void Copy();
    void Paste();
    void Rename();
    void Renamed(const TFileMoves& moves);
    void CopyOrMove(bool move);
    void PutPhotos(const QList<QStringList>& photos, TPairPart part, const QString& folder, bool move);
    void Trash();
    void TrashPhotos(const QList<QStringList>& photos, TPairPart part);
    void Delete();
    void Undo();
    void AfterFilesGone(const QStringList& gone);
    void RememberFolder(const QString& folder);
    void SetNotice(const QString& notice);
    void Report(const QStringList& errors);
    void Changed();
    void SettingsChanged();

    THost& FHost;
    std::unique_ptr<TEditQuestions> FQuestions;
    TPictureEditor FEditor;
    TEditSettings FSettings;
};
