// SPDX-License-Identifier: GPL-2.0-or-later
#include "files/EditCommands.h"

#include "app/Application.h"
#include "app/Settings.h"
#include "Bitmap.h"
#include "files/ClipboardData.h"
#include "files/FileActions.h"
#include "files/SafeWrite.h"
#include "JPEGImage.h"
#include "picture/ShownPicture.h"
#include "thumbnails/ThumbnailService.h"
#include "thumbnails/ThumbnailView.h"
#include "files/EditQuestions.h"
#include "window/FileCtrls.h"
#include "window/Form1.h"
#include "browse/Navigation.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>

namespace {

QString NameOf(const QString& path) { return QFileInfo(path).fileName(); }
QString FolderOf(const QString& path) { return QFileInfo(path).absolutePath(); }
bool SameFile(const QString& a, const QString& b) { return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath(); }

QStringList NamesOf(const QStringList& paths)
{
    QStringList names;
    for (const QString& path : paths)
        names.append(NameOf(path));
    return names;
}

} // namespace

TEditCommands::TEditCommands(TForm1& form, QMenu& menu, std::unique_ptr<TEditQuestions> questions)
    : Menu(menu)
    , FForm(form)
    , FQuestions(std::move(questions))
    , FEditor(form.Shown())
{
    Undo1 = Add(tr("&Geri Al"), QKeySequence(Qt::CTRL | Qt::Key_Z), [this] { Undo(); });
    Menu.addSeparator();
    RotateRight1 = Add(tr("&Sağa Döndür"), QKeySequence(Qt::CTRL | Qt::Key_R), [this] { Turn(TTransform::Rotate90); });
    RotateLeft1 = Add(tr("S&ola Döndür"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R), [this] { Turn(TTransform::Rotate270); });
    FlipHorizontal1 = Add(tr("&Yatay Çevir"), QKeySequence(), [this] { Turn(TTransform::FlipHorizontal); });
    FlipVertical1 = Add(tr("&Dikey Çevir"), QKeySequence(), [this] { Turn(TTransform::FlipVertical); });
    ApplyOrientation1 = Add(tr("&EXIF Yönünü Uygula"), QKeySequence(), [this] { FEditor.ApplyOrientation(); });
    Menu.addSeparator();
    Save1 = Add(tr("&Kaydet"), QKeySequence(Qt::CTRL | Qt::Key_S), [this] { SaveChanges(false); });
    SaveAs1 = Add(tr("&Farklı Kaydet..."), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), [this] { SaveAs(true); });
    SaveWithoutAsking1 = Add(tr("Değişiklikleri Sor&madan Kaydet"), QKeySequence(), [this] { Changed(); });
    SaveWithoutAsking1->setCheckable(true);
    Menu.addSeparator();
    Copy1 = Add(tr("Ko&pyala"), QKeySequence(Qt::CTRL | Qt::Key_C), [this] { Copy(); });
    CopyPath1 = Add(tr("Yolu Kopya&la"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C), [this] {
        if (const QString path = CurrentFile(); !path.isEmpty())
            QGuiApplication::clipboard()->setMimeData(PathClipboardData(path).release());
    });
    Paste1 = Add(tr("Yapış&tır"), QKeySequence(Qt::CTRL | Qt::Key_V), [this] { Paste(); });
    Menu.addSeparator();
    Rename1 = Add(tr("Yeniden Adla&ndır..."), QKeySequence(Qt::Key_F2), [this] { Rename(); });
    CopyToFolder1 = Add(tr("Klasö&re Kopyala..."), QKeySequence(Qt::Key_F7), [this] { CopyOrMove(false); });
    MoveToFolder1 = Add(tr("Klasöre Ta&şı..."), QKeySequence(Qt::Key_F8), [this] { CopyOrMove(true); });
    Trash1 = Add(tr("Çöpe T&aşı"), QKeySequence(Qt::Key_Delete), [this] { Trash(); });
    Delete1 = Add(tr("Kalıcı Olarak S&il"), QKeySequence(Qt::SHIFT | Qt::Key_Delete), [this] { Delete(); });
    ConfirmTrash1 = Add(tr("&Çöpe Taşımayı Onayla"), QKeySequence(), [this] { Changed(); });
    ConfirmTrash1->setCheckable(true);
    ConfirmTrash1->setChecked(true);
    connect(&FEditor, &TPictureEditor::Changed, this, [this] { Changed(); });
}

