// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The listed files of the folder as the lists, the grid and the strip show them: a Qt list model
// over one compact table (browse/FileTable), in the order. What is kept per file: its record
// (32 bytes: where its name lies, its sub-folder, its stamp and date taken where they were read),
// its name (UTF-16, in one block with the others), its row in the order and the order's entry
// (4 bytes each), and a slot or two of the index by name (4 bytes each). No string and no object
// a file: a row's texts are made when a view asks for them, which it does for the rows it shows.
//
// A listing comes in batches (browse/ListingJob). The first listing of a folder is shown as it
// grows: each batch adds its files at the end, then moves every row to its place in the order, so
// that a view's persistent indexes (its selection, its current row) follow their files. A listing
// of the same folder again (a change on disk, another order) is taken whole once it is complete,
// in place of the rows before: the rows keep their numbers as far as they go, so that a view keeps
// its scroll position, and the caller selects again by name.
//
// The window's thread.

#include "browse/FileTable.h"
#include "thumbnails/FileSequence.h"

#include <QAbstractListModel>
#include <QHash>
#include <QString>
#include <cstdint>
#include <vector>

class TFileListModel : public QAbstractListModel, public TFileSequence {
    Q_OBJECT
public:
    static constexpr int PathRole = Qt::UserRole + 1;      // the file's full path
    static constexpr int CompanionRole = Qt::UserRole + 2; // whether a RAW file goes with the entry
    // A listing's RAW+JPEG pairs: each entry's file and its RAW file, by their numbers in the
    // listing. The RAW files are in the table, not in the order.
    using TPairs = std::vector<std::pair<uint32_t, uint32_t>>;

    explicit TFileListModel(QObject* parent = nullptr);

    // The folder the files' paths start from; empties the list.
    void SetFolder(const QString& folder);
    QString Folder() const { return FFolder; }
    void Clear();

    // Adds a batch's files and takes its order and pairs for all the files listed: a file the
    // order leaves out (a RAW file whose JPEG came) is no row, or no more.
    void Grow(TFileTable&& files, std::vector<uint32_t>&& order, TPairs&& pairs = {});
    // A listing's files, their order and pairs.
    struct TListing {
        TFileTable Files;
        std::vector<uint32_t> Order;
        TPairs Pairs;
    };
    // Takes a complete listing in place of the one shown; the one shown before, whose files
    // taken out of the list are not in its order.
    TListing Replace(TFileTable&& files, std::vector<uint32_t>&& order, TPairs&& pairs = {});
    // Drops the rows, as files gone from the folder. Indexes of later rows move up.
    void RemoveRows(std::vector<int> rows);
    // The entry's RAW file went: the entry is a file alone. Whether it had one.
    bool DropCompanion(int row);
    // Gives back the room kept for growing, once a listing is complete.
    void Squeeze();

    // TFileSequence: the files' rows are their indexes. A file's sub-folder is its path under
    // the folder, empty for the folder's own files.
    int Count() const override { return int(FOrder.size()); }
    QString PathOf(int row) const override;
    QString NameOf(int row) const override;
    QString FolderOf(int row) const override;
    QString MarkOf(int row) const override;
    int IndexOf(const QString& path) const override;
    // The file's sub-folder and name joined by "/".
    QString RelativePathOf(int row) const;
    const TFileRecord& RecordOf(int row) const { return FFiles.Record(int(FOrder[size_t(row)])); }
    uint32_t FileOf(int row) const { return FOrder[size_t(row)]; }
    // The row of the file with the path under the folder ("sub/name.jpg"), or of the entry it is
    // the RAW companion of; -1 for none.
    int RowOf(QStringView relativePath) const;
    // The RAW file listed as one with the entry: its number in Files(), or -1; its full path.
    int CompanionFile(int row) const;
    QString CompanionOf(int row) const;
    const TFileTable& Files() const { return FFiles; }
    const TPairs& Pairs() const { return FPairs; }
    // Whether the file was removed from the list for good (RemoveRows).
    bool Removed(uint32_t file) const;

    // Bytes held for the files, their names among them, for the memory figures.
    qint64 MemoryUsed() const;

    // QAbstractListModel
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    void Reorder(std::vector<uint32_t>&& order);
    void TakePairs(TPairs&& pairs);
    void DropRows(std::vector<int> rows, uint32_t mark);
    void IndexFrom(int firstFile);
    size_t SlotOf(int folder, QStringView name) const;
    int FolderNumber(QStringView relativeFolder) const;

    QString FFolder;
    TFileTable FFiles;
    std::vector<uint32_t> FOrder; // row -> file
    std::vector<uint32_t> FRowOf; // file -> row
    std::vector<uint32_t> FSlots; // the index by sub-folder and name: files, or Empty
    QHash<QString, int> FFolderNumbers;
    TPairs FPairs;
    QHash<uint32_t, uint32_t> FRawOf;   // entry's file -> its RAW's
    QHash<uint32_t, uint32_t> FEntryOf; // RAW's file -> its entry's
};
