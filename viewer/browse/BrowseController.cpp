// SPDX-License-Identifier: GPL-2.0-or-later
#include "browse/BrowseController.h"

#include "app/Host.h"
#include "app/Messages.h"
#include "app/PictureStandIn.h"
#include "browse/FolderListing.h"
#include "browse/Navigation.h"
#include "FileFormats.h"
#include "Graphic.h"
#include "picture/DecodeService.h"
#include "picture/ShownPicture.h"
#include "thumbnails/ThumbnailService.h"
#include "thumbnails/ThumbnailView.h"
#include "window/FileCtrls.h"
#include "window/StatusLine.h"
#include "window/StdCtrls.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMainWindow>
#include <QScrollArea>
#include <algorithm>

TBrowseController::TBrowseController(THost& host, TParts parts, std::function<void(QObject* sender)> show)
    : FHost(host)
    , FParts(parts)
    , FShow(std::move(show))
    , FNavigator(std::make_unique<TNavigator>(parts.Folders, parts.Files))
{
    FThumbnails = new TThumbnailService(host.Decoder().Colors());
    FThumbnails->setParent(this);
    FGrid = new TThumbnailView(TThumbnailLayout::Grid, *FThumbnails, &parts.Client);
    FStrip = new TThumbnailView(TThumbnailLayout::Strip, *FThumbnails, &parts.Client);
    FGrid->hide();
    FStrip->hide();
    parts.Layout.AddControl(FStrip, alBottom, FStrip->StripHeight());
    parts.Layout.AddControl(FGrid, alClient);
    // Moving in a view moves the file list's selection, the one selection of the window.
    for (TThumbnailView* view : { FGrid, FStrip })
        view->OnCurrentChanged = [this](int index) { FParts.Files.SelectRow(index); };
    FGrid->OnActivated = [this](int index) {
        FParts.Files.SelectRow(index);
        SetGrid(false);
    };
    FGrid->OnCellSizeChanged = [this] { FHost.SettingsChanged(*this); };
    FGrid->OnSelectionChanged = [this] { FHost.StateChanged(); };
    connect(FThumbnails, &TThumbnailService::Changed, this, [this](int index) {
        if (GridShown() && index == FParts.Files.SelectedRow())
            FHost.StateChanged();
    });
    parts.Files.OnClick = [this](QObject* sender) { FollowSelection(sender); };
    parts.Files.OnListed = [this] {
        ListThumbnails();
        FHost.StateChanged();
    };
    parts.Files.OnListingChanged = [this] { FHost.StateChanged(); };
    parts.Files.OnFilesChanged = [this](const QStringList& paths) {
        Guarded([&] {
            FThumbnails->Refresh(paths);
            if (OnFilesChanged)
                OnFilesChanged(paths);
        });
    };
    ListThumbnails();
}

// The thumbnail workers convert colours with the decode service's manager: they stop before it
// goes, after the views that show their thumbnails.
TBrowseController::~TBrowseController()
{
    FParts.Files.OnClick = nullptr;
    FParts.Files.OnListed = nullptr;
    FParts.Files.OnListingChanged = nullptr;
    FParts.Files.OnFilesChanged = nullptr;
    delete FGrid;
    delete FStrip;
    delete FThumbnails;
}

