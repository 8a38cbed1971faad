// SPDX-License-Identifier: GPL-2.0-or-later
#include "browse/FileOrder.h"

#include "Exceptions.h"
#include "RegularFile.h"

#include <QFile>
#include <QTimeZone>
#include <algorithm>
#include <libexif/exif-data.h>
#include <memory>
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

struct TExifDeleter {
    void operator()(ExifData* exif) const { exif_data_unref(exif); }
};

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

// The text of an ASCII entry up to its first zero byte; empty when the IFD has no such entry.
QByteArray AsciiEntry(ExifContent* ifd, ExifTag tag)
{
    const ExifEntry* entry = ifd ? exif_content_get_entry(ifd, tag) : nullptr;
    if (!entry || entry->format != EXIF_FORMAT_ASCII || !entry->data || entry->size == 0)
        return {};
    const QByteArray text(reinterpret_cast<const char*>(entry->data), qsizetype(entry->size));
    const qsizetype end = text.indexOf('\0');
    return (end < 0 ? text : text.left(end)).trimmed();
}

// "+HH:MM" or "-HH:MM" as seconds ahead of UTC; false for anything else.
bool ParseOffset(const QByteArray& text, int& seconds)
{
    if (text.size() != 6 || (text[0] != '+' && text[0] != '-') || text[3] != ':')
        return false;
    bool hoursOk = false, minutesOk = false;
    const int hours = text.mid(1, 2).toInt(&hoursOk);
    const int minutes = text.mid(4, 2).toInt(&minutesOk);
    if (!hoursOk || !minutesOk || hours > 14 || minutes > 59)
        return false;
    seconds = (text[0] == '-' ? -1 : 1) * (hours * 3600 + minutes * 60);
    return true;
}

} // namespace

QDateTime ExifDateTaken(const QByteArray& payload)
{
    std::unique_ptr<ExifData, TExifDeleter> exif(exif_data_new());
    if (!exif)
        return {};
    // Read as it is: no mandatory tags added, no tags dropped or repaired.
    exif_data_unset_option(exif.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    exif_data_load_data(exif.get(), reinterpret_cast<const unsigned char*>(payload.constData()), unsigned(payload.size()));
    const QByteArray text = AsciiEntry(exif->ifd[EXIF_IFD_EXIF], EXIF_TAG_DATE_TIME_ORIGINAL);
    const QDateTime local = QDateTime::fromString(QString::fromLatin1(text.left(19)), QStringLiteral("yyyy:MM:dd HH:mm:ss"));
    if (!local.isValid())
        return {};
    int offset = 0;
    if (ParseOffset(AsciiEntry(exif->ifd[EXIF_IFD_EXIF], EXIF_TAG_OFFSET_TIME_ORIGINAL), offset))
        return QDateTime(local.date(), local.time(), QTimeZone(offset));
    return local;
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
