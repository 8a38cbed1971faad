// SPDX-License-Identifier: GPL-2.0-or-later
// The order of a folder's files: the date taken read from real files tagged by exiftool (and
// nothing from damaged ones), each key rising and falling with ties in name order whatever order
// the files come in, and a listing again that reads the dates of the pictures rewritten only. Natural name order itself is
// NaturalOrderTest's.

#include "JpegFixtures.h"
#include "ViewerFixtures.h"
#include "browse/FileOrder.h"
#include "browse/ListingJob.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

QByteArray PlainJpeg() { return Cjpeg(TestPicture(8, 8)); }

QByteArray TakenAt(const QString& date, const QStringList& more = {})
{
    return WithExiftool(PlainJpeg(), QStringList { QStringLiteral("-DateTimeOriginal=") + date } + more);
}

void Save(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QDateTime Local(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second));
}

void SetModified(const QString& path, const QDateTime& time)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
}

void Append16(QByteArray& bytes, int value) // little-endian
{
    bytes += char(value & 0xFF);
    bytes += char(value >> 8 & 0xFF);
}

void Append32(QByteArray& bytes, quint32 value)
{
    Append16(bytes, int(value & 0xFFFF));
    Append16(bytes, int(value >> 16));
}

struct TEntry {
    quint16 Tag;
    quint16 Type;
    quint32 Count;
    quint32 Value; // or the offset of the values
};
constexpr quint16 ExifIfdPointer = 0x8769, DateTimeOriginal = 0x9003;
constexpr quint16 Ascii = 2, Long = 4;
// Where ExifPayload puts the EXIF IFD, and the tail after an EXIF IFD of one entry.
constexpr quint32 ExifIfdOffset = 26, TailOffset = 44;

// An APP1 EXIF payload: a little-endian TIFF block whose IFD0 holds only the pointer to the EXIF
// IFD (at ExifIfdOffset, right after IFD0, unless a case points elsewhere); the EXIF IFD holds
// the entries; the tail follows it.
QByteArray ExifPayload(const QList<TEntry>& entries, const QByteArray& tail = {}, quint32 exifIfd = ExifIfdOffset)
{
    QByteArray payload("Exif\0\0", 6);
    payload += QByteArray("II*\0", 4); // little-endian TIFF
    Append32(payload, 8);             // IFD0's offset from the TIFF header
    const auto appendIfd = [&payload](const QList<TEntry>& ifd) {
        Append16(payload, int(ifd.size()));
        for (const TEntry& entry : ifd) {
            Append16(payload, entry.Tag);
            Append16(payload, entry.Type);
            Append32(payload, entry.Count);
            Append32(payload, entry.Value);
        }
        Append32(payload, 0); // no next IFD
    };
    appendIfd({ { ExifIfdPointer, Long, 1, exifIfd } });
    appendIfd(entries);
    return payload + tail;
}

// A JPEG made in this process, dated by an EXIF block made here: the listing runs threads, whose
// locks ThreadSanitizer no longer sees in a process that started another program (cjpeg,
// exiftool).
QByteArray InProcessJpeg(const char* taken = nullptr)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("picture.jpg"));
    WriteJpeg(path, TestPattern(8, 8), TJpegKind::Baseline);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray jpeg = file.readAll();
    if (!taken)
        return jpeg;
    return WithSegments(jpeg, { AppSegment(1, ExifPayload({ { DateTimeOriginal, Ascii, 20, TailOffset } }, QByteArray(taken, 20))) });
}

QDateTime ReadTaken(const QString& folder, const QByteArray& bytes)
{
    const QString path = QDir(folder).filePath(QStringLiteral("probe.jpg"));
    Save(path, bytes);
    return ReadDateTaken(path);
}

} // namespace