// The thumbnails and the order in the view menu; the grid's context menu offers them too, and the
// picture area's the thumbnails.
TCommandRows TBrowseController::Rows()
{
    const QString view = QStringLiteral("view");
    const QString sort = QStringLiteral("view/sort");
    TCommandRows rows;
    rows.Menus = {
        { .Id = sort, .Text = tr("Sıra&la"), .Places = { { view, 220 }, { menus::Grid, 205 } } },
    };
    rows.Commands = {
        { .Id = QStringLiteral("browse.grid"), .Text = tr("&Küçük Resimler"), .Keys = { Qt::CTRL | Qt::Key_T },
            .Run = [this] { SetGrid(!GridShown()); }, .Checked = [this] { return GridShown(); },
            .Places = { { view, 200 }, { menus::PictureArea, 700 }, { menus::Grid, 201 } } },
        { .Id = QStringLiteral("browse.strip"), .Text = tr("Küçük Resim Ş&eridi"), .Keys = { Qt::Key_F9 },
            .Run = [this] { SetStrip(!FStripWanted); }, .Checked = [this] { return FStripWanted; },
            .Places = { { view, 210 }, { menus::PictureArea, 701 }, { menus::Grid, 202 } } },
    };
    const char* const keys[] = { QT_TR_NOOP("&Ada Göre"), QT_TR_NOOP("&Çekim Tarihine Göre"),
        QT_TR_NOOP("&Değişiklik Tarihine Göre"), QT_TR_NOOP("&Boyuta Göre"), QT_TR_NOOP("&Yıldıza Göre") };
    const char* const ids[] = { "browse.sortByName", "browse.sortByDateTaken", "browse.sortByModified", "browse.sortBySize",
        "browse.sortByRating" };
    for (int key = 0; key < int(std::size(keys)); ++key)
        rows.Commands.append({ .Id = QString::fromLatin1(ids[key]), .Text = tr(keys[key]),
            .Run = [this, key] { SetOrder(key, FParts.Files.Order().Descending); },
            .Checked = [this, key] { return int(FParts.Files.Order().Key) == key; }, .Choice = true,
            .Places = { { sort, 100 + key } } });
    rows.Commands.append({ .Id = QStringLiteral("browse.sortDescending"), .Text = tr("&Azalan"),
        .Run = [this] { SetOrder(int(FParts.Files.Order().Key), !FParts.Files.Order().Descending); },
        .Checked = [this] { return FParts.Files.Order().Descending; }, .Places = { { sort, 200 } } });
    // What the list holds beside its order: the sub-folders' pictures too.
    rows.Commands.append({ .Id = QStringLiteral("browse.recursive"), .Text = tr("Alt &Klasörlerle"),
        .Run = [this] { SetRecursive(!FParts.Files.Recursive()); },
        .Checked = [this] { return FParts.Files.Recursive(); }, .Places = { { sort, 300 } } });
    rows.Commands.append({ .Id = QStringLiteral("browse.pairRawJpeg"), .Text = tr("RAW+JPEG &Birlikte"),
        .Run = [this] { SetPairing(!FParts.Files.Pairing()); }, .Checked = [this] { return FParts.Files.Pairing(); },
        .Places = { { view, 230 }, { menus::Grid, 206 } } });
    rows.Commands.append({ .Id = QStringLiteral("browse.otherOfPair"), .Text = tr("RA&W/JPEG Değiştir"),
        .Keys = { Qt::Key_R }, .Run = [this] { ShowOtherOfPair(); }, .Enabled = [this] { return !OtherOfPair().isEmpty(); },
        .Places = { { view, 231 }, { menus::PictureArea, 702 } } });
    return rows;
}

void TBrowseController::SetPairing(bool on)
{
    FParts.Files.SetPairing(on);
    FHost.SettingsChanged(*this);
}

// The other file of the pair the picture shown is one of; empty when it is none, or the grid
// shows.
QString TBrowseController::OtherOfPair() const
{
    const QString shown = FHost.Shown().Path();
    if (GridShown() || shown.isEmpty())
        return QString();
    return Companions(shown).value(0);
}

// The other file is opened as any file is: a changed picture asks first.
void TBrowseController::ShowOtherOfPair()
{
    if (const QString other = OtherOfPair(); !other.isEmpty())
        FHost.OpenFile(other);
}

QStringList TBrowseController::Companions(const QString& path) const
{
    // A file of the folder or, in a recursive list, of a sub-folder: named by its path under it.
    const QString file = QFileInfo(path).absoluteFilePath();
    const QString name = QDir(Folder()).relativeFilePath(file);
    if (name.startsWith(QLatin1String("../")))
        return QStringList();
    const int row = FParts.Files.RowOf(name);
    if (row < 0)
        return QStringList();
    const QString entry = FParts.Files.PathOf(row);
    const QString companion = FParts.Files.CompanionOf(row);
    if (companion.isEmpty())
        return QStringList();
    return { entry == file ? companion : entry };
}

// The file list sorts itself; the views and the place in the folder follow its order.
void TBrowseController::SetOrder(int key, bool descending)
{
    FParts.Files.SetOrder({ static_cast<TSortKey>(key), descending });
    FHost.SettingsChanged(*this);
}

void TBrowseController::SetRecursive(bool on)
{
    FParts.Files.SetRecursive(on);
    FHost.SettingsChanged(*this);
    FHost.StateChanged();
}

// The views show the file list's entries, in its order, with its selection.
void TBrowseController::ListThumbnails()
{
    FThumbnails->SetFiles(FParts.Files.Files());
    for (TThumbnailView* view : { FGrid, FStrip }) {
        view->FilesChanged();
        view->SetCurrent(FParts.Files.SelectedRow());
    }
}

