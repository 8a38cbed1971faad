// SPDX-License-Identifier: GPL-2.0-or-later
#include "browse/FileListModel.h"

#include <QHash>
#include <algorithm>

namespace {

// No file: an empty slot of the index, or the row of a file the order leaves out.
constexpr uint32_t None = UINT32_MAX;
// The row of a file taken out of the list (gone from the folder): it stays out.
constexpr uint32_t Out = UINT32_MAX - 1;

// The sub-folder's number is mixed in so that the same name in two sub-folders starts its search
// at different places. For folder 0 the product is 0 and the name's hash stands alone.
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
    // Qt wants a real range of rows, so an empty list announces nothing. The order is emptied
    // before the table, so that no row points at a record that is gone.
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

void TFileListModel::Grow(TFileTable&& files, std::vector<uint32_t>&& order, TPairs&& pairs)
{
    // Taken before the append: the numbers from here on are the batch's files, the ones IndexFrom
    // still has to enter.
    const int firstFile = FFiles.Count();
    FFiles.Append(std::move(files));
    // The new files start without a row; the earlier ones keep their row or their mark.
    FRowOf.resize(size_t(FFiles.Count()), None);
    std::vector<bool> listed(size_t(FFiles.Count()), false);
    for (uint32_t file : order)
        if (file < listed.size())
            listed[file] = true;
    // Rows whose files the order leaves out now: a RAW file whose JPEG came.
    std::vector<int> left;
    for (size_t row = 0; row < FOrder.size(); ++row)
        if (!listed[FOrder[row]])
            left.push_back(int(row));
    // Marked None, not Out, so that a later order can list these files again.
    DropRows(std::move(left), None);
    std::vector<uint32_t> added;
    // None picks the files that have no row yet and passes over those marked Out, which a batch
    // must not bring back.
    for (size_t file = 0; file < listed.size(); ++file)
        if (listed[file] && FRowOf[file] == None)
            added.push_back(uint32_t(file));
    if (!added.empty()) {
        // The new rows go at the end for now: with 3 rows and 2 files added, rows 3 to 4 are
        // announced.
        beginInsertRows({}, Count(), Count() + int(added.size()) - 1);
        for (uint32_t file : added) {
            FRowOf[file] = uint32_t(FOrder.size());
            FOrder.push_back(file);
        }
        endInsertRows();
    }
    IndexFrom(firstFile);
    TakePairs(std::move(pairs));
    // Comes last, since Reorder only permutes: by now the rows hold the files of the new order,
    // apart from those marked Out.
    Reorder(std::move(order));
}

void TFileListModel::TakePairs(TPairs&& pairs)
{
    FPairs = std::move(pairs);
    FRawOf.clear();
    FEntryOf.clear();
    // Kept in both directions: CompanionFile goes from an entry to its RAW file, RowOf from a RAW
    // file to the entry that has the row.
    for (const auto& [entry, raw] : FPairs) {
        FRawOf.insert(entry, raw);
        FEntryOf.insert(raw, entry);
    }
    if (!FPairs.empty() && Count() > 0)
        emit dataChanged(index(0), index(Count() - 1), { CompanionRole });
}

// Moves every row to its place in the order, carrying the views' persistent indexes along.
// Files taken out of the list stay out.
void TFileListModel::Reorder(std::vector<uint32_t>&& order)
{
    std::erase_if(order, [this](uint32_t file) { return file >= FRowOf.size() || FRowOf[file] >= Out; });
    // An order of another length is no permutation of the rows, and taking it would leave files
    // without a row or rows without a file, so the rows stay as they are. Only the length is
    // compared; the order must name each file once.
    if (order == FOrder || order.size() != FOrder.size())
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Read after the signal, since views may make persistent indexes in answer to it. Each is
    // remembered by its file, because its row is about to mean another one: if file 7 moves from
    // row 2 to row 0, its index goes from 2 to 0.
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
    // The two lists are matched by position, so `after` has to keep the sequence of `before`.
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

TFileListModel::TListing TFileListModel::Replace(TFileTable&& files, std::vector<uint32_t>&& order, TPairs&& pairs)
{
    // Copied before anything changes, as take() overwrites these members.
    TListing previous { FFiles, FOrder, FPairs };
    const int before = Count();
    // Read now, because take() moves the order away.
    const int after = int(order.size());
    const auto take = [&] {
        FFiles = std::move(files);
        FOrder = std::move(order);
        // File numbers belong to one listing, so the old rows and the Out marks end here.
        FRowOf.assign(size_t(FFiles.Count()), None);
        for (size_t row = 0; row < FOrder.size(); ++row)
            FRowOf[FOrder[row]] = uint32_t(row);
        // The old slots hold numbers of the former table; emptied, they make IndexFrom build the
        // index from the first file.
        FSlots = {};
        IndexFrom(0);
        TakePairs(std::move(pairs));
    };
    // Only the difference in length is announced as rows coming or going. From 3 rows to 5, rows 3
    // to 4 are inserted; from 5 to 3, the old rows 3 to 4 are removed first and the new listing is
    // then taken at equal length.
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
    // The rows common to both listings kept their numbers but may show other files, so they are
    // announced as changed in every role.
    if (std::min(before, after) > 0)
        emit dataChanged(index(0), index(std::min(before, after) - 1));
    return previous;
}

void TFileListModel::RemoveRows(std::vector<int> rows) { DropRows(std::move(rows), Out); }

// A RAW file hidden behind its JPEG has no row either, but it is marked None and does not count as
// removed.
bool TFileListModel::Removed(uint32_t file) const { return file < FRowOf.size() && FRowOf[file] == Out; }

// Drops the rows, their files' rows marked: out for good, or out of this order only.
void TFileListModel::DropRows(std::vector<int> rows, uint32_t mark)
{
    // From the last row to the first, without repeats, so that a removal never shifts a row still
    // to be dropped: 2, 5, 2 becomes 5, 2.
    std::sort(rows.begin(), rows.end(), std::greater<>());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (int row : rows) {
        if (row < 0 || row >= Count())
            continue;
        beginRemoveRows({}, row, row);
        FRowOf[FOrder[size_t(row)]] = mark;
        FOrder.erase(FOrder.begin() + row);
        // The rows behind the gap moved up by one, and FRowOf has to follow before the views are
        // told that the removal is done.
        for (size_t r = size_t(row); r < FOrder.size(); ++r)
            FRowOf[FOrder[r]] = uint32_t(r);
        endRemoveRows();
    }
}

bool TFileListModel::DropCompanion(int row)
{
    const int raw = CompanionFile(row);
    if (raw < 0)
        return false;
    const uint32_t entry = FOrder[size_t(row)];
    // The pair goes from both hashes and from FPairs, which Replace hands back. The RAW file's
    // record stays in the table, but RowOf no longer leads its path to this entry.
    FRawOf.remove(entry);
    FEntryOf.remove(uint32_t(raw));
    std::erase(FPairs, std::pair<uint32_t, uint32_t>(entry, uint32_t(raw)));
    emit dataChanged(index(row), index(row), { CompanionRole });
    return true;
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
    // A root such as "/" already ends with the separator; adding another would give "//a.jpg".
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
    // The capacity stays a power of two, as SlotOf masks instead of dividing: 40 files need 80
    // slots and get 128. A new size changes the places, so every file is entered again.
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
    // The search ends because at least half the slots are empty. It must not run on an empty
    // index, which RowOf checks first.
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
    // Folder 0 is the listed folder itself. "sub/a.jpg" looks for "a.jpg" in "sub"; for "a.jpg"
    // the slash is -1, and slicing from 0 gives the whole name.
    const int folder = slash < 0 ? 0 : FolderNumber(relativePath.first(slash));
    if (folder < 0)
        return -1;
    uint32_t file = FSlots[SlotOf(folder, relativePath.sliced(slash + 1))];
    if (file == None)
        return -1;
    // Out is one below None, so this one comparison catches both marks. A RAW file without a row
    // of its own is then answered with the row of its entry.
    if (FRowOf[file] >= Out)
        file = FEntryOf.value(file, None);
    return file == None || FRowOf[file] >= Out ? -1 : int(FRowOf[file]);
}

int TFileListModel::CompanionFile(int row) const
{
    if (row < 0 || row >= Count() || FRawOf.isEmpty())
        return -1;
    const auto found = FRawOf.constFind(FOrder[size_t(row)]);
    return found == FRawOf.cend() ? -1 : int(*found);
}

QString TFileListModel::CompanionOf(int row) const
{
    const int file = CompanionFile(row);
    if (file < 0)
        return {};
    const QString path = FFiles.RelativePath(file);
    return FFolder.endsWith(u'/') ? FFolder + path : FFolder + u'/' + path;
}

QString TFileListModel::MarkOf(int row) const { return CompanionFile(row) >= 0 ? QStringLiteral("RAW") : QString(); }

int TFileListModel::IndexOf(const QString& path) const
{
    const qsizetype start = FFolder.endsWith(u'/') ? FFolder.size() : FFolder.size() + 1;
    // The separator is checked as well as the prefix: with the folder "/p", "/p/a.jpg" gives
    // "a.jpg" but "/pq/a.jpg" is refused. The length test comes first and keeps the index within
    // the path.
    if (path.size() <= start || !path.startsWith(FFolder) || (!FFolder.endsWith(u'/') && path[FFolder.size()] != u'/'))
        return -1;
    return RowOf(QStringView(path).sliced(start));
}

qint64 TFileListModel::MemoryUsed() const
{
    // Counts the room reserved, not only the part in use; a pair is two numbers.
    const qint64 vectors = qint64((FOrder.capacity() + FRowOf.capacity() + FSlots.capacity() + 2 * FPairs.capacity()) * sizeof(uint32_t));
    return FFiles.MemoryUsed() + vectors;
}

// The list is flat: a row has no children, so a valid parent gets 0.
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
        // Files of the listed folder itself have an empty sub-folder and so no tool tip.
        if (const QString folder = FolderOf(row); !folder.isEmpty())
            return folder;
        return {};
    case PathRole:
        return PathOf(row);
    case CompanionRole:
        return CompanionFile(row) >= 0;
    default:
        return {};
    }
}
