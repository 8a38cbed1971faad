// SPDX-License-Identifier: GPL-2.0-or-later
#include "details/ExifFacts.h"

#include "browse/FileOrder.h"

#include <QStringDecoder>
#include <cmath>
#include <cstring>
#include <libexif/exif-data.h>
#include <memory>

namespace {

struct TExifDeleter {
    void operator()(ExifData* exif) const { exif_data_unref(exif); }
};

// The tags by number: libexif 0.6.24 names some of the newer ones differently or not at all.
enum : uint16_t {
    tgImageDescription = 0x010E, tgMake = 0x010F, tgModel = 0x0110, tgXResolution = 0x011A,
    tgYResolution = 0x011B, tgResolutionUnit = 0x0128, tgSoftware = 0x0131, tgArtist = 0x013B,
    tgCopyright = 0x8298, tgExposureTime = 0x829A, tgFNumber = 0x829D, tgExposureProgram = 0x8822,
    tgIso = 0x8827, tgExposureBias = 0x9204, tgFlash = 0x9209, tgFocalLength = 0x920A, tgUserComment = 0x9286,
    tgWhiteBalance = 0xA403, tgFocalLength35 = 0xA405, tgLensModel = 0xA434,
    tgLatitudeRef = 1, tgLatitude = 2, tgLongitudeRef = 3, tgLongitude = 4, tgAltitudeRef = 5, tgAltitude = 6,
};

class TReader {
public:
    TReader(ExifData& exif)
        : FExif(exif)
        , FOrder(exif_data_get_byte_order(&exif))
    {
    }

    const ExifEntry* Entry(ExifIfd ifd, uint16_t tag, ExifFormat format, unsigned components = 1) const
    {
        ExifContent* content = FExif.ifd[ifd];
        const ExifEntry* entry = content ? exif_content_get_entry(content, static_cast<ExifTag>(tag)) : nullptr;
        if (!entry || entry->format != format || entry->components < components || !entry->data)
            return nullptr;
        const unsigned size = exif_format_get_size(format);
        if (size == 0 || entry->size / size < components)
            return nullptr;
        return entry;
    }

    // Text up to its first zero byte, trimmed; Latin-1 when it is not UTF-8, as older cameras
    // wrote it.
    QString Text(ExifIfd ifd, uint16_t tag) const
    {
        const ExifEntry* entry = Entry(ifd, tag, EXIF_FORMAT_ASCII);
        if (!entry)
            return QString();
        QByteArray bytes(reinterpret_cast<const char*>(entry->data), qsizetype(entry->size));
        const qsizetype end = bytes.indexOf('\0');
        if (end >= 0)
            bytes.truncate(end);
        return Decoded(bytes).trimmed();
    }

    std::optional<int> Short(ExifIfd ifd, uint16_t tag) const
    {
        if (const ExifEntry* entry = Entry(ifd, tag, EXIF_FORMAT_SHORT))
            return exif_get_short(entry->data, FOrder);
        if (const ExifEntry* entry = Entry(ifd, tag, EXIF_FORMAT_LONG))
            return int(std::min<ExifLong>(exif_get_long(entry->data, FOrder), 0x7FFFFFFF));
        return std::nullopt;
    }

    std::optional<TRational> Rational(ExifIfd ifd, uint16_t tag, unsigned index = 0) const
    {
        if (const ExifEntry* entry = Entry(ifd, tag, EXIF_FORMAT_RATIONAL, index + 1)) {
            const ExifRational r = exif_get_rational(entry->data + 8 * index, FOrder);
            return TRational { r.numerator, r.denominator };
        }
        if (const ExifEntry* entry = Entry(ifd, tag, EXIF_FORMAT_SRATIONAL, index + 1)) {
            const ExifSRational r = exif_get_srational(entry->data + 8 * index, FOrder);
            return TRational { r.numerator, r.denominator };
        }
        return std::nullopt;
    }

    // The comment after its eight bytes naming the character code.
    QString Comment() const
    {
        const ExifEntry* entry = Entry(EXIF_IFD_EXIF, tgUserComment, EXIF_FORMAT_UNDEFINED, 8);
        if (!entry)
            return QString();
        const char* data = reinterpret_cast<const char*>(entry->data);
        const QByteArray text(data + 8, qsizetype(entry->size - 8));
        QString comment;
        if (std::memcmp(data, "UNICODE\0", 8) == 0) {
            const auto encoding = FOrder == EXIF_BYTE_ORDER_MOTOROLA ? QStringConverter::Utf16BE : QStringConverter::Utf16LE;
            comment = QStringDecoder(encoding)(text);
        } else if (std::memcmp(data, "JIS\0\0\0\0\0", 8) == 0) {
            comment = QString(); // no decoder for JIS X 0208 in Qt's own converters
        } else {
            comment = Decoded(text);
        }
        const qsizetype end = comment.indexOf(QChar(0));
        if (end >= 0)
            comment.truncate(end);
        return comment.trimmed();
    }

