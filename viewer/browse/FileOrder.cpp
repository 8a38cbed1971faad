// SPDX-License-Identifier: GPL-2.0-or-later
#include "browse/FileOrder.h"

#include "browse/JpegHead.h"
#include "Exceptions.h"
#include "metadata/Metadata.h"
#include "RegularFile.h"

#include <QFile>
#include <algorithm>
#include <optional>
#include <vector>

// Reads the date taken from a JPEG file's EXIF data and works out the order in which a table of
// files is listed. The sorter leaves the table as it is and returns the file numbers row by row.
// It turns names and sub-folders into ranks first, so that the sort itself compares only integers.
// It opens no files: sorting by date taken uses the records' Taken values, which have to be filled
// in beforehand.
QDateTime ExifDateTaken(const QByteArray& payload)
{
    return ReadMetadata(TMetadataBlocks { payload, {}, {} }).Exif.DateTaken;
}

QDateTime ReadDateTaken(const QString& path)
{
    // A named pipe in the folder would hold the sort for ever.
    std::optional<TRegularFile> regular;
    try {
        regular.emplace(path);
    } catch (const Exception&) {
        return {};
    }
    QFile file;
    // QFile only borrows the descriptor. `regular` is declared first and so outlives `file`.
    if (!file.open(regular->Descriptor(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return {};
    const QByteArray payload = ReadJpegHead(file, TJpegHeadPart::Exif).Exif;
    return payload.isEmpty() ? QDateTime() : ExifDateTaken(payload);
}

TFileSorter::TFileSorter(const QLocale& locale)
    : FNames(locale)
{
}

// The sub-folders' ranks: the folder listed first, then path by path, component by component,
// so that "a/b" comes right after "a", before "a b".
std::vector<uint32_t> TFileSorter::FolderRanks(const TFileTable& files) const
{
    const int count = files.FolderCount();
    std::vector<QStringList> parts(static_cast<size_t>(count));
    // The listed folder's empty name splits into no parts, which makes it the shortest path and
    // puts it first.
    for (int f = 0; f < count; ++f)
        parts[size_t(f)] = files.FolderName(f).split(u'/', Qt::SkipEmptyParts);
    std::vector<uint32_t> byPath(static_cast<size_t>(count));
    for (int f = 0; f < count; ++f)
        byPath[size_t(f)] = uint32_t(f);
    std::sort(byPath.begin(), byPath.end(), [&](uint32_t a, uint32_t b) {
        const QStringList& pa = parts[a];
        const QStringList& pb = parts[b];
        for (qsizetype i = 0; i < pa.size() && i < pb.size(); ++i)
            if (const int order = FNames.Compare(pa[i], pb[i]))
                return order < 0;
        // When all shared parts are equal, the parent comes before what lies in it.
        return pa.size() < pb.size();
    });
    // Turns the list round, from folder by rank to rank by folder: 0, 2, 3, 1 becomes 0, 3, 1, 2.
    std::vector<uint32_t> ranks(static_cast<size_t>(count));
    for (size_t r = 0; r < byPath.size(); ++r)
        ranks[byPath[r]] = uint32_t(r);
    return ranks;
}

std::vector<uint32_t> TFileSorter::Sort(const TFileTable& files, const TFileOrder& order) const
{
    const int count = files.Count();
    std::vector<QStringView> names(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        names[size_t(i)] = files.Name(i);
    const std::vector<uint32_t> nameRanks = FNames.Ranks(names);
    names = {};
    // One folder's names in name order: their ranks are their places, each name being once.
    if (order.Key == TSortKey::Name && files.FolderCount() == 1) {
        std::vector<uint32_t> sorted(static_cast<size_t>(count));
        // With 4 files, the one of rank 1 goes to place 1 when rising and to place 2 when falling.
        // No sort is needed.
        for (int i = 0; i < count; ++i)
            sorted[order.Descending ? count - 1 - nameRanks[size_t(i)] : nameRanks[size_t(i)]] = uint32_t(i);
        return sorted;
    }
    const std::vector<uint32_t> folderRanks = FolderRanks(files);

    struct TEntry {
        int64_t Key;
        uint64_t Place; // the folder's rank, then the name's
        uint32_t File;
    };
    std::vector<TEntry> entries(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const TFileRecord& record = files.Record(i);
        // A key not named here gives 0 for every file, so the place alone decides.
        const int64_t key = order.Key == TSortKey::Size ? record.Size
            : order.Key == TSortKey::Modified          ? record.Modified
            : order.Key == TSortKey::DateTaken         ? record.Taken
                                                       : 0;
        // The folder's rank fills the upper 32 bits and so outweighs any name: folder rank 2 with
        // name rank 5 gives 8589934597, behind every file of folder rank 1.
        entries[size_t(i)] = { key, uint64_t(folderRanks[record.Folder]) << 32 | nameRanks[size_t(i)], uint32_t(i) };
    }
    // Falling reverses the key; ties keep rising name order (see the header).
    const bool reversePlaces = order.Key == TSortKey::Name && order.Descending;
    std::sort(entries.begin(), entries.end(), [&](const TEntry& a, const TEntry& b) {
        if (a.Key != b.Key)
            return order.Descending ? a.Key > b.Key : a.Key < b.Key;
        if (a.Place != b.Place)
            return reversePlaces ? a.Place > b.Place : a.Place < b.Place;
        // The file number settles what is still equal, as std::sort keeps no order among equals.
        return a.File < b.File;
    });
    std::vector<uint32_t> sorted(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        sorted[size_t(i)] = entries[size_t(i)].File;
    return sorted;
}
