// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The thumbnail cache the desktop shares (the freedesktop.org Thumbnail Managing Standard): one
// PNG a file and a size, in $XDG_CACHE_HOME/thumbnails/<size>/, named by the MD5 of the file's
// URI and tagged with that URI and the file's modification time, so that a file manager's
// thumbnails serve the viewer and the viewer's serve the file manager. A thumbnail counts only
// while its tags match the file as it is now. Files that could not be made into a thumbnail are
// recorded in the program's own folder under fail/.
//
// The cache is the user's alone: a thumbnail that is not the user's own regular file, or that
// others may write, is taken for none (and made again, replacing it); nothing is written through
// a folder of the cache that is a symbolic link or belongs to another user.
//
// Any thread: the object holds only its root folder and never changes. Every thumbnail is
// written to a temporary file of its own and renamed into place, so that readers (this program's
// threads or other programs) see the whole old file or the whole new one.

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <optional>

// The standard's sizes; a thumbnail's longer side is at most its folder's size.
enum TThumbnailSize : uint8_t { tsNormal, tsLarge, tsXLarge, tsXXLarge };

// 128, 256, 512 or 1024 pixels.
int PixelsOf(TThumbnailSize size);
// "normal", "large", "x-large" or "xx-large".
QString FolderNameOf(TThumbnailSize size);
// The smallest size whose thumbnails cover this many device pixels; xx-large for more.
TThumbnailSize ThumbnailSizeFor(int devicePixels);

// The file as the cache sees it, read from the file system once.
struct TThumbnailSource {
    QString Path;     // absolute, without "." or ".." steps; a link stays a link in the path
    QByteArray Uri;   // the canonical URI, which names the thumbnail
    qint64 MTime = 0; // the modification time, in whole seconds since 1970 (a link's target's)
    qint64 Size = 0;  // in bytes

    // None when the file is not a readable regular file: the standard wants no thumbnail read or
    // written for a file its user cannot read.
    static std::optional<TThumbnailSource> Of(const QString& path);
};

// What a thumbnail tells of its picture, besides the URI and time that make it valid.
struct TThumbnailInfo {
    QSize PictureSize; // the picture's own size, upright; none when unknown
    QString MimeType;  // empty when unknown
};

class TThumbnailCache {
public:
    // root: the cache's folder, by default the desktop's.
    explicit TThumbnailCache(QString root = DefaultRoot());

    // $XDG_CACHE_HOME/thumbnails when the variable is set to an absolute path, else
    // ~/.cache/thumbnails.
    static QString DefaultRoot();
    const QString& Root() const { return FRoot; }

    // "file://" and the absolute path's bytes, those other than letters, digits, "/" and
    // -_.!~*'():@&=+$, percent-encoded (upper-case hex), as RFC 2396 has a path written.
    static QByteArray CanonicalUri(const QString& absolutePath);
    // The lower-case hex MD5 of the URI, and ".png".
    static QString FileNameFor(const QByteArray& uri);
    QString PathFor(const QByteArray& uri, TThumbnailSize size) const;
    // The record of a failure, in the program's own folder (fail/zarvenko-<version>/).
    QString FailPathFor(const QByteArray& uri) const;

    // The file's thumbnail of that size when the cache holds one that is valid for the file as
    // read (its URI, modification time and, when tagged, size match); a null image when there is
    // none, it is stale or damaged, it is too large to be a thumbnail of the size, or it is not
    // the user's own or others may write it. Thumbnails of other programs are taken as they are:
    // RGB or RGBA, any bit depth, with their tags.
    QImage Find(const TThumbnailSource& source, TThumbnailSize size) const;
    // Stores the picture as the file's thumbnail of that size: an 8-bit RGBA PNG with the
    // standard's tags, mode 0600, its folders made with mode 0700. The source is the file as read
    // before the picture was made from it, so that a file changed meanwhile gets a stale
    // thumbnail, not a wrong valid one. False when nothing was stored: the file lies inside the
    // cache, the picture is null or larger than the size, a folder on the way is a symbolic link
    // or another user's, or writing failed.
    bool Store(const TThumbnailSource& source, TThumbnailSize size, const QImage& thumbnail, const TThumbnailInfo& info) const;

    // Records that the file, as read before trying, could not be made into a thumbnail, and why.
    bool RecordFailure(const TThumbnailSource& source, const QString& reason = QString()) const;
    // Whether the file is recorded as failed at this modification time.
    bool HasFailed(const TThumbnailSource& source) const { return FailureOf(source).has_value(); }
    // Why the file failed at this modification time (empty when the record does not say); none
    // when it is not recorded as failed.
    std::optional<QString> FailureOf(const TThumbnailSource& source) const;

private:
    bool InsideCache(const QString& path) const;

    QString FRoot;
};
