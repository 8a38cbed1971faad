// SPDX-License-Identifier: GPL-2.0-or-later
// The thumbnail cache the desktop shares: names and tags as the freedesktop.org Thumbnail Managing
// Standard gives them, the modes of what is written, stale thumbnails, the record of failures, a
// thumbnail made by gdk-pixbuf taken as it is, hostile files in the cache refused in bounded
// memory, and what another user planted or could redirect neither trusted nor written through. Everything is written in a temporary folder and read back with Qt's PNG reader.

#include "thumbnails/ThumbnailCache.h"
#include "ViewerFixtures.h"
#include "files/FileFixtures.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QProcess>
#include <QStandardPaths>
#include <QtEndian>
#include <functional>
#include <iostream>
#include <optional>
#include <pwd.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace {

// --- PNG built here, each field named, so that the tests need none of the code under test ---

QByteArray BigEndian32(quint32 value)
{
    QByteArray bytes(4, Qt::Uninitialized);
    qToBigEndian(value, bytes.data());
    return bytes;
}

// A chunk: its length, its type, its data, the CRC-32 of type and data.
QByteArray Chunk(const QByteArray& type, const QByteArray& data)
{
    const QByteArray body = type + data;
    const auto crc = quint32(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size())));
    return BigEndian32(quint32(data.size())) + body + BigEndian32(crc);
}

QByteArray TextChunk(const QByteArray& key, const QByteArray& value) { return Chunk("tEXt", key + '\0' + value); }

// The PNG with the chunks inserted after its header chunk (IHDR is always 8 + 25 bytes in).
QByteArray WithChunksAfterHeader(const QByteArray& png, const QByteArray& chunks)
{
    constexpr int AfterHeader = 8 + 4 + 4 + 13 + 4; // signature, IHDR's length, type, data, CRC
    return png.left(AfterHeader) + chunks + png.mid(AfterHeader);
}

QByteArray Tags(const TThumbnailSource& source)
{
    return TextChunk("Thumb::URI", source.Uri) + TextChunk("Thumb::MTime", QByteArray::number(source.MTime));
}

QByteArray Png(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "PNG"));
    return bytes;
}

// A PNG header chunk: width, height, bit depth 8, colour type 6 (RGBA), no interlace.
QByteArray HeaderChunk(quint32 width, quint32 height)
{
    return Chunk("IHDR", BigEndian32(width) + BigEndian32(height) + QByteArray("\x08\x06\x00\x00\x00", 5));
}

struct TPngChunk {
    QByteArray Type;
    QByteArray Data;
};

QList<TPngChunk> ChunksOf(const QByteArray& png)
{
    QList<TPngChunk> chunks;
    for (qsizetype at = 8; at + 12 <= png.size();) {
        const qsizetype length = qFromBigEndian<quint32>(png.constData() + at);
        chunks.append({ png.mid(at + 4, 4), png.mid(at + 8, length) });
        at += 12 + length;
    }
    return chunks;
}

// zlib data that inflates to the count of zero bytes, about a thousandth of it in size.
QByteArray DeflatedZeros(qint64 count)
{
    z_stream stream {};
    EXPECT_EQ(deflateInit(&stream, 9), Z_OK);
    const QByteArray zeros(1 << 20, '\0');
    QByteArray out;
    char buffer[1 << 16];
    for (qint64 left = count; left >= 0; left -= zeros.size()) {
        const bool last = left <= zeros.size();
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.constData()));
        stream.avail_in = uInt(last ? left : zeros.size());
        do {
            stream.next_out = reinterpret_cast<Bytef*>(buffer);
            stream.avail_out = sizeof buffer;
            deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
            out.append(buffer, qsizetype(sizeof buffer - stream.avail_out));
        } while (stream.avail_out == 0);
        if (last)
            break;
    }
    deflateEnd(&stream);
    return out;
}

// The peak of the process's resident memory since the last reset, in bytes; -1 when the system
// does not say. Writing 5 to clear_refs resets the peak (Linux 4.0 on).
qint64 PeakResident()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    return -1;
}

bool ResetPeakResident()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

class ThumbnailCacheTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Folder.isValid());
        ASSERT_TRUE(QDir(Folder.path()).mkpath(QStringLiteral("pictures")));
        Picture = Folder.filePath(QStringLiteral("pictures/çiçek bağı.jpg"));
        WriteJpeg(Picture, TestPattern(400, 300), TJpegKind::Baseline);
    }

    TThumbnailSource SourceOf(const QString& path) const
    {
        const std::optional<TThumbnailSource> source = TThumbnailSource::Of(path);
        EXPECT_TRUE(source.has_value()) << path.toStdString();
        return source.value_or(TThumbnailSource {});
    }

    // Moves the file's modification time by the seconds, as an edit would.
    void Touch(const QString& path, int seconds) const
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(file.fileTime(QFileDevice::FileModificationTime).addSecs(seconds), QFileDevice::FileModificationTime));
    }

    QTemporaryDir Folder;
    // A cache folder whose parent does not exist yet, as on a new account.
    TThumbnailCache Cache { Folder.filePath(QStringLiteral("home-cache/thumbnails")) };
    QString Picture;
};

} // namespace

TEST(ThumbnailCacheSizes, EachSizeHasItsFolderAndTheSmallestCoveringSizeIsChosen)
{
    const struct {
        TThumbnailSize Size;
        int Pixels;
        const char* Folder;
    } sizes[] = { { tsNormal, 128, "normal" }, { tsLarge, 256, "large" }, { tsXLarge, 512, "x-large" }, { tsXXLarge, 1024, "xx-large" } };
    for (const auto& s : sizes) {
        SCOPED_TRACE(s.Folder);
        EXPECT_EQ(PixelsOf(s.Size), s.Pixels);
        EXPECT_EQ(FolderNameOf(s.Size), QLatin1String(s.Folder));
    }
    const struct {
        int DevicePixels;
        TThumbnailSize Chosen;
    } choices[] = { { 0, tsNormal }, { 1, tsNormal }, { 128, tsNormal }, { 129, tsLarge }, { 256, tsLarge }, { 257, tsXLarge },
        { 512, tsXLarge }, { 513, tsXXLarge }, { 1024, tsXXLarge }, { 4000, tsXXLarge } };
    for (const auto& c : choices) {
        SCOPED_TRACE(c.DevicePixels);
        EXPECT_EQ(ThumbnailSizeFor(c.DevicePixels), c.Chosen);
    }
}

TEST(ThumbnailCacheSizes, RootFollowsXdgCacheHome)
{
    const QString home = QDir::homePath() + QStringLiteral("/.cache/thumbnails");
    const QByteArray absolute("/var/tmp/elsewhere/"), relative("relative/cache"), empty;
    const struct {
        const char* Case;
        const QByteArray* Value;
        QString Root;
    } cases[] = {
        { "set", &absolute, QStringLiteral("/var/tmp/elsewhere/thumbnails") },
        { "relative: ignored", &relative, home },
        { "empty: ignored", &empty, home },
        { "unset", nullptr, home },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        const EnvironmentGuard guard("XDG_CACHE_HOME", c.Value);
        EXPECT_EQ(TThumbnailCache::DefaultRoot(), c.Root);
        EXPECT_EQ(TThumbnailCache().Root(), c.Root);
    }
}

TEST(ThumbnailCacheNames, StandardsExampleGivesItsHash)
{
    const TThumbnailCache cache(QStringLiteral("/home/jens/.cache/thumbnails"));
    const QByteArray uri = TThumbnailCache::CanonicalUri(QStringLiteral("/home/jens/photos/me.png"));
    EXPECT_EQ(uri, "file:///home/jens/photos/me.png");
    EXPECT_EQ(cache.PathFor(uri, tsNormal), QStringLiteral("/home/jens/.cache/thumbnails/normal/c6ee772d9e49320e97ec29a7eb5b1697.png"));
    EXPECT_EQ(cache.PathFor(uri, tsXXLarge), QStringLiteral("/home/jens/.cache/thumbnails/xx-large/c6ee772d9e49320e97ec29a7eb5b1697.png"));
    EXPECT_EQ(cache.FailPathFor(uri), QStringLiteral("/home/jens/.cache/thumbnails/fail/zarvenko-" ZARVENKO_VERSION "/c6ee772d9e49320e97ec29a7eb5b1697.png"));
}

