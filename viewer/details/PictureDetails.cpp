// SPDX-License-Identifier: GPL-2.0-or-later
#include "details/PictureDetails.h"

#include "Exceptions.h"
#include "Picture.h"
#include "RasterImage.h"
#include "RegularFile.h"
#include "RawExtensions.h"

#include "color/ColorManagement.h"
#include "JPEGMetadata.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <cmath>
#include <optional>

namespace {

// The texts of the details, in the context "TDetails".
struct TDetails {
    Q_DECLARE_TR_FUNCTIONS(TDetails)
};

// A number without trailing zeros, written as the user's language writes numbers ("29,4" in
// Turkish); links take the C locale's.
QString Number(double value, int decimals = 2, const QLocale& locale = QLocale())
{
    // Fixed decimals come first and are trimmed below: in English 29.40 becomes "29.4" and 3.00
    // becomes "3".
    QString text = locale.toString(value, 'f', decimals);
    const QString point = locale.decimalPoint();
    // Zeros are cut only behind a decimal point. With decimals = 0 there is none, so 100 keeps its
    // zeros.
    if (text.contains(point)) {
        while (text.endsWith(locale.zeroDigit()))
            text.chop(locale.zeroDigit().size());
        // When every decimal was a zero the point is left hanging ("3.") and goes too.
        if (text.endsWith(point))
            text.chop(point.size());
    }
    // A small negative value rounds to a signed zero: -0.001 gives "-0.00", trimmed to "-0", which
    // is shown as "0".
    return text == locale.negativeSign() + locale.zeroDigit() ? locale.zeroDigit() : text;
}

QString SizeText(QSize size) { return QStringLiteral("%1 × %2").arg(size.width()).arg(size.height()); }

QString CodingName(const TJpegStructure& s)
{
    QString name;
    switch (s.Coding) {
    case TJpegCoding::Baseline: name = TDetails::tr("Baseline"); break;
    case TJpegCoding::Extended: name = TDetails::tr("Extended sequential"); break;
    case TJpegCoding::Progressive: name = TDetails::tr("Progressive"); break;
    case TJpegCoding::Lossless: name = TDetails::tr("Lossless"); break;
    }
    // Hierarchical is a flag beside the coding process, so it wraps whichever name was chosen
    // above.
    return s.Hierarchical ? TDetails::tr("%1, hierarchical").arg(name) : name;
}

// Values without a name give an empty text, which TGroup::Add takes as no row at all.
QString ProgramName(int value)
{
    switch (value) {
    case 1: return TDetails::tr("Manual");
    case 2: return TDetails::tr("Normal program");
    case 3: return TDetails::tr("Aperture priority");
    case 4: return TDetails::tr("Shutter priority");
    case 5: return TDetails::tr("Creative program");
    case 6: return TDetails::tr("Action program");
    case 7: return TDetails::tr("Portrait mode");
    case 8: return TDetails::tr("Landscape mode");
    default: return QString();
    }
}

QString FlashText(int flash)
{
    // This bit is tested first because it overrules the lowest one: without a flash, "Did not
    // fire" would mislead. The other bits are ignored, so 0x19 reads as "Fired" and 0x10 as "Did
    // not fire".
    if (flash & 0x20)
        return TDetails::tr("No flash function");
    return flash & 1 ? TDetails::tr("Fired") : TDetails::tr("Did not fire");
}

QString DensityText(const TJfifDensity& d)
{
    switch (d.Units) {
    case 1: return TDetails::tr("%1 × %2 dpi").arg(d.X).arg(d.Y);
    case 2: return TDetails::tr("%1 × %2 dots per cm").arg(d.X).arg(d.Y);
    // Unit 0 and any value the marker should not hold end here, since without a known unit the two
    // numbers tell only a ratio.
    default: return TDetails::tr("%1:%2 (aspect ratio only)").arg(d.X).arg(d.Y);
    }
}

QString DateText(const QDateTime& date)
{
    QString text = date.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // A date in plain local time or UTC is written without an offset; only one that carries its
    // own offset or zone shows it.
    if (date.timeSpec() == Qt::OffsetFromUTC || date.timeSpec() == Qt::TimeZone) {
        const int offset = date.offsetFromUtc();
        // The sign is taken from the whole offset and the digits from its absolute value,
        // otherwise -1800 seconds would lose its minus in the zero hours. It gives "-00:30";
        // -12600 gives "-03:30".
        text += QStringLiteral(" %1%2:%3")
                    .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                    .arg(std::abs(offset) / 3600, 2, 10, QLatin1Char('0'))
                    .arg(std::abs(offset) % 3600 / 60, 2, 10, QLatin1Char('0'));
    }
    return text;
}

// Collects the rows of one group. Empty values and groups without rows vanish here, so callers can
// add optional facts without testing each text first.
class TGroup {
public:
    explicit TGroup(const QString& title) { FGroup.Title = title; }
    void Add(const QString& label, const QString& value, const QUrl& link = {})
    {
        // The one place where a missing fact drops its row; the functions that return an empty
        // text for an unknown value rely on it.
        if (!value.isEmpty())
            FGroup.Fields.append({ label, value, link });
    }
    // Moves the group out, so it is the last call on a TGroup.
    void AddTo(QList<TDetailGroup>& groups)
    {
        if (!FGroup.Fields.isEmpty())
            groups.append(std::move(FGroup));
    }

private:
    TDetailGroup FGroup;
};

void AddJpegGroup(QList<TDetailGroup>& groups, const TJpegStructure& s)
{
    TGroup g(TDetails::tr("JPEG"));
    // Without a frame the coding, sampling and precision are only the structure's defaults, and
    // showing them would state facts the file never gave.
    if (s.HasFrame) {
        g.Add(TDetails::tr("Coding"), CodingName(s));
        g.Add(TDetails::tr("Entropy coding"), s.Arithmetic ? TDetails::tr("Arithmetic") : TDetails::tr("Huffman"));
        g.Add(TDetails::tr("Components"), QString::number(s.Components.size()));
        g.Add(TDetails::tr("Subsampling"), s.Subsampling());
        if (s.Precision != 8)
            g.Add(TDetails::tr("Precision"), TDetails::tr("%1 bits").arg(s.Precision));
        g.Add(TDetails::tr("Scans"), QString::number(s.Scans));
        g.Add(TDetails::tr("Restart interval"), s.RestartInterval ? TDetails::tr("%1 MCUs").arg(s.RestartInterval) : TDetails::tr("None"));
    }
    // Outside the frame test because the estimate needs only the quantisation tables, which can be
    // present without a frame.
    if (const std::optional<int> quality = s.Quality())
        g.Add(TDetails::tr("Quality (estimate)"), QStringLiteral("≈ %1").arg(*quality));
    if (s.Jfif)
        g.Add(TDetails::tr("JFIF density"), DensityText(*s.Jfif));
    // A missing end is told only when a frame was read.
    if (s.HasFrame && !s.Complete)
        g.Add(TDetails::tr("End of image"), TDetails::tr("Missing: the file ends early"));
    g.AddTo(groups);
}

void AddExifGroup(QList<TDetailGroup>& groups, const TExifFacts& e)
{
    if (!e.Present)
        return;
    TGroup g(TDetails::tr("EXIF"));
    g.Add(TDetails::tr("Camera make"), e.Make);
    g.Add(TDetails::tr("Camera model"), e.Model);
    g.Add(TDetails::tr("Lens"), e.Lens);
    // A rational with a zero denominator has no value, so here and for the other rationals below
    // it counts as absent.
    if (e.ExposureTime && e.ExposureTime->Denominator)
        g.Add(TDetails::tr("Exposure time"), ExposureTimeText(*e.ExposureTime));
    if (e.FNumber && e.FNumber->Denominator)
        g.Add(TDetails::tr("F-number"), QStringLiteral("f/%1").arg(Number(e.FNumber->Value(), 1)));
    if (e.Iso)
        g.Add(TDetails::tr("ISO"), QString::number(*e.Iso));
    if (e.FocalLength && e.FocalLength->Denominator)
        g.Add(TDetails::tr("Focal length"), TDetails::tr("%1 mm").arg(Number(e.FocalLength->Value(), 1)));
    // Zero is treated as not given and leaves the row out.
    if (e.FocalLength35 && *e.FocalLength35 > 0)
        g.Add(TDetails::tr("Focal length (35 mm)"), TDetails::tr("%1 mm").arg(*e.FocalLength35));
    if (e.Flash)
        g.Add(TDetails::tr("Flash"), FlashText(*e.Flash));
    if (e.ExposureProgram)
        g.Add(TDetails::tr("Exposure program"), ProgramName(*e.ExposureProgram));
    if (e.ExposureBias && e.ExposureBias->Denominator) {
        // Number writes a minus by itself, so only a positive bias needs its sign added: 1/3 shows
        // as "+0.33 EV" in English, -1 as "-1 EV" and zero without a sign.
        const double bias = e.ExposureBias->Value();
        g.Add(TDetails::tr("Exposure bias"), TDetails::tr("%1 EV").arg((bias > 0 ? QStringLiteral("+") : QString()) + Number(bias)));
    }
    // Only 0 and 1 have a text here; other values give no row.
    if (e.WhiteBalance && *e.WhiteBalance <= 1)
        g.Add(TDetails::tr("White balance"), *e.WhiteBalance == 0 ? TDetails::tr("Automatic") : TDetails::tr("Manual"));
    if (e.DateTaken.isValid())
        g.Add(TDetails::tr("Date taken"), DateText(e.DateTaken));
    if (e.Gps)
        g.Add(TDetails::tr("Position"), GpsText(*e.Gps), GeoLink(*e.Gps));
    // The free texts need no test, as Add skips the empty ones.
    g.Add(TDetails::tr("Artist"), e.Artist);
    g.Add(TDetails::tr("Copyright"), e.Copyright);
    g.Add(TDetails::tr("Software"), e.Software);
    g.Add(TDetails::tr("Description"), e.ImageDescription);
    g.Add(TDetails::tr("User comment"), e.UserComment);
    g.AddTo(groups);
}

} // namespace

