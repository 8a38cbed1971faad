// SPDX-License-Identifier: GPL-2.0-or-later
#include "metadata/Metadata.h"

#include "metadata/Exiv2Access_p.h"

#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTimeZone>
#include <cmath>
#include <cstring>
#include <libheif/heif.h>
#include <memory>
#include <new>

using namespace MetadataAccess;

namespace {

// A block larger than this is refused whole: a camera's EXIF block fits a JPEG segment of 64
// KiB, and XMP packets of a few hundred KiB are the largest programs write.
constexpr qsizetype MaxBlockBytes = qsizetype(16) << 20;

// Tries the bytes as UTF-8 and falls back to Latin-1, which cannot fail because each byte is a
// character of its own. A lone byte E9 is no UTF-8, so it comes out as "é". One bad byte switches
// the whole text, not just that character.
QString Decoded(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringConverter::Utf8);
    // The decoder returns a lazy result that is converted on assignment to QString. With auto here
    // nothing would be decoded yet, and hasError() below would have nothing to report.
    const QString text = utf8(bytes);
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}

// EXIF text counts its terminating zero and may be padded with more: "Canon\0\0" becomes "Canon".
// Bytes without a zero come back whole.
QByteArray Truncated(QByteArray bytes)
{
    const qsizetype end = bytes.indexOf('\0');
    if (end >= 0)
        bytes.truncate(end);
    return bytes;
}

// --- EXIF ---

class TExifReader {
public:
    // The reader keeps a reference to the data, so the ExifData must outlive it. The order must be
    // the one the block was decoded with: Bytes() writes values back in it and Comment() picks its
    // UTF-16 decoder by it.
    TExifReader(const Exiv2::ExifData& exif, Exiv2::ByteOrder order)
        : FExif(exif)
        , FOrder(order)
    {
    }

    // Null when the tag is absent, of another type or has fewer than count values. A non-null
    // result is what allows Short() and Rational() to cast the value to its concrete class and
    // index into it without further checks. The pointer refers into FExif.
    const Exiv2::Exifdatum* Datum(const char* key, Exiv2::TypeId type, long count = 1) const
    {
        const auto it = FExif.findKey(Exiv2::ExifKey(key));
        if (it == FExif.end() || it->typeId() != type || it->count() < count)
            return nullptr;
        return &*it;
    }

    // The value serialised again in the block's byte order, so multi-byte content has the layout
    // it had in the file. The buffer starts uninitialised and has exactly the size that copy()
    // fills.
    QByteArray Bytes(const Exiv2::Exifdatum& datum) const
    {
        QByteArray bytes(qsizetype(datum.size()), Qt::Uninitialized);
        if (!bytes.isEmpty())
            datum.copy(reinterpret_cast<Exiv2::byte*>(bytes.data()), FOrder);
        return bytes;
    }

    // Text up to its first zero byte, trimmed; Latin-1 when it is not UTF-8, as older cameras
    // wrote it.
    QString Text(const char* key) const
    {
        const Exiv2::Exifdatum* datum = Datum(key, Exiv2::asciiString);
        return datum ? Decoded(Truncated(Bytes(*datum))).trimmed() : QString();
    }

    // Accepts a SHORT or a LONG, since writers differ in the type they give such tags. Any other
    // type gives no value rather than a converted one.
    std::optional<int> Short(const char* key) const
    {
        if (const Exiv2::Exifdatum* datum = Datum(key, Exiv2::unsignedShort))
            return int(datum->toLong(0));
        if (const Exiv2::Exifdatum* datum = Datum(key, Exiv2::unsignedLong)) {
            const auto& value = static_cast<const Exiv2::ULongValue&>(datum->value());
            // Read from the value's own 32-bit storage, as toLong() returns a long, which has only
            // 32 bits on Windows. The clamp keeps the int from turning negative: 0xFFFFFFFF gives
            // 2147483647.
            return int(std::min<uint32_t>(value.value_.at(0), 0x7FFFFFFF));
        }
        return std::nullopt;
    }

