// SPDX-License-Identifier: GPL-2.0-or-later
#include "thumbnails/ThumbnailCache.h"

#include "PngChunks_p.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QList>
#include <QPair>
#include <QtEndian>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace {

constexpr int SizePixels[] = { 128, 256, 512, 1024 };
const char* const FolderNames[] = { "normal", "large", "x-large", "xx-large" };

// An 8-bit RGBA picture of 1024 x 1024 stored without compression takes 4 MiB; a thumbnail file
// several times that is no thumbnail, and reading it whole would cost memory for nothing.
constexpr qint64 MaxThumbnailBytes = qint64(16) << 20;
// Other programs round their sizes their own way; a side up to twice the folder's size is still
// taken, anything larger is refused before its pixels are decoded.
constexpr int SizeSlack = 2;
// What Qt's PNG reader may allocate for one thumbnail, in MiB: an xx-large one with slack needs 16.
constexpr int ReaderAllocationLimit = 32;

using TTags = QList<QPair<QByteArray, QByteArray>>;

// Qt's PNG writer turns a quality of 80 into zlib's fastest level: a thumbnail is written in a
// quarter of the time of the default level, for a file some 7 % larger.
constexpr int FastPngQuality = 80;

// The tag of a failure record that says why; the records are the program's own, in its folder.
constexpr const char* ReasonKey = "Zarvenko::Reason";

// RFC 2396 writes these bytes of a path as they are (its pchar and "/"); a ";" would start a
// parameter, so it is encoded too. Checked on Debian 12: GLib's file URIs (gio info) encode the
// same bytes, where QUrl::toEncoded leaves "[", "]" and ";" as they are and reads a path that
// starts with "//" as a host.
bool KeptInUri(uchar c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
        || std::strchr("/-_.!~*'():@&=+$,", c) != nullptr;
}

QByteArray Percent(uchar c)
{
    static const char Hex[] = "0123456789ABCDEF";
    return QByteArray(1, '%') + Hex[c >> 4] + Hex[c & 15];
}

// Creates the folder and the missing folders above it, each with mode 0700 whatever the umask.
bool MakeFolders(const QString& folder)
{
    QStringList missing;
    for (QString at = folder; !at.isEmpty() && !QFileInfo::exists(at); at = QFileInfo(at).path()) {
        missing.prepend(at);
        if (at == QFileInfo(at).path())
            break;
    }
    for (const QString& each : missing) {
        const QByteArray name = QFile::encodeName(each);
        if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST)
            return false;
        ::chmod(name.constData(), 0700);
    }
    return QFileInfo(folder).isDir();
}

// The picture as an 8-bit, non-interlaced RGBA PNG, as Qt writes a 32-bit image with alpha.
QByteArray EncodeRgba(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    writer.setQuality(FastPngQuality);
    return writer.write(image.convertToFormat(QImage::Format_ARGB32)) ? bytes : QByteArray();
}

// One uncompressed tEXt chunk: the standard's readers all read those, where Qt's own writer
// compresses values over 40 characters into zTXt.
QByteArray TextChunk(const QByteArray& key, const QByteArray& value)
{
    const QByteArray body = "tEXt" + key + '\0' + value;
    QByteArray chunk(4, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(body.size() - 4), chunk.data());
    chunk += body;
    const uLong crc = crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()));
    QByteArray check(4, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(crc), check.data());
    return chunk + check;
}

// The PNG with the tags as text chunks right after its header (so that a reader finds them
// before the pixels), and without any text chunk the encoder took from the image itself.
QByteArray WithTags(const QByteArray& png, const TTags& tags)
{
    constexpr qsizetype Signature = 8;
    QByteArray tagged = png.left(Signature);
    for (qsizetype at = Signature; at + 12 <= png.size();) {
        const qsizetype length = qFromBigEndian<quint32>(png.constData() + at);
        const QByteArray type = png.mid(at + 4, 4);
        if (type != "tEXt" && type != "zTXt" && type != "iTXt")
            tagged += png.mid(at, 12 + length);
        if (type == "IHDR")
            for (const auto& [key, value] : tags)
                tagged += TextChunk(key, value);
        at += 12 + length;
    }
    return tagged;
}

