// SPDX-License-Identifier: GPL-2.0-or-later
#include "files/EditCommands.h"

#include "app/Host.h"
#include "app/Messages.h"
#include "app/PictureStandIn.h"
#include "Bitmap.h"
#include "browse/Browsing.h"
#include "browse/PhotoPairs.h"
#include "files/ClipboardData.h"
#include "files/EditQuestions.h"
#include "files/MetadataSave.h"
#include "files/FileActions.h"
#include "files/FileGroups.h"
#include "files/GroupActions.h"
#include "files/SafeWrite.h"
#include "FileFormats.h"
#include "JPEGImage.h"
#include "metadata/Metadata.h"
#include "picture/ShownPicture.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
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

// The files named: the first of each photo.
QStringList NamedFiles(const QList<QStringList>& photos)
{
    QStringList paths;
    for (const QStringList& photo : photos)
        paths.append(photo.first());
    return paths;
}

int PairCount(const QList<QStringList>& photos)
{
    return int(std::count_if(photos.begin(), photos.end(), [](const QStringList& photo) { return photo.size() > 1; }));
}

// The kind of a file beside a RAW file, as the questions name it: "JPEG", "HEIF", else its
// extension.
QString KindOf(const QString& name)
{
    const QString extension = QFileInfo(name).suffix().toLower();
    if (extension == QLatin1String("jpg") || extension == QLatin1String("jpeg"))
        return QStringLiteral("JPEG");
    if (extension == QLatin1String("heic") || extension == QLatin1String("heif") || extension == QLatin1String("hif"))
        return QStringLiteral("HEIF");
    return extension.toUpper();
}

// The kinds of the files beside the pairs' RAW files: "JPEG", "HEIF", or both ("JPEG/HEIF").
QString OtherKinds(const QList<QStringList>& photos)
{
    QStringList kinds;
    for (const QStringList& photo : photos)
        for (const QString& path : photo.size() > 1 ? photo : QStringList())
            if (const QString name = NameOf(path); !IsRawName(name) && !kinds.contains(KindOf(name)))
                kinds.append(KindOf(name));
    return kinds.join(u'/');
}

// The files the command takes of each photo, with their sidecars.
QList<QStringList> Groups(const QList<QStringList>& photos, TPairPart part, TSidecars use)
{
    QList<QStringList> parts;
    for (const QStringList& photo : photos)
        parts.append(PartOfPhoto(photo, part));
    return WithSidecars(parts, use);
}

// The first of the names that is taken in the folder, as a path there; empty when none is.
QString FirstTaken(const QString& folder, const QStringList& names)
{
    for (const QString& name : names)
        if (const QString path = QDir(folder).filePath(name); NameTaken(path))
            return path;
    return QString();
}

// Why the files cannot take the new names, in words that follow "Cannot rename …: "; empty when
// they can.
QString RenameProblems(const QString& folder, const QStringList& names, const QStringList& newNames)
{
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (newNames[i] == names[i])
            continue;
        if (const QString problem = RenameProblem(folder, newNames[i]); !problem.isEmpty())
            return problem;
        if (newNames.indexOf(newNames[i]) != i)
            return QCoreApplication::translate("Files", "two of its files would be named “%1”").arg(newNames[i]);
    }
    return QString();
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
    // The changes of a picture are those of the picture area's: none while a view stands in for it.
    const auto editable = [this, grid] { return !grid() && !FHost.StandIn(); };
    const auto targets = [this] { return !TargetFiles().isEmpty(); };
    const auto current = [this] { return !CurrentFile().isEmpty(); };
    const auto turnable = [this, grid, editable, targets] { return grid() ? targets() : editable() && FEditor.CanTurn(); };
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
            .Enabled = [this, editable] { return editable() && FEditor.CanApplyOrientation(); },
            .Places = places(204, 0, 0) },
        { .Id = QStringLiteral("edit.save"), .Text = tr("&Kaydet"), .Keys = { Qt::CTRL | Qt::Key_S },
            .Run = [this] { SaveChanges(false); },
            .Enabled = [this, editable] { return editable() && FEditor.IsModified(); }, .Places = places(300, 405, 0) },
        { .Id = QStringLiteral("edit.saveAs"), .Text = tr("&Farklı Kaydet..."),
            .Keys = { Qt::CTRL | Qt::SHIFT | Qt::Key_S }, .Run = [this] { SaveAs(true); },
            .Enabled = [this, editable] { return editable() && FEditor.CanTurn(); }, .Places = places(301, 406, 0) },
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

