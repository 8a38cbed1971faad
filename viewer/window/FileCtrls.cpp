// SPDX-License-Identifier: GPL-2.0-or-later
#include "window/FileCtrls.h"

#include "app/Application.h"
#include "app/Messages.h"
#include "browse/PhotoPairs.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPainter>
#include <QSet>
#include <QStorageInfo>
#include <QStyle>
#include <QStyledItemDelegate>
#include <algorithm>

namespace {

constexpr int LevelRole = Qt::UserRole + 1;
constexpr int FolderRole = Qt::UserRole + 2;
constexpr int IndentPerLevel = 7;

// Draws the folder list's entries indented by their depth, at a fixed row height.
class TFolderDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem o = option;
        o.rect.setLeft(o.rect.left() + index.data(LevelRole).toInt() * IndentPerLevel);
        QStyledItemDelegate::paint(painter, o, index);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QSize size = QStyledItemDelegate::sizeHint(option, index);
        return QSize(size.width() + index.data(LevelRole).toInt() * IndentPerLevel, 16);
    }
};

// Draws a file list entry at a fixed row height, with the mark "RAW" at its right end when a RAW
// file goes with it (the model's companion role).
class TPhotoDelegate : public TFixedHeightDelegate {
public:
    using TFixedHeightDelegate::TFixedHeightDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        if (!index.data(TFileListModel::CompanionRole).toBool())
            return;
        const bool selected = option.state & QStyle::State_Selected;
        painter->save();
        painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::PlaceholderText));
        painter->drawText(option.rect.adjusted(0, 0, -2, 0), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("RAW"));
        painter->restore();
    }
};

bool NameLess(const QString& a, const QString& b)
{
    const int c = QString::compare(a, b, Qt::CaseInsensitive);
    return c != 0 ? c < 0 : a < b;
}

QString CleanFolder(const QString& folder)
{
    return QDir::cleanPath(QDir(folder).absolutePath());
}

} // namespace

QString JoinPath(const QString& folder, const QString& name)
{
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

TDriveComboBox::TDriveComboBox(QWidget* parent)
    : QComboBox(parent)
{
    ReadDrives();
    ShowFolder(QDir::currentPath());
    connect(this, &QComboBox::activated, this, [this] {
        Guarded([this] {
            if (FDirList)
                FDirList->SetDirectory(Drive());
        });
    });
}

void TDriveComboBox::ReadDrives()
{
    QStringList roots { QStringLiteral("/") };
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes())
        if (volume.isValid() && volume.isReady() && QFileInfo(volume.rootPath()).isDir())
            roots.append(volume.rootPath());
    roots.removeDuplicates();
    std::sort(roots.begin() + 1, roots.end(), NameLess);
    const QIcon icon = style()->standardIcon(QStyle::SP_DriveHDIcon);
    for (const QString& root : roots)
        addItem(icon, root, root);
}

void TDriveComboBox::SetDirList(TDirectoryListBox* value)
{
    FDirList = value;
    if (FDirList) {
        FDirList->SetDriveCombo(this);
        ShowFolder(FDirList->Directory());
    }
}

void TDriveComboBox::ShowFolder(const QString& folder)
{
    // The file system with the longest root that holds the folder.
    const QString path = CleanFolder(folder);
    int best = -1;
    for (int i = 0; i < count(); ++i) {
        const QString root = itemData(i).toString();
        const bool holds = root == QLatin1String("/") || path == root || path.startsWith(JoinPath(root, QString()));
        if (holds && (best < 0 || root.size() > itemData(best).toString().size()))
            best = i;
    }
    setCurrentIndex(best);
}

TDirectoryListBox::TDirectoryListBox(QWidget* parent)
    : QListWidget(parent)
{
    setItemDelegate(new TFolderDelegate(this));
    setUniformItemSizes(true);
    FListing.OnBatch = [this](TListingBatch&& batch) { Guarded([&] { AddSubFolders(std::move(batch)); }); };
    SetDirectory(QDir::currentPath());
}

