// SPDX-License-Identifier: GPL-2.0-or-later
#include "browse/FileListModel.h"

#include <QHash>
#include <algorithm>

namespace {

// No file: an empty slot of the index, or the row of a file taken out of the list.
constexpr uint32_t None = UINT32_MAX;

size_t HashOf(int folder, QStringView name) { return qHash(name) ^ (size_t(folder) * 0x9E3779B97F4A7C15ull); }

} // namespace

TFileListModel::TFileListModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

void TFileListModel::SetFolder(const QString& folder)
{
    FFolder = folder;
    Clear();
}

void TFileListModel::Clear()
{
    if (Count() > 0) {
        beginRemoveRows({}, 0, Count() - 1);
        FOrder = {};
        endRemoveRows();
    }
    FFiles.Clear();
    FRowOf = {};
    FSlots = {};
    FFolderNumbers.clear();
}

void TFileListModel::Grow(TFileTable&& files, std::vector<uint32_t>&& order)
{
    const int firstFile = FFiles.Count();
    FFiles.Append(std::move(files));
    if (const int added = FFiles.Count() - firstFile; added > 0) {
        beginInsertRows({}, Count(), Count() + added - 1);
        for (int file = firstFile; file < FFiles.Count(); ++file) {
            FRowOf.push_back(uint32_t(FOrder.size()));
            FOrder.push_back(uint32_t(file));
        }
        endInsertRows();
    }
    IndexFrom(firstFile);
    Reorder(std::move(order));
}

