// SPDX-License-Identifier: GPL-2.0-or-later
#include "files/EditCommands.h"

#include "app/Host.h"
#include "app/Messages.h"
#include "Bitmap.h"
#include "browse/Browsing.h"
#include "files/ClipboardData.h"
#include "files/EditQuestions.h"
#include "files/FileActions.h"
#include "files/SafeWrite.h"
#include "FileFormats.h"
#include "JPEGImage.h"
#include "metadata/Metadata.h"
#include "picture/ShownPicture.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>

namespace {

QString NameOf(const QString& path) { return QFileInfo(path).fileName(); }
QString FolderOf(const QString& path) { return QFileInfo(path).absolutePath(); }

// A name the lists show as a picture: its extension is a picture format's.
bool IsPictureName(const QString& name)
{
    const QString extension = QFileInfo(name).suffix();
    return !extension.isEmpty() && TFileFormatsList::Instance().FindExtension(extension).has_value();
}
bool SameFile(const QString& a, const QString& b) { return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath(); }

QStringList NamesOf(const QStringList& paths)
{
    QStringList names;
    for (const QString& path : paths)
        names.append(NameOf(path));
    return names;
}

} // namespace

TEditCommands::TEditCommands(THost& host, std::unique_ptr<TEditQuestions> questions)
    : FHost(host)
    , FQuestions(std::move(questions))
    , FEditor(host.Shown())
{
    connect(&FEditor, &TPictureEditor::Changed, this, [this] { Changed(); });
    // A picture saved is loaded anew with the user's decode options, as any file the user opens.
    FEditor.SetLoader([this](const QString& path) { FHost.ShowFile(path); });
}

TEditCommands::~TEditCommands() = default;

void TEditCommands::SetQuestions(std::unique_ptr<TEditQuestions> questions) { FQuestions = std::move(questions); }