void TDirectoryListBox::SetDirectory(const QString& folder)
{
    const QString path = CleanFolder(folder);
    const bool changed = path != FDirectory;
    FDirectory = path;
    ReadDirectory();
    if (!changed)
        return;
    if (FDriveCombo)
        FDriveCombo->ShowFolder(FDirectory);
    if (FFileList)
        FFileList->SetDirectory(FDirectory);
}

void TDirectoryListBox::SetFileList(TFileListBox* value)
{
    FFileList = value;
    if (FFileList)
        FFileList->SetDirectory(FDirectory);
}

QString TDirectoryListBox::FolderOf(int row) const
{
    const QListWidgetItem* entry = item(row);
    return entry ? entry->data(FolderRole).toString() : QString();
}

void TDirectoryListBox::AddEntry(const QIcon& icon, const QString& text, const QString& folder, int level)
{
    auto* entry = new QListWidgetItem(icon, text, this);
    entry->setData(FolderRole, folder);
    entry->setData(LevelRole, level);
}

// The path from the root down to the current folder at once; its sub-folders once listed.
void TDirectoryListBox::ReadDirectory()
{
    clear();
    const QIcon openIcon = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QStringList parts = FDirectory.split(u'/', Qt::SkipEmptyParts);
    QString folder = QStringLiteral("/");
    AddEntry(openIcon, folder, folder, 0);
    int level = 0;
    for (const QString& part : parts) {
        folder = JoinPath(folder, part);
        AddEntry(openIcon, part, folder, ++level);
    }
    setCurrentRow(count() - 1);
    scrollToItem(item(count() - 1));

    FSubFolders.Clear();
    TListingRequest request;
    request.Folder = FDirectory;
    request.Listed = TListed::SubFolders;
    FListing.Start(std::move(request));
}

void TDirectoryListBox::AddSubFolders(TListingBatch&& batch)
{
    FSubFolders.Append(std::move(batch.Files));
    if (batch.End == TListingBatch::eRunning)
        return;
    if (batch.End == TListingBatch::eFailed)
        TellWarning(batch.Error);
    const QIcon closedIcon = style()->standardIcon(QStyle::SP_DirClosedIcon);
    const int level = int(FDirectory.count(u'/')) + (FDirectory == QLatin1String("/") ? 0 : 1);
    for (uint32_t folder : batch.Order) {
        const QString name = FSubFolders.Name(int(folder)).toString();
        AddEntry(closedIcon, name, JoinPath(FDirectory, name), level);
    }
    FSubFolders.Clear();
}

void TDirectoryListBox::OpenRow(int row)
{
    const QString folder = FolderOf(row);
    if (!folder.isEmpty())
        Guarded([&] { SetDirectory(folder); });
}

void TDirectoryListBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    const int row = indexAt(event->position().toPoint()).row();
    QListWidget::mouseDoubleClickEvent(event);
    // The list is read anew after Qt's own handling, which still refers to the old entries.
    if (row >= 0 && event->button() == Qt::LeftButton)
        OpenRow(row);
}

void TDirectoryListBox::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        OpenRow(currentRow());
        return;
    }
    QListWidget::keyPressEvent(event);
}

TFileListBox::TFileListBox(QWidget* parent)
    : QListView(parent)
{
    setItemDelegate(new TPhotoDelegate(13, this));
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setModel(&FModel);
    ListWith(std::make_unique<TFolderListing>());
    FDirectory = CleanFolder(QDir::currentPath());
    Update();
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!FReading)
            Click();
    });
    connect(&FWatcher, &TFolderWatcher::Changed, this, [this](const TFolderChanges& changes) {
        Guarded([&] { FolderChanged(changes); });
    });
}

TFileListBox::~TFileListBox() { FListing->OnBatch = nullptr; }

void TFileListBox::ListWith(std::unique_ptr<TFolderListing> listing)
{
    FListing = std::move(listing);
    FListing->OnBatch = [this](TListingBatch&& batch) { Guarded([&] { Received(std::move(batch)); }); };
}

void TFileListBox::SetDirectory(const QString& folder)
{
    const QString path = CleanFolder(folder);
    if (path == FDirectory)
        return;
    FDirectory = path;
    Update();
}

