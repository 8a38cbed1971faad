// SPDX-License-Identifier: GPL-2.0-or-later
#include "browse/FileOrder.h"

#include "Exceptions.h"
#include "metadata/Metadata.h"
#include "RegularFile.h"

#include <QFile>
#include <algorithm>
#include <optional>
#include <vector>

namespace {

constexpr uint8_t MarkerStart = 0xFF;
constexpr uint8_t StartOfImage = 0xD8;
constexpr uint8_t EndOfImage = 0xD9;
constexpr uint8_t StartOfScan = 0xDA;
constexpr uint8_t App1 = 0xE1;
// Segments looked at before the first scan; a camera's file has a handful. More is no picture of
// ours, and the count bounds the work a crafted file can cause.
constexpr int MaxSegments = 64;
// Fill bytes (0xFF) allowed before one marker.
constexpr int MaxFillBytes = 64;
// "Exif" and two zero bytes open the APP1 segment that holds the EXIF block.
const QByteArray ExifSignature("Exif\0\0", 6);

// The code of the next marker, or -1 when the bytes are no marker or the file ends.
int NextMarker(QFile& file)
{
    char byte = 0;
    if (!file.getChar(&byte) || uint8_t(byte) != MarkerStart)
        return -1;
    for (int fill = 0; fill <= MaxFillBytes; ++fill) {
        if (!file.getChar(&byte))
            return -1;
        if (uint8_t(byte) != MarkerStart)
            return uint8_t(byte) == 0 ? -1 : uint8_t(byte);
    }
    return -1;
}

// Markers that stand alone, without a length: TEM and the restart markers.
bool IsStandalone(int marker) { return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7); }

// The payload of the first APP1 segment before the first scan that holds an EXIF block, or
// empty. Other segments are passed over by seeking, so at most one payload is read.
QByteArray ReadExifPayload(QFile& file)
{
    char start[2];
    if (file.read(start, 2) != 2 || uint8_t(start[0]) != MarkerStart || uint8_t(start[1]) != StartOfImage)
        return {};
    for (int segment = 0; segment < MaxSegments; ++segment) {
        const int marker = NextMarker(file);
        if (marker < 0 || marker == StartOfScan || marker == EndOfImage)
            return {};
        if (IsStandalone(marker))
            continue;
        uchar length[2];
        if (file.read(reinterpret_cast<char*>(length), 2) != 2)
            return {};
        const qint64 payloadLength = (length[0] << 8 | length[1]) - 2;
        if (payloadLength < 0)
            return {};
        const qint64 payloadStart = file.pos();
        if (marker == App1 && payloadLength >= ExifSignature.size() && file.read(ExifSignature.size()) == ExifSignature) {
            const QByteArray rest = file.read(payloadLength - ExifSignature.size());
            return rest.size() == payloadLength - ExifSignature.size() ? ExifSignature + rest : QByteArray();
        }
        if (!file.seek(payloadStart + payloadLength))
            return {};
    }
    return {};
}

} // namespace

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
    const QByteArray payload = ReadExifPayload(file);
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
        entries.push_back({ order.Key == TSortKey::Name ? 0 : Key(file, order.Key, dates), file.fileName(), file });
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