    // One fraction of the tag, which must hold at least index + 1 of them. Signed and unsigned
    // fractions both fit the 64-bit fields of TRational. A zero denominator is passed on as it is,
    // so callers that calculate must test for it, as Gps() does.
    std::optional<TRational> Rational(const char* key, long index = 0) const
    {
        if (const Exiv2::Exifdatum* datum = Datum(key, Exiv2::unsignedRational, index + 1)) {
            const Exiv2::URational r = static_cast<const Exiv2::URationalValue&>(datum->value()).value_.at(size_t(index));
            return TRational { r.first, r.second };
        }
        if (const Exiv2::Exifdatum* datum = Datum(key, Exiv2::signedRational, index + 1)) {
            const Exiv2::Rational r = static_cast<const Exiv2::RationalValue&>(datum->value()).value_.at(size_t(index));
            return TRational { r.first, r.second };
        }
        return std::nullopt;
    }

    // The comment after its eight bytes naming the character code.
    QString Comment() const
    {
        const auto it = FExif.findKey(Exiv2::ExifKey("Exif.Photo.UserComment"));
        // The size test comes before the bytes are fetched because both memcmp calls below read
        // eight of them. A comment of exactly eight bytes is valid and gives an empty text.
        if (it == FExif.end() || it->typeId() != Exiv2::undefined || it->size() < 8)
            return QString();
        const QByteArray bytes = Bytes(*it);
        const QByteArray text = bytes.mid(8);
        QString comment;
        if (std::memcmp(bytes.constData(), "UNICODE\0", 8) == 0) {
            // The text has no byte order of its own here and follows the block's: "A" is 00 41 in
            // a big-endian block and 41 00 in a little-endian one.
            const auto encoding = FOrder == Exiv2::bigEndian ? QStringConverter::Utf16BE : QStringConverter::Utf16LE;
            comment = QStringDecoder(encoding)(text);
        } else if (std::memcmp(bytes.constData(), "JIS\0\0\0\0\0", 8) == 0) {
            comment = QString(); // no decoder for JIS X 0208 in Qt's own converters
        } else {
            // Plain ASCII, an all-zero code and unknown codes end here, where Decoded() takes
            // UTF-8 or Latin-1.
            comment = Decoded(text);
        }
        // The cut is made on decoded characters, not with Truncated() on the bytes: in UTF-16
        // every Latin letter contains a zero byte, so a cut there would end the text at its first
        // letter.
        const qsizetype end = comment.indexOf(QChar(0));
        if (end >= 0)
            comment.truncate(end);
        return comment.trimmed();
    }

    // Latitude and longitude are needed together; if either is missing or out of range there is no
    // position at all. Altitude is optional and its absence does not spoil the rest.
    std::optional<TGpsPosition> Gps() const
    {
        const auto degrees = [this](const char* key) -> std::optional<double> {
            const auto d = Rational(key, 0), m = Rational(key, 1), s = Rational(key, 2);
            // TRational::Value() gives 0 for a zero denominator, which would look like a real
            // coordinate, so such a triple is refused here.
            if (!d || !m || !s || d->Denominator == 0 || m->Denominator == 0 || s->Denominator == 0)
                return std::nullopt;
            // For example 48/1, 51/1 and 2952/100 give 48 + 0.85 + 0.0082 = 48.8582 degrees.
            return d->Value() + m->Value() / 60 + s->Value() / 3600;
        };
        const std::optional<double> latitude = degrees("Exif.GPSInfo.GPSLatitude");
        const std::optional<double> longitude = degrees("Exif.GPSInfo.GPSLongitude");
        if (!latitude || !longitude || *latitude > 90 || *longitude > 180)
            return std::nullopt;
        TGpsPosition position;
        // The tag stores no direction, which comes from the reference letter. A missing reference
        // reads as an empty text and leaves the value positive, that is north, or east in the next
        // line.
        position.Latitude = Text("Exif.GPSInfo.GPSLatitudeRef").startsWith(QLatin1Char('S')) ? -*latitude : *latitude;
        position.Longitude = Text("Exif.GPSInfo.GPSLongitudeRef").startsWith(QLatin1Char('W')) ? -*longitude : *longitude;
        const std::optional<TRational> altitude = Rational("Exif.GPSInfo.GPSAltitude");
        if (altitude && altitude->Denominator) {
            // A reference byte of 1 means below sea level. When it is absent or of another type,
            // the altitude counts as above.
            const Exiv2::Exifdatum* below = Datum("Exif.GPSInfo.GPSAltitudeRef", Exiv2::unsignedByte);
            position.Altitude = (below && below->toLong(0) == 1 ? -1 : 1) * altitude->Value();
        }
        return position;
    }

