// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The edit menu and what its commands do: taking back, turning and mirroring, saving, the
// clipboard, and the commands on files: renaming, copying and moving to a folder, the trash and
// deleting for good. They act on the picture shown, and while the grid is shown on the
// thumbnails selected in it (turning, which then changes the files at once, copying, moving, the
// trash, deleting) or its current one (renaming, copying the path). Nothing replaces or removes
// a file the user did not name: a taken name is asked about, and a file replaced goes to the
// trash. The window builds it, puts its items into the context menus, and asks it before a
// changed picture gives way to another. The window's thread.

#include "files/PictureEditor.h"
#include "files/SaveAs.h"

#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>

class QAction;
class QMenu;
class TEditQuestions;
struct TSaveAsChoice;
class TForm1;
struct TViewerSettings;

class TEditCommands : public QObject {
    Q_OBJECT
public:
    TEditCommands(TForm1& form, QMenu& menu, std::unique_ptr<TEditQuestions> questions);
    ~TEditCommands() override;

    QMenu& Menu;
    QAction* Undo1;
    QAction* RotateRight1;
    QAction* RotateLeft1;
    QAction* FlipHorizontal1;
    QAction* FlipVertical1;
    QAction* ApplyOrientation1;
    QAction* Save1;
    QAction* SaveAs1;
    QAction* SaveWithoutAsking1;
    QAction* Copy1;
    QAction* CopyPath1;
    QAction* Paste1;
    QAction* Rename1;
    QAction* CopyToFolder1;
    QAction* MoveToFolder1;
    QAction* Trash1;
    QAction* Delete1;
    QAction* ConfirmTrash1;

    TPictureEditor& Editor() { return FEditor; }
    // Tests answer the questions themselves.
    void SetQuestions(std::unique_ptr<TEditQuestions> questions);

    // Whether the picture shown may give way to another, or the window close: it has no change,
    // or the user saved it or dropped the change.
    bool MayLeave();
    // Enables the items the picture shown, the grid and the history allow.
    void UpdateItems();

    void ApplySettings(const TViewerSettings& settings);
    void WriteSettings(TViewerSettings& settings) const;
    // The status line or the choices kept changed.
    std::function<void()> OnChanged;
    // What a command did, for the status line to tell for a while.
    std::function<void(const QString& notice)> OnNotice;

private:
    QAction* Add(const QString& caption, const QKeySequence& shortcut, std::function<void()> handler);
    QStringList TargetFiles() const;
    QString CurrentFile() const;
    void Turn(TOrientation turn);
    void TurnFiles(const QStringList& paths, TOrientation turn);
    bool SaveChanges(bool askNothing);
    bool SaveAs(bool showSaved);
    QByteArray SaveAsBytes(const TSaveAsChoice& choice);
    std::optional<TEdgePolicy> EdgePolicy(bool askNothing);
    void Copy();
    void Paste();
    void Rename();
    void Renamed(const QString& from, const QString& to);
    void CopyOrMove(bool move);
    void Trash();
    void Delete();
    void Undo();
    void AfterFilesGone(const QStringList& gone);
    void RememberFolder(const QString& folder);
    void SetNotice(const QString& notice);
    void Report(const QStringList& errors);
    void Changed();

    TForm1& FForm;
    std::unique_ptr<TEditQuestions> FQuestions;
    TPictureEditor FEditor;
    QStringList FRecentFolders;
    TSaveAsOptions FSaveOptions;
};
