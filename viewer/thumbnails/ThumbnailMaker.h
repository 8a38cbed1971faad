// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Makes the thumbnail of a picture file: the picture upright and in sRGB, its longer side at most
// the size asked for, its aspect kept, never enlarged. A JPEG gives the small picture its EXIF
// block carries when that covers the size with the picture's aspect, else a decode at the
// coarsest DCT scale that covers it; a reduction is area-averaged. A picture of another format
// gives its first frame or page, decoded whole: one whose decoded pixels would pass the decode
// budget is refused from its header (EThumbnailTooLarge), since a folder's thumbnails are made
// for every file, several at once, and the 2 GiB a picture shown may take are too much for one
// of them. A metafile or an SVG drawing is drawn straight at the thumbnail's size. A camera RAW
// file gives its embedded preview, a JPEG decoded as a JPEG file is; only a file without one is
// developed, at half size.
//
// Any thread: every call loads its own graphic and shares nothing but the colour manager, which
// serves every thread, and the registry of formats, which is read under its lock.

#include <QImage>
#include <QSize>
#include <QString>
#include <cstdint>
#include <optional>

#include "Exceptions.h"

class TColorManager;
class TJPEGImage;

struct TThumbnail {
    QImage Image;      // Format_ARGB32_Premultiplied
    QSize PictureSize; // the picture's own size, upright
    QString MimeType;  // by the file's extension
};

// The size of a thumbnail of a picture of this size: the longer side at most `longest`, the
// other rounded to keep the aspect, at least one pixel; the picture's own size when it is not
// larger. An empty size for an empty picture.
QSize FittedThumbnailSize(QSize picture, int longest);

// The EXIF thumbnail of a JPEG (its bytes as the metadata gives them: TMetadata::ExifThumbnail),
// decoded, when it covers the thumbnail size and has the aspect of the stored picture; none
// otherwise, or when it cannot be decoded whole. Its side is never longer than the picture's,
// which bounds the memory a hostile one can ask for.
std::optional<QImage> ExifPicture(const QByteArray& bytes, QSize stored, QSize thumbnail);

// The picture's decode would pass the thumbnail's budget; the message says by how much.
class EThumbnailTooLarge : public Exception {
public:
    using Exception::Exception;
};

class TThumbnailMaker {
public:
    // The bytes of decoded pixels one thumbnail may take.
    static constexpr int64_t DefaultDecodeBudget = int64_t(256) << 20;

    explicit TThumbnailMaker(const TColorManager& colors, int64_t decodeBudget = DefaultDecodeBudget)
        : FColors(colors)
        , FDecodeBudget(decodeBudget)
    {
    }

    // The thumbnail of the file whose longer side is at most `longest` device pixels. Raises the
    // platform's exceptions when the file cannot be read or holds no picture (EFOpenError,
    // EInvalidGraphic, EJPEG), EThumbnailTooLarge for a picture past the decode budget, and
    // EOutOfMemory when there is no memory for the picture.
    TThumbnail Make(const QString& path, int longest) const;

private:
    const TColorManager& FColors;
    int64_t FDecodeBudget;
};