    // "+HH:MM" or "-HH:MM" as seconds ahead of UTC.
    std::optional<int> Offset(const char* key) const
    {
        const QString text = Text(key);
        // The length is tested first, so that the characters at 0 and 3 exist when they are looked
        // at.
        if (text.size() != 6 || (text[0] != QLatin1Char('+') && text[0] != QLatin1Char('-')) || text[3] != QLatin1Char(':'))
            return std::nullopt;
        bool hoursOk = false, minutesOk = false;
        const int hours = text.mid(1, 2).toInt(&hoursOk);
        const int minutes = text.mid(4, 2).toInt(&minutesOk);
        if (!hoursOk || !minutesOk || hours > 14 || minutes > 59)
            return std::nullopt;
        // The sign applies to hours and minutes together: "-03:30" gives -12600, not -3 hours plus
        // 30 minutes.
        return (text[0] == QLatin1Char('-') ? -1 : 1) * (hours * 3600 + minutes * 60);
    }

    QDateTime DateTaken() const
    {
        // The pattern below is 19 characters long, so anything written after the seconds is
        // dropped instead of failing the parse.
        const QString text = Text("Exif.Photo.DateTimeOriginal").left(19);
        const QDateTime local = QDateTime::fromString(text, QStringLiteral("yyyy:MM:dd HH:mm:ss"));
        // Cameras without a set clock write zeros or blanks, which do not parse; the result is
        // then an invalid QDateTime.
        if (!local.isValid())
            return {};
        if (const std::optional<int> offset = Offset("Exif.Photo.OffsetTimeOriginal"))
            return QDateTime(local.date(), local.time(), QTimeZone(*offset));
        // The offset only labels the clock time and does not shift it: 12:00 with "+02:00" stays
        // 12:00 and means 10:00 UTC. Without an offset the same digits are taken in this
        // computer's time zone.
        return local;
    }

private:
    const Exiv2::ExifData& FExif;
    Exiv2::ByteOrder FOrder;
};

// Fills the facts from the EXIF data, and does nothing when there are no entries, so that Present
// stays false. It has to run before ApplyXmp(), whose rating replaces the one set here.
void ReadExif(TMetadata& m, const Exiv2::ExifData& exif, Exiv2::ByteOrder order)
{
    if (exif.empty())
        return;
    const TExifReader r(exif, order);
    TExifFacts& e = m.Exif;
    e.Present = true;
    // The tag is one SHORT; a value of another type is no orientation.
    if (const Exiv2::Exifdatum* orientation = r.Datum("Exif.Image.Orientation", Exiv2::unsignedShort);
        orientation && orientation->toLong(0) >= 1 && orientation->toLong(0) <= 8) {
        m.Orientation = uint8_t(orientation->toLong(0));
        m.HasOrientation = true;
    }
    e.Make = r.Text("Exif.Image.Make");
    e.Model = r.Text("Exif.Image.Model");
    e.Lens = r.Text("Exif.Photo.LensModel");
    e.ExposureTime = r.Rational("Exif.Photo.ExposureTime");
    e.FNumber = r.Rational("Exif.Photo.FNumber");
    e.Iso = r.Short("Exif.Photo.ISOSpeedRatings");
    e.FocalLength = r.Rational("Exif.Photo.FocalLength");
    e.FocalLength35 = r.Short("Exif.Photo.FocalLengthIn35mmFilm");
    e.Flash = r.Short("Exif.Photo.Flash");
    e.ExposureProgram = r.Short("Exif.Photo.ExposureProgram");
    e.ExposureBias = r.Rational("Exif.Photo.ExposureBiasValue");
    e.WhiteBalance = r.Short("Exif.Photo.WhiteBalance");
    e.DateTaken = r.DateTaken();
    e.Gps = r.Gps();
    e.Artist = r.Text("Exif.Image.Artist");
    e.Copyright = r.Text("Exif.Image.Copyright");
    e.Software = r.Text("Exif.Image.Software");
    e.ImageDescription = r.Text("Exif.Image.ImageDescription");
    e.UserComment = r.Comment();
    e.XResolution = r.Rational("Exif.Image.XResolution");
    e.YResolution = r.Rational("Exif.Image.YResolution");
    e.ResolutionUnit = r.Short("Exif.Image.ResolutionUnit");
    // Windows writes the rating into EXIF as well as XMP; XMP's comes after and wins.
    if (const std::optional<int> rating = r.Short("Exif.Image.Rating"); rating && *rating <= 5)
        m.Rating = *rating;

    // Only a JPEG thumbnail that lies inside the block: Exiv2 keeps its bytes only then.
    const Exiv2::ExifThumbC thumbnail(exif);
    if (std::strcmp(thumbnail.mimeType(), "image/jpeg") == 0) {
        const Exiv2::DataBuf bytes = thumbnail.copy();
        // The bytes are copied into the QByteArray because the DataBuf frees its own at the end of
        // this block.
        if (bytes.size_ > 0)
            m.ExifThumbnail = QByteArray(reinterpret_cast<const char*>(bytes.pData_), qsizetype(bytes.size_));
    }
}