// Moves every row to its place in the order, carrying the views' persistent indexes along.
// Files taken out of the list stay out.
void TFileListModel::Reorder(std::vector<uint32_t>&& order)
{
    std::erase_if(order, [this](uint32_t file) { return file >= FRowOf.size() || FRowOf[file] == None; });
    if (order == FOrder || order.size() != FOrder.size())
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    std::vector<uint32_t> files(size_t(before.size()));
    for (qsizetype i = 0; i < before.size(); ++i)
        files[size_t(i)] = FOrder[size_t(before[i].row())];
    FOrder = std::move(order);
    for (size_t row = 0; row < FOrder.size(); ++row)
        FRowOf[FOrder[row]] = uint32_t(row);
    QModelIndexList after;
    after.reserve(before.size());
    for (uint32_t file : files)
        after.append(index(int(FRowOf[file])));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

TFileListModel::TListing TFileListModel::Replace(TFileTable&& files, std::vector<uint32_t>&& order)
{
    TListing previous { FFiles, FOrder };
    const int before = Count();
    const int after = int(order.size());
    const auto take = [&] {
        FFiles = std::move(files);
        FOrder = std::move(order);
        FRowOf.assign(size_t(FFiles.Count()), None);
        for (size_t row = 0; row < FOrder.size(); ++row)
            FRowOf[FOrder[row]] = uint32_t(row);
        FSlots = {};
        IndexFrom(0);
    };
    if (after > before) {
        beginInsertRows({}, before, after - 1);
        take();
        endInsertRows();
    } else {
        if (after < before) {
            beginRemoveRows({}, after, before - 1);
            FOrder.resize(size_t(after));
            endRemoveRows();
        }
        take();
    }
    if (std::min(before, after) > 0)
        emit dataChanged(index(0), index(std::min(before, after) - 1));
    return previous;
}

void TFileListModel::RemoveRows(std::vector<int> rows)
{
    std::sort(rows.begin(), rows.end(), std::greater<>());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (int row : rows) {
        if (row < 0 || row >= Count())
            continue;
        beginRemoveRows({}, row, row);
        FRowOf[FOrder[size_t(row)]] = None;
        FOrder.erase(FOrder.begin() + row);
        for (size_t r = size_t(row); r < FOrder.size(); ++r)
            FRowOf[FOrder[r]] = uint32_t(r);
        endRemoveRows();
    }
}

void TFileListModel::Squeeze()
{
    FFiles.Squeeze();
    FOrder.shrink_to_fit();
    FRowOf.shrink_to_fit();
}

QString TFileListModel::NameOf(int row) const
{
    return row >= 0 && row < Count() ? FFiles.Name(int(FOrder[size_t(row)])).toString() : QString();
}

QString TFileListModel::RelativePathOf(int row) const
{
    return row >= 0 && row < Count() ? FFiles.RelativePath(int(FOrder[size_t(row)])) : QString();
}

QString TFileListModel::PathOf(int row) const
{
    if (row < 0 || row >= Count())
        return {};
    return FFolder.endsWith(u'/') ? FFolder + RelativePathOf(row) : FFolder + u'/' + RelativePathOf(row);
}

QString TFileListModel::FolderOf(int row) const
{
    return row >= 0 && row < Count() ? FFiles.Folder(int(FOrder[size_t(row)])) : QString();
}

// The index by sub-folder and name: open addressing over the files' numbers, at most half full,
// so that a lookup takes a probe or two.
void TFileListModel::IndexFrom(int firstFile)
{
    if (FFolderNumbers.size() != FFiles.FolderCount()) {
        FFolderNumbers.clear();
        for (int f = 0; f < FFiles.FolderCount(); ++f)
            FFolderNumbers.insert(FFiles.FolderName(f), f);
    }
    if (FSlots.size() < 2 * size_t(FFiles.Count())) {
        size_t capacity = 64;
        while (capacity < 2 * size_t(FFiles.Count()))
            capacity *= 2;
        FSlots.assign(capacity, None);
        firstFile = 0;
    }
    for (int file = firstFile; file < FFiles.Count(); ++file)
        FSlots[SlotOf(FFiles.Record(file).Folder, FFiles.Name(file))] = uint32_t(file);
}

// The slot of the file with the name in the sub-folder, or the empty slot where it would go.
size_t TFileListModel::SlotOf(int folder, QStringView name) const
{
    const size_t mask = FSlots.size() - 1;
    for (size_t slot = HashOf(folder, name) & mask;; slot = (slot + 1) & mask) {
        const uint32_t file = FSlots[slot];
        if (file == None || (FFiles.Record(int(file)).Folder == folder && FFiles.Name(int(file)) == name))
            return slot;
    }
}

int TFileListModel::FolderNumber(QStringView relativeFolder) const
{
    return FFolderNumbers.value(relativeFolder.toString(), -1);
}

int TFileListModel::RowOf(QStringView relativePath) const
{
    if (FSlots.empty())
        return -1;
    const qsizetype slash = relativePath.lastIndexOf(u'/');
    const int folder = slash < 0 ? 0 : FolderNumber(relativePath.first(slash));
    if (folder < 0)
        return -1;
    const uint32_t file = FSlots[SlotOf(folder, relativePath.sliced(slash + 1))];
    return file == None || FRowOf[file] == None ? -1 : int(FRowOf[file]);
}

int TFileListModel::IndexOf(const QString& path) const
{
    const qsizetype start = FFolder.endsWith(u'/') ? FFolder.size() : FFolder.size() + 1;
    if (path.size() <= start || !path.startsWith(FFolder) || (!FFolder.endsWith(u'/') && path[FFolder.size()] != u'/'))
        return -1;
    return RowOf(QStringView(path).sliced(start));
}

qint64 TFileListModel::MemoryUsed() const
{
    const qint64 vectors = qint64((FOrder.capacity() + FRowOf.capacity() + FSlots.capacity()) * sizeof(uint32_t));
    return FFiles.MemoryUsed() + vectors;
}

int TFileListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : Count(); }

QVariant TFileListModel::data(const QModelIndex& index, int role) const
{
    const int row = index.row();
    if (!index.isValid() || row >= Count())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return NameOf(row);
    case Qt::ToolTipRole:
        if (const QString folder = FolderOf(row); !folder.isEmpty())
            return folder;
        return {};
    case PathRole:
        return PathOf(row);
    default:
        return {};
    }
}