void TFileListBox::SetMask(const QString& mask)
{
    if (mask == FMask.Text())
        return;
    FMask = TFileMask(mask);
    Update();
}

void TFileListBox::SetOrder(const TFileOrder& order)
{
    if (order == FOrder)
        return;
    FOrder = order;
    StartListing(TTaking::WhenComplete);
}

void TFileListBox::SetPairing(bool on)
{
    if (on == FPairing)
        return;
    FPairing = on;
    StartListing(TTaking::WhenComplete);
}

void TFileListBox::SetRecursive(bool on)
{
    if (on == FRecursive)
        return;
    FRecursive = on;
    const QString selected = FileName();
    FWanted = selected.isEmpty() ? QString() : RelativeName(selected);
    FReading = true;
    FModel.SetFolder(FDirectory);
    FReading = false;
    StartListing(TTaking::AsTheyCome);
    if (OnListed)
        OnListed();
}

void TFileListBox::Update()
{
    FReading = true;
    FModel.SetFolder(FDirectory);
    FReading = false;
    FWanted.clear();
    StartListing(TTaking::AsTheyCome);
    if (OnListed)
        OnListed();
}

void TFileListBox::Refresh(const QString& renamedTo)
{
    if (!renamedTo.isEmpty())
        FWanted = renamedTo;
    StartListing(TTaking::WhenComplete);
}

// A listing in place of the one running. While one taken when complete runs, the entries before
// stay.
void TFileListBox::StartListing(TTaking taking)
{
    FTaking = taking;
    FIncoming.Clear();
    FIncomingOrder.clear();
    FIncomingPairs.clear();
    FStale = false;
    if (taking == TTaking::AsTheyCome)
        FChanges = TFolderChanges();
    TListingRequest request;
    request.Folder = FDirectory;
    request.Mask = FMask.Text();
    request.Order = FOrder;
    request.Recursive = FRecursive;
    request.Pairing = FPairing;
    if (FOrder.Key == TSortKey::DateTaken && taking == TTaking::WhenComplete)
        request.Previous = FModel.Files();
    // The folder is watched (anew) by the listing's reader before it is read: a folder shown
    // anew, one whose watch went away, and every folder of a recursive list, new ones among them.
    if (taking == TTaking::AsTheyCome || FRecursive || !FWatcher.Watching()) {
        FWatcher.Expect(FDirectory);
        request.Watch = FWatcher.Handle();
    }
    // The program's folder may have been listed while the window was built, and watched on a
    // handle the watcher takes over.
    if (std::optional<TFolderListing::TTaken> ahead = TFolderListing::TakeAhead(request)) {
        FWatcher.UseHandle(std::move(ahead->Watcher));
        FWatcher.Expect(FDirectory);
        ListWith(std::move(ahead->Listing));
        for (TListingBatch& batch : ahead->Received)
            Received(std::move(batch));
    } else {
        FListing->Start(std::move(request));
    }
    if (OnListingChanged)
        OnListingChanged();
}

void TFileListBox::StopListing()
{
    if (!FListing->Running())
        return;
    FListing->Stop();
    FWatcher.EndExpecting();
    FIncoming.Clear();
    FIncomingOrder.clear();
    FIncomingPairs.clear();
    FWanted.clear();
    if (OnListingChanged)
        OnListingChanged();
}

int TFileListBox::ListedCount() const { return FTaking == TTaking::AsTheyCome ? Count() : FIncoming.Count(); }

void TFileListBox::Received(TListingBatch&& batch)
{
    const TListingBatch::TEnd end = batch.End;
    const QString error = batch.Error;
    const std::vector<std::pair<int, int>> watches = std::move(batch.Watches);
    const auto adopt = [&](const TFileTable& files) {
        for (const auto& [watch, folder] : watches)
            FWatcher.Adopt(watch, files.FolderName(folder));
    };
    if (FTaking == TTaking::AsTheyCome) {
        Grow(std::move(batch));
        adopt(FModel.Files());
    } else {
        FIncoming.Append(std::move(batch.Files));
        FIncomingOrder = std::move(batch.Order);
        FIncomingPairs = std::move(batch.Pairs);
        adopt(FIncoming);
        if (end != TListingBatch::eRunning)
            TakeComplete();
    }
    if (end != TListingBatch::eRunning)
        Ended(end, error);
    if (OnListingChanged)
        OnListingChanged();
}