// --- XMP and IPTC ---

std::optional<int> RatingOf(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value) || value < RejectedRating || value > 5)
        return std::nullopt;
    return int(std::lround(value));
}

// Compares with the names ColorLabelName() gives, ignoring case: "red" is Red, "Review" is Other,
// and an empty text is None.
TColorLabel LabelOf(const QString& text)
{
    const TColorLabel labels[] = { TColorLabel::Red, TColorLabel::Yellow, TColorLabel::Green, TColorLabel::Blue, TColorLabel::Purple };
    for (TColorLabel label : labels)
        if (text.compare(ColorLabelName(label), Qt::CaseInsensitive) == 0)
            return label;
    return text.isEmpty() ? TColorLabel::None : TColorLabel::Other;
}

bool IsArray(Exiv2::TypeId type) { return type == Exiv2::xmpBag || type == Exiv2::xmpSeq || type == Exiv2::xmpAlt; }

// The values of a property: the items of an array, else its one text (a language alternative
// gives its default language's).
QStringList XmpList(const Exiv2::XmpData& xmp, const char* key)
{
    QStringList list;
    const auto it = xmp.findKey(Exiv2::XmpKey(key));
    if (it == xmp.end())
        return list;
    const long count = IsArray(it->typeId()) ? it->count() : 1;
    for (long i = 0; i < count; ++i)
        list.append(QString::fromStdString(it->value().toString(i)).trimmed());
    return list;
}

// A property's values as one text.
QString XmpText(const Exiv2::XmpData& xmp, const char* key) { return XmpList(xmp, key).join(QStringLiteral("; ")); }

// Applies the XMP values the packet has, each over what came before.
void ApplyXmp(TMetadata& m, const Exiv2::XmpData& xmp)
{
    if (xmp.empty())
        return;
    // Set for any packet with at least one property, even when none of those read below is in it.
    m.HasXmp = true;
    const QString rating = XmpText(xmp, "Xmp.xmp.Rating");
    // A rating that is missing, unreadable or out of range leaves the earlier one, for instance
    // EXIF's, in place.
    if (const std::optional<int> value = RatingOf(rating); !rating.isEmpty() && value)
        m.Rating = value;
    const QString label = XmpText(xmp, "Xmp.xmp.Label");
    // Presence is tested, not content: a label that is present but empty clears an earlier one, so
    // a sidecar can take away the label of the file. The texts further down differ, as an empty
    // one keeps the earlier value.
    if (xmp.findKey(Exiv2::XmpKey("Xmp.xmp.Label")) != xmp.end()) {
        m.LabelText = label;
        m.Label = LabelOf(label);
    }
    // A missing flag keeps the earlier state, while any value other than "True" clears it.
    if (const auto picked = xmp.findKey(Exiv2::XmpKey(PickedKey)); picked != xmp.end())
        m.Picked = QString::fromStdString(picked->toString()).trimmed().compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0;
    if (const QStringList keywords = XmpList(xmp, "Xmp.dc.subject"); !keywords.isEmpty())
        m.Keywords = keywords;
    const std::pair<QString*, const char*> texts[] = { { &m.Title, "Xmp.dc.title" }, { &m.Caption, "Xmp.dc.description" },
        { &m.Creator, "Xmp.dc.creator" }, { &m.Rights, "Xmp.dc.rights" } };
    for (const auto& [field, key] : texts)
        if (const QString text = XmpText(xmp, key); !text.isEmpty())
            *field = text;
}