// The file list's selection shows its picture; in the grid it only moves the grid's, and the
// picture is shown when the grid is left.
void TBrowseController::FollowSelection(QObject* sender)
{
    for (TThumbnailView* view : { FGrid, FStrip })
        view->SetCurrent(FParts.Files.SelectedRow());
    if (GridShown())
        FHost.StateChanged();
    else
        FShow(sender);
}

bool TBrowseController::GridShown() const { return FGrid->isVisibleTo(&FHost.Window()); }

void TBrowseController::SetGrid(bool on, bool showSelection)
{
    if (on == GridShown())
        return;
    if (on && FHost.IsFullScreen())
        FHost.SetFullScreen(false);
    if (on && FHost.StandIn())
        FHost.StandIn()->Leave();
    FGrid->setVisible(on);
    UpdatePictureArea(FHost.IsFullScreen());
    if (on) {
        FGrid->setFocus();
    } else {
        FParts.PictureArea.setFocus();
        const QString selected = FParts.Files.FileName();
        if (showSelection && !selected.isEmpty() && selected != FHost.Shown().Path())
            FShow(&FParts.Files);
    }
    FHost.SettingsChanged(*this);
    FHost.StateChanged();
}

void TBrowseController::SetStrip(bool on)
{
    FStripWanted = on;
    UpdatePictureArea(FHost.IsFullScreen());
    FHost.SettingsChanged(*this);
    FHost.StateChanged();
}

void TBrowseController::UpdatePictureArea(bool fullScreen)
{
    const QWidget* window = &FHost.Window();
    const bool grid = FGrid->isVisibleTo(window);
    FParts.PictureArea.setVisible(!grid && !FHost.StandIn());
    FStrip->setVisible(FStripWanted && !grid && !fullScreen);
    FParts.Client.layout()->setGeometry(FParts.Client.contentsRect());
    // A view shown tells the service what it shows; with none, nothing is made.
    if (!FGrid->isVisibleTo(window) && !FStrip->isVisibleTo(window))
        FThumbnails->SetVisible(0, -1);
}

void TBrowseController::ZoomGrid(int direction) { FGrid->StepCellSize(direction); }

// In the grid: the selected file's name and place, its size in bytes, and why it has no thumbnail
// when it has none. A file in a sub-folder is named by its path under the folder; while the
// folder is listed, the message says how far.
void TBrowseController::DescribePlace(TStatusInfo& info) const
{
    if (!GridShown()) {
        // The place counts only while the list shows the picture's folder and selects it (or the
        // pair it is one of).
        const QStringList companions = info.Path.isEmpty() ? QStringList() : Companions(info.Path);
        const QString selected = FParts.Files.FileName();
        const bool listed = !info.Path.isEmpty() && (selected == info.Path || companions.contains(selected));
        info.Position = listed ? FNavigator->Position() : 0;
        info.Count = FNavigator->Count();
        if (listed && selected == info.Path)
            info.FileName = RelativePath(FParts.Files.SelectedRow());
        info.Companion = QFileInfo(companions.value(0)).fileName();
    } else {
        const int row = FParts.Files.SelectedRow();
        info = TStatusInfo();
        info.Count = FNavigator->Count();
        if (row >= 0) {
            info.FileName = RelativePath(row);
            info.Companion = QFileInfo(FParts.Files.CompanionOf(row)).fileName();
            info.Position = FNavigator->Position();
            info.FileBytes = QFileInfo(FParts.Files.PathOf(row)).size();
            const TThumbnailEntry& entry = FThumbnails->Entry(row);
            if (entry.State == TThumbnailEntry::Failed)
                info.Message = entry.Error;
            if (const qsizetype selected = FGrid->Selection().size(); selected > 1)
                info.Message = tr("%n files selected", nullptr, int(selected));
        }
    }
    if (FParts.Files.Listing() && info.Message.isEmpty())
        info.Message = tr("Listing… %n files", nullptr, FParts.Files.ListedCount());
}

// The entry's name, with its sub-folder before it in a recursive list.
QString TBrowseController::RelativePath(int row) const
{
    const QString folder = FParts.Files.Files().FolderOf(row);
    return folder.isEmpty() ? FParts.Files.NameOf(row) : folder + u'/' + FParts.Files.NameOf(row);
}

bool TBrowseController::Listing() const { return FParts.Files.Listing(); }

void TBrowseController::StopListing()
{
    if (!Listing())
        return;
    FParts.Files.StopListing();
    TellNotice(tr("Listing stopped: %n files listed", nullptr, FParts.Files.Count()));
}

void TBrowseController::Forget(const QStringList& paths) { FParts.Files.Forget(paths); }

