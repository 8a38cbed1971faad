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
    if (!file.open(regular->Descriptor(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return {};
    const QByteArray payload = ReadJpegHead(file, TJpegHeadPart::Exif).Exif;
    return payload.isEmpty() ? QDateTime() : ExifDateTaken(payload);
}

// The key of a file: its size, or a time in milliseconds since the epoch. The dates taken read
// or reused go into `dates`, the memory of this sort.
qint64 TFileSorter::Key(const QFileInfo& file, TSortKey key, QHash<QString, TDated>& dates)
{
    if (key == TSortKey::Size)
        return file.size();
    const qint64 modified = file.lastModified().toMSecsSinceEpoch();
    if (key != TSortKey::DateTaken)
        return modified;
    const QString path = file.absoluteFilePath();
    TDated dated = FDates.value(path, TDated { -1, 0, 0 });
    if (dated.Size != file.size() || dated.Modified != modified) {
        const QDateTime taken = ReadDateTaken(path);
        dated = { file.size(), modified, taken.isValid() ? taken.toMSecsSinceEpoch() : modified };
    }
    dates.insert(path, dated);
    return dated.Taken;
}

void TFileSorter::Sort(QFileInfoList& files, const TFileOrder& order)
{
    struct TEntry {
        qint64 Key;
        QString Name;
        QFileInfo File;
    };
    std::vector<TEntry> entries;
    entries.reserve(size_t(files.size()));
    QHash<QString, TDated> dates;
    for (const QFileInfo& file : files)
        entries.push_back({ order.Key == TSortKey::Name || order.Key == TSortKey::Rating ? 0 : Key(file, order.Key, dates),
            file.fileName(), file });
    if (order.Key == TSortKey::DateTaken)
        FDates = std::move(dates);

    // Falling reverses the key; ties keep rising name order (see the header).
    const bool reverseNames = order.Key == TSortKey::Name && order.Descending;
    std::sort(entries.begin(), entries.end(), [&](const TEntry& a, const TEntry& b) {
        if (a.Key != b.Key)
            return order.Descending ? a.Key > b.Key : a.Key < b.Key;
        const int names = FNames.Compare(a.Name, b.Name);
        return reverseNames ? names > 0 : names < 0;
    });
    for (qsizetype i = 0; i < files.size(); ++i)
        files[i] = std::move(entries[size_t(i)].File);
}

void SortFiles(QFileInfoList& files, const TFileOrder& order)
{
    TFileSorter sorter;
    sorter.Sort(files, order);
}
