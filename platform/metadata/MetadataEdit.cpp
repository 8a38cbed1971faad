// SPDX-License-Identifier: GPL-2.0-or-later
#include "metadata/MetadataEdit.h"

#include "Exceptions.h"
#include "metadata/Exiv2Access_p.h"
#include "metadata/JxlBoxes_p.h"

#include <QList>
#include <new>
#include <optional>

using namespace MetadataAccess;

namespace {

// Puts a rating, label, pick flag or orientation into the bytes of a picture or an XMP sidecar,
// and brings an EXIF payload up to date; the result is a new array and the input stays as it was.
// A picture goes through Exiv2, or, for JPEG XL, through the sidecar path with the packet then put
// back into the file. Both picture routes end in CheckWritten, which reads the new bytes back and
// refuses them if the change did not land. XMP is edited under XmpMutex, and Start comes first in
// the public functions.
[[noreturn]] void RaiseExiv2(const std::exception& error)
{
    if (dynamic_cast<const std::bad_alloc*>(&error))
        throw EOutOfMemory();
    throw EInvalidGraphic(ReadError(error.what()));
}

// Runs before the input is parsed for editing, so a refused request has done no work. Fields that
// are not given pass. A rating of -1 passes and 6 fails; an orientation of 8 passes, 0 and 9 fail.
void CheckChange(const TMetadataChange& change)
{
    if ((change.Rating && (*change.Rating < RejectedRating || *change.Rating > 5))
        || (change.Label && *change.Label == TColorLabel::Other)
        || (change.Orientation && (*change.Orientation < 1 || *change.Orientation > 8)))
        throw EInvalidGraphicOperation(Tr(QT_TRANSLATE_NOOP("Metadata", "The rating, label or orientation is out of range.")));
}

// Shared by pictures and sidecars. Orientation is left to the callers because they differ: a
// picture gets the XMP tag only where it already has one, a sidecar gets it whenever an
// orientation is given.
void ApplyToXmp(Exiv2::XmpData& xmp, const TMetadataChange& change)
{
    // Tests whether a rating was given, not its value: 0 is written as "0" and does not remove the
    // tag.
    if (change.Rating)
        xmp["Xmp.xmp.Rating"] = std::to_string(*change.Rating);
    if (change.Label) {
        // The old entry goes first, so None ends with no tag and another label starts from a fresh
        // entry. Erasing the end iterator would be undefined, hence the test.
        const auto it = xmp.findKey(Exiv2::XmpKey("Xmp.xmp.Label"));
        if (it != xmp.end())
            xmp.erase(it);
        if (*change.Label != TColorLabel::None)
            xmp["Xmp.xmp.Label"] = ColorLabelName(*change.Label).toStdString();
    }
    if (change.Picked) {
        const auto it = xmp.findKey(Exiv2::XmpKey(PickedKey));
        if (it != xmp.end())
            xmp.erase(it);
        if (*change.Picked)
            xmp[PickedKey] = "True";
    }
}

void SetXmpOrientation(Exiv2::XmpData& xmp, uint8_t orientation)
{
    // XMP holds the number as text. to_string widens the byte to an int, so 6 becomes "6" and not
    // the character with code 6.
    xmp["Xmp.tiff.Orientation"] = std::to_string(orientation);
}

// The segments of a JPEG before its first scan that are no metadata Exiv2 rewrites (APP1 EXIF
// and XMP, APP13, comments), each whole, and the bytes from the first scan on; none when the
// header is no clean chain of segments.
struct TJpegParts {
    QList<QByteArray> Kept;
    QByteArray Scans;
    bool operator==(const TJpegParts&) const = default;
};

std::optional<TJpegParts> JpegParts(const QByteArray& jpeg)
{
    constexpr uchar App1 = 0xE1, App13 = 0xED, Comment = 0xFE, StartOfScan = 0xDA;
    const auto* bytes = reinterpret_cast<const uchar*>(jpeg.constData());
    TJpegParts parts;
    qsizetype at = 2;
    while (at + 4 <= jpeg.size() && bytes[at] == 0xFF) {
        const uchar marker = bytes[at + 1];
        // Tested before the length is read, since everything from here on is taken whole. Bytes
        // after the picture's end therefore count in the comparison too.
        if (marker == StartOfScan) {
            parts.Scans = jpeg.mid(at);
            return parts;
        }
        // The big-endian length counts its own two bytes but not the marker: 00 10 gives 2 + 16 =
        // 18 bytes to step over. A total below 4 would mean a length that does not even cover
        // itself.
        const qsizetype length = 2 + (bytes[at + 2] << 8 | bytes[at + 3]);
        if (length < 4 || at + length > jpeg.size())
            return std::nullopt;
        if (marker != App1 && marker != App13 && marker != Comment)
            parts.Kept.append(jpeg.mid(at, length));
        at += length;
    }
    return std::nullopt;
}

// Exiv2 writes what it can: a damaged JPEG may lose bytes that are no segment, a value may not
// land. The new bytes are taken only when they read back with the change and, for a JPEG, with
// every other segment and the compressed data as they were.
void CheckWritten(const QByteArray& before, const QByteArray& after, int type, const TMetadataChange& change)
{
    bool sound = true;
    if (type == Exiv2::ImageType::jpeg) {
        const std::optional<TJpegParts> old = JpegParts(before);
        // `old` is tested by itself because two failed parses would compare equal, and a file with
        // a broken header would pass.
        sound = old && old == JpegParts(after);
    } else if (IsJxl(before)) {
        sound = JxlCodestream(after) == JxlCodestream(before) && !JxlCodestream(before).isEmpty();
    }
    if (sound) {
        // Formats other than JPEG and JPEG XL rest on this read-back alone. Only the fields that
        // were asked for are compared.
        const TMetadata m = ReadMetadata(after);
        sound = m.Error.isEmpty() && (!change.Rating || m.Rating == change.Rating) && (!change.Label || m.Label == *change.Label)
            && (!change.Orientation || m.Orientation == *change.Orientation) && (!change.Picked || m.Picked == *change.Picked);
    }
    if (!sound)
        throw EInvalidGraphicOperation(Tr(QT_TRANSLATE_NOOP("Metadata", "The metadata cannot be written into this file without changing more of it.")));
}

QByteArray WholeContent(Exiv2::BasicIo& io)
{
    if (io.open() != 0)
        throw EInvalidGraphic(ReadError("the written file cannot be read back"));
    const long size = io.size();
    // May start uninitialized: a short read raises below, so unfilled bytes do not reach the
    // caller.
    QByteArray bytes(qsizetype(size), Qt::Uninitialized);
    io.seek(0, Exiv2::BasicIo::beg);
    const long read = size > 0 ? io.read(reinterpret_cast<Exiv2::byte*>(bytes.data()), size) : 0;
    io.close();
    if (read != size)
        throw EInvalidGraphic(ReadError("the written file cannot be read back"));
    return bytes;
}

} // namespace