QList<QStringList> TEditCommands::Photos(const QStringList& paths) const
{
    QList<QStringList> photos;
    photos.reserve(paths.size());
    for (const QString& path : paths)
        photos.append(QStringList { path } + FHost.Browsing().Companions(path));
    return photos;
}

std::optional<TPairPart> TEditCommands::AskPart(TPairCommand command, const QList<QStringList>& photos, bool& dontAskAgain)
{
    const int pairs = PairCount(photos);
    if (pairs == 0)
        return TPairPart::Both;
    const TPairAnswer answer = FQuestions->AskPairPart(command, NamesOf(NamedFiles(photos)), pairs, OtherKinds(photos), dontAskAgain);
    if (answer.Cancelled)
        return std::nullopt;
    return answer.Part;
}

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
    if (choice.KeepCompressed && choice.Options.Format == TSaveFormat::Jpeg && FEditor.CanKeepCompressed()) {
        if (!FEditor.IsModified())
            return FEditor.LoadedJpeg();
        const std::optional<TEdgePolicy> policy = EdgePolicy(false);
        return policy ? FEditor.ChangedBytes(*policy) : QByteArray();
    }
    // The metadata comes from the file itself: a JPEG's bytes as loaded, else the file read now.
    QByteArray source = FEditor.LoadedJpeg();
    if (source.isEmpty() && choice.Options.KeepExif)
        source = ReadFileForMetadataOrNothing(FHost.Shown().Path());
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
    // The other file of its pair and its sidecars take the new stem with it.
    const QStringList group = Groups(Photos({ path }), TPairPart::Both, TSidecars::Leave).first();
    const QStringList names = NamesOf(group);
    QString name = NameOf(path);
    QStringList newNames;
    QString problem;
    for (;;) {
        const std::optional<QString> answer = FQuestions->AskNewName(name, problem);
        if (!answer || *answer == NameOf(path))
            return;
        name = *answer;
        newNames = RenamedNames(names, name);
        problem = RenameProblems(FolderOf(path), names, newNames);
        // A picture renamed out of the picture extensions leaves the lists: the user decides,
        // or gives another name.
        if (problem.isEmpty() && (!IsPictureName(NameOf(path)) || IsPictureName(name) || FQuestions->ConfirmNotAPicture(name)))
            break;
    }
    const TFileMoves renamed = RenameGroup(group, newNames);
    Renamed(renamed);
    FEditor.Record(tr("Rename"), [this, renamed] {
        QStringList paths, names;
        for (const TFileMove& move : renamed) {
            paths.append(move.To);
            names.append(NameOf(move.From));
        }
        Renamed(RenameGroup(paths, names));
    });
    SetNotice(tr("Renamed %1 to %2").arg(NameOf(path), name));
}

// The picture shown and the list's selection follow the files renamed.
void TEditCommands::Renamed(const TFileMoves& moves)
{
    TShownPicture& shown = FHost.Shown();
    TBrowsing& files = FHost.Browsing();
    QString selected;
    for (const TFileMove& move : moves) {
        if (SameFile(shown.Path(), move.From)) {
            FEditor.FileMoved(shown.Path(), move.To);
            shown.SetPath(move.To);
        }
        if (SameFile(files.SelectedFile(), move.From))
            selected = NameOf(move.To);
    }
    if (moves.empty() || FolderOf(moves.front().From) != QDir(files.Folder()).absolutePath())
        return;
    files.Refresh(selected);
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
    const QList<QStringList> photos = Photos(TargetFiles());
    if (photos.isEmpty())
        return;
    bool unused = false;
    const std::optional<TPairPart> part = AskPart(move ? TPairCommand::Move : TPairCommand::Copy, photos, unused);
    if (!part)
        return;
    const QString folder = FQuestions->AskFolder(move, FSettings.RecentFolders);
    if (folder.isEmpty())
        return;
    RememberFolder(folder);
    PutPhotos(photos, *part, folder, move);
}

void TEditCommands::PutInFolder(const QStringList& paths, const QString& folder, bool move)
{
    const QList<QStringList> photos = Photos(paths);
    if (!photos.isEmpty())
        PutPhotos(photos, TPairPart::Both, folder, move);
}

