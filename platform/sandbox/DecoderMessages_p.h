// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Not API: what the viewer asks of a decoder helper and what it answers (see Wire_p.h for how a
// message travels).
//
// The helper speaks first, once: rpReady with its seal. Then each request gets one reply.
// - rqOpen (picture id, class name; the file's sealed memfd): the picture's header, as its
//   graphic class reads it: a raster picture's TImageInfo (with the facts of its metadata and
//   its own texts) and the sizes of its first pages, a drawing's size.
//
// A message's fields are read in the order written, each bounded and checked; a new field goes
// at the end of its message's writer and reader alike (WriteInfo and ReadInfo, WriteRawFacts
// and ReadRawFacts, ...), and the program and its helpers are always of one build.
// - rqFrame (picture id, class name, index; the memfd): a raster picture's frame or page, its
//   pixels in a sealed memfd. The helper keeps the last picture it opened and its frame reader,
//   so that the frames of an animation are read in order without starting over.
// - rqDraw (picture id, class name, size; the memfd): a drawing (SVG, metafile) drawn at the
//   size on transparency, premultiplied, and whether it drew anything.
// - rqRawPreview (picture id, class name; the memfd): a RAW file's embedded preview, its JPEG's
//   bytes in a sealed memfd or a bitmap as a frame's pixels.
// - rqDevelop (picture id, class name, half or full; the memfd): a RAW file developed, its pixels
//   as a frame's. Before the reply the helper sends rpProgress messages (how far it is, 0 to
//   100); the viewer cancels by ending the helper.
// Every reply says what the seal trapped while the helper worked, and is rpDone or rpFailed
// (the exception's kind and message, raised again in the viewer).

#include "RasterImage.h"
#include "RawImage.h"
#include "sandbox/Wire_p.h"

#include <QDateTime>
#include <QList>
#include <QTimeZone>
#include <bit>
#include <cmath>
#include <optional>