// A batch of a folder shown anew: its entries join the list; the selected entry stays selected,
// and in view when it was.
void TFileListBox::Grow(TListingBatch&& batch)
{
    const int selected = SelectedRow();
    const bool selectedInView = RowInView(selected);
    FReading = true;
    FListedOrder = batch.Order;
    FModel.Grow(std::move(batch.Files), std::move(batch.Order), std::move(batch.Pairs));
    FReading = false;
    const bool wanted = SelectWanted();
    if (const int now = SelectedRow(); now >= 0 && (wanted || (selectedInView && now != selected)))
        ScrollToRow(now);
    if (batch.End != TListingBatch::eRunning) {
        FModel.Squeeze();
        if (FListStep) {
            ListAnew();
            return;
        }
    }
    if (OnListed)
        OnListed();
}

void TFileListBox::SetListStep(TListStep step)
{
    FListStep = std::move(step);
    Relist();
}

void TFileListBox::Relist()
{
    if (!FListing->Running())
        ListAnew();
}

// The files listed, but those removed since, shown anew through the step.
void TFileListBox::ListAnew()
{
    std::vector<uint32_t> listed;
    listed.reserve(FListedOrder.size());
    for (uint32_t file : FListedOrder)
        if (!FModel.Removed(file))
            listed.push_back(file);
    TakeListing(TFileTable(FModel.Files()), std::move(listed), TFileListModel::TPairs(FModel.Pairs()), false);
}

// The files of a listing the step keeps, in the order it gives; all of them without a step.
std::vector<uint32_t> TFileListBox::Stepped(const TFileTable& files, const std::vector<uint32_t>& listed) const
{
    if (!FListStep)
        return listed;
    QStringList names;
    names.reserve(qsizetype(listed.size()));
    QHash<QString, uint32_t> numbers;
    numbers.reserve(qsizetype(listed.size()));
    for (uint32_t file : listed) {
        names.append(files.RelativePath(int(file)));
        numbers.insert(names.last(), file);
    }
    std::vector<uint32_t> kept;
    kept.reserve(listed.size());
    for (const QString& name : FListStep(names, FOrder))
        if (const auto found = numbers.constFind(name); found != numbers.cend())
            kept.push_back(*found);
    return kept;
}

// Selects the entry asked for by name once it is listed, firing nothing; whether it was.
bool TFileListBox::SelectWanted()
{
    if (FWanted.isEmpty())
        return false;
    const int row = FModel.RowOf(FWanted);
    if (row < 0)
        return false;
    FWanted.clear();
    FReading = true;
    SetCurrentRow(row);
    FReading = false;
    return true;
}

// A complete listing in place of the entries shown, keeping the selected entry by name. When
// that file went away, the entry that took its place is selected: the first of the entries after
// it that is still listed, else the last of those before it; that fires OnClick, after OnListed
// and OnFilesChanged.
void TFileListBox::TakeComplete()
{
    TakeListing(std::move(FIncoming), std::move(FIncomingOrder), std::move(FIncomingPairs), true);
    FIncoming.Clear();
    FIncomingOrder.clear();
    FIncomingPairs.clear();
}