// URIs as RFC 2396 writes a path (and as GLib's file URIs are, which the desktop's thumbnails
// are named by): letters, digits and -_.!~*'():@&=+$, kept, every other byte of the UTF-8 path
// percent-encoded in upper-case hex; QUrl keeps "[", "]" and ";", so these are in the table.
TEST(ThumbnailCacheNames, UrisEncodeWhatAPathMayNotHold)
{
    const struct {
        const char* Path;
        const char* Uri;
    } cases[] = {
        { "/home/jens/photos/me with spaces.png", "file:///home/jens/photos/me%20with%20spaces.png" },
        { "/home/ayşe/Resimler/çiçek bağı İzmir.jpg", "file:///home/ay%C5%9Fe/Resimler/%C3%A7i%C3%A7ek%20ba%C4%9F%C4%B1%20%C4%B0zmir.jpg" },
        { "/p/kept-_.!~*'():@&=+$,.jpg", "file:///p/kept-_.!~*'():@&=+$,.jpg" },
        { "/p/x[1];#?%.jpg", "file:///p/x%5B1%5D%3B%23%3F%25.jpg" },
        { "/p/\"<>\\^`{|}.jpg", "file:///p/%22%3C%3E%5C%5E%60%7B%7C%7D.jpg" },
        { "/p/tab\tnew\nline.jpg", "file:///p/tab%09new%0Aline.jpg" },
        { "/p/./a/../b.jpg", "file:///p/b.jpg" },
        { "//p//b.jpg", "file:///p/b.jpg" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Path);
        const QByteArray uri = TThumbnailCache::CanonicalUri(QString::fromUtf8(c.Path));
        EXPECT_EQ(uri, QByteArray(c.Uri));
        // The name is the hex MD5 of those very bytes.
        EXPECT_EQ(TThumbnailCache::FileNameFor(uri),
            QString::fromLatin1(QCryptographicHash::hash(c.Uri, QCryptographicHash::Md5).toHex()) + QStringLiteral(".png"));
    }
}

TEST_F(ThumbnailCacheTest, SourceIsTheFileAsItIsOnDisk)
{
    const QFileInfo info(Picture);
    const TThumbnailSource source = SourceOf(Folder.filePath(QStringLiteral("pictures/../pictures/./çiçek bağı.jpg")));
    EXPECT_EQ(source.Path, info.absoluteFilePath());
    EXPECT_EQ(source.Uri, "file://" + QFile::encodeName(Folder.path()) + "/pictures/%C3%A7i%C3%A7ek%20ba%C4%9F%C4%B1.jpg");
    EXPECT_EQ(source.MTime, info.lastModified().toSecsSinceEpoch());
    EXPECT_EQ(source.Size, info.size());

    EXPECT_FALSE(TThumbnailSource::Of(Folder.filePath(QStringLiteral("pictures/missing.jpg"))));
    EXPECT_FALSE(TThumbnailSource::Of(Folder.filePath(QStringLiteral("pictures")))) << "a folder";
    if (geteuid() != 0) { // root reads every file
        ASSERT_TRUE(QFile::setPermissions(Picture, QFileDevice::WriteOwner));
        EXPECT_FALSE(TThumbnailSource::Of(Picture)) << "an unreadable file";
    }
}

