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
        return pa.size() < pb.size();
    });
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
        const int64_t key = order.Key == TSortKey::Size ? record.Size
            : order.Key == TSortKey::Modified          ? record.Modified
            : order.Key == TSortKey::DateTaken         ? record.Taken
                                                       : 0;
        entries[size_t(i)] = { key, uint64_t(folderRanks[record.Folder]) << 32 | nameRanks[size_t(i)], uint32_t(i) };
    }
    // Falling reverses the key; ties keep rising name order (see the header).
    const bool reversePlaces = order.Key == TSortKey::Name && order.Descending;
    std::sort(entries.begin(), entries.end(), [&](const TEntry& a, const TEntry& b) {
        if (a.Key != b.Key)
            return order.Descending ? a.Key > b.Key : a.Key < b.Key;
        if (a.Place != b.Place)
            return reversePlaces ? a.Place > b.Place : a.Place < b.Place;
        return a.File < b.File;
    });
    std::vector<uint32_t> sorted(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        sorted[size_t(i)] = entries[size_t(i)].File;
    return sorted;
}