// A listing in place of the entries shown, through the step, as TakeComplete says; one read from
// disk names the files whose contents changed, one listed anew from what was read does not.
void TFileListBox::TakeListing(TFileTable&& files, std::vector<uint32_t>&& listed, TFileListModel::TPairs&& pairs, bool fromDisk)
{
    const int selected = SelectedRow();
    const bool selectedInView = RowInView(selected);
    FReading = true;
    std::vector<uint32_t> order = Stepped(files, listed);
    FListedOrder = std::move(listed);
    TFileListModel::TListing before = FModel.Replace(std::move(files), std::move(order), std::move(pairs));
    const auto nameBefore = [&](int row) { return before.Files.RelativePath(int(before.Order[size_t(row)])); };
    int row = selected < 0 ? -1 : FModel.RowOf(nameBefore(selected));
    const bool gone = selected >= 0 && row < 0;
    for (int r = selected + 1; gone && row < 0 && r < int(before.Order.size()); ++r)
        row = FModel.RowOf(nameBefore(r));
    for (int r = selected - 1; gone && row < 0 && r >= 0; --r)
        row = FModel.RowOf(nameBefore(r));
    // Every neighbour went too: the entry now at its place.
    if (gone && row < 0)
        row = std::min(selected, Count() - 1);
    SetCurrentRow(row);
    FReading = false;
    const bool renamed = SelectWanted();
    const bool gaveWay = gone && row >= 0 && !renamed;
    if (const int now = SelectedRow(); now >= 0 && (selectedInView || gaveWay || renamed))
        ScrollToRow(now);
    if (OnListed)
        OnListed();
    if (fromDisk) {
        const QStringList changed = ChangedFiles(before.Files);
        FChanges = TFolderChanges();
        if (!changed.isEmpty() && OnFilesChanged)
            OnFilesChanged(changed);
    }
    if (gaveWay)
        Click();
}

// The end of a listing: what kept it from being whole told, and the folder read again when it
// changed meanwhile.
void TFileListBox::Ended(TListingBatch::TEnd end, const QString& error)
{
    FWanted.clear();
    FWatcher.EndExpecting();
    if (end == TListingBatch::eFailed)
        TellWarning(error);
    else if (end == TListingBatch::eBounded)
        TellWarning(tr("Only the first %1 files of %2 are listed: a listing holds at most %3 files in %4 folders")
                        .arg(QLocale().toString(ListedCount()), QDir::toNativeSeparators(FDirectory),
                            QLocale().toString(TListingRequest().MaxFiles), QLocale().toString(TListingRequest().MaxFolders)));
    if (FStale)
        StartListing(TTaking::WhenComplete);
}

// The listed files whose contents changed: those the watcher named, listed before and after;
// when it could give no names, those whose stamps differ, or all of them where no stamp was read.
QStringList TFileListBox::ChangedFiles(const TFileTable& before) const
{
    QStringList changed;
    if (FChanges.Everything) {
        QHash<QString, int> old;
        for (int i = 0; i < before.Count(); ++i)
            old.insert(before.RelativePath(i), i);
        // An entry's file, and the RAW file listed as one with it.
        const auto compare = [&](int file) {
            const QString name = FModel.Files().RelativePath(file);
            const auto found = old.constFind(name);
            if (found == old.cend())
                return;
            const TFileRecord& a = before.Record(*found);
            const TFileRecord& b = FModel.Files().Record(file);
            const bool stamped = (a.Known & b.Known & TFileRecord::kStamp) != 0;
            if (!stamped || a.Size != b.Size || a.Modified != b.Modified)
                changed.append(JoinPath(FDirectory, name));
        };
        for (int row = 0; row < Count(); ++row) {
            compare(int(FModel.FileOf(row)));
            if (const int raw = FModel.CompanionFile(row); raw >= 0)
                compare(raw);
        }
        return changed;
    }
    QSet<QString> named(FChanges.Listing.begin(), FChanges.Listing.end());
    named.unite(QSet<QString>(FChanges.Contents.begin(), FChanges.Contents.end()));
    QSet<QString> listedBefore;
    for (int i = 0; i < before.Count(); ++i)
        if (const QString name = before.RelativePath(i); named.contains(name))
            listedBefore.insert(name);
    for (const QString& name : listedBefore)
        if (FModel.RowOf(name) >= 0)
            changed.append(JoinPath(FDirectory, name));
    changed.sort();
    return changed;
}