TEST_F(ThumbnailCacheTest, StoredThumbnailReadsBackWithTheStandardsTagsAndModes)
{
    const TThumbnailSource source = SourceOf(Picture);
    const QImage thumbnail = TestPattern(256, 192);
    ASSERT_TRUE(Cache.Store(source, tsLarge, thumbnail, { QSize(400, 300), QStringLiteral("image/jpeg") }));

    // A plain PNG reader sees the standard's tags.
    const QString path = Cache.PathFor(source.Uri, tsLarge);
    QImageReader reader(path, "png");
    const QImage read = reader.read();
    ASSERT_FALSE(read.isNull()) << reader.errorString().toStdString();
    EXPECT_EQ(read.text(QStringLiteral("Thumb::URI")), QString::fromLatin1(source.Uri));
    EXPECT_EQ(read.text(QStringLiteral("Thumb::MTime")), QString::number(QFileInfo(Picture).lastModified().toSecsSinceEpoch()));
    EXPECT_EQ(read.text(QStringLiteral("Thumb::Size")), QString::number(QFileInfo(Picture).size()));
    EXPECT_EQ(read.text(QStringLiteral("Thumb::Image::Width")), QStringLiteral("400"));
    EXPECT_EQ(read.text(QStringLiteral("Thumb::Image::Height")), QStringLiteral("300"));
    EXPECT_EQ(read.text(QStringLiteral("Thumb::Mimetype")), QStringLiteral("image/jpeg"));
    EXPECT_EQ(read.text(QStringLiteral("Software")), QStringLiteral("Zarvenko Tavlimo " ZARVENKO_VERSION));
    EXPECT_EQ(read.convertToFormat(QImage::Format_RGB32), thumbnail.convertToFormat(QImage::Format_RGB32));

    // 8-bit RGBA without interlacing, every tag an uncompressed text chunk before the pixels.
    const QList<TPngChunk> chunks = ChunksOf(ReadAll(path));
    ASSERT_FALSE(chunks.isEmpty());
    ASSERT_EQ(chunks[0].Type, "IHDR");
    EXPECT_EQ(chunks[0].Data.mid(8, 5), QByteArray("\x08\x06\x00\x00\x00", 5));
    QStringList textBeforePixels;
    for (const TPngChunk& chunk : chunks) {
        EXPECT_NE(chunk.Type, "zTXt");
        EXPECT_NE(chunk.Type, "iTXt");
        if (chunk.Type == "IDAT")
            break;
        if (chunk.Type == "tEXt")
            textBeforePixels.append(QString::fromLatin1(chunk.Data.left(chunk.Data.indexOf('\0'))));
    }
    EXPECT_EQ(textBeforePixels.size(), 7) << textBeforePixels.join(u' ').toStdString();

    // Only the owner may read a thumbnail or list a folder, the folders made here included.
    EXPECT_EQ(ModeOf(path), 0600);
    for (const QString& folder : { Cache.Root() + QStringLiteral("/large"), Cache.Root(), QFileInfo(Cache.Root()).path() }) {
        SCOPED_TRACE(folder.toStdString());
        EXPECT_EQ(ModeOf(folder), 0700);
    }
    // Nothing but the thumbnail is left in its folder: the temporary file became it.
    EXPECT_EQ(QDir(Cache.Root() + QStringLiteral("/large")).entryList(QDir::Files | QDir::Hidden | QDir::System),
        QStringList { TThumbnailCache::FileNameFor(source.Uri) });

    const QImage found = Cache.Find(source, tsLarge);
    EXPECT_EQ(found.convertToFormat(QImage::Format_RGB32), thumbnail.convertToFormat(QImage::Format_RGB32));
    EXPECT_TRUE(Cache.Find(source, tsNormal).isNull()) << "another size is another thumbnail";
}

TEST_F(ThumbnailCacheTest, StoreRefusesWhatIsNoThumbnailOfTheSize)
{
    const TThumbnailSource source = SourceOf(Picture);
    EXPECT_FALSE(Cache.Store(source, tsNormal, TestPattern(129, 20), {})) << "larger than its folder's size";
    EXPECT_FALSE(Cache.Store(source, tsNormal, QImage(), {}));
    // The cache's own files get no thumbnails, or every thumbnail would breed one.
    ASSERT_TRUE(Cache.Store(source, tsNormal, TestPattern(128, 96), {}));
    const TThumbnailSource inside = SourceOf(Cache.PathFor(source.Uri, tsNormal));
    EXPECT_FALSE(Cache.Store(inside, tsNormal, TestPattern(128, 96), {}));
    EXPECT_FALSE(Cache.RecordFailure(inside));
}