bool WriteAll(int fd, const QByteArray& bytes)
{
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t written = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}

// Writes the bytes to a new file in the target's folder, mode 0600, flushed to the disk, and
// renames it over the target: a reader sees the old file or the whole new one, never a part.
bool WriteAtomically(const QString& target, const QByteArray& bytes)
{
    QByteArray temporary = QFile::encodeName(target) + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    bool written = ::fchmod(fd, 0600) == 0 && WriteAll(fd, bytes) && ::fsync(fd) == 0;
    written = ::close(fd) == 0 && written;
    if (written && ::rename(temporary.constData(), QFile::encodeName(target).constData()) == 0)
        return true;
    ::unlink(temporary.constData());
    return false;
}

// Stores the image with the tags at the path, making its folder first.
bool StoreTagged(const QString& path, const QImage& image, const TTags& tags)
{
    if (!MakeFolders(QFileInfo(path).path()))
        return false;
    const QByteArray png = EncodeRgba(image);
    return !png.isEmpty() && WriteAtomically(path, WithTags(png, tags));
}

// The PNG file's picture with its tags, read in bounded memory: none when the file is not a
// regular file, is longer than any thumbnail, is damaged, or holds a picture with a side longer
// than maxSide. Qt's reader is given the bytes only once every chunk is known to fit in them,
// since the PNG library allocates an ancillary chunk's claimed length before reading it.
QImage ReadBounded(const QString& path, int maxSide)
{
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > MaxThumbnailBytes)
        return QImage();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QImage();
    QByteArray bytes = file.read(MaxThumbnailBytes + 1);
    if (bytes.size() > MaxThumbnailBytes || !PngChunksFit(reinterpret_cast<const uchar*>(bytes.constData()), bytes.size()))
        return QImage();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    reader.setAllocationLimit(ReaderAllocationLimit);
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > maxSide || size.height() > maxSide)
        return QImage();
    QImage image;
    return reader.read(&image) ? image : QImage();
}

// Whether the thumbnail's tags name the file as it is: its URI, its modification time in whole
// seconds and, when the thumbnail has one, its size.
bool Describes(const QImage& thumbnail, const TThumbnailSource& source)
{
    bool timeRead = false;
    const qint64 mtime = thumbnail.text(QStringLiteral("Thumb::MTime")).toLongLong(&timeRead);
    if (thumbnail.text(QStringLiteral("Thumb::URI")) != QLatin1StringView(source.Uri) || !timeRead || mtime != source.MTime)
        return false;
    const QString size = thumbnail.text(QStringLiteral("Thumb::Size"));
    bool sizeRead = false;
    return size.isEmpty() || (size.toLongLong(&sizeRead) == source.Size && sizeRead);
}

TTags RequiredTags(const TThumbnailSource& source)
{
    return {
        { "Thumb::URI", source.Uri },
        { "Thumb::MTime", QByteArray::number(source.MTime) },
        { "Thumb::Size", QByteArray::number(source.Size) },
        { "Software", QByteArrayLiteral("Zarvenko Tavlimo " ZARVENKO_VERSION) },
    };
}

} // namespace

int PixelsOf(TThumbnailSize size) { return SizePixels[size]; }

QString FolderNameOf(TThumbnailSize size) { return QString::fromLatin1(FolderNames[size]); }

TThumbnailSize ThumbnailSizeFor(int devicePixels)
{
    for (const TThumbnailSize size : { tsNormal, tsLarge, tsXLarge })
        if (devicePixels <= PixelsOf(size))
            return size;
    return tsXXLarge;
}

std::optional<TThumbnailSource> TThumbnailSource::Of(const QString& path)
{
    TThumbnailSource source;
    source.Path = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QByteArray name = QFile::encodeName(source.Path);
    struct stat status {};
    if (::stat(name.constData(), &status) != 0 || !S_ISREG(status.st_mode) || ::access(name.constData(), R_OK) != 0)
        return std::nullopt;
    source.Uri = TThumbnailCache::CanonicalUri(source.Path);
    source.MTime = status.st_mtim.tv_sec;
    source.Size = status.st_size;
    return source;
}