// The IPTC datasets fill what XMP left empty: programs that write both keep them alike, and XMP
// is the newer.
void ApplyIptc(TMetadata& m, const Exiv2::IptcData& iptc)
{
    if (iptc.empty())
        return;
    m.HasIptc = true;
    // Collects every dataset of the key, since IPTC stores each keyword in a dataset of its own.
    // Tag numbers repeat between records, so the record has to match too.
    const auto values = [&iptc](const char* key) {
        QStringList list;
        const Exiv2::IptcKey wanted(key);
        for (const Exiv2::Iptcdatum& datum : iptc)
            if (datum.tag() == wanted.tag() && datum.record() == wanted.record())
                list.append(Decoded(QByteArray::fromStdString(datum.toString())).trimmed());
        return list;
    };
    if (m.Keywords.isEmpty())
        m.Keywords = values("Iptc.Application2.Keywords");
    const std::pair<QString*, const char*> texts[] = { { &m.Title, "Iptc.Application2.ObjectName" },
        { &m.Caption, "Iptc.Application2.Caption" }, { &m.Creator, "Iptc.Application2.Byline" },
        { &m.Rights, "Iptc.Application2.Copyright" } };
    // Several datasets of one kind are joined, so two by-lines "A" and "B" become "A; B".
    for (const auto& [field, key] : texts)
        if (field->isEmpty())
            *field = values(key).join(QStringLiteral("; "));
}

// The order decides which source wins: EXIF first, XMP over it, and IPTC last because it fills
// only what is still empty. With an EXIF rating of 3 and an XMP rating of 5, the result is 5. The
// caller holds XmpMutex whenever xmp has values.
void ApplyAll(TMetadata& m, const Exiv2::ExifData& exif, Exiv2::ByteOrder order, const Exiv2::IptcData& iptc,
    const Exiv2::XmpData& xmp)
{
    ReadExif(m, exif, order);
    ApplyXmp(m, xmp);
    ApplyIptc(m, iptc);
}

// The EXIF block (from its TIFF header on) with the maker note's entry in the EXIF IFD renamed
// to a tag no camera writes, so that Exiv2 keeps its bytes as an unknown tag's instead of
// decoding them. No fact is read from a maker note, and decoding one is dear: Exiv2 0.27.6 takes
// 10 ms over the Sony maker note of a shared photo's 44 KiB block (0.08 ms without it), on the
// way to showing the photo. Every offset is checked against the block; a block of another
// shape is returned as it is.
QByteArray WithoutMakerNote(QByteArray tiff)
{
    constexpr uint16_t ExifPointer = 0x8769, MakerNote = 0x927C;
    const bool big = tiff.startsWith("MM");
    // The TIFF header takes eight bytes: the order mark, a magic number and the offset of the
    // first IFD, which is read from byte 4 below.
    if (tiff.size() < 8 || (!big && !tiff.startsWith("II")))
        return tiff;
    const auto* bytes = reinterpret_cast<const uchar*>(tiff.constData());
    // Reads width bytes as a number in the block's order: 87 69 is 0x8769 in a big-endian block,
    // 69 87 in a little-endian one. It checks no bounds, so each caller must have made sure that
    // the bytes exist.
    const auto read = [&](qsizetype at, int width) {
        uint32_t value = 0;
        for (int i = 0; i < width; ++i)
            value |= uint32_t(bytes[at + i]) << (8 * (big ? width - 1 - i : i));
        return value;
    };
    // The entry of the tag in the IFD at the offset, or -1.
    const auto entry = [&](uint32_t ifd, uint16_t tag) -> qsizetype {
        if (ifd < 8 || qsizetype(ifd) + 2 > tiff.size())
            return -1;
        const uint32_t count = read(ifd, 2);
        // An IFD is a 2-byte count followed by 12-byte entries: for an IFD at 8, the entries start
        // at 10, 22 and so on. The count comes from the file, so the loop also stops at the first
        // entry that does not fit whole. This is what makes reading an entry's last four bytes in
        // bounds for the caller.
        for (uint32_t i = 0; i < count && qsizetype(ifd) + 2 + 12 * qsizetype(i + 1) <= tiff.size(); ++i)
            if (read(ifd + 2 + 12 * qsizetype(i), 2) == tag)
                return ifd + 2 + 12 * qsizetype(i);
        return -1;
    };
    const qsizetype pointer = entry(read(4, 4), ExifPointer);
    // An entry holds the tag (2 bytes), type (2), count (4) and value (4), so the offset of the
    // EXIF IFD lies at byte 8 of the pointer's entry.
    const qsizetype note = pointer < 0 ? -1 : entry(read(pointer + 8, 4), MakerNote);
    // Only the tag number changes; no byte moves, so every offset in the block stays right.
    // Writing may detach the array and move its data, so the bytes pointer must not be read after
    // this.
    if (note >= 0)
        tiff[note] = tiff[note + 1] = char(0xFF); // tag 0xFFFF in either byte order
    return tiff;
}