TEST_F(ThumbnailCacheTest, ThumbnailCountsOnlyForTheFileAsItWasWhenMade)
{
    const struct {
        const char* Change;
        std::function<void()> Apply;
        bool Valid;
    } cases[] = {
        { "none", [] {}, true },
        { "modified a second later", [this] { Touch(Picture, 1); }, false },
        { "modified earlier", [this] { Touch(Picture, -3600); }, false },
        { "grown, its time put back",
            [this] {
                const QDateTime time = QFileInfo(Picture).lastModified();
                QFile file(Picture);
                ASSERT_TRUE(file.open(QIODevice::Append));
                file.write("more");
                ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
            },
            false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Change);
        WriteJpeg(Picture, TestPattern(400, 300), TJpegKind::Baseline);
        ASSERT_TRUE(Cache.Store(SourceOf(Picture), tsNormal, TestPattern(128, 96), {}));
        c.Apply();
        EXPECT_EQ(!Cache.Find(SourceOf(Picture), tsNormal).isNull(), c.Valid);
    }

    // A thumbnail made for another file, under this file's name, is not this file's.
    const QString other = Folder.filePath(QStringLiteral("pictures/other.jpg"));
    WriteJpeg(other, TestPattern(40, 30), TJpegKind::Baseline);
    const TThumbnailSource source = SourceOf(Picture);
    ASSERT_TRUE(Cache.Store(SourceOf(other), tsNormal, TestPattern(40, 30), {}));
    ASSERT_TRUE(QFile::remove(Cache.PathFor(source.Uri, tsNormal)));
    ASSERT_TRUE(QFile::copy(Cache.PathFor(SourceOf(other).Uri, tsNormal), Cache.PathFor(source.Uri, tsNormal)));
    EXPECT_TRUE(Cache.Find(source, tsNormal).isNull());
}

TEST_F(ThumbnailCacheTest, FailureIsRecordedForTheProgramAndTheFilesTime)
{
    TThumbnailSource source = SourceOf(Picture);
    EXPECT_FALSE(Cache.HasFailed(source));
    ASSERT_TRUE(Cache.RecordFailure(source));
    EXPECT_TRUE(Cache.HasFailed(source));

    const QString record = Cache.Root() + QStringLiteral("/fail/zarvenko-" ZARVENKO_VERSION "/") + TThumbnailCache::FileNameFor(source.Uri);
    EXPECT_EQ(Cache.FailPathFor(source.Uri), record);
    const QImage read = QImageReader(record, "png").read();
    ASSERT_FALSE(read.isNull());
    EXPECT_EQ(read.text(QStringLiteral("Thumb::URI")), QString::fromLatin1(source.Uri));
    EXPECT_EQ(read.text(QStringLiteral("Thumb::MTime")), QString::number(source.MTime));
    EXPECT_EQ(ModeOf(record), 0600);
    EXPECT_EQ(ModeOf(QFileInfo(record).path()), 0700);
    EXPECT_EQ(ModeOf(Cache.Root() + QStringLiteral("/fail")), 0700);
    EXPECT_TRUE(Cache.Find(source, tsNormal).isNull()) << "a failure is no thumbnail";

    // Once the file changes it deserves another try.
    Touch(Picture, 10);
    source = SourceOf(Picture);
    EXPECT_FALSE(Cache.HasFailed(source));
}