// Fills in facts from the outside in, returning early with what it has: the path, then the size
// and date, then the contents. After that the file takes one of three ways: JPEG by its first
// bytes, camera RAW by its suffix, or anything else by the graphic passed in.
TPictureDetails ReadPictureDetails(const QString& path, const TGraphic* graphic)
{
    TPictureDetails details;
    details.Path = path;
    const QFileInfo info(path);
    if (!info.isFile())
        return details;
    // Taken before the file is opened, so that a file which cannot be opened still shows its size
    // and date.
    details.Bytes = info.size();
    details.Modified = info.lastModified();
    // Declared before `file`, so the descriptor outlives the QFile that borrows it.
    std::optional<TRegularFile> regular;
    try {
        regular.emplace(path);
    } catch (const Exception&) {
        return details;
    }
    QFile file;
    // DontCloseHandle leaves the descriptor to `regular`, which would otherwise find it closed
    // under it.
    if (!file.open(regular->Descriptor(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return details;
    // Mapped, not read: the walk over the scans touches each byte once.
    details.Bytes = regular->Size();
    // The size is now that of the opened file, not the earlier one by path, so the mapping fits
    // what the descriptor refers to. An empty file or a failed mapping leaves `data` null, and the
    // steps that need bytes are skipped.
    const uchar* data = details.Bytes > 0 ? file.map(0, details.Bytes) : nullptr;
    const auto size = static_cast<size_t>(details.Bytes);
    // The length is tested before the bytes are touched. This comes ahead of the RAW test, so a
    // file that starts as a JPEG is read as one whatever its suffix says.
    if (data && size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) {
        details.IsJpeg = true;
        details.Format = QStringLiteral("jpeg");
        details.Jpeg = ReadJpegStructure(data, size);
        const TPictureMetadata metadata = ReadPictureMetadata(data, size);
        details.Exif = metadata.Facts.Exif;
        details.ProfileDescription = TColorManager::ProfileName(metadata.IccProfile);
        return details;
    }
    // A camera RAW file's own facts come from LibRaw (in a decoder helper while they run).
    if (IsRawExtension(info.suffix())) {
        // fromRawData wraps the mapping without copying it, so the bytes must stay mapped for the
        // whole call. Larger files than the limit go without EXIF.
        if (data && details.Bytes <= MaxMetadataFileBytes)
            details.Exif = ReadMetadata(QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size))).Exif;
        file.close();
        details.Format = QStringLiteral("RAW (%1)").arg(info.suffix().toUpper());
        try {
            // Owns a graphic loaded just for its facts; `graphic` then points into it, so the
            // facts must be copied out before this scope ends.
            std::unique_ptr<TGraphic> loaded;
            // A graphic already loaded as RAW is reused, which spares a second load. The cast
            // gives null for a null pointer as well as for another kind of picture, and both cases
            // load the file.
            if (!dynamic_cast<const TRawImage*>(graphic)) {
                loaded = TPicture::LoadGraphic(path);
                graphic = loaded.get();
            }
            // Asked again because the loaded graphic may be of another kind; Raw then stays empty.
            if (const auto* raw = dynamic_cast<const TRawImage*>(graphic))
                details.Raw = raw->Facts();
        } catch (const std::exception&) {
            // What cannot be read shows as missing facts; the picture itself says why.
        }
        return details;
    }
    // Another format's file is never parsed here: its facts are what its graphic read of its
    // header, through a decoder helper while they run.
    if (const auto* raster = dynamic_cast<const TRasterImage*>(graphic)) {
        details.Exif = raster->Info().Facts.Exif;
        details.Format = raster->Info().Format;
        details.Texts = raster->Info().Texts;
    }
    return details;
}

// Turns facts into rows without opening the file. Each group is built as a local TGroup and
// appended by AddTo, so the order of these blocks is the order in the panel.
QList<TDetailGroup> DetailGroups(const TPictureDetails& details, const TShownFacts& shown)
{
    QList<TDetailGroup> groups;
    const QFileInfo info(details.Path);
    TGroup file(TDetails::tr("File"));
    file.Add(TDetails::tr("Name"), info.fileName());
    file.Add(TDetails::tr("Folder"), QDir::toNativeSeparators(info.absolutePath()));
    // -1 means the size was never read, while an empty file's 0 is a size to show.
    if (details.Bytes >= 0)
        file.Add(TDetails::tr("Size"), ByteSizeText(details.Bytes));
    if (details.Modified.isValid())
        file.Add(TDetails::tr("Modified"), DateText(details.Modified));
    file.AddTo(groups);

    TGroup picture(TDetails::tr("Picture"));
    if (!shown.FullSize.isEmpty())
        picture.Add(TDetails::tr("Dimensions"), SizeText(shown.FullSize));
    if (!shown.DecodedSize.isEmpty()) {
        QString decoded = SizeText(shown.DecodedSize);
        const int longFull = std::max(shown.FullSize.width(), shown.FullSize.height());
        const int longDecoded = std::max(shown.DecodedSize.width(), shown.DecodedSize.height());
        // The reduction compares the long sides: 6000 × 4000 decoded to 1500 × 1000 adds "(1:4)".
        // A picture decoded at full size, or one whose full size is unknown, gets no ratio.
        if (longDecoded > 0 && longDecoded < longFull)
            decoded += QStringLiteral(" (1:%1)").arg(Number(double(longFull) / longDecoded, 1));
        picture.Add(TDetails::tr("Decoded"), decoded);
    }
    // The zoom is a factor, so 0.125 shows as 12.5%.
    if (shown.Zoom > 0)
        picture.Add(TDetails::tr("Zoom"), TDetails::tr("%1%").arg(Number(shown.Zoom * 100, 1)));
    if (shown.OrientationKnown)
        picture.Add(TDetails::tr("Orientation"), shown.Orientation.Text());
    picture.Add(TDetails::tr("Colour profile"), details.ProfileDescription);
    if (!details.Format.isEmpty())
        picture.Add(TDetails::tr("Format"), details.Format.toUpper());
    picture.AddTo(groups);

    if (details.IsJpeg)
        AddJpegGroup(groups, details.Jpeg);
    if (details.Raw) {
        TGroup raw(TDetails::tr("Camera RAW"));
        raw.Add(TDetails::tr("Sensor"), SizeText(details.Raw->RawSize));
        raw.Add(TDetails::tr("Developed"), SizeText(details.Raw->ImageSize));
        if (details.Raw->BitsPerSample > 0)
            raw.Add(TDetails::tr("Bit depth"), TDetails::tr("%1 bits").arg(details.Raw->BitsPerSample));
        // The format is asked first, as a preview size means nothing when there is no preview.
        raw.Add(TDetails::tr("Embedded preview"),
            details.Raw->PreviewFormat == rpNone ? TDetails::tr("none") : SizeText(details.Raw->PreviewSize));
        raw.AddTo(groups);
    }
    // Called for each kind of file; it returns at once when no EXIF is present.
    AddExifGroup(groups, details.Exif);
    TGroup texts(TDetails::tr("Embedded texts"));
    // The labels come from the file itself and stay untranslated. A value of nothing but white
    // space is trimmed to empty and drops out.
    for (const auto& [key, value] : details.Texts)
        texts.Add(key, value.trimmed());
    texts.AddTo(groups);
    return groups;
}

// Takes the first source that gives a real density in both directions and never mixes X from one
// with Y from the other.
TDensity DensityOf(const TJpegStructure& s, const TExifFacts& exif)
{
    if (s.Jfif && s.Jfif->X > 0 && s.Jfif->Y > 0 && (s.Jfif->Units == 1 || s.Jfif->Units == 2)) {
        // Dots per centimetre times 2.54 are dots per inch: 118 per centimetre gives 299.72.
        const double perInch = s.Jfif->Units == 2 ? 2.54 : 1.0;
        return { s.Jfif->X * perInch, s.Jfif->Y * perInch };
    }
    const auto positive = [](const std::optional<TRational>& r) { return r && r->Denominator > 0 && r->Value() > 0; };
    // A missing unit counts as 2, which is inches; 1 means no absolute unit, so such a resolution
    // is passed over. Only 3, centimetres, is converted.
    if (positive(exif.XResolution) && positive(exif.YResolution) && exif.ResolutionUnit.value_or(2) != 1) {
        const double perInch = exif.ResolutionUnit.value_or(2) == 3 ? 2.54 : 1.0;
        return { exif.XResolution->Value() * perInch, exif.YResolution->Value() * perInch };
    }
    // An empty initialiser takes TDensity's own defaults.
    return {};
}

TDensity DensityOf(const uint8_t* data, size_t size)
{
    // The walk over the markers already finds the EXIF block, so only that payload is parsed, with
    // the other metadata blocks left empty.
    const TJpegStructure s = ReadJpegStructure(data, size);
    return DensityOf(s, ReadMetadata(TMetadataBlocks { s.ExifPayload, {}, {} }).Exif);
}

QString ByteSizeText(qint64 bytes)
{
    const QString exact = TDetails::tr("%1 bytes").arg(QLocale().toString(bytes));
    // Below one KiB a rounded figure would add nothing to the exact count.
    if (bytes < 1024)
        return exact;
    // MiB is the largest unit used. In English 1536 gives "1,536 bytes (1.5 KiB)".
    const bool mebi = bytes >= 1024 * 1024;
    const double value = double(bytes) / (mebi ? 1024.0 * 1024.0 : 1024.0);
    return QStringLiteral("%1 (%2 %3)").arg(exact, Number(value), mebi ? QStringLiteral("MiB") : QStringLiteral("KiB"));
}

QString ExposureTimeText(const TRational& time)
{
    const double seconds = time.Value();
    if (seconds > 0 && seconds < 1) {
        const double reciprocal = 1 / seconds;
        // A time is written as a fraction when its reciprocal is within one percent of a whole
        // number: 10/1250 s has the reciprocal 125 and gives "1/125 s". 0.4 s has 2.5, too far
        // from 3, and stays "0.4 s". Above a reciprocal of 50 the test always holds, as rounding
        // moves it by at most 0.5.
        if (std::abs(reciprocal - std::round(reciprocal)) < 0.01 * reciprocal)
            return TDetails::tr("1/%1 s").arg(Number(std::round(reciprocal), 0));
    }
    return TDetails::tr("%1 s").arg(Number(seconds, 4));
}

QString GpsText(const TGpsPosition& p)
{
    // The letters carry the sign, so the numbers are absolute: a latitude of -33.85 reads
    // "33.850000° S" in English.
    QString text = QStringLiteral("%1° %2, %3° %4")
                       .arg(QLocale().toString(std::abs(p.Latitude), 'f', 6), p.Latitude < 0 ? TDetails::tr("S") : TDetails::tr("N"),
                           QLocale().toString(std::abs(p.Longitude), 'f', 6), p.Longitude < 0 ? TDetails::tr("W") : TDetails::tr("E"));
    if (p.Altitude)
        text += TDetails::tr(", %1 m").arg(Number(*p.Altitude, 1));
    return text;
}

QUrl GeoLink(const TGpsPosition& p)
{
    // Unlike GpsText this keeps the signs and always writes a decimal point: commas part the
    // coordinates here, and a decimal comma would read as one more of them.
    QString link = QStringLiteral("geo:%1,%2").arg(QString::number(p.Latitude, 'f', 6), QString::number(p.Longitude, 'f', 6));
    if (p.Altitude)
        link += QLatin1Char(',') + Number(*p.Altitude, 1, QLocale::c());
    return QUrl(link);
}