// Runs a read, turning whatever it raises into the metadata's error.
template <typename Read>
void Guarded(TMetadata& m, const Read& read)
{
    // The bad_alloc handler must stand before the one for std::exception, its base class, which
    // would catch it otherwise. Facts stored before the exception stay in m, next to the error.
    try {
        read();
    } catch (const std::bad_alloc&) {
        m.Error = ReadError("out of memory");
    } catch (const std::exception& error) {
        m.Error = ReadError(error.what());
    } catch (...) {
        m.Error = ReadError("unknown error");
    }
}

// The caller holds XmpMutex: the packet's values are read through the toolkit's registry too.
bool DecodeXmp(Exiv2::XmpData& xmp, const std::string& packet) { return Exiv2::XmpParser::decode(xmp, packet) == 0; }

// --- HEIF and AVIF, through libheif ---

struct THeifContextDeleter {
    void operator()(heif_context* context) const { heif_context_free(context); }
};
struct THeifHandleDeleter {
    void operator()(heif_image_handle* handle) const { heif_image_handle_release(handle); }
};

// The type is told from at most the first 64 bytes. Files whose pictures libheif cannot decode
// count as well, since reading their metadata blocks decodes no pixels.
bool IsHeif(const QByteArray& file)
{
    const heif_filetype_result type = heif_check_filetype(reinterpret_cast<const uint8_t*>(file.constData()), int(std::min<qsizetype>(file.size(), 64)));
    return type == heif_filetype_yes_supported || type == heif_filetype_yes_unsupported;
}

// The size is checked before memory is taken for it. Each failure gives an empty array, which
// HeifBlocks() treats like a block that is not there.
QByteArray HeifBlock(const heif_image_handle* handle, heif_item_id id)
{
    const size_t size = heif_image_handle_get_metadata_size(handle, id);
    if (size == 0 || size > size_t(MaxBlockBytes))
        return QByteArray();
    QByteArray block(qsizetype(size), Qt::Uninitialized);
    if (heif_image_handle_get_metadata(handle, id, block.data()).code != heif_error_Ok)
        return QByteArray();
    return block;
}