// gdk-pixbuf's thumbnailer writes the pixels (RGB, without alpha, as it found them); the desktop
// adds the tags as text chunks and files it under the name. Taken as it is.
TEST_F(ThumbnailCacheTest, UsesThumbnailOfGdkPixbufAsItIs)
{
    const QString thumbnailer = QStandardPaths::findExecutable(QStringLiteral("gdk-pixbuf-thumbnailer"));
    if (thumbnailer.isEmpty())
        GTEST_SKIP() << "gdk-pixbuf-thumbnailer is missing (package libgdk-pixbuf2.0-bin)";
    const QString made = Folder.filePath(QStringLiteral("made.png"));
    QProcess process;
    process.start(thumbnailer, { QStringLiteral("-s"), QStringLiteral("256"), Picture, made });
    ASSERT_TRUE(process.waitForFinished(60000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();

    const TThumbnailSource source = SourceOf(Picture);
    const QString path = Cache.PathFor(source.Uri, tsLarge);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    WriteFile(path, WithChunksAfterHeader(ReadAll(made), Tags(source)));

    const QImage plain = QImageReader(made, "png").read();
    ASSERT_EQ(plain.size(), QSize(256, 192));
    ASSERT_FALSE(plain.hasAlphaChannel());
    const QImage found = Cache.Find(source, tsLarge);
    EXPECT_EQ(found, plain);
    EXPECT_EQ(ReadAll(path), WithChunksAfterHeader(ReadAll(made), Tags(source))) << "finding changes nothing";

    // Stale for the desktop as for us.
    Touch(Picture, 1);
    EXPECT_TRUE(Cache.Find(SourceOf(Picture), tsLarge).isNull());
}

// A cache folder is the user's own, but any program may have put anything there. Each of these
// files is tagged for the picture so that only its damage decides; none may crash the reader or
// let it take memory in proportion to what the file claims.
TEST_F(ThumbnailCacheTest, HostileFileInTheCacheIsRefusedInBoundedMemory)
{
    const TThumbnailSource source = SourceOf(Picture);
    const QByteArray tags = Tags(source);
    const QByteArray good = WithChunksAfterHeader(Png(TestPattern(128, 96)), tags);
    const QByteArray end = Chunk("IEND", {});
    // A little image data that inflates to nothing useful.
    const QByteArray pixels = Chunk("IDAT", QByteArray::fromHex("789c030000000001"));
    const struct {
        const char* Case;
        QByteArray Bytes;
        bool Usable = false; // the picture is whole and tagged; only a part of no use is damaged
    } cases[] = {
        { "a header of 60000 x 60000 pixels (13 GiB)", "\x89PNG\r\n\x1a\n" + HeaderChunk(60000, 60000) + tags + pixels + end },
        { "a whole picture of 1000 x 1000 in the normal folder", WithChunksAfterHeader(Png(TestPattern(1000, 1000)), tags) },
        { "a text chunk that claims 2 GiB", "\x89PNG\r\n\x1a\n" + HeaderChunk(128, 96) + tags + BigEndian32(0x7ffffff0) + "tEXtComment" },
        // Keyword, separator, compression method 0, then the text: 512 MiB of zeros in 500 KiB.
        { "a compressed comment of 512 MiB", WithChunksAfterHeader(good, Chunk("zTXt", QByteArray("Comment\0\0", 9) + DeflatedZeros(qint64(512) << 20))),
            true },
        { "cut in the middle of its pixels", good.left(good.size() / 2) },
        { "cut before its pixels", good.left(good.indexOf("IDAT") - 4) },
        { "no PNG at all", "Thumb::URI " + source.Uri },
        { "empty", {} },
    };
    const QString path = Cache.PathFor(source.Uri, tsNormal);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    const bool measured = ResetPeakResident();
    const qint64 before = PeakResident();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        WriteFile(path, c.Bytes);
        EXPECT_EQ(Cache.Find(source, tsNormal).isNull(), !c.Usable);
    }
    if (measured && before > 0) {
        EXPECT_LT(PeakResident() - before, qint64(64) << 20) << "bytes taken beyond the peak before";
    }

    // Neither a named pipe nor a folder under the name may stop the reader.
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    EXPECT_TRUE(Cache.Find(source, tsNormal).isNull());
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QDir().mkdir(path));
    EXPECT_TRUE(Cache.Find(source, tsNormal).isNull());
    EXPECT_FALSE(Cache.Store(source, tsNormal, TestPattern(128, 96), {})) << "the name is taken by a folder";
    ASSERT_TRUE(QDir().rmdir(path));

    // The well-formed file with the same tags is found, so the cases above failed for their damage.
    WriteFile(path, good);
    EXPECT_FALSE(Cache.Find(source, tsNormal).isNull());
}