void TEditCommands::PutPhotos(const QList<QStringList>& photos, TPairPart part, const QString& folder, bool move)
{
    struct TDone {
        TFileMoves Files;
        TFileMoves Replaced; // files that had the names, now in the trash
    };
    auto done = std::make_shared<std::vector<TDone>>();
    QStringList errors;
    const QList<QStringList> groups = Groups(photos, part, move ? TSidecars::Leave : TSidecars::Copy);
    for (const QStringList& group : groups) {
        try {
            TDone step;
            QStringList names = NamesOf(group);
            if (const QString taken = FirstTaken(folder, names); !taken.isEmpty()) {
                const bool itself = SameFile(QDir(folder).filePath(NameOf(group.first())), group.first());
                if (itself && move)
                    continue; // it is there already
                const TNameTakenAnswer answer = FQuestions->AskNameTaken(taken, groups.size() > 1);
                if (answer == TNameTakenAnswer::Cancel)
                    break;
                if (answer == TNameTakenAnswer::Skip)
                    continue;
                if (answer == TNameTakenAnswer::Replace && !itself) {
                    QStringList replaced;
                    for (const QString& name : names)
                        if (NameTaken(QDir(folder).filePath(name)))
                            replaced.append(QDir(folder).filePath(name));
                    step.Replaced = TrashGroup(replaced);
                } else {
                    names = FreeNames(folder, names);
                }
            }
            try {
                step.Files = move ? MoveGroup(group, folder, names) : CopyGroup(group, folder, names);
            } catch (const Exception& e) {
                // What was replaced comes back: the folder stays as it was.
                errors.append(e.Message());
                TakeBack(step.Replaced, RestoreTrashed);
                continue;
            }
            for (const TFileMove& file : step.Files)
                if (move && SameFile(FHost.Shown().Path(), file.From)) {
                    FEditor.FileMoved(file.From, file.To);
                    FHost.Shown().SetPath(file.To);
                }
            done->push_back(std::move(step));
        } catch (const Exception& e) {
            errors.append(e.Message());
        }
    }
    FHost.Browsing().Refresh();
    if (!done->empty()) {
        FEditor.Record(move ? tr("Move to Folder") : tr("Copy to Folder"), [this, done, move] {
            while (!done->empty()) {
                // A copy goes to the trash rather than away for good.
                TakeBack(done->back().Files, move ? MoveBack : TrashCopy);
                TakeBack(done->back().Replaced, RestoreTrashed);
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
    const QList<QStringList> photos = Photos(TargetFiles());
    if (photos.isEmpty())
        return;
    TPairPart part = TPairPart::Both;
    if (FSettings.ConfirmTrash) {
        bool never = false;
        if (PairCount(photos) > 0) {
            const std::optional<TPairPart> chosen = AskPart(TPairCommand::Trash, photos, never);
            if (!chosen)
                return;
            part = *chosen;
        } else if (!FQuestions->ConfirmTrash(NamesOf(NamedFiles(photos)), never)) {
            return;
        }
        if (never) {
            FSettings.ConfirmTrash = false;
            SettingsChanged();
        }
    }
    TrashPhotos(photos, part);
}

void TEditCommands::TrashFiles(const QStringList& paths)
{
    const QList<QStringList> photos = Photos(paths);
    if (!photos.isEmpty())
        TrashPhotos(photos, TPairPart::Both);
}

void TEditCommands::TrashPhotos(const QList<QStringList>& photos, TPairPart part)
{
    auto done = std::make_shared<std::vector<TFileMoves>>();
    QStringList errors, gone;
    for (const QStringList& group : Groups(photos, part, TSidecars::Leave)) {
        try {
            done->push_back(TrashGroup(group));
            gone.append(group);
        } catch (const Exception& e) {
            errors.append(e.Message());
        }
    }
    if (!done->empty()) {
        FEditor.Record(tr("Move to Trash"), [this, done, first = photos.first().first()] {
            while (!done->empty()) {
                TakeBack(done->back(), RestoreTrashed);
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
    const QList<QStringList> photos = Photos(TargetFiles());
    if (photos.isEmpty())
        return;
    TPairPart part = TPairPart::Both;
    if (PairCount(photos) > 0) {
        bool unused = false;
        const std::optional<TPairPart> chosen = AskPart(TPairCommand::Delete, photos, unused);
        if (!chosen)
            return;
        part = *chosen;
    } else if (!FQuestions->ConfirmDelete(NamesOf(NamedFiles(photos)))) {
        return;
    }
    QStringList errors, gone;
    int deleted = 0;
    for (const QStringList& group : Groups(photos, part, TSidecars::Leave)) {
        try {
            DeleteGroup(group, gone);
            ++deleted;
        } catch (const Exception& e) {
            errors.append(e.Message());
        }
    }
    if (deleted > 0)
        SetNotice(tr("Deleted %n file(s)", nullptr, deleted));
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
    // The changes are the picture area's picture's, not those of a view standing in for it.
    if (shownGone && !FHost.StandIn())
        FEditor.Discard();
    files.Forget(gone);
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