TEditCommands::~TEditCommands() = default;

void TEditCommands::SetQuestions(std::unique_ptr<TEditQuestions> questions) { FQuestions = std::move(questions); }

QAction* TEditCommands::Add(const QString& caption, const QKeySequence& shortcut, std::function<void()> handler)
{
    QAction* item = Menu.addAction(caption);
    item->setShortcut(shortcut);
    connect(item, &QAction::triggered, this, [handler = std::move(handler)] { Guarded(handler); });
    return item;
}

// --- What the commands act on ---

QStringList TEditCommands::TargetFiles() const
{
    QStringList paths;
    if (FForm.GridShown()) {
        for (int row : FForm.Grid1->Selection())
            paths.append(FForm.FileListBox1->PathOf(row));
    } else if (!FForm.Shown().Path().isEmpty()) {
        paths.append(FForm.Shown().Path());
    }
    return paths;
}

QString TEditCommands::CurrentFile() const
{
    return FForm.GridShown() ? FForm.FileListBox1->PathOf(FForm.Grid1->Current()) : FForm.Shown().Path();
}

void TEditCommands::UpdateItems()
{
    const bool grid = FForm.GridShown();
    const bool targets = !TargetFiles().isEmpty();
    const bool picture = FForm.Shown().Graphic() != nullptr;
    Undo1->setEnabled(FEditor.CanUndo());
    Undo1->setStatusTip(FEditor.UndoText());
    for (QAction* turn : { RotateRight1, RotateLeft1, FlipHorizontal1, FlipVertical1 })
        turn->setEnabled(grid ? targets : FEditor.CanTurn());
    ApplyOrientation1->setEnabled(!grid && FEditor.CanApplyOrientation());
    Save1->setEnabled(!grid && FEditor.IsModified());
    SaveAs1->setEnabled(!grid && FEditor.CanTurn());
    Copy1->setEnabled(grid ? targets : picture);
    CopyPath1->setEnabled(!CurrentFile().isEmpty());
    Rename1->setEnabled(!CurrentFile().isEmpty());
    for (QAction* command : { CopyToFolder1, MoveToFolder1, Trash1, Delete1 })
        command->setEnabled(targets);
}

void TEditCommands::Changed()
{
    UpdateItems();
    if (OnChanged)
        OnChanged();
}

void TEditCommands::SetNotice(const QString& notice)
{
    Changed();
    if (OnNotice && !notice.isEmpty())
        OnNotice(notice);
}

void TEditCommands::Report(const QStringList& errors)
{
    if (!errors.isEmpty())
        HandleException(std::make_exception_ptr(Exception(errors.join(u'\n'))));
}

// --- Turning and saving ---

void TEditCommands::Turn(TTransform transform)
{
    if (FForm.GridShown())
        TurnFiles(TargetFiles(), transform);
    else
        FEditor.Turn(transform);
}

// The files themselves are turned and written at once; taken back, each gets its bytes again.
void TEditCommands::TurnFiles(const QStringList& paths, TTransform transform)
{
    auto done = std::make_shared<std::vector<TFileBackup>>();
    QStringList errors;
    for (const QString& path : paths) {
        try {
            done->push_back(TurnFile(path, transform));
        } catch (const Exception& e) {
            errors.append(e.Message());
        }
    }
    if (!done->empty()) {
        QStringList turned;
        for (const TFileBackup& backup : *done)
            turned.append(backup.Path);
        FForm.Thumbnails().Refresh(turned);
        FEditor.Record(tr("Turn"), [this, done] {
            // What is written back leaves the list, so that a second try after a failure only
            // does the rest.
            QStringList restored;
            const auto refresh = [&] { FForm.Thumbnails().Refresh(restored); };
            try {
                while (!done->empty()) {
                    RestoreFile(done->back());
                    restored.append(done->back().Path);
                    done->pop_back();
                }
            } catch (...) {
                refresh();
                throw;
            }
            refresh();
        });
        SetNotice(tr("Turned %n file(s)", nullptr, int(done->size())));
    }
    Report(errors);
}

std::optional<TEdgePolicy> TEditCommands::EdgePolicy(bool askNothing)
{
    const std::optional<TEdgeLoss> loss = FEditor.EdgeLoss();
    if (!loss || (askNothing && FEditor.TagOnlyPossible()))
        return TEdgePolicy::TagOnly;
    return FQuestions->AskEdges(FForm.Shown().Name(), *loss, FEditor.TagOnlyPossible());
}

