// SPDX-License-Identifier: GPL-2.0-or-later
#include "window/FileCtrls.h"

#include "app/Application.h"
#include "browse/PhotoPairs.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QSet>
#include <QStorageInfo>
#include <QStyle>
#include <QStyledItemDelegate>
#include <algorithm>

namespace {

constexpr int LevelRole = Qt::UserRole + 1;
constexpr int FolderRole = Qt::UserRole + 2;
// A file entry's size and modification time when it was read, to tell which files changed when
// the watcher could only say that anything may have.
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
// file goes with it: the list's pairs, by the entry's name.
class TPhotoDelegate : public TFixedHeightDelegate {
public:
    TPhotoDelegate(int height, const QHash<QString, QString>& pairs, QObject* parent)
        : TFixedHeightDelegate(height, parent)
        , FPairs(pairs)
    {
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        if (!FPairs.contains(index.data().toString()))
            return;
        const bool selected = option.state & QStyle::State_Selected;
        painter->save();
        painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::PlaceholderText));
        painter->drawText(option.rect.adjusted(0, 0, -2, 0), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("RAW"));
        painter->restore();
    }

private:
    const QHash<QString, QString>& FPairs;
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

TFileMask::TFileMask(const QString& mask)
{
    for (const QString& part : mask.split(u';', Qt::SkipEmptyParts)) {
        const QString pattern = part.trimmed();
        // "*.*" means every file, also one without a dot, as on the platform the mask comes from.
        if (pattern == QLatin1String("*.*") || pattern == QLatin1String("*"))
            FEverything = true;
        else if (!pattern.isEmpty())
            FPatterns.append(QRegularExpression(QRegularExpression::wildcardToRegularExpression(pattern),
                QRegularExpression::CaseInsensitiveOption));
    }
}

bool TFileMask::Matches(const QString& fileName) const
{
    return FEverything
        || std::any_of(FPatterns.begin(), FPatterns.end(), [&](const QRegularExpression& re) { return re.match(fileName).hasMatch(); });
}

bool MatchesMask(const QString& fileName, const QString& mask) { return TFileMask(mask).Matches(fileName); }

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

void TDirectoryListBox::ReadDirectory()
{
    clear();
    const QIcon openIcon = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closedIcon = style()->standardIcon(QStyle::SP_DirClosedIcon);
    auto add = [this](const QIcon& icon, const QString& text, const QString& folder, int level) {
        auto* entry = new QListWidgetItem(icon, text, this);
        entry->setData(FolderRole, folder);
        entry->setData(LevelRole, level);
    };

    // The path from the root down to the current folder.
    const QStringList parts = FDirectory.split(u'/', Qt::SkipEmptyParts);
    QString folder = QStringLiteral("/");
    add(openIcon, folder, folder, 0);
    int level = 0;
    for (const QString& part : parts) {
        folder = JoinPath(folder, part);
        add(openIcon, part, folder, ++level);
    }
    const int current = count() - 1;

    QStringList children = QDir(FDirectory).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort);
    std::sort(children.begin(), children.end(), NameLess);
    for (const QString& child : children)
        add(closedIcon, child, JoinPath(FDirectory, child), level + 1);

    setCurrentRow(current);
    scrollToItem(item(current));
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
    : QListWidget(parent)
{
    setItemDelegate(new TPhotoDelegate(13, FRawOf, this));
    setUniformItemSizes(true);
    FDirectory = CleanFolder(QDir::currentPath());
    FWatcher.SetFolder(FDirectory);
    Update();
    connect(this, &QListWidget::itemSelectionChanged, this, [this] {
        if (!FReading)
            Click();
    });
    connect(&FWatcher, &TFolderWatcher::Changed, this, [this](const TFolderChanges& changes) {
        Guarded([&] { FolderChanged(changes); });
    });
}

void TFileListBox::SetDirectory(const QString& folder)
{
    const QString path = CleanFolder(folder);
    if (path == FDirectory)
        return;
    FDirectory = path;
    FWatcher.SetFolder(FDirectory);
    Update();
}

void TFileListBox::SetMask(const QString& mask)
{
    if (mask == FMask)
        return;
    FMask = mask;
    FCompiledMask = TFileMask(mask);
    Update();
}

void TFileListBox::SetOrder(const TFileOrder& order)
{
    if (order == FOrder)
        return;
    FOrder = order;
    Relist();
}