namespace sandbox {

enum TRequestKind : uint32_t { rqOpen = 1, rqFrame = 2, rqDraw = 3, rqRawPreview = 4, rqDevelop = 5 };
enum TReplyKind : uint32_t { rpReady = 1, rpDone = 2, rpFailed = 3, rpProgress = 4 };
// What a header describes.
enum THeaderKind : uint32_t { hkDrawing = 0, hkRaster = 1, hkRaw = 2 };
enum TFailureKind : uint32_t { fkInvalidGraphic = 1, fkOutOfMemory = 2, fkOther = 3 };

// The most page sizes a header carries: a picture of more pages takes the first page's size
// for the others until they are decoded.
constexpr int MaxPageSizes = 1024;
// The most lines of a record of trapped calls a reply carries.
constexpr int MaxRecordLines = 256;

// What the helper answers to rqOpen.
struct THeader {
    TImageInfo Info;         // a raster picture's
    QList<QSize> PageSizes;  // a raster picture of pages: of the first ones, in order
    QSize DrawingSize;       // a drawing's natural size
};

// The bounds of what a picture's facts may carry: far beyond what a camera or a program writes,
// and small beside a message's body.
constexpr qsizetype MaxFactTextBytes = qsizetype(64) << 10;  // a description, a comment, a text chunk
constexpr qsizetype MaxShortTextBytes = 1024;                // a name, a key, a keyword
constexpr int MaxKeywords = 1024;
constexpr int MaxTexts = 256;
constexpr qsizetype MaxExifThumbnailBytes = qsizetype(4) << 20;

inline void WriteF64(TWireWriter& writer, double value) { writer.U64(std::bit_cast<uint64_t>(value)); }

// A finite number: what the metadata unit reads is never anything else.
inline double ReadF64(TWireReader& reader)
{
    const double value = std::bit_cast<double>(reader.U64());
    if (!std::isfinite(value))
        throw EWire();
    return value;
}

template <typename T, typename Write>
void WriteOptional(TWireWriter& writer, const std::optional<T>& value, Write write)
{
    writer.U32(value.has_value());
    if (value)
        write(*value);
}

template <typename T, typename Read>
std::optional<T> ReadOptional(TWireReader& reader, Read read)
{
    const uint32_t present = reader.U32();
    if (present > 1)
        throw EWire();
    if (!present)
        return std::nullopt;
    return read();
}

inline void WriteRational(TWireWriter& writer, const TRational& r)
{
    writer.U64(uint64_t(r.Numerator));
    writer.U64(uint64_t(r.Denominator));
}

inline TRational ReadRational(TWireReader& reader)
{
    TRational r;
    r.Numerator = int64_t(reader.U64());
    r.Denominator = int64_t(reader.U64());
    return r;
}

// A date as its calendar day and time of day, and how it is placed: no time zone travels, so the
// helper's (it sees none) never shifts a camera's local time.
inline void WriteDate(TWireWriter& writer, const QDateTime& date)
{
    const bool zoned = date.timeSpec() == Qt::OffsetFromUTC || date.timeSpec() == Qt::TimeZone;
    writer.U32(!date.isValid() ? 0 : zoned ? 2 : 1);
    if (!date.isValid())
        return;
    writer.U64(uint64_t(date.date().toJulianDay()));
    writer.I32(date.time().msecsSinceStartOfDay());
    writer.I32(zoned ? date.offsetFromUtc() : 0);
}

inline QDateTime ReadDate(TWireReader& reader)
{
    const uint32_t kind = reader.U32();
    if (kind == 0)
        return {};
    const QDate day = QDate::fromJulianDay(qint64(reader.U64()));
    const QTime time = QTime::fromMSecsSinceStartOfDay(reader.I32());
    const int offset = reader.I32();
    if (kind > 2 || !day.isValid() || !time.isValid() || std::abs(offset) > 15 * 3600)
        throw EWire();
    return kind == 2 ? QDateTime(day, time, QTimeZone(offset)) : QDateTime(day, time);
}

inline void WriteExif(TWireWriter& w, const TExifFacts& e)
{
    const auto rational = [&w](const TRational& r) { WriteRational(w, r); };
    const auto integer = [&w](int v) { w.I32(v); };
    w.U32(e.Present);
    for (const QString* text : { &e.Make, &e.Model, &e.Lens })
        w.Text(text->left(int(MaxShortTextBytes / 4)));
    WriteOptional(w, e.ExposureTime, rational);
    WriteOptional(w, e.FNumber, rational);
    WriteOptional(w, e.Iso, integer);
    WriteOptional(w, e.FocalLength, rational);
    WriteOptional(w, e.FocalLength35, integer);
    WriteOptional(w, e.Flash, integer);
    WriteOptional(w, e.ExposureProgram, integer);
    WriteOptional(w, e.ExposureBias, rational);
    WriteOptional(w, e.WhiteBalance, integer);
    WriteDate(w, e.DateTaken);
    WriteOptional(w, e.Gps, [&w](const TGpsPosition& p) {
        WriteF64(w, p.Latitude);
        WriteF64(w, p.Longitude);
        WriteOptional(w, p.Altitude, [&w](double a) { WriteF64(w, a); });
    });
    for (const QString* text : { &e.Artist, &e.Copyright, &e.Software, &e.ImageDescription, &e.UserComment })
        w.Text(text->left(int(MaxFactTextBytes / 4)));
    WriteOptional(w, e.XResolution, rational);
    WriteOptional(w, e.YResolution, rational);
    WriteOptional(w, e.ResolutionUnit, integer);
}

inline TExifFacts ReadExif(TWireReader& r)
{
    const auto rational = [&r] { return ReadRational(r); };
    const auto integer = [&r] { return r.I32(); };
    TExifFacts e;
    const uint32_t present = r.U32();
    if (present > 1)
        throw EWire();
    e.Present = present;
    for (QString* text : { &e.Make, &e.Model, &e.Lens })
        *text = r.Text(MaxShortTextBytes);
    e.ExposureTime = ReadOptional<TRational>(r, rational);
    e.FNumber = ReadOptional<TRational>(r, rational);
    e.Iso = ReadOptional<int>(r, integer);
    e.FocalLength = ReadOptional<TRational>(r, rational);
    e.FocalLength35 = ReadOptional<int>(r, integer);
    e.Flash = ReadOptional<int>(r, integer);
    e.ExposureProgram = ReadOptional<int>(r, integer);
    e.ExposureBias = ReadOptional<TRational>(r, rational);
    e.WhiteBalance = ReadOptional<int>(r, integer);
    e.DateTaken = ReadDate(r);
    e.Gps = ReadOptional<TGpsPosition>(r, [&r] {
        TGpsPosition p;
        p.Latitude = ReadF64(r);
        p.Longitude = ReadF64(r);
        p.Altitude = ReadOptional<double>(r, [&r] { return ReadF64(r); });
        if (std::abs(p.Latitude) > 90 || std::abs(p.Longitude) > 180)
            throw EWire();
        return p;
    });
    for (QString* text : { &e.Artist, &e.Copyright, &e.Software, &e.ImageDescription, &e.UserComment })
        *text = r.Text(MaxFactTextBytes);
    e.XResolution = ReadOptional<TRational>(r, rational);
    e.YResolution = ReadOptional<TRational>(r, rational);
    e.ResolutionUnit = ReadOptional<int>(r, integer);
    return e;
}

// A picture's metadata as the metadata unit read it in the helper, every field.
inline void WriteMetadata(TWireWriter& w, const TMetadata& m)
{
    w.U32(m.Orientation);
    w.U32(m.HasOrientation);
    WriteExif(w, m.Exif);
    w.Bytes(m.ExifThumbnail.size() <= MaxExifThumbnailBytes ? m.ExifThumbnail : QByteArray());
    WriteOptional(w, m.Rating, [&w](int v) { w.I32(v); });
    w.U32(uint32_t(m.Label));
    w.Text(m.LabelText.left(int(MaxShortTextBytes / 4)));
    const int keywords = std::min<int>(int(m.Keywords.size()), MaxKeywords);
    w.U32(uint32_t(keywords));
    for (int i = 0; i < keywords; ++i)
        w.Text(m.Keywords[i].left(int(MaxShortTextBytes / 4)));
    for (const QString* text : { &m.Title, &m.Caption, &m.Creator, &m.Rights })
        w.Text(text->left(int(MaxFactTextBytes / 4)));
    w.U32(m.HasXmp);
    w.U32(m.HasIptc);
    w.Text(m.Error.left(2000));
}

inline TMetadata ReadMetadata(TWireReader& r)
{
    TMetadata m;
    const uint32_t orientation = r.U32();
    const uint32_t hasOrientation = r.U32();
    m.Exif = ReadExif(r);
    m.ExifThumbnail = r.Bytes(MaxExifThumbnailBytes);
    m.Rating = ReadOptional<int>(r, [&r] { return r.I32(); });
    const uint32_t label = r.U32();
    m.LabelText = r.Text(MaxShortTextBytes);
    for (int i = r.Count(MaxKeywords); i > 0; --i)
        m.Keywords.append(r.Text(MaxShortTextBytes));
    for (QString* text : { &m.Title, &m.Caption, &m.Creator, &m.Rights })
        *text = r.Text(MaxFactTextBytes);
    const uint32_t hasXmp = r.U32();
    const uint32_t hasIptc = r.U32();
    m.Error = r.Text(8000);
    if (orientation < 1 || orientation > 8 || hasOrientation > 1 || hasXmp > 1 || hasIptc > 1
        || label > uint32_t(TColorLabel::Other) || (m.Rating && (*m.Rating < RejectedRating || *m.Rating > 5)))
        throw EWire();
    m.Orientation = uint8_t(orientation);
    m.HasOrientation = hasOrientation;
    m.Label = TColorLabel(label);
    m.HasXmp = hasXmp;
    m.HasIptc = hasIptc;
    return m;
}

inline void WriteInfo(TWireWriter& writer, const TImageInfo& info)
{
    writer.Size(info.Size);
    writer.I32(info.Count);
    writer.U32(info.Sequence);
    writer.I32(info.Plays);
    writer.U32(info.HasAlpha);
    writer.I32(info.BitsPerSample);
    writer.Bytes(info.IccProfile);
    writer.U32(info.Orientation);
    writer.I32(info.FirstImage);
    WriteMetadata(writer, info.Facts);
    writer.Text(info.Format.left(int(MaxShortTextBytes / 4)));
    const int texts = std::min<int>(int(info.Texts.size()), MaxTexts);
    writer.U32(uint32_t(texts));
    for (int i = 0; i < texts; ++i) {
        writer.Text(info.Texts[i].first.left(int(MaxShortTextBytes / 4)));
        writer.Text(info.Texts[i].second.left(int(MaxFactTextBytes / 4)));
    }
}

inline TImageInfo ReadInfo(TWireReader& reader)
{
    TImageInfo info;
    info.Size = reader.Size();
    info.Count = reader.I32();
    const uint32_t sequence = reader.U32();
    info.Plays = reader.I32();
    info.HasAlpha = reader.U32() != 0;
    info.BitsPerSample = reader.I32();
    info.IccProfile = reader.Bytes(MaxProfileBytes);
    const uint32_t orientation = reader.U32();
    info.FirstImage = reader.I32();
    info.Facts = ReadMetadata(reader);
    info.Format = reader.Text(MaxShortTextBytes);
    for (int i = reader.Count(MaxTexts); i > 0; --i) {
        QString key = reader.Text(MaxShortTextBytes);
        info.Texts.append({ std::move(key), reader.Text(MaxFactTextBytes) });
    }
    if (sequence > isAnimation || orientation < 1 || orientation > 8 || info.Count < 1 || info.Plays < 0
        || info.Size.width() <= 0 || info.Size.height() <= 0 || info.FirstImage < 0)
        throw EWire();
    info.Sequence = TImageSequence(sequence);
    info.Orientation = uint8_t(orientation);
    return info;
}

inline void WriteRawFacts(TWireWriter& writer, const TRawFacts& facts)
{
    writer.Size(facts.RawSize);
    writer.Size(facts.ImageSize);
    writer.I32(facts.BitsPerSample);
    writer.U32(facts.Orientation);
    writer.Text(facts.Make);
    writer.Text(facts.Model);
    writer.U32(facts.PreviewFormat);
    writer.Size(facts.PreviewSize);
    writer.U32(facts.HalfSize);
    writer.U64(uint64_t(facts.PreviewOffset));
    writer.U64(uint64_t(facts.PreviewLength));
}

inline TRawFacts ReadRawFacts(TWireReader& reader)
{
    TRawFacts facts;
    facts.RawSize = reader.Size();
    facts.ImageSize = reader.Size();
    facts.BitsPerSample = reader.I32();
    const uint32_t orientation = reader.U32();
    facts.Make = reader.Text(256);
    facts.Model = reader.Text(256);
    const uint32_t preview = reader.U32();
    facts.PreviewSize = reader.Size();
    facts.HalfSize = reader.U32() != 0;
    facts.PreviewOffset = int64_t(reader.U64());
    facts.PreviewLength = int64_t(reader.U64());
    if (facts.PreviewOffset < -1 || facts.PreviewLength < 0 || orientation < 1 || orientation > 8 || preview > rpBitmap || facts.ImageSize.width() <= 0
        || facts.ImageSize.height() <= 0 || facts.RawSize.width() <= 0 || facts.RawSize.height() <= 0
        || facts.BitsPerSample < 0 || facts.BitsPerSample > 32 || facts.PreviewSize.width() < 0
        || facts.PreviewSize.height() < 0)
        throw EWire();
    facts.Orientation = uint8_t(orientation);
    facts.PreviewFormat = TRawPreviewFormat(preview);
    return facts;
}

} // namespace sandbox