TThumbnailCache::TThumbnailCache(QString root)
    : FRoot(QDir::cleanPath(root))
{
}

QString TThumbnailCache::DefaultRoot()
{
    // The base directory rules: a relative $XDG_CACHE_HOME is to be ignored.
    const QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    const QString base = !cache.isEmpty() && QDir::isAbsolutePath(cache) ? cache : QDir::homePath() + QStringLiteral("/.cache");
    return QDir::cleanPath(base + QStringLiteral("/thumbnails"));
}

QByteArray TThumbnailCache::CanonicalUri(const QString& absolutePath)
{
    QByteArray uri = QByteArrayLiteral("file://");
    for (const char c : QFile::encodeName(QDir::cleanPath(QFileInfo(absolutePath).absoluteFilePath()))) {
        const auto byte = static_cast<uchar>(c);
        if (KeptInUri(byte))
            uri += c;
        else
            uri += Percent(byte);
    }
    return uri;
}

QString TThumbnailCache::FileNameFor(const QByteArray& uri)
{
    return QString::fromLatin1(QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex()) + QStringLiteral(".png");
}

QString TThumbnailCache::PathFor(const QByteArray& uri, TThumbnailSize size) const
{
    return FRoot + u'/' + FolderNameOf(size) + u'/' + FileNameFor(uri);
}

QString TThumbnailCache::FailPathFor(const QByteArray& uri) const
{
    return FRoot + QStringLiteral("/fail/zarvenko-" ZARVENKO_VERSION "/") + FileNameFor(uri);
}

bool TThumbnailCache::InsideCache(const QString& path) const { return path.startsWith(FRoot + u'/'); }

QImage TThumbnailCache::Find(const TThumbnailSource& source, TThumbnailSize size) const
{
    const QImage thumbnail = ReadBounded(PathFor(source.Uri, size), SizeSlack * PixelsOf(size));
    return !thumbnail.isNull() && Describes(thumbnail, source) ? thumbnail : QImage();
}

bool TThumbnailCache::Store(const TThumbnailSource& source, TThumbnailSize size, const QImage& thumbnail, const TThumbnailInfo& info) const
{
    // The standard keeps thumbnails of the cache's own files out of it, or they would breed.
    if (thumbnail.isNull() || std::max(thumbnail.width(), thumbnail.height()) > PixelsOf(size) || InsideCache(source.Path))
        return false;
    TTags tags = RequiredTags(source);
    if (info.PictureSize.isValid()) {
        tags.append({ "Thumb::Image::Width", QByteArray::number(info.PictureSize.width()) });
        tags.append({ "Thumb::Image::Height", QByteArray::number(info.PictureSize.height()) });
    }
    if (!info.MimeType.isEmpty())
        tags.append({ "Thumb::Mimetype", info.MimeType.toLatin1() });
    return StoreTagged(PathFor(source.Uri, size), thumbnail, tags);
}

bool TThumbnailCache::RecordFailure(const TThumbnailSource& source, const QString& reason) const
{
    if (InsideCache(source.Path))
        return false;
    // The standard asks for an empty PNG; one transparent pixel is the smallest picture a PNG
    // can hold.
    QImage empty(1, 1, QImage::Format_ARGB32);
    empty.fill(Qt::transparent);
    TTags tags = RequiredTags(source);
    if (!reason.isEmpty())
        tags.push_back({ ReasonKey, reason.toUtf8() });
    return StoreTagged(FailPathFor(source.Uri), empty, tags);
}

std::optional<QString> TThumbnailCache::FailureOf(const TThumbnailSource& source) const
{
    const QImage record = ReadBounded(FailPathFor(source.Uri), PixelsOf(tsXXLarge));
    if (record.isNull() || !Describes(record, source))
        return std::nullopt;
    // A tEXt chunk's bytes read back as Latin-1; the reason was written as UTF-8.
    return QString::fromUtf8(record.text(QLatin1StringView(ReasonKey)).toLatin1());
}