void TFileListBox::SetPairing(bool on)
{
    if (on == FPairing)
        return;
    FPairing = on;
    Relist();
}

void TFileListBox::Relist()
{
    const bool gaveWay = ReadKeepingSelection();
    if (const int selected = SelectedRow(); selected >= 0)
        scrollToItem(item(selected));
    if (OnListed)
        OnListed();
    if (gaveWay)
        Click();
}

void TFileListBox::Update()
{
    FReading = true;
    clear();
    ReadFiles();
    setCurrentRow(-1);
    FReading = false;
    if (OnListed)
        OnListed();
}

void TFileListBox::Refresh(const QString& renamedTo)
{
    if (renamedTo.isEmpty()) {
        TFolderChanges changes;
        changes.Everything = true;
        FolderChanged(changes);
        return;
    }
    FReading = true;
    ReadFiles();
    setCurrentRow(RowOf(renamedTo));
    FReading = false;
    if (const int row = SelectedRow(); row >= 0)
        scrollToItem(item(row));
    if (OnListed)
        OnListed();
}

// Fills the list with the folder's files that match the mask, in the order, pairs as one entry.
// The entries there are take the new names, so that the view keeps its scroll position. Fires
// nothing: the caller sets FReading.
void TFileListBox::ReadFiles()
{
    QFileInfoList files;
    QStringList names;
    // A symbolic link to a named pipe or a device is listed by QDir::Files: only what is a file.
    // A RAW file is read whatever the mask, as the companion of a JPEG, and listed alone only
    // when the mask takes it.
    QSet<QString> unmasked;
    for (const QFileInfo& file : QDir(FDirectory).entryInfoList(QDir::Files, QDir::NoSort)) {
        const QString name = file.fileName();
        const bool masked = FCompiledMask.Matches(name);
        if ((masked || (FPairing && IsRawName(name))) && file.isFile()) {
            files.append(file);
            names.append(name);
            if (!masked)
                unmasked.insert(name);
        }
    }
    FStamps.clear();
    FStamps.reserve(files.size());
    for (const QFileInfo& file : std::as_const(files))
        FStamps.insert(file.fileName(), { file.size(), file.lastModified().toMSecsSinceEpoch() });
    // The pairs are found before the sort, which then leaves out the RAW files listed with a JPEG
    // (a sort by date taken would open each). They are kept beside the entries, not in them: a
    // change of an entry's data is a signal of the list's model.
    FRawOf.clear();
    FEntryOf.clear();
    for (const TPhotoItem& item : FPairing ? PairPhotos(names) : QList<TPhotoItem>())
        if (!item.Raw.isEmpty()) {
            FRawOf.insert(item.Name, item.Raw);
            FEntryOf.insert(item.Raw, item.Name);
        }
    files.removeIf([&](const QFileInfo& file) { return FEntryOf.contains(file.fileName()) || unmasked.contains(file.fileName()); });
    FSorter.Sort(files, FOrder);

    while (count() > files.size())
        delete takeItem(count() - 1);
    // Entries kept change their text only where it differs: every change is a signal of the
    // list's model, which a folder of thousands would feel.
    for (int row = 0; row < count(); ++row)
        if (item(row)->text() != files[row].fileName())
            item(row)->setText(files[row].fileName());
    QStringList added;
    for (qsizetype i = count(); i < files.size(); ++i)
        added.append(files[i].fileName());
    addItems(added);
    // The marks of entries whose text stayed.
    viewport()->update();
}

// Reads the folder again keeping the selected entry by name. When that file went away, the
// entry that took its place is selected: the first of the entries after it that is still
// listed, else the last of those before it. Fires nothing; true when the selection gave way to
// another entry.
bool TFileListBox::ReadKeepingSelection()
{
    const int selected = SelectedRow();
    QStringList before;
    before.reserve(count());
    for (int r = 0; r < count(); ++r)
        before.append(item(r)->text());

    FReading = true;
    ReadFiles();
    QHash<QString, int> rows;
    rows.reserve(count());
    for (int r = 0; r < count(); ++r)
        rows.insert(item(r)->text(), r);
    int row = selected < 0 ? -1 : rows.value(before[selected], -1);
    const bool gone = selected >= 0 && row < 0;
    for (int r = selected + 1; gone && row < 0 && r < before.size(); ++r)
        row = rows.value(before[r], -1);
    for (int r = selected - 1; gone && row < 0 && r >= 0; --r)
        row = rows.value(before[r], -1);
    // Every neighbour went too: the entry now at its place.
    if (gone && row < 0)
        row = std::min(selected, count() - 1);
    if (row >= 0)
        setCurrentRow(row);
    FReading = false;
    return gone && row >= 0;
}