// Writes the change into the picture's file; a picture in no file, or in a format that cannot
// take it, is saved as a new file. Whether it was saved.
bool TEditCommands::SaveChanges(bool askNothing)
{
    if (!FEditor.IsModified())
        return true;
    if (!FEditor.CanSave())
        return SaveAs(!askNothing);
    const std::optional<TEdgePolicy> policy = EdgePolicy(askNothing);
    if (!policy)
        return false;
    const QString name = FForm.Shown().Name();
    try {
        FEditor.Save(*policy);
    } catch (const EReadOnlyFile& e) {
        // The change stays with the picture; it may go into a new file instead.
        return FQuestions->OfferSaveAs(e.Message()) && SaveAs(true);
    }
    SetNotice(tr("Saved %1").arg(name));
    return true;
}

QByteArray TEditCommands::SaveAsBytes(const TSaveAsChoice& choice)
{
    if (choice.KeepCompressed && choice.Options.Format == TSaveFormat::Jpeg && !FEditor.LoadedJpeg().isEmpty()) {
        if (!FEditor.IsModified())
            return FEditor.LoadedJpeg();
        const std::optional<TEdgePolicy> policy = EdgePolicy(false);
        return policy ? FEditor.ChangedBytes(*policy) : QByteArray();
    }
    return EncodePicture(FEditor.WholePicture(), choice.Options, FEditor.LoadedJpeg(), FForm.Shown().Metadata().IccProfile);
}

// Saves the picture as shown into a file the user names; with showSaved, that file is shown
// then. Whether it was saved.
bool TEditCommands::SaveAs(bool showSaved)
{
    TShownPicture& shown = FForm.Shown();
    if (!FEditor.CanTurn())
        return false;
    const QString suggested = shown.Path().isEmpty()
        ? QDir(FForm.FileListBox1->Directory()).filePath(tr("Pasted picture") + QStringLiteral(".png"))
        : shown.Path();
    const std::optional<TSaveAsChoice> choice = FQuestions->AskSaveAs(suggested, !FEditor.LoadedJpeg().isEmpty(), FSaveOptions);
    if (!choice)
        return false;
    FSaveOptions.Quality = choice->Options.Quality;
    FSaveOptions.Progressive = choice->Options.Progressive;
    const QByteArray bytes = SaveAsBytes(*choice);
    if (bytes.isEmpty())
        return false;
    const QFileInfo target(choice->Path);
    if (target.exists() || target.isSymLink()) {
        // The dialog asked before a file is replaced; the picture's own file is replaced only when
        // it is still the one shown.
        const TFileStamp stamp = shown.Stamp();
        ReplaceFileSafely(choice->Path, bytes, SameFile(choice->Path, shown.Path()) ? &stamp : nullptr);
    } else {
        WriteNewFileSafely(choice->Path, bytes);
    }
    SetNotice(tr("Saved %1").arg(target.fileName()));
    if (showSaved) {
        FEditor.Discard();
        // Listed at once, so that the lists select it.
        if (target.absolutePath() == QDir(FForm.FileListBox1->Directory()).absolutePath())
            FForm.FileListBox1->Refresh();
        FForm.OpenFile(target.absoluteFilePath());
    }
    return true;
}

bool TEditCommands::MayLeave()
{
    if (!FEditor.IsModified())
        return true;
    bool always = false;
    const TLeaveAnswer answer = SaveWithoutAsking1->isChecked()
        ? TLeaveAnswer::Save
        : FQuestions->AskLeave(FForm.Shown().Name(), always);
    if (answer == TLeaveAnswer::Cancel)
        return false;
    if (answer == TLeaveAnswer::Discard) {
        FEditor.Discard();
        return true;
    }
    if (always) {
        SaveWithoutAsking1->setChecked(true);
        Changed();
    }
    try {
        return SaveChanges(SaveWithoutAsking1->isChecked());
    } catch (...) {
        // The change stays with the picture, which stays shown; the error box says why.
        HandleException(std::current_exception());
        return false;
    }
}

void TEditCommands::Undo()
{
    FEditor.Undo();
    SetNotice(QString());
}

// --- The clipboard ---