// The edit menu; the picture area's context menu takes the commands on the picture, the grid's
// those on files.
TCommandRows TEditCommands::Rows()
{
    const auto grid = [this] { return FHost.Browsing().GridShown(); };
    const auto targets = [this] { return !TargetFiles().isEmpty(); };
    const auto current = [this] { return !CurrentFile().isEmpty(); };
    const auto turnable = [this, grid, targets] { return grid() ? targets() : FEditor.CanTurn(); };
    const auto turn = [this](TOrientation to) { return [this, to] { Turn(to); }; };
    const auto places = [](int edit, int picture, int files) {
        QList<TPlace> at { { QStringLiteral("edit"), edit } };
        if (picture)
            at.append({ menus::PictureArea, picture });
        if (files)
            at.append({ menus::Grid, files });
        return at;
    };
    TCommandRows rows;
    rows.Menus = {
        { .Id = QStringLiteral("edit"), .Text = tr("Dü&zen"), .Places = { { menus::Bar, 300 } } },
    };
    rows.Commands = {
        { .Id = QStringLiteral("edit.undo"), .Text = tr("&Geri Al"), .Keys = { Qt::CTRL | Qt::Key_Z },
            .Run = [this] { Undo(); }, .Enabled = [this] { return FEditor.CanUndo(); },
            .Places = places(100, 400, 101), .Tip = [this] { return FEditor.UndoText(); } },
        { .Id = QStringLiteral("edit.rotateRight"), .Text = tr("&Sağa Döndür"), .Keys = { Qt::CTRL | Qt::Key_R },
            .Run = turn(orRotate90), .Enabled = turnable, .Places = places(200, 401, 102) },
        { .Id = QStringLiteral("edit.rotateLeft"), .Text = tr("S&ola Döndür"),
            .Keys = { Qt::CTRL | Qt::SHIFT | Qt::Key_R }, .Run = turn(orRotate270), .Enabled = turnable,
            .Places = places(201, 402, 103) },
        { .Id = QStringLiteral("edit.flipHorizontal"), .Text = tr("&Yatay Çevir"),
            .Run = turn(orMirrorHorizontal), .Enabled = turnable, .Places = places(202, 403, 104) },
        { .Id = QStringLiteral("edit.flipVertical"), .Text = tr("&Dikey Çevir"),
            .Run = turn(orMirrorVertical), .Enabled = turnable, .Places = places(203, 404, 105) },
        { .Id = QStringLiteral("edit.applyOrientation"), .Text = tr("&EXIF Yönünü Uygula"),
            .Run = [this] { FEditor.ApplyOrientation(); },
            .Enabled = [this, grid] { return !grid() && FEditor.CanApplyOrientation(); },
            .Places = places(204, 0, 0) },
        { .Id = QStringLiteral("edit.save"), .Text = tr("&Kaydet"), .Keys = { Qt::CTRL | Qt::Key_S },
            .Run = [this] { SaveChanges(false); },
            .Enabled = [this, grid] { return !grid() && FEditor.IsModified(); }, .Places = places(300, 405, 0) },
        { .Id = QStringLiteral("edit.saveAs"), .Text = tr("&Farklı Kaydet..."),
            .Keys = { Qt::CTRL | Qt::SHIFT | Qt::Key_S }, .Run = [this] { SaveAs(true); },
            .Enabled = [this, grid] { return !grid() && FEditor.CanTurn(); }, .Places = places(301, 406, 0) },
        { .Id = QStringLiteral("edit.saveWithoutAsking"), .Text = tr("Değişiklikleri Sor&madan Kaydet"),
            .Run = [this] {
                FSettings.SaveWithoutAsking = !FSettings.SaveWithoutAsking;
                SettingsChanged();
            },
            .Checked = [this] { return FSettings.SaveWithoutAsking; }, .Places = places(302, 0, 0) },
        { .Id = QStringLiteral("edit.copy"), .Text = tr("Ko&pyala"), .Keys = { Qt::CTRL | Qt::Key_C },
            .Run = [this] { Copy(); },
            .Enabled = [this, grid, targets] { return grid() ? targets() : FHost.Shown().Graphic() != nullptr; },
            .Places = places(400, 500, 106) },
        { .Id = QStringLiteral("edit.copyPath"), .Text = tr("Yolu Kopya&la"),
            .Keys = { Qt::CTRL | Qt::SHIFT | Qt::Key_C },
            .Run = [this] {
                if (const QString path = CurrentFile(); !path.isEmpty())
                    QGuiApplication::clipboard()->setMimeData(PathClipboardData(path).release());
            },
            .Enabled = current, .Places = places(401, 501, 107) },
        { .Id = QStringLiteral("edit.paste"), .Text = tr("Yapış&tır"), .Keys = { Qt::CTRL | Qt::Key_V },
            .Run = [this] { Paste(); }, .Places = places(402, 502, 0) },
        { .Id = QStringLiteral("edit.rename"), .Text = tr("Yeniden Adla&ndır..."), .Keys = { Qt::Key_F2 },
            .Run = [this] { Rename(); }, .Enabled = current, .Places = places(500, 600, 108) },
        { .Id = QStringLiteral("edit.copyToFolder"), .Text = tr("Klasö&re Kopyala..."), .Keys = { Qt::Key_F7 },
            .Run = [this] { CopyOrMove(false); }, .Enabled = targets, .Places = places(501, 601, 109) },
        { .Id = QStringLiteral("edit.moveToFolder"), .Text = tr("Klasöre Ta&şı..."), .Keys = { Qt::Key_F8 },
            .Run = [this] { CopyOrMove(true); }, .Enabled = targets, .Places = places(502, 602, 110) },
        { .Id = QStringLiteral("edit.trash"), .Text = tr("Çöpe T&aşı"), .Keys = { Qt::Key_Delete },
            .Run = [this] { Trash(); }, .Enabled = targets, .Places = places(503, 603, 111) },
        { .Id = QStringLiteral("edit.delete"), .Text = tr("Kalıcı Olarak S&il"),
            .Keys = { Qt::SHIFT | Qt::Key_Delete }, .Run = [this] { Delete(); }, .Enabled = targets,
            .Places = places(504, 0, 112) },
        { .Id = QStringLiteral("edit.confirmTrash"), .Text = tr("&Çöpe Taşımayı Onayla"),
            .Run = [this] {
                FSettings.ConfirmTrash = !FSettings.ConfirmTrash;
                SettingsChanged();
            },
            .Checked = [this] { return FSettings.ConfirmTrash; }, .Places = places(505, 0, 0) },
    };
    return rows;
}

