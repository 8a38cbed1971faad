// SPDX-License-Identifier: GPL-2.0-or-later
#include "thumbnails/ThumbnailCache.h"

#include "Exceptions.h"
#include "files/SafeWrite.h"
#include "PngChunks_p.h"
#include "RegularFile.h"
#include "thumbnails/ThumbnailPng.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QList>
#include <QPair>
#include <QRandomGenerator>
#include <QtEndian>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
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

// The folders of the program's own failure records, below the cache's root.
QStringList FailFolders() { return { QStringLiteral("fail"), QStringLiteral("zarvenko-" ZARVENKO_VERSION) }; }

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

// An open folder, closed with the object; -1 when it could not be opened or is not the user's.
class TFolder {
public:
    explicit TFolder(int fd = -1)
        : FFd(fd)
    {
    }
    ~TFolder()
    {
        if (FFd >= 0)
            ::close(FFd);
    }
    TFolder(TFolder&& other) noexcept
        : FFd(std::exchange(other.FFd, -1))
    {
    }
    TFolder& operator=(TFolder&& other) noexcept
    {
        std::swap(FFd, other.FFd);
        return *this;
    }
    int Fd() const { return FFd; }

private:
    int FFd;
};

// Whether the descriptor is a folder that belongs to the user running the program.
bool IsOwnFolder(int fd)
{
    struct stat status {};
    return ::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == ::geteuid();
}

// The cache's root folder, made when missing. It may lie behind a symbolic link (where the
// user's cache is, is the user's choice), but it must be the user's own.
TFolder OpenRoot(const QString& root)
{
    if (!MakeFolders(root))
        return TFolder();
    TFolder folder(::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return folder.Fd() >= 0 && IsOwnFolder(folder.Fd()) ? std::move(folder) : TFolder();
}

// The folder of that name in the open one, made with mode 0700 when missing. A symbolic link,
// or a folder of another user, is not written through: what is stored there could be read,
// replaced or redirected by someone else.
TFolder OpenSubfolder(const TFolder& parent, const QByteArray& name)
{
    if (parent.Fd() < 0)
        return TFolder();
    constexpr int Flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    TFolder folder(::openat(parent.Fd(), name.constData(), Flags));
    if (folder.Fd() < 0 && errno == ENOENT && (::mkdirat(parent.Fd(), name.constData(), 0700) == 0 || errno == EEXIST)) {
        folder = TFolder(::openat(parent.Fd(), name.constData(), Flags));
        if (folder.Fd() >= 0)
            ::fchmod(folder.Fd(), 0700);
    }
    return folder.Fd() >= 0 && IsOwnFolder(folder.Fd()) ? std::move(folder) : TFolder();
}

// The folder a file of the cache goes into: the root, then each step below it.
TFolder OpenCacheFolder(const QString& root, const QStringList& steps)
{
    TFolder folder = OpenRoot(root);
    for (const QString& step : steps)
        folder = OpenSubfolder(folder, QFile::encodeName(step));
    return folder;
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

// Writes the bytes to a new file in the folder, mode 0600, flushed to the disk, and renames it
// over the name: a reader sees the old file or the whole new one, never a part. The new file is
// made where no name was (never through a link), and the rename replaces the entry itself, so
// whatever stood there (a file planted by another user, a link) is replaced, never written into.
bool WriteAtomically(const TFolder& folder, const QByteArray& name, const QByteArray& bytes)
{
    if (folder.Fd() < 0)
        return false;
    QByteArray temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = name + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 36);
        fd = ::openat(folder.Fd(), temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;
    bool written = ::fchmod(fd, 0600) == 0 && WriteAll(fd, bytes) && ::fsync(fd) == 0;
    written = ::close(fd) == 0 && written;
    if (written && ::renameat(folder.Fd(), temporary.constData(), folder.Fd(), name.constData()) == 0)
        return true;
    ::unlinkat(folder.Fd(), temporary.constData(), 0);
    return false;
}

// Stores the image with the tags under the name in the cache's folder below the root.
bool StoreTagged(const QString& root, const QStringList& folders, const QString& name, const QImage& image, const TTags& tags)
{
    const TFolder folder = OpenCacheFolder(root, folders);
    if (folder.Fd() < 0)
        return false;
    const QByteArray png = EncodeThumbnailPng(image);
    return !png.isEmpty() && WriteAtomically(folder, QFile::encodeName(name), WithTags(png, tags));
}

// The PNG file's picture with its tags, read in bounded memory: none when the file is not a
// regular file of the user's own that only the user may write (one that another user planted
// or could change is no thumbnail to trust), is longer than any thumbnail, is damaged, or holds
// a picture with a side longer than maxSide. Qt's reader is given the bytes only once every
// chunk is known to fit in them, since the PNG library allocates an ancillary chunk's claimed
// length before reading it.
QImage ReadBounded(const QString& path, int maxSide)
{
    QByteArray bytes;
    try {
        const TRegularFile file(path, TLinks::Refuse);
        struct stat status {};
        if (::fstat(file.Descriptor(), &status) != 0 || status.st_uid != ::geteuid() || (status.st_mode & S_IWOTH) != 0)
            return QImage();
        bytes = file.ReadAll(MaxThumbnailBytes);
    } catch (const Exception&) {
        return QImage();
    }
    if (!PngChunksFit(reinterpret_cast<const uchar*>(bytes.constData()), bytes.size()))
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
    return FRoot + u'/' + FailFolders().join(u'/') + u'/' + FileNameFor(uri);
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
    return StoreTagged(FRoot, { FolderNameOf(size) }, FileNameFor(source.Uri), thumbnail, tags);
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
    return StoreTagged(FRoot, FailFolders(), FileNameFor(source.Uri), empty, tags);
}

std::optional<QString> TThumbnailCache::FailureOf(const TThumbnailSource& source) const
{
    const QImage record = ReadBounded(FailPathFor(source.Uri), PixelsOf(tsXXLarge));
    if (record.isNull() || !Describes(record, source))
        return std::nullopt;
    // A tEXt chunk's bytes read back as Latin-1; the reason was written as UTF-8.
    return QString::fromUtf8(record.text(QLatin1StringView(ReasonKey)).toLatin1());
}