TEST(FileOrder, DateTakenIsTheExifDateTimeOriginal)
{
    QTemporaryDir dir;
    const QByteArray taken = TakenAt(QStringLiteral("2021:06:07 08:09:10"));
    // A big ICC profile and an XMP packet ahead of the EXIF block are passed over.
    const QByteArray behindOthers = WithSegments(taken,
        { AppSegment(1, QByteArray("http://ns.adobe.com/xap/1.0/\0<x/>", 33)), IccChunk(1, 1, QByteArray(60000, 'p')) });
    const struct {
        const char* Case;
        QByteArray Bytes;
        QDateTime Expected; // invalid for none
    } cases[] = {
        { "local time", taken, Local(2021, 6, 7, 8, 9, 10) },
        { "with its offset", TakenAt(QStringLiteral("2021:06:07 08:09:10"), { QStringLiteral("-OffsetTimeOriginal=+02:00") }),
            QDateTime(QDate(2021, 6, 7), QTime(6, 9, 10), Qt::UTC) },
        { "behind other segments", behindOthers, Local(2021, 6, 7, 8, 9, 10) },
        { "only the modification date", WithExiftool(PlainJpeg(), { QStringLiteral("-ModifyDate=2021:06:07 08:09:10") }), {} },
        { "no EXIF", PlainJpeg(), {} },
        { "no JPEG", QByteArray("\x89PNG\r\n\x1a\n", 8) + taken, {} },
        { "empty file", QByteArray(), {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        const QDateTime taken = ReadTaken(dir.path(), c.Bytes);
        ASSERT_EQ(taken.isValid(), c.Expected.isValid());
        if (c.Expected.isValid()) {
            EXPECT_EQ(taken.toMSecsSinceEpoch(), c.Expected.toMSecsSinceEpoch());
        }
    }
}

TEST(FileOrder, DamagedFilesGiveNoDateAndEndQuickly)
{
    QTemporaryDir dir;
    const QByteArray taken = TakenAt(QStringLiteral("2021:06:07 08:09:10"));
    // The date can first be read once the whole EXIF segment is there.
    const qsizetype exif = taken.indexOf(QByteArray("Exif\0\0", 6)) - 4; // the marker, the length, then "Exif"
    ASSERT_EQ(uchar(taken[exif + 1]), 0xE1);
    const int exifEnd = int(exif) + 2 + (uchar(taken[exif + 2]) << 8 | uchar(taken[exif + 3]));
    for (int length = 0; length <= exifEnd + 2; ++length) {
        SCOPED_TRACE(length);
        EXPECT_EQ(ReadTaken(dir.path(), taken.left(length)).isValid(), length >= exifEnd);
    }

    const QByteArray jpeg = PlainJpeg();
    QByteArray endlessSegments = jpeg.left(2);
    for (int i = 0; i < 100000; ++i)
        endlessSegments += QByteArray("\xFF\xE2\x00\x02", 4); // empty APP2 segments
    QByteArray endlessFill = jpeg.left(2) + QByteArray(100000, '\xFF');
    const QByteArray date("2021:06:07 08:09:10\0", 20);
    const auto withExif = [&jpeg](const QByteArray& payload) { return WithSegments(jpeg, { AppSegment(1, payload) }); };
    const struct {
        const char* Case;
        QByteArray Bytes;
        bool Dated;
    } cases[] = {
        { "well formed, as the others are not", withExif(ExifPayload({ { DateTimeOriginal, Ascii, 20, TailOffset } }, date)), true },
        { "an IFD that points to itself", withExif(ExifPayload({ { DateTimeOriginal, Ascii, 20, TailOffset } }, date, 8)), false },
        { "a date past the block's end", withExif(ExifPayload({ { DateTimeOriginal, Ascii, 0xFFFFFFF0, TailOffset } }, date)), false },
        { "a date that is no date",
            withExif(ExifPayload({ { DateTimeOriginal, Ascii, 20, TailOffset } }, QByteArray("2021:13:45 99:99:99\0", 20))), false },
        { "a date in the wrong type", withExif(ExifPayload({ { DateTimeOriginal, Long, 5, TailOffset } }, date)), false },
        { "no TIFF header", withExif(QByteArray("Exif\0\0MM\0*\xFF\xFF\xFF\xFF", 14)), false },
        { "a segment length below 2", jpeg.left(2) + QByteArray("\xFF\xE1\x00\x01Exif\0\0", 10), false },
        { "endless empty segments", endlessSegments, false },
        { "endless fill bytes", endlessFill, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        EXPECT_EQ(ReadTaken(dir.path(), c.Bytes).isValid(), c.Dated);
    }
}

// Four files whose keys tie in pairs: Img1's date taken and img2's modification time, img10's
// and notes.txt's modification times, Img1's and img10's sizes.
class FileOrderTest : public testing::Test {
protected:
    void SetUp() override
    {
        const struct {
            const char* Name;
            QByteArray Bytes;
            qsizetype Size;
            QDateTime Modified;
        } files[] = {
            { "img10.jpg", InProcessJpeg("2021:03:01 10:00:00"), 3000, Local(2023, 1, 1) },
            { "img2.jpg", InProcessJpeg(), 5000, Local(2022, 1, 1) },
            { "Img1.jpg", InProcessJpeg("2022:01:01 00:00:00"), 3000, Local(2020, 1, 1) },
            { "notes.txt", "notes", 100, Local(2023, 1, 1) },
        };
        for (const auto& f : files) {
            const QString path = Folder.filePath(QString::fromLatin1(f.Name));
            ASSERT_LE(f.Bytes.size(), f.Size);
            // Padding after the picture's end changes nothing but the size.
            Save(path, f.Bytes + QByteArray(f.Size - f.Bytes.size(), '\0'));
            SetModified(path, f.Modified);
        }
    }
    // The folder's files with the keys the order needs, as a listing reads them.
    TFileTable Listed(const TFileOrder& order, TFileTable previous = TFileTable()) const
    {
        TListingRequest request;
        request.Folder = Folder.path();
        request.Order = order;
        request.Previous = std::move(previous);
        TListingJob job(1, std::move(request));
        TFileTable files;
        const std::atomic<bool> stop { false };
        job.Run([&](TListingBatch batch) { files.Append(std::move(batch.Files)); }, stop);
        return files;
    }
    static QStringList Names(const TFileTable& files, const std::vector<uint32_t>& order)
    {
        QStringList names;
        for (uint32_t file : order)
            names << files.Name(int(file)).toString();
        return names;
    }
    // The files sorted from a table that holds them from the rotation's one on.
    QStringList Sorted(const TFileOrder& order, int rotation = 0) const
    {
        const TFileTable listed = Listed(order);
        TFileTable turned;
        for (int i = 0; i < listed.Count(); ++i) {
            const int file = (i + rotation) % listed.Count();
            turned.Add(listed.Name(file), listed.Record(file));
        }
        return Names(turned, TFileSorter().Sort(turned, order));
    }

    QTemporaryDir Folder;
};

TEST_F(FileOrderTest, EachKeyRisesAndFallsWithTiesInNameOrder)
{
    const struct {
        TSortKey Key;
        bool Descending;
        QStringList Expected;
    } cases[] = {
        { TSortKey::Name, false, { "Img1.jpg", "img2.jpg", "img10.jpg", "notes.txt" } },
        { TSortKey::Name, true, { "notes.txt", "img10.jpg", "img2.jpg", "Img1.jpg" } },
        // img2 has no date taken: its modification time stands in, tied with Img1's date.
        { TSortKey::DateTaken, false, { "img10.jpg", "Img1.jpg", "img2.jpg", "notes.txt" } },
        { TSortKey::DateTaken, true, { "notes.txt", "Img1.jpg", "img2.jpg", "img10.jpg" } },
        { TSortKey::Modified, false, { "Img1.jpg", "img2.jpg", "img10.jpg", "notes.txt" } },
        { TSortKey::Modified, true, { "img10.jpg", "notes.txt", "img2.jpg", "Img1.jpg" } },
        { TSortKey::Size, false, { "notes.txt", "Img1.jpg", "img10.jpg", "img2.jpg" } },
        { TSortKey::Size, true, { "img2.jpg", "Img1.jpg", "img10.jpg", "notes.txt" } },
    };
    for (const auto& c : cases)
        for (int rotation = 0; rotation < 4; ++rotation) {
            SCOPED_TRACE(testing::Message() << int(c.Key) << (c.Descending ? " falling" : " rising") << ", input turned by " << rotation);
            EXPECT_EQ(Sorted({ c.Key, c.Descending }, rotation), c.Expected);
        }
}

TEST_F(FileOrderTest, AListingAgainReadsTheDatesOfPicturesRewrittenOnly)
{
    const TFileOrder byDate { TSortKey::DateTaken, false };
    TFileTable first = Listed(byDate);
    ASSERT_EQ(Names(first, TFileSorter().Sort(first, byDate)).first(), "img10.jpg");
    // img10 now taken last; the same size and a new modification time, as an editor leaves it.
    const QByteArray later = InProcessJpeg("2030:01:01 00:00:00");
    Save(Folder.filePath("img10.jpg"), later + QByteArray(3000 - later.size(), '\0'));
    SetModified(Folder.filePath("img10.jpg"), Local(2023, 1, 2));
    // Img1 given another date under its old stamp: the date read before stands.
    const QByteArray earliest = InProcessJpeg("1990:01:01 00:00:00");
    Save(Folder.filePath("Img1.jpg"), earliest + QByteArray(3000 - earliest.size(), '\0'));
    SetModified(Folder.filePath("Img1.jpg"), Local(2020, 1, 1));
    const TFileTable again = Listed(byDate, std::move(first));
    EXPECT_EQ(Names(again, TFileSorter().Sort(again, byDate)), QStringList({ "Img1.jpg", "img2.jpg", "notes.txt", "img10.jpg" }));
}