bool TFileListBox::Concerns(const TFolderChanges& changes) const
{
    const auto listable = [this](const QString& name) {
        return !name.startsWith(u'.') && (FCompiledMask.Matches(name) || IsRawName(name));
    };
    return changes.Everything || std::any_of(changes.Listing.begin(), changes.Listing.end(), listable)
        || std::any_of(changes.Contents.begin(), changes.Contents.end(), listable);
}

void TFileListBox::FolderChanged(const TFolderChanges& changes)
{
    // The folder went away: watch it again, should it be back already.
    if (!FWatcher.Watching())
        FWatcher.SetFolder(FDirectory);
    if (!Concerns(changes))
        return;

    const QHash<QString, TStamp> before = FStamps;
    const int selected = SelectedRow();
    const bool selectedInView = selected >= 0 && viewport()->rect().intersects(visualItemRect(item(selected)));

    const bool gaveWay = ReadKeepingSelection();
    if (const int now = SelectedRow(); now >= 0 && (selectedInView || gaveWay))
        scrollToItem(item(now));
    if (OnListed)
        OnListed();

    // A file listed before and after whose name the watcher gave was written, or replaced
    // under its name. When it could give no names, the stamps tell.
    const QSet<QString> named = QSet<QString>(changes.Listing.begin(), changes.Listing.end())
        + QSet<QString>(changes.Contents.begin(), changes.Contents.end());
    QStringList changed;
    for (int r = 0; r < count(); ++r)
        for (const QString& name : { item(r)->text(), FRawOf.value(item(r)->text()) }) {
            const auto old = name.isEmpty() ? before.cend() : before.constFind(name);
            if (old != before.cend() && (changes.Everything ? *old != FStamps.value(name) : named.contains(name)))
                changed.append(JoinPath(FDirectory, name));
        }
    if (!changed.isEmpty() && OnFilesChanged)
        OnFilesChanged(changed);
    if (gaveWay)
        Click();
}

int TFileListBox::SelectedRow() const
{
    const QList<QListWidgetItem*> selected = selectedItems();
    return selected.isEmpty() ? -1 : row(selected.first());
}

void TFileListBox::SelectRow(int row)
{
    if (row < 0 || row >= count())
        return;
    setCurrentRow(row);
    scrollToItem(item(row));
}

void TFileListBox::SelectName(const QString& name)
{
    FReading = true;
    setCurrentRow(RowOf(name));
    FReading = false;
    if (const int row = SelectedRow(); row >= 0)
        scrollToItem(item(row));
}

int TFileListBox::RowOf(const QString& name) const
{
    for (int r = 0; r < count(); ++r)
        if (item(r)->text() == name)
            return r;
    if (const QString entry = FEntryOf.value(name); !entry.isEmpty())
        return RowOf(entry);
    return -1;
}

QString TFileListBox::PathOf(int row) const
{
    const QListWidgetItem* entry = item(row);
    return entry ? JoinPath(FDirectory, entry->text()) : QString();
}

QString TFileListBox::CompanionOf(int row) const
{
    const QListWidgetItem* entry = item(row);
    const QString name = entry ? FRawOf.value(entry->text()) : QString();
    return name.isEmpty() ? QString() : JoinPath(FDirectory, name);
}

QString TFileListBox::FileName() const
{
    const int r = SelectedRow();
    return r < 0 ? QString() : JoinPath(FDirectory, item(r)->text());
}

void TFileListBox::Click()
{
    Guarded([this] {
        if (OnClick)
            OnClick(this);
    });
}

void TFileListBox::mousePressEvent(QMouseEvent* event)
{
    const int before = SelectedRow();
    QListWidget::mousePressEvent(event);
    // A click on the entry that is already selected selects it again: that is a choice too.
    const int clicked = indexAt(event->position().toPoint()).row();
    if (event->button() == Qt::LeftButton && clicked >= 0 && clicked == before && SelectedRow() == before)
        Click();
}