// The primary picture's first EXIF block and XMP packet. A HEIF EXIF block starts with the
// offset of the TIFF header behind its first four bytes.
TMetadataBlocks HeifBlocks(const QByteArray& file, QString& error)
{
    TMetadataBlocks blocks;
    const std::unique_ptr<heif_context, THeifContextDeleter> context(heif_context_alloc());
    if (!context)
        throw std::bad_alloc();
    // libheif reads straight from the file's bytes, which must stay unchanged and alive until the
    // context is freed. Here both end within this call.
    heif_error status = heif_context_read_from_memory_without_copy(context.get(), file.constData(), size_t(file.size()), nullptr);
    heif_image_handle* primary = nullptr;
    if (status.code == heif_error_Ok)
        status = heif_context_get_primary_image_handle(context.get(), &primary);
    // Declared after the context, so it is released before it. When no primary picture was found
    // the pointer is null and the deleter does not run.
    const std::unique_ptr<heif_image_handle, THeifHandleDeleter> handle(primary);
    if (status.code != heif_error_Ok) {
        error = ReadError(status.message);
        return blocks;
    }
    heif_item_id ids[16];
    // At most 16 blocks are listed; the null filter asks for those of every type.
    const int count = heif_image_handle_get_list_of_metadata_block_IDs(primary, nullptr, ids, 16);
    for (int i = 0; i < count; ++i) {
        const QByteArray type = heif_image_handle_get_metadata_type(primary, ids[i]);
        const QByteArray content = heif_image_handle_get_metadata_content_type(primary, ids[i]);
        if (type == "Exif" && blocks.Exif.isEmpty()) {
            const QByteArray block = HeifBlock(primary, ids[i]);
            if (block.size() < 4)
                continue;
            const auto* bytes = reinterpret_cast<const uchar*>(block.constData());
            // The offset is big-endian whatever the TIFF block's own order. With 00 00 00 06 the
            // six bytes "Exif\0\0" follow, and the TIFF header starts at byte 4 + 6 = 10.
            const uint32_t offset = uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
            // Compared with the bytes left after the offset field, so that a huge offset cannot
            // overflow a sum. The size test above keeps the subtraction from going below zero.
            if (offset <= uint32_t(block.size() - 4))
                blocks.Exif = block.mid(4 + qsizetype(offset));
        } else if (type == "mime" && content == "application/rdf+xml" && blocks.Xmp.isEmpty()) {
            blocks.Xmp = HeifBlock(primary, ids[i]);
        }
    }
    return blocks;
}

} // namespace

TMetadata ReadMetadata(const TMetadataBlocks& blocks)
{
    Start();
    TMetadata m;
    if (blocks.Exif.size() > MaxBlockBytes || blocks.Xmp.size() > MaxBlockBytes || blocks.Iptc.size() > MaxBlockBytes) {
        m.Error = Tr(QT_TRANSLATE_NOOP("Metadata", "A metadata block of the file is too large to be read."));
        return m;
    }
    Guarded(m, [&] {
        Exiv2::ExifData exif;
        Exiv2::ByteOrder order = Exiv2::invalidByteOrder;
        const QByteArray tiff = WithoutMakerNote(TiffHeaderOn(blocks.Exif));
        // The returned byte order is needed later by TExifReader. Without an EXIF block it stays
        // invalid, which does no harm because ReadExif() returns at once for empty data. The size
        // limit above makes the cast to 32 bits exact.
        if (!tiff.isEmpty())
            order = Exiv2::ExifParser::decode(exif, reinterpret_cast<const Exiv2::byte*>(tiff.constData()), uint32_t(tiff.size()));
        // Held from the packet's parse to the last value read of it; an empty packet takes no lock.
        std::unique_lock<std::recursive_mutex> lock(XmpMutex(), std::defer_lock);
        if (!blocks.Xmp.isEmpty())
            lock.lock();
        // Declared after the lock, so that it is destroyed while the lock is still held, also when
        // something raises.
        Exiv2::XmpData xmp;
        // A damaged packet is noted but does not end the read: the EXIF and IPTC facts are still
        // applied below.
        if (!blocks.Xmp.isEmpty() && !DecodeXmp(xmp, XmpPacketOf(blocks.Xmp)))
            m.Error = Tr(QT_TRANSLATE_NOOP("Metadata", "The XMP packet of the file is damaged."));
        Exiv2::IptcData iptc;
        if (!blocks.Iptc.isEmpty()) {
            // The length is given because the signature includes its zero byte: 13 characters and
            // the zero make 14. Without it the array would end before the zero, and the resources
            // would start one byte early.
            static const QByteArray photoshop("Photoshop 3.0\0", 14);
            const QByteArray resources = blocks.Iptc.startsWith(photoshop) ? blocks.Iptc.mid(photoshop.size()) : blocks.Iptc;
            const Exiv2::byte* record = nullptr;
            uint32_t header = 0, size = 0;
            const auto* data = reinterpret_cast<const Exiv2::byte*>(resources.constData());
            // The datasets begin behind the resource's header, at record + header. Resources
            // without IPTC data are no error and leave iptc empty.
            if (Exiv2::Photoshop::locateIptcIrb(data, long(resources.size()), &record, &header, &size) == 0 && size > 0
                && Exiv2::IptcParser::decode(iptc, record + header, size) != 0)
                iptc.clear();
        }
        ApplyAll(m, exif, order, iptc, xmp);
    });
    return m;
}