void TBrowseController::OpenPath(const QString& path)
{
    const QFileInfo target(path);
    if (target.isDir() && target.isReadable()) {
        // A folder is opened to be looked through: as thumbnails.
        FNavigator->ShowFolder(target.absoluteFilePath());
        SetGrid(true);
        return;
    }
    if (target.isFile() && target.isReadable()) {
        FHost.OpenFile(target.absoluteFilePath());
        return;
    }
    SetGrid(false, false);
    TellWarning((target.exists() ? tr("Cannot open %1: permission denied") : tr("Cannot open %1: no such file or folder"))
            .arg(QDir::toNativeSeparators(path)));
}

void TBrowseController::ListAhead(const QString& path, const QSettings& store)
{
    const QFileInfo target(path);
    if (path.isEmpty() || !target.exists())
        return;
    const TBrowseSettings settings = TBrowseSettings::Read(store);
    TListingRequest request;
    request.Folder = QDir::cleanPath(target.isDir() ? target.absoluteFilePath() : target.absolutePath());
    request.Mask = GraphicFileMask(TGraphic::StaticClassInfo());
    request.Order = { static_cast<TSortKey>(settings.SortKey), settings.SortDescending };
    request.Recursive = settings.Recursive;
    request.Pairing = settings.PairRawJpeg;
    TFolderListing::StartAhead(std::move(request));
}

QStringList TBrowseController::Neighbours() const { return FNavigator->Neighbours(); }

QString TBrowseController::Folder() const { return FParts.Files.Directory(); }

QStringList TBrowseController::Files() const
{
    QStringList paths;
    paths.reserve(FParts.Files.Count());
    for (int row = 0; row < FParts.Files.Count(); ++row)
        paths.append(FParts.Files.PathOf(row));
    return paths;
}

int TBrowseController::Count() const { return FParts.Files.Count(); }

int TBrowseController::SelectedRow() const { return FParts.Files.SelectedRow(); }

QString TBrowseController::SelectedFile() const { return FParts.Files.FileName(); }

QStringList TBrowseController::GridSelection() const
{
    QStringList paths;
    for (int row : FGrid->Selection())
        paths.append(FParts.Files.PathOf(row));
    return paths;
}

QString TBrowseController::GridCurrent() const { return FParts.Files.PathOf(FGrid->Current()); }

void TBrowseController::Refresh(const QString& renamedTo) { FParts.Files.Refresh(renamedTo); }

void TBrowseController::RefreshThumbnails(const QStringList& paths) { FThumbnails->Refresh(paths); }

bool TBrowseController::Next() { return FNavigator->Next(); }

bool TBrowseController::Previous() { return FNavigator->Previous(); }

void TBrowseController::SetListStep(TListStep step) { FParts.Files.SetListStep(std::move(step)); }

void TBrowseController::Relist() { FParts.Files.Relist(); }

void TBrowseController::SetCellMarks(TCellMarks marks)
{
    for (TThumbnailView* view : { FGrid, FStrip })
        view->CellMarks = [this, marks](int index) { return marks(FParts.Files.PathOf(index)); };
    UpdateCells();
}

void TBrowseController::UpdateCells()
{
    for (TThumbnailView* view : { FGrid, FStrip })
        view->viewport()->update();
}

TBrowseSettings TBrowseController::Current() const
{
    TBrowseSettings s;
    s.Folder = FParts.Folders.Directory();
    s.ThumbnailGrid = GridShown();
    s.ThumbnailStrip = FStripWanted;
    s.ThumbnailCellSize = FGrid->CellSize();
    s.SortKey = int(FParts.Files.Order().Key);
    s.SortDescending = FParts.Files.Order().Descending;
    s.Recursive = FParts.Files.Recursive();
    s.PairRawJpeg = FParts.Files.Pairing();
    return s;
}

void TBrowseController::ReadSettings(const QSettings& store)
{
    const TBrowseSettings s = TBrowseSettings::Read(store);
    // Sorted, paired and told whether to list the sub-folders before the folder is read.
    FParts.Files.SetOrder({ static_cast<TSortKey>(s.SortKey), s.SortDescending });
    FParts.Files.SetPairing(s.PairRawJpeg);
    FParts.Files.SetRecursive(s.Recursive);
    if (!s.Folder.isEmpty())
        FNavigator->ShowFolder(s.Folder);
    FGrid->SetCellSize(s.ThumbnailCellSize);
    SetStrip(s.ThumbnailStrip);
    SetGrid(s.ThumbnailGrid);
}

void TBrowseController::WriteSettings(QSettings& store) const { Current().Write(store); }