void TEditCommands::Copy()
{
    if (FForm.GridShown())
        QGuiApplication::clipboard()->setMimeData(FilesClipboardData(TargetFiles()).release());
    else
        CopyShownPicture(FForm.Shown());
}

// The picture on the clipboard is shown as a picture in no file, to be saved as a new one.
void TEditCommands::Paste()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    const QImage image = data ? PastedPicture(*data) : QImage();
    if (image.isNull()) {
        SetNotice(tr("The clipboard holds no picture"));
        return;
    }
    if (!MayLeave())
        return;
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetImage(image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_BGR888));
    FForm.SetThumbnailGrid(false, false);
    FForm.Shown().ShowUnsaved(std::move(bitmap), tr("Pasted picture"));
    FForm.SetJPEGOptions(&FForm);
    SetNotice(QString());
}

// --- Files ---

void TEditCommands::Rename()
{
    const QString path = CurrentFile();
    if (path.isEmpty())
        return;
    QString name = NameOf(path);
    QString problem;
    for (;;) {
        const std::optional<QString> answer = FQuestions->AskNewName(name, problem);
        if (!answer || *answer == NameOf(path))
            return;
        name = *answer;
        problem = RenameProblem(FolderOf(path), name);
        if (problem.isEmpty())
            break;
    }
    const QString renamed = RenameFile(path, name);
    Renamed(path, renamed);
    FEditor.Record(tr("Rename"), [this, path, renamed] { Renamed(renamed, RenameFile(renamed, NameOf(path))); });
    SetNotice(tr("Renamed %1 to %2").arg(NameOf(path), NameOf(renamed)));
}

// The picture shown and the list's selection follow a file renamed.
void TEditCommands::Renamed(const QString& from, const QString& to)
{
    TShownPicture& shown = FForm.Shown();
    if (SameFile(shown.Path(), from)) {
        FEditor.FileMoved(shown.Path(), to);
        shown.SetPath(to);
    }
    TFileListBox& list = *FForm.FileListBox1;
    if (FolderOf(from) != QDir(list.Directory()).absolutePath())
        return;
    list.Refresh(SameFile(list.FileName(), from) ? NameOf(to) : QString());
}

void TEditCommands::RememberFolder(const QString& folder)
{
    const QString clean = QDir::cleanPath(folder);
    FRecentFolders.removeAll(clean);
    FRecentFolders.prepend(clean);
    while (FRecentFolders.size() > TViewerSettings::MaxRecentFolders)
        FRecentFolders.removeLast();
    Changed();
}

void TEditCommands::CopyOrMove(bool move)
{
    const QStringList paths = TargetFiles();
    if (paths.isEmpty())
        return;
    const QString folder = FQuestions->AskFolder(move, FRecentFolders);
    if (folder.isEmpty())
        return;
    RememberFolder(folder);
    struct TDone {
        QString From, To;
        QString Replaced, ReplacedInTrash; // a file that had the name, now in the trash
    };
    auto done = std::make_shared<std::vector<TDone>>();
    QStringList errors;
    const auto put = [&](const QString& path, const QString& name) {
        return move ? MoveToFolder(path, folder, name) : CopyToFolder(path, folder, name);
    };
    for (const QString& path : paths) {
        try {
            TDone step { path, {}, {}, {} };
            try {
                step.To = put(path, QString());
            } catch (const ENameExists& taken) {
                const bool itself = SameFile(taken.Path(), path);
                if (itself && move)
                    continue; // it is there already
                const TNameTakenAnswer answer = FQuestions->AskNameTaken(taken.Path(), paths.size() > 1);
                if (answer == TNameTakenAnswer::Cancel)
                    break;
                if (answer == TNameTakenAnswer::Skip)
                    continue;
                if (answer == TNameTakenAnswer::Replace && !itself) {
                    step.Replaced = taken.Path();
                    step.ReplacedInTrash = MoveToTrash(taken.Path());
                    step.To = put(path, QString());
                } else {
                    step.To = put(path, FreeName(folder, NameOf(path)));
                }
            }
            if (move && SameFile(FForm.Shown().Path(), path)) {
                FEditor.FileMoved(path, step.To);
                FForm.Shown().SetPath(step.To);
            }
            done->push_back(step);
        } catch (const Exception& e) {
            errors.append(e.Message());
        }
    }
    FForm.FileListBox1->Refresh();
    if (!done->empty()) {
        FEditor.Record(move ? tr("Move to Folder") : tr("Copy to Folder"), [this, done, move] {
            while (!done->empty()) {
                const TDone& step = done->back();
                // A copy goes to the trash rather than away for good.
                if (move)
                    MoveToFolder(step.To, FolderOf(step.From), NameOf(step.From));
                else
                    MoveToTrash(step.To);
                if (!step.Replaced.isEmpty())
                    RestoreFromTrash(step.ReplacedInTrash, step.Replaced);
                done->pop_back();
            }
            FForm.FileListBox1->Refresh();
        });
        SetNotice(move ? tr("Moved %n file(s) to %1", nullptr, int(done->size())).arg(QDir::toNativeSeparators(folder))
                       : tr("Copied %n file(s) to %1", nullptr, int(done->size())).arg(QDir::toNativeSeparators(folder)));
    }
    Report(errors);
}