bool CanWriteInFile(const QByteArray& file)
{
    Start();
    try {
        return file.size() <= MaxMetadataFileBytes && (IsJxl(file) || IsWrittenFormat(TypeOf(file)));
    } catch (const std::exception&) {
        // A file whose type cannot be determined counts as not writable, so the caller gets an
        // answer and not an exception.
        return false;
    }
}

// A JPEG XL file's XMP rewritten in its own box: the packet changed as a sidecar's is.
static QByteArray JxlWithChange(const QByteArray& file, const TMetadataChange& change)
{
    // Refused up front, because SidecarWithChange would put the value into the packet while the
    // codestream kept its own.
    if (change.Orientation)
        throw EInvalidGraphicOperation(Tr(QT_TRANSLATE_NOOP("Metadata", "The orientation of a JPEG XL picture lies in its codestream.")));
    const QByteArray written = JxlWithXmpPacket(file, SidecarWithChange(JxlXmpPacket(file), change));
    // No Exiv2 image stands behind this route, so the type is none and CheckWritten recognises
    // JPEG XL from the bytes.
    CheckWritten(file, written, Exiv2::ImageType::none, change);
    return written;
}

QByteArray WithMetadataChange(const QByteArray& file, const TMetadataChange& change)
{
    Start();
    CheckChange(change);
    if (!CanWriteInFile(file))
        throw EInvalidGraphicOperation(Tr(QT_TRANSLATE_NOOP("Metadata", "Metadata cannot be written into a file of this format.")));
    if (IsJxl(file))
        return JxlWithChange(file, change);
    try {
        const TOpenedImage opened = OpenAndRead(file, TOpenFor::Writing);
        // Borrowed from `opened`, which has to stay in scope until the written bytes have been
        // copied out.
        Exiv2::Image* image = opened.Image.get();
        const std::lock_guard<std::recursive_mutex> lock(XmpMutex());
        Exiv2::XmpData& xmp = image->xmpData();
        ApplyToXmp(xmp, change);
        // The EXIF tag is set in either case. The XMP copy is changed only if present, so that the
        // two do not contradict each other and no second tag appears.
        if (change.Orientation) {
            image->exifData()["Exif.Image.Orientation"] = uint16_t(*change.Orientation);
            if (xmp.findKey(Exiv2::XmpKey("Xmp.tiff.Orientation")) != xmp.end())
                SetXmpOrientation(xmp, *change.Orientation);
        }
        image->writeMetadata();
        QByteArray written = WholeContent(image->io());
        CheckWritten(file, written, image->imageType(), change);
        return written;
    } catch (const Exception&) {
        throw;
    } catch (const std::exception& error) {
        RaiseExiv2(error);
    }
}