namespace {

// The user nobody, whom the superuser can give a file; none for other users, who cannot.
std::optional<uid_t> Nobody()
{
    if (::geteuid() != 0)
        return std::nullopt;
    const passwd* entry = ::getpwnam("nobody");
    return entry ? std::optional<uid_t>(entry->pw_uid) : std::nullopt;
}

} // namespace

// A thumbnail with every tag right that others may write, or that another user owns, is taken
// for none; the one made again replaces it, the user's own with mode 0600.
TEST_F(ThumbnailCacheTest, APlantedThumbnailIsNotTrustedAndIsMadeAgainInItsPlace)
{
    const TThumbnailSource source = SourceOf(Picture);
    const QString path = Cache.PathFor(source.Uri, tsNormal);
    ASSERT_TRUE(Cache.Store(source, tsNormal, TestPattern(128, 96), {}));
    const QByteArray planted = WithChunksAfterHeader(Png(SolidPicture(128, 96, Qt::red)), Tags(source));
    const struct {
        const char* Name;
        int Mode;
        std::optional<uid_t> Owner;
    } cases[] = {
        { "writable by others", 0666, std::nullopt },
        { "another user's", 0600, Nobody() },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        if (c.Mode == 0600 && !c.Owner) {
            std::cout << "[ skipped  ] only the superuser can give a file to another user\n";
            continue;
        }
        WriteFile(path, planted);
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode_t(c.Mode)), 0);
        if (c.Owner) {
            ASSERT_EQ(::chown(QFile::encodeName(path).constData(), *c.Owner, gid_t(-1)), 0);
        }
        EXPECT_TRUE(Cache.Find(source, tsNormal).isNull());

        ASSERT_TRUE(Cache.Store(source, tsNormal, TestPattern(128, 96), {}));
        struct stat status {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0);
        EXPECT_EQ(status.st_uid, ::geteuid());
        EXPECT_EQ(status.st_mode & 07777, 0600u);
        EXPECT_EQ(Cache.Find(source, tsNormal).convertToFormat(QImage::Format_RGB32), TestPattern(128, 96).convertToFormat(QImage::Format_RGB32));
    }
}

// A folder of the cache that is a symbolic link, or another user's, is not written through:
// whoever made it could read what goes there or lead it elsewhere.
TEST_F(ThumbnailCacheTest, NothingIsWrittenThroughALinkedOrForeignFolder)
{
    const TThumbnailSource source = SourceOf(Picture);
    const QString elsewhere = Folder.filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    ASSERT_TRUE(QDir().mkpath(Cache.Root()));
    const QString large = Cache.Root() + QStringLiteral("/large");
    const QString fail = Cache.Root() + QStringLiteral("/fail");
    ASSERT_TRUE(QFile::link(elsewhere, large));
    ASSERT_TRUE(QFile::link(elsewhere, fail));
    EXPECT_FALSE(Cache.Store(source, tsLarge, TestPattern(256, 192), {}));
    EXPECT_FALSE(Cache.RecordFailure(source, QStringLiteral("broken")));
    EXPECT_EQ(Entries(elsewhere), QStringList());

    const std::optional<uid_t> nobody = Nobody();
    if (!nobody)
        GTEST_SKIP() << "only the superuser can give a folder to another user";
    const QString normal = Cache.Root() + QStringLiteral("/normal");
    ASSERT_TRUE(QDir().mkpath(normal));
    ASSERT_EQ(::chown(QFile::encodeName(normal).constData(), *nobody, gid_t(-1)), 0);
    EXPECT_FALSE(Cache.Store(source, tsNormal, TestPattern(128, 96), {})) << "a size folder of another user";
    EXPECT_EQ(Entries(normal), QStringList());
    ASSERT_EQ(::chown(QFile::encodeName(Cache.Root()).constData(), *nobody, gid_t(-1)), 0);
    EXPECT_FALSE(Cache.Store(source, tsXLarge, TestPattern(512, 384), {})) << "a root of another user";
    EXPECT_FALSE(QFileInfo::exists(Cache.Root() + QStringLiteral("/x-large")));
}