void TFileListBox::Forget(const QStringList& paths)
{
    const int selected = SelectedRow();
    std::vector<int> rows;
    int before = 0; // of the selected entry
    bool selectedGone = false;
    bool unpaired = false;
    for (const QString& path : paths) {
        const QString file = QFileInfo(path).absoluteFilePath();
        const int row = RowOf(RelativeName(file));
        if (row < 0)
            continue;
        // A pair's RAW file going leaves its JPEG's entry, alone.
        if (PathOf(row) != file) {
            unpaired |= CompanionOf(row) == file && FModel.DropCompanion(row);
            continue;
        }
        rows.push_back(row);
        before += row < selected;
        selectedGone |= row == selected;
    }
    if (rows.empty()) {
        if (unpaired && OnListed)
            OnListed();
        return;
    }
    FReading = true;
    FModel.RemoveRows(rows);
    // The entry after the selected one is now at its place, or the last one at the end.
    const int row = selectedGone ? std::min(selected - before, Count() - 1) : selected - before;
    SetCurrentRow(selected < 0 ? -1 : row);
    FReading = false;
    if (OnListed)
        OnListed();
    if (selectedGone && row >= 0)
        Click();
}

bool TFileListBox::Concerns(const TFolderChanges& changes) const
{
    const auto listable = [this](const QString& path) {
        const QString name = path.mid(path.lastIndexOf(u'/') + 1);
        // A RAW file counts whatever the mask, as the companion of a JPEG.
        return !name.startsWith(u'.') && (FMask.Matches(name) || (FPairing && IsRawName(name)))
            && (FRecursive || !path.contains(u'/'));
    };
    return changes.Everything || (FRecursive && !changes.Folders.isEmpty())
        || std::any_of(changes.Listing.begin(), changes.Listing.end(), listable)
        || std::any_of(changes.Contents.begin(), changes.Contents.end(), listable);
}

// Changes on disk: the folder is read again, or once more after the listing that runs.
void TFileListBox::FolderChanged(const TFolderChanges& changes)
{
    // The folder itself went away: the listing again watches it anew, should it be back already.
    if (!Concerns(changes))
        return;
    FChanges.Everything |= changes.Everything;
    FChanges.Listing += changes.Listing;
    FChanges.Contents += changes.Contents;
    if (FListing->Running())
        FStale = true;
    else
        StartListing(TTaking::WhenComplete);
}

QString TFileListBox::RelativeName(const QString& path) const
{
    const QString folder = JoinPath(FDirectory, QString());
    return path.startsWith(folder) ? path.mid(folder.size()) : QString();
}

bool TFileListBox::RowInView(int row) const
{
    return row >= 0 && viewport()->rect().intersects(RowRect(row));
}

void TFileListBox::ScrollToRow(int row) { scrollTo(FModel.index(row)); }

void TFileListBox::SetCurrentRow(int row)
{
    if (row < 0 || row >= Count())
        selectionModel()->clear();
    else
        selectionModel()->setCurrentIndex(FModel.index(row), QItemSelectionModel::ClearAndSelect);
}

int TFileListBox::SelectedRow() const
{
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.first().row();
}

void TFileListBox::SelectRow(int row)
{
    if (row < 0 || row >= Count())
        return;
    FWanted.clear();
    SetCurrentRow(row);
    ScrollToRow(row);
}

void TFileListBox::SelectName(const QString& name)
{
    const int row = RowOf(name);
    FWanted = row < 0 && FListing->Running() ? name : QString();
    FReading = true;
    SetCurrentRow(row);
    FReading = false;
    if (row >= 0)
        ScrollToRow(row);
}

int TFileListBox::RowOf(const QString& name) const { return FModel.RowOf(name); }

QString TFileListBox::PathOf(int row) const { return FModel.PathOf(row); }

QString TFileListBox::NameOf(int row) const { return FModel.NameOf(row); }

QRect TFileListBox::RowRect(int row) const { return visualRect(FModel.index(row)); }

QString TFileListBox::CompanionOf(int row) const { return FModel.CompanionOf(row); }

QString TFileListBox::FileName() const { return PathOf(SelectedRow()); }

void TFileListBox::Click()
{
    FWanted.clear();
    Guarded([this] {
        if (OnClick)
            OnClick(this);
    });
}

void TFileListBox::mousePressEvent(QMouseEvent* event)
{
    const int before = SelectedRow();
    QListView::mousePressEvent(event);
    // A click on the entry that is already selected selects it again: that is a choice too.
    const int clicked = indexAt(event->position().toPoint()).row();
    if (event->button() == Qt::LeftButton && clicked >= 0 && clicked == before && SelectedRow() == before)
        Click();
}