QByteArray SidecarWithChange(const QByteArray& sidecar, const TMetadataChange& change)
{
    Start();
    CheckChange(change);
    try {
        const std::lock_guard<std::recursive_mutex> lock(XmpMutex());
        Exiv2::XmpData xmp;
        // Blank input skips the parser and leaves `xmp` empty, so a new sidecar takes the same
        // path as an existing one.
        if (!sidecar.trimmed().isEmpty() && Exiv2::XmpParser::decode(xmp, sidecar.toStdString()) != 0)
            throw EInvalidGraphic(Tr(QT_TRANSLATE_NOOP("Metadata", "The XMP sidecar is damaged.")));
        ApplyToXmp(xmp, change);
        if (change.Orientation)
            SetXmpOrientation(xmp, *change.Orientation);
        std::string packet;
        if (Exiv2::XmpParser::encode(packet, xmp) != 0)
            throw EInvalidGraphic(ReadError("the XMP packet cannot be written"));
        return QByteArray::fromStdString(packet);
    } catch (const Exception&) {
        throw;
    } catch (const std::exception& error) {
        RaiseExiv2(error);
    }
}

QByteArray UpdatedExifBlock(const QByteArray& payload, const TExifUpdate& update)
{
    Start();
    try {
        QByteArray tiff = TiffHeaderOn(payload);
        Exiv2::ExifData exif;
        // Used only for a new block; decoding replaces it with the block's own byte order, which
        // encode then keeps.
        Exiv2::ByteOrder order = Exiv2::bigEndian;
        if (!tiff.isEmpty()) {
            order = Exiv2::ExifParser::decode(exif, reinterpret_cast<const Exiv2::byte*>(tiff.constData()), uint32_t(tiff.size()));
            if (exif.empty())
                throw EInvalidGraphic(Tr(QT_TRANSLATE_NOOP("Metadata", "The EXIF block of the JPEG file is damaged.")));
        }
        if (update.Orientation) {
            // Asked with findKey because exif[...] would create the tag by looking it up.
            const bool present = exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation")) != exif.end();
            if (present || !update.OrientationOnlyWhereSet)
                exif["Exif.Image.Orientation"] = uint16_t(*update.Orientation);
        }
        if (update.PixelSize) {
            const std::pair<const char*, int> dimensions[] = { { "Exif.Photo.PixelXDimension", update.PixelSize->width() },
                { "Exif.Photo.PixelYDimension", update.PixelSize->height() } };
            for (const auto& [key, value] : dimensions) {
                const auto it = exif.findKey(Exiv2::ExifKey(key));
                if (it == exif.end())
                    continue;
                // The tag keeps its type and so its size, which lets the block be updated in
                // place. The limit stops a larger number from being cut to 16 bits.
                if (it->typeId() == Exiv2::unsignedShort && value <= 0xFFFF)
                    *it = uint16_t(value);
                else if (it->typeId() == Exiv2::unsignedLong)
                    *it = uint32_t(value);
            }
        }
        // Three cases: not given leaves the thumbnail, given but empty removes it, and given with
        // bytes replaces it.
        if (update.Thumbnail) {
            Exiv2::ExifThumb thumbnail(exif);
            if (update.Thumbnail->isEmpty())
                thumbnail.erase();
            else
                thumbnail.setJpegThumbnail(reinterpret_cast<const Exiv2::byte*>(update.Thumbnail->constData()), long(update.Thumbnail->size()));
        }
        // Exiv2 updates the block in place when it can: `tiff` is this function's own copy.
        Exiv2::Blob blob;
        const Exiv2::WriteMethod method = Exiv2::ExifParser::encode(blob,
            tiff.isEmpty() ? nullptr : reinterpret_cast<Exiv2::byte*>(tiff.data()), uint32_t(tiff.size()), order, exif);
        // The length is spelled out because the two zero bytes would end an ordinary C string
        // after "Exif".
        QByteArray block("Exif\0\0", 6);
        // After an in-place update the changed bytes are in `tiff`, not in `blob`.
        if (method == Exiv2::wmNonIntrusive && !tiff.isEmpty())
            return block + tiff;
        return block.append(reinterpret_cast<const char*>(blob.data()), qsizetype(blob.size()));
    } catch (const Exception&) {
        throw;
    } catch (const std::exception& error) {
        RaiseExiv2(error);
    }
}