    std::optional<TGpsPosition> Gps() const
    {
        const auto degrees = [this](uint16_t tag) -> std::optional<double> {
            const auto d = Rational(EXIF_IFD_GPS, tag, 0), m = Rational(EXIF_IFD_GPS, tag, 1), s = Rational(EXIF_IFD_GPS, tag, 2);
            if (!d || !m || !s || d->Denominator == 0 || m->Denominator == 0 || s->Denominator == 0)
                return std::nullopt;
            return d->Value() + m->Value() / 60 + s->Value() / 3600;
        };
        const std::optional<double> latitude = degrees(tgLatitude);
        const std::optional<double> longitude = degrees(tgLongitude);
        if (!latitude || !longitude || *latitude > 90 || *longitude > 180)
            return std::nullopt;
        TGpsPosition position;
        position.Latitude = Text(EXIF_IFD_GPS, tgLatitudeRef).startsWith(QLatin1Char('S')) ? -*latitude : *latitude;
        position.Longitude = Text(EXIF_IFD_GPS, tgLongitudeRef).startsWith(QLatin1Char('W')) ? -*longitude : *longitude;
        if (const std::optional<TRational> altitude = Rational(EXIF_IFD_GPS, tgAltitude); altitude && altitude->Denominator) {
            const ExifEntry* below = Entry(EXIF_IFD_GPS, tgAltitudeRef, EXIF_FORMAT_BYTE);
            position.Altitude = (below && below->data[0] == 1 ? -1 : 1) * altitude->Value();
        }
        return position;
    }

private:
    static QString Decoded(const QByteArray& bytes)
    {
        QStringDecoder utf8(QStringConverter::Utf8);
        const QString text = utf8(bytes);
        return utf8.hasError() ? QString::fromLatin1(bytes) : text;
    }

    ExifData& FExif;
    ExifByteOrder FOrder;
};

} // namespace

TExifFacts ReadExifFacts(const QByteArray& payload)
{
    TExifFacts facts;
    if (payload.size() < 6 || payload.size() > 0xFFFF || std::memcmp(payload.constData(), "Exif\0\0", 6) != 0)
        return facts;
    std::unique_ptr<ExifData, TExifDeleter> exif(exif_data_new());
    if (!exif)
        return facts;
    // Read as it is: no tags added, dropped or repaired, unknown ones kept.
    exif_data_unset_option(exif.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    exif_data_unset_option(exif.get(), EXIF_DATA_OPTION_IGNORE_UNKNOWN_TAGS);
    exif_data_load_data(exif.get(), reinterpret_cast<const unsigned char*>(payload.constData()), unsigned(payload.size()));
    const bool any = std::any_of(std::begin(exif->ifd), std::end(exif->ifd), [](const ExifContent* c) { return c && c->count > 0; });
    if (!any)
        return facts;
    facts.Present = true;
    const TReader r(*exif);
    facts.Make = r.Text(EXIF_IFD_0, tgMake);
    facts.Model = r.Text(EXIF_IFD_0, tgModel);
    facts.Lens = r.Text(EXIF_IFD_EXIF, tgLensModel);
    facts.ExposureTime = r.Rational(EXIF_IFD_EXIF, tgExposureTime);
    facts.FNumber = r.Rational(EXIF_IFD_EXIF, tgFNumber);
    facts.Iso = r.Short(EXIF_IFD_EXIF, tgIso);
    facts.FocalLength = r.Rational(EXIF_IFD_EXIF, tgFocalLength);
    facts.FocalLength35 = r.Short(EXIF_IFD_EXIF, tgFocalLength35);
    facts.Flash = r.Short(EXIF_IFD_EXIF, tgFlash);
    facts.ExposureProgram = r.Short(EXIF_IFD_EXIF, tgExposureProgram);
    facts.ExposureBias = r.Rational(EXIF_IFD_EXIF, tgExposureBias);
    facts.WhiteBalance = r.Short(EXIF_IFD_EXIF, tgWhiteBalance);
    facts.DateTaken = ExifDateTaken(payload);
    facts.Gps = r.Gps();
    facts.Artist = r.Text(EXIF_IFD_0, tgArtist);
    facts.Copyright = r.Text(EXIF_IFD_0, tgCopyright);
    facts.Software = r.Text(EXIF_IFD_0, tgSoftware);
    facts.ImageDescription = r.Text(EXIF_IFD_0, tgImageDescription);
    facts.UserComment = r.Comment();
    facts.XResolution = r.Rational(EXIF_IFD_0, tgXResolution);
    facts.YResolution = r.Rational(EXIF_IFD_0, tgYResolution);
    facts.ResolutionUnit = r.Short(EXIF_IFD_0, tgResolutionUnit);
    return facts;
}
