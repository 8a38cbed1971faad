// SPDX-License-Identifier: GPL-2.0-or-later
#include "files/SaveAs.h"

#include "Bitmap.h"
#include "Exceptions.h"
#include "files/FormatEncoders_p.h"
#include "files/LosslessTransform.h"
#include "JPEGImage.h"
#include "metadata/MetadataEdit.h"
#include "Streams.h"

#include <QBuffer>
#include <QColorSpace>
#include <QCoreApplication>
#include <QFileInfo>
#include <QImageWriter>

namespace {

// Turns a picture in memory into the bytes of an image file, and ties each format to its file
// extensions and dialog filter. EncodePicture resizes first, then settles which profile and EXIF
// block the format can carry, then encodes the pixels. WebP, AVIF and JPEG XL take that metadata
// along with the pixels, while JPEG, PNG and TIFF have the EXIF added to the finished bytes.
// Nothing here touches the disk: the result is returned as bytes, and failures are raised as
// exceptions.
QString Tr(const char* text) { return QCoreApplication::translate("SaveAs", text); }

QByteArray BytesOf(TMemoryStream& stream)
{
    // A deep copy, so the bytes outlive the stream they were written to.
    return QByteArray(reinterpret_cast<const char*>(stream.Memory()), static_cast<qsizetype>(stream.Size()));
}

// The source's EXIF block for pixels that stand upright at `size`; empty when it has none or
// one that cannot be read (which is left behind rather than carried damaged).
QByteArray CarriedExif(const QByteArray& source, QSize size, const TSaveAsOptions& options)
{
    if (!options.KeepExif || source.isEmpty())
        return QByteArray();
    const QByteArray block = ExifBlockOf(source);
    if (block.isEmpty())
        return block;
    TExifUpdate update;
    // The pixels already stand upright; the source's old orientation would make a reader turn them
    // a second time.
    update.Orientation = uint8_t(orNormal);
    update.OrientationOnlyWhereSet = true;
    // The size after resizing: a 6000 x 4000 source saved at 50 per cent is described as 3000 x
    // 2000.
    update.PixelSize = size;
    // The source's thumbnail need not match the saved pixels, so it is dropped.
    update.Thumbnail = QByteArray();
    update.StripGps = options.StripGps;
    try {
        const QByteArray updated = UpdatedExifBlock(block, update);
        // A block that held only its thumbnail has nothing left to carry.
        return ExifTagCount(updated) > 0 ? updated : QByteArray();
    } catch (const EInvalidGraphic&) {
        return QByteArray();
    }
}

QByteArray EncodeJpeg(const QImage& picture, const TSaveAsOptions& options)
{
    TBitmap bitmap;
    // JPEG has no transparency, so any alpha channel is dropped here.
    bitmap.SetImage(picture.convertToFormat(QImage::Format_BGR888));
    TJPEGImage jpeg;
    jpeg.CopyFrom(&bitmap);
    // Clamped before it is narrowed: 300 becomes 100, where the bare cast would wrap it to 44.
    jpeg.SetQuality(static_cast<uint8_t>(std::clamp(options.Quality, 1, 100)));
    jpeg.SetProgressive(options.Progressive);
    jpeg.SetGrayscale(options.Grayscale);
    jpeg.SetChromaSampling(options.FullChroma ? jcFull : jcHalf);
    TMemoryStream stream;
    jpeg.WriteToStream(stream);
    return BytesOf(stream);
}

// Takes the picture by value, so that setting its colour space leaves the caller's image alone.
QByteArray EncodeWithQt(QImage picture, const char* format, const QByteArray& iccProfile, int compression = -1)
{
    if (!iccProfile.isEmpty()) {
        const QColorSpace space = QColorSpace::fromIccProfile(iccProfile);
        // This only tags the pixels and converts none. With a profile Qt cannot read, the picture
        // keeps the colour space it came with.
        if (space.isValid())
            picture.setColorSpace(space);
    } else {
        // Clears the tag, so that the writer embeds no profile the caller did not ask for.
        picture.setColorSpace(QColorSpace());
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    // -1 leaves the format's default compression in place.
    if (compression >= 0)
        writer.setCompression(compression);
    if (!writer.write(picture))
        throw EInvalidGraphic(Tr(QT_TRANSLATE_NOOP("SaveAs", "The picture could not be encoded: %1")).arg(writer.errorString()));
    return bytes;
}

// The encode of the pixels alone, with the profile where the encoder itself writes it.
QByteArray EncodePixels(const QImage& picture, const TSaveAsOptions& options, const QByteArray& exif, const QByteArray& profile)
{
    // Only the WebP, AVIF and JPEG XL encoders receive this; for JPEG, PNG and TIFF the EXIF is
    // left to EncodePicture.
    const TFormatEncoding encoding { options.Quality, options.Lossless, exif, profile };
    switch (options.Format) {
    case TSaveFormat::Jpeg: return EncodeJpeg(picture, options);
    case TSaveFormat::Png: return EncodeWithQt(picture, "png", profile);
    case TSaveFormat::Bmp: return EncodeWithQt(picture, "bmp", QByteArray());
    case TSaveFormat::Webp: return EncodeWebp(picture, encoding);
    case TSaveFormat::Avif: return EncodeAvif(picture, encoding);
    case TSaveFormat::Jxl: return EncodeJxl(picture, encoding);
    // LZW, as every reader of TIFF knows it.
    case TSaveFormat::Tiff: return EncodeWithQt(picture, "tiff", QByteArray(), 1);
    }
    return QByteArray();
}

} // namespace

std::optional<TSaveFormat> SaveFormatOf(const QString& path)
{
    // Lower case, so that "photo.JPG" matches as well.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == u"jpg" || suffix == u"jpeg" || suffix == u"jpe" || suffix == u"jfif")
        return TSaveFormat::Jpeg;
    if (suffix == u"tif" || suffix == u"tiff")
        return TSaveFormat::Tiff;
    // The other formats have a single extension each; "photo.gif" or a name without a suffix
    // matches none and gives nullopt.
    for (const TSaveFormat format : SaveFormats)
        if (suffix == ExtensionOf(format))
            return format;
    return std::nullopt;
}

// The extensions must stay in lower case and without a dot, since SaveFormatOf compares them with
// a lowered suffix.
QString ExtensionOf(TSaveFormat format)
{
    switch (format) {
    case TSaveFormat::Jpeg: return QStringLiteral("jpg");
    case TSaveFormat::Png: return QStringLiteral("png");
    case TSaveFormat::Bmp: return QStringLiteral("bmp");
    case TSaveFormat::Webp: return QStringLiteral("webp");
    case TSaveFormat::Avif: return QStringLiteral("avif");
    case TSaveFormat::Jxl: return QStringLiteral("jxl");
    case TSaveFormat::Tiff: return QStringLiteral("tif");
    }
    return QString();
}

QString FilterOf(TSaveFormat format)
{
    switch (format) {
    case TSaveFormat::Jpeg: return Tr(QT_TRANSLATE_NOOP("SaveAs", "JPEG Image File (*.jpg *.jpeg)"));
    case TSaveFormat::Png: return Tr(QT_TRANSLATE_NOOP("SaveAs", "PNG Image File (*.png)"));
    case TSaveFormat::Bmp: return Tr(QT_TRANSLATE_NOOP("SaveAs", "Bitmaps (*.bmp)"));
    case TSaveFormat::Webp: return Tr(QT_TRANSLATE_NOOP("SaveAs", "WebP Image File (*.webp)"));
    case TSaveFormat::Avif: return Tr(QT_TRANSLATE_NOOP("SaveAs", "AVIF Image File (*.avif)"));
    case TSaveFormat::Jxl: return Tr(QT_TRANSLATE_NOOP("SaveAs", "JPEG XL Image File (*.jxl)"));
    case TSaveFormat::Tiff: return Tr(QT_TRANSLATE_NOOP("SaveAs", "TIFF Image File (*.tif *.tiff)"));
    }
    return QString();
}

// The ICC header takes 128 bytes and names its colour space in bytes 16 to 19, padded with a
// space; a gray or CMYK profile is turned down.
bool IsRgbProfile(const QByteArray& profile) { return profile.size() >= 128 && profile.mid(16, 4) == "RGB "; }

bool HasQuality(TSaveFormat format) { return format == TSaveFormat::Jpeg || HasLossless(format); }

bool HasLossless(TSaveFormat format)
{
    return format == TSaveFormat::Webp || format == TSaveFormat::Avif || format == TSaveFormat::Jxl;
}

QByteArray EncodePicture(const QImage& original, const TSaveAsOptions& options, const QByteArray& source,
    const QByteArray& iccProfile)
{
    if (original.isNull())
        throw EInvalidGraphic(Tr(QT_TRANSLATE_NOOP("SaveAs", "There is no picture to save")));
    // Resized before anything else, because the EXIF block must state the final size. A size out
    // of bounds raises here, before any encoding.
    const QImage picture = ResizedPicture(original, TargetSize(original.size(), options.Size));
    const bool gray = options.Format == TSaveFormat::Jpeg && options.Grayscale;
    // A gray picture has no use for a colour profile of three components.
    const QByteArray profile = !gray && options.Format != TSaveFormat::Bmp && IsRgbProfile(iccProfile) ? iccProfile : QByteArray();
    const QByteArray exif = options.Format == TSaveFormat::Bmp ? QByteArray() : CarriedExif(source, picture.size(), options);
    switch (options.Format) {
    case TSaveFormat::Jpeg:
        // The EXIF goes in first and the profile last, so that both branches share one step for
        // the profile.
        return WithIccProfile(exif.isEmpty() ? EncodePixels(picture, options, {}, {})
                                             : WithExifAndProfile(EncodePixels(picture, options, {}, {}), exif, {}),
            profile);
    case TSaveFormat::Png:
        // The PNG writer has already embedded the profile, so none is passed along with the EXIF.
        return exif.isEmpty() ? EncodePixels(picture, options, {}, profile) : WithExifAndProfile(EncodePixels(picture, options, {}, profile), exif, {});
    case TSaveFormat::Tiff:
        // Qt writes the TIFF without a profile; EXIF and profile are both added afterwards.
        return WithExifAndProfile(EncodePixels(picture, options, {}, {}), exif, profile);
    case TSaveFormat::Bmp:
    case TSaveFormat::Webp:
    case TSaveFormat::Avif:
    case TSaveFormat::Jxl:
        // For BMP both the EXIF and the profile are empty by now.
        return EncodePixels(picture, options, exif, profile);
    }
    return QByteArray();
}