TMetadata ReadMetadata(const QByteArray& file)
{
    Start();
    TMetadata m;
    if (file.size() > MaxMetadataFileBytes) {
        m.Error = Tr(QT_TRANSLATE_NOOP("Metadata", "The file is too large for its metadata to be read."));
        return m;
    }
    Guarded(m, [&] {
        // Asked before the test of Exiv2's formats, so that HEIF and AVIF files never reach
        // Exiv2's own file reader.
        if (IsHeif(file)) {
            QString error;
            const TMetadataBlocks blocks = HeifBlocks(file, error);
            m = ReadMetadata(blocks);
            // Set after the assignment above, which replaces the whole of m and would wipe out an
            // error stored earlier.
            if (!error.isEmpty())
                m.Error = error;
            return;
        }
        if (!IsReadFormat(TypeOf(file))) {
            m.Error = Tr(QT_TRANSLATE_NOOP("Metadata", "The file is of no format whose metadata can be read."));
            return;
        }
        // Kept in a local variable because the data handed to ApplyAll() are references into its
        // image.
        const TOpenedImage opened = OpenAndRead(file);
        Exiv2::Image& image = *opened.Image;
        const std::lock_guard<std::recursive_mutex> lock(XmpMutex());
        ApplyAll(m, image.exifData(), image.byteOrder(), image.iptcData(), image.xmpData());
    });
    return m;
}

// Works on metadata already read from the picture: values the sidecar lacks stay as they are. A
// packet that is too large or damaged changes nothing but Error.
void ApplySidecar(TMetadata& metadata, const QByteArray& packet)
{
    Start();
    if (packet.size() > MaxBlockBytes) {
        metadata.Error = Tr(QT_TRANSLATE_NOOP("Metadata", "The XMP sidecar is too large to be read."));
        return;
    }
    Guarded(metadata, [&] {
        const std::lock_guard<std::recursive_mutex> lock(XmpMutex());
        Exiv2::XmpData xmp;
        if (!DecodeXmp(xmp, packet.toStdString())) {
            metadata.Error = Tr(QT_TRANSLATE_NOOP("Metadata", "The XMP sidecar is damaged."));
            return;
        }
        ApplyXmp(metadata, xmp);
        bool ok = false;
        // Read here and not in ApplyXmp(), so only a sidecar's tiff:Orientation counts; for a
        // packet inside the picture the EXIF tag decides. A missing property gives an empty text,
        // for which toInt() clears ok.
        const int orientation = XmpText(xmp, "Xmp.tiff.Orientation").toInt(&ok);
        if (ok && orientation >= 1 && orientation <= 8) {
            metadata.Orientation = uint8_t(orientation);
            metadata.HasOrientation = true;
        }
    });
}

// Builds the names without looking whether the files exist. Only the last extension is replaced in
// the second: "trip.day1.jpg" gives "trip.day1.jpg.xmp" and "trip.day1.xmp".
QStringList SidecarPaths(const QString& picturePath)
{
    const QFileInfo info(picturePath);
    return { picturePath + QStringLiteral(".xmp"), info.dir().filePath(info.completeBaseName() + QStringLiteral(".xmp")) };
}

// The names are file data and must not be translated: LabelOf() recognises labels by comparing
// with them.
QString ColorLabelName(TColorLabel label)
{
    switch (label) {
    case TColorLabel::Red: return QStringLiteral("Red");
    case TColorLabel::Yellow: return QStringLiteral("Yellow");
    case TColorLabel::Green: return QStringLiteral("Green");
    case TColorLabel::Blue: return QStringLiteral("Blue");
    case TColorLabel::Purple: return QStringLiteral("Purple");
    default: return QString();
    }
}