// --- What the commands act on ---

QStringList TEditCommands::TargetFiles() const { return CommandFiles(FHost); }

QString TEditCommands::CurrentFile() const { return CommandFile(FHost); }

void TEditCommands::Changed() { FHost.StateChanged(); }

void TEditCommands::SettingsChanged()
{
    FHost.SettingsChanged(*this);
    Changed();
}

void TEditCommands::SetNotice(const QString& notice)
{
    Changed();
    if (!notice.isEmpty())
        TellNotice(notice);
}

void TEditCommands::Report(const QStringList& errors)
{
    if (!errors.isEmpty())
        HandleException(std::make_exception_ptr(Exception(errors.join(u'\n'))));
}

// --- Turning and saving ---

void TEditCommands::Turn(TOrientation turn)
{
    if (FHost.Browsing().GridShown())
        TurnFiles(TargetFiles(), turn);
    else
        FEditor.Turn(turn);
}

// The files themselves are turned and written at once; taken back, each gets its bytes again.
void TEditCommands::TurnFiles(const QStringList& paths, TOrientation turn)
{
    auto done = std::make_shared<std::vector<TFileBackup>>();
    QStringList errors;
    for (const QString& path : paths) {
        try {
            done->push_back(TurnFile(path, turn));
        } catch (const Exception& e) {
            errors.append(e.Message());
        }
    }
    if (!done->empty()) {
        QStringList turned;
        for (const TFileBackup& backup : *done)
            turned.append(backup.Path);
        FHost.Browsing().RefreshThumbnails(turned);
        FEditor.Record(tr("Turn"), [this, done] {
            // What is written back leaves the list, so that a second try after a failure only
            // does the rest.
            QStringList restored;
            const auto refresh = [&] { FHost.Browsing().RefreshThumbnails(restored); };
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
    return FQuestions->AskEdges(FHost.Shown().Name(), *loss, FEditor.TagOnlyPossible());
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
    const QString name = FHost.Shown().Name();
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
    // The metadata comes from the file itself: a JPEG's bytes as loaded, else the file read now.
    QByteArray source = FEditor.LoadedJpeg();
    if (QFile file(FHost.Shown().Path()); source.isEmpty() && choice.Options.KeepExif && file.open(QIODevice::ReadOnly)
        && file.size() <= MaxMetadataFileBytes)
        source = file.readAll();
    return EncodePicture(FEditor.WholePicture(), choice.Options, source, FHost.Shown().Metadata().IccProfile);
}

// Saves the picture as shown into a file the user names; with showSaved, that file is shown
// then. Whether it was saved.
bool TEditCommands::SaveAs(bool showSaved)
{
    TShownPicture& shown = FHost.Shown();
    if (!FEditor.CanTurn())
        return false;
    const QString suggested = shown.Path().isEmpty()
        ? QDir(FHost.Browsing().Folder()).filePath(tr("Pasted picture") + QStringLiteral(".png"))
        : shown.Path();
    TSaveAsOptions last;
    last.Quality = FSettings.SaveQuality;
    last.Progressive = FSettings.SaveProgressive;
    const std::optional<TSaveAsChoice> choice = FQuestions->AskSaveAs(suggested, !FEditor.LoadedJpeg().isEmpty(), last);
    if (!choice)
        return false;
    FSettings.SaveQuality = choice->Options.Quality;
    FSettings.SaveProgressive = choice->Options.Progressive;
    FHost.SettingsChanged(*this);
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
        if (target.absolutePath() == QDir(FHost.Browsing().Folder()).absolutePath())
            FHost.Browsing().Refresh();
        FHost.OpenFile(target.absoluteFilePath());
    }
    return true;
}

bool TEditCommands::MayLeave()
{
    if (!FEditor.IsModified())
        return true;
    bool always = false;
    const TLeaveAnswer answer = FSettings.SaveWithoutAsking ? TLeaveAnswer::Save : FQuestions->AskLeave(FHost.Shown().Name(), always);
    if (answer == TLeaveAnswer::Cancel)
        return false;
    if (answer == TLeaveAnswer::Discard) {
        FEditor.Discard();
        return true;
    }
    if (always) {
        FSettings.SaveWithoutAsking = true;
        SettingsChanged();
    }
    try {
        return SaveChanges(FSettings.SaveWithoutAsking);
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
    if (FHost.Browsing().GridShown())
        QGuiApplication::clipboard()->setMimeData(FilesClipboardData(TargetFiles()).release());
    else
        CopyShownPicture(FHost.Shown());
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
    FHost.Browsing().SetGrid(false, false);
    FHost.Shown().ShowUnsaved(std::move(bitmap), tr("Pasted picture"));
    FHost.PictureReplaced();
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
        // A picture renamed out of the picture extensions leaves the lists: the user decides,
        // or gives another name.
        if (problem.isEmpty() && (!IsPictureName(NameOf(path)) || IsPictureName(name) || FQuestions->ConfirmNotAPicture(name)))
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
    TShownPicture& shown = FHost.Shown();
    if (SameFile(shown.Path(), from)) {
        FEditor.FileMoved(shown.Path(), to);
        shown.SetPath(to);
    }
    TBrowsing& files = FHost.Browsing();
    if (FolderOf(from) != QDir(files.Folder()).absolutePath())
        return;
    files.Refresh(SameFile(files.SelectedFile(), from) ? NameOf(to) : QString());
}

void TEditCommands::RememberFolder(const QString& folder)
{
    const QString clean = QDir::cleanPath(folder);
    QStringList& folders = FSettings.RecentFolders;
    folders.removeAll(clean);
    folders.prepend(clean);
    while (folders.size() > TEditSettings::MaxRecentFolders)
        folders.removeLast();
    SettingsChanged();
}

void TEditCommands::CopyOrMove(bool move)
{
    const QStringList paths = TargetFiles();
    if (paths.isEmpty())
        return;
    const QString folder = FQuestions->AskFolder(move, FSettings.RecentFolders);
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
            if (move && SameFile(FHost.Shown().Path(), path)) {
                FEditor.FileMoved(path, step.To);
                FHost.Shown().SetPath(step.To);
            }
            done->push_back(step);
        } catch (const Exception& e) {
            errors.append(e.Message());
        }
    }
    FHost.Browsing().Refresh();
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
            FHost.Browsing().Refresh();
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
    if (FSettings.ConfirmTrash) {
        bool never = false;
        if (!FQuestions->ConfirmTrash(NamesOf(paths), never))
            return;
        if (never) {
            FSettings.ConfirmTrash = false;
            SettingsChanged();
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
            FHost.Browsing().Refresh();
            // Back where it was, and shown again when it was the picture shown.
            if (!FHost.Browsing().GridShown())
                FHost.OpenFile(first);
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
    TShownPicture& shown = FHost.Shown();
    TBrowsing& files = FHost.Browsing();
    const bool shownGone = std::any_of(gone.begin(), gone.end(), [&](const QString& path) { return SameFile(path, shown.Path()); });
    if (shownGone)
        FEditor.Discard();
    files.Refresh();
    if (shownGone && SameFile(shown.Path(), gone.front()) && !QFileInfo::exists(shown.Path()) && !files.GridShown()
        && files.Count() == 0)
        shown.Clear();
}

// --- Settings ---

void TEditCommands::ReadSettings(const QSettings& store)
{
    FSettings = TEditSettings::Read(store);
    Changed();
}

void TEditCommands::WriteSettings(QSettings& store) const { FSettings.Write(store); }