void TEditCommands::Trash()
{
    const QStringList paths = TargetFiles();
    if (paths.isEmpty())
        return;
    if (ConfirmTrash1->isChecked()) {
        bool never = false;
        if (!FQuestions->ConfirmTrash(NamesOf(paths), never))
            return;
        if (never) {
            ConfirmTrash1->setChecked(false);
            Changed();
        }
    }
    auto done = std::make_shared<std::vector<std::pair<QString, QString>>>(); // where it was, where it is
    QStringList errors, gone;
    for (const QString& path : paths) {
        try {
            done->emplace_back(path, MoveToTrash(path));
            gone.append(path);
        } catch (const Exception& e) {
            errors.append(e.Message());
        }
    }
    if (!done->empty()) {
        FEditor.Record(tr("Move to Trash"), [this, done] {
            const QString first = done->front().first;
            while (!done->empty()) {
                RestoreFromTrash(done->back().second, done->back().first);
                done->pop_back();
            }
            FForm.FileListBox1->Refresh();
            // Back where it was, and shown again when it was the picture shown.
            if (!FForm.GridShown())
                FForm.OpenFile(first);
        });
        SetNotice(tr("Moved %n file(s) to the trash", nullptr, int(done->size())));
    }
    AfterFilesGone(gone);
    Report(errors);
}

void TEditCommands::Delete()
{
    const QStringList paths = TargetFiles();
    if (paths.isEmpty())
        return;
    if (!FQuestions->ConfirmDelete(NamesOf(paths)))
        return;
    QStringList errors, gone;
    for (const QString& path : paths) {
        try {
            DeleteForGood(path);
            gone.append(path);
        } catch (const Exception& e) {
            errors.append(e.Message());
        }
    }
    if (!gone.isEmpty())
        SetNotice(tr("Deleted %n file(s)", nullptr, int(gone.size())));
    AfterFilesGone(gone);
    Report(errors);
}

// The files went from the folder: the list follows at once, and the picture shown, when it was
// one of them, gives way to its neighbour (or to nothing) without a question about its change.
void TEditCommands::AfterFilesGone(const QStringList& gone)
{
    TShownPicture& shown = FForm.Shown();
    const bool shownGone = std::any_of(gone.begin(), gone.end(), [&](const QString& path) { return SameFile(path, shown.Path()); });
    if (shownGone)
        FEditor.Discard();
    FForm.FileListBox1->Refresh();
    if (shownGone && SameFile(shown.Path(), gone.front()) && !QFileInfo::exists(shown.Path()) && !FForm.GridShown()
        && FForm.FileListBox1->count() == 0)
        shown.Clear();
}

// --- Settings ---

void TEditCommands::ApplySettings(const TViewerSettings& settings)
{
    SaveWithoutAsking1->setChecked(settings.SaveWithoutAsking);
    ConfirmTrash1->setChecked(settings.ConfirmTrash);
    FRecentFolders = settings.RecentFolders;
    FSaveOptions.Quality = settings.SaveQuality;
    FSaveOptions.Progressive = settings.SaveProgressive;
    UpdateItems();
}

void TEditCommands::WriteSettings(TViewerSettings& settings) const
{
    settings.SaveWithoutAsking = SaveWithoutAsking1->isChecked();
    settings.ConfirmTrash = ConfirmTrash1->isChecked();
    settings.RecentFolders = FRecentFolders;
    settings.SaveQuality = FSaveOptions.Quality;
    settings.SaveProgressive = FSaveOptions.Progressive;
}
