// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A picture's metadata, read through Exiv2: the EXIF, IPTC and XMP of a file of any format
// Exiv2 reads (JPEG, PNG, TIFF, WebP, the camera RAW containers; HEIF, AVIF, JPEG XL and CR3 as
// ISO base media files), read once into typed facts: the orientation, the date taken and the
// other facts of how a photo was taken, the EXIF thumbnail, the rating and colour label that
// culling programs set, keywords and the IPTC texts. A JPEG's metadata may also be read from
// the payloads of its segments, as the JPEG reader has already saved them. An XMP sidecar's
// values take the place of the file's own.
//
// Every input is hostile: a whole file is given to Exiv2 only up to MaxMetadataFileBytes and
// only when it is a picture format of the list (never a video container), a block only up to
// its own limit, and whatever Exiv2 raises or runs out of memory for ends as a clear error in
// the facts. Nothing here raises.
//
// Threads: plain functions over bytes, for any thread. Exiv2 0.27's XMP toolkit must be
// initialised once before threads use it, and its registry of namespaces is shared. The first
// call of any function of this unit (or of metadata/MetadataEdit.h) initialises it under
// std::call_once, so that it runs once however many threads arrive together, and hands the
// toolkit a lock function over one recursive mutex, which it takes when namespaces are
// registered. Every use of XMP by this unit (a packet parsed, its values read, a file read or
// written whole through Exiv2's readers, a packet serialised) holds the same mutex, so that no
// two threads are ever inside the toolkit at once. A JPEG's EXIF and IPTC blocks parse without
// it, so that the decode service and the thumbnail workers read those side by side.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

struct TRational {
    int64_t Numerator = 0;
    int64_t Denominator = 1;
    double Value() const { return Denominator == 0 ? 0.0 : double(Numerator) / double(Denominator); }
    bool operator==(const TRational&) const = default;
};

struct TGpsPosition {
    double Latitude = 0;  // degrees, north positive
    double Longitude = 0; // degrees, east positive
    std::optional<double> Altitude; // metres above sea level
};

// What a photo's EXIF block tells of how it was taken: camera, lens, exposure, date, place and
// the texts of its makers. Values are the tags' own (a rational stays a numerator and a
// denominator); what is missing or of the wrong type is left out.
struct TExifFacts {
    bool Present = false; // the picture has an EXIF block that could be read
    QString Make;
    QString Model;
    QString Lens;
    std::optional<TRational> ExposureTime; // seconds
    std::optional<TRational> FNumber;
    std::optional<int> Iso;
    std::optional<TRational> FocalLength; // millimetres
    std::optional<int> FocalLength35;     // millimetres
    std::optional<int> Flash;             // the tag's bits: 1 fired, 0x20 no flash function
    std::optional<int> ExposureProgram;
    std::optional<TRational> ExposureBias; // EV
    std::optional<int> WhiteBalance;       // 0 automatic, 1 manual
    // DateTimeOriginal, with the offset OffsetTimeOriginal gives, else in local time as cameras
    // write it; invalid when there is none.
    QDateTime DateTaken;
    std::optional<TGpsPosition> Gps;
    QString Artist;
    QString Copyright;
    QString Software;
    QString ImageDescription;
    QString UserComment;
    std::optional<TRational> XResolution;
    std::optional<TRational> YResolution;
    std::optional<int> ResolutionUnit; // 2 inch, 3 centimetre
};

// The colour labels of culling programs, by the names they write into xmp:Label; Other for a
// label of another name (LabelText holds it).
enum class TColorLabel : uint8_t { None, Red, Yellow, Green, Blue, Purple, Other };

// The rating of a rejected picture, as culling programs write it into xmp:Rating.
constexpr int RejectedRating = -1;

// The namespace of the program's own XMP values (the pick flag, zarvenko:Picked), with its
// prefix: XMP has no property of its own for a photo picked as a keeper.
inline constexpr char ProgramXmpNamespace[] = "http://zarvenko.github.io/xmp/1.0/";
inline constexpr char ProgramXmpPrefix[] = "zarvenko";

struct TMetadata {
    // The EXIF orientation of the stored pixels, 1 to 8; 1 when there is none or it is out of
    // range.
    uint8_t Orientation = 1;
    bool HasOrientation = false; // the EXIF block holds the tag (with a value in range)
    TExifFacts Exif;
    // The compressed thumbnail of the EXIF block (IFD1), its bytes as stored.
    QByteArray ExifThumbnail;
    // xmp:Rating, else the EXIF Rating tag: -1 rejected, 0 not rated, 1 to 5 stars.
    std::optional<int> Rating;
    TColorLabel Label = TColorLabel::None;
    QString LabelText; // xmp:Label as written
    bool Picked = false; // zarvenko:Picked: chosen as a keeper
    // XMP's Dublin Core values, else the IPTC datasets of the same meaning.
    QStringList Keywords; // dc:subject, IPTC Keywords
    QString Title;        // dc:title, IPTC Object Name
    QString Caption;      // dc:description, IPTC Caption/Abstract
    QString Creator;      // dc:creator, IPTC By-line
    QString Rights;       // dc:rights, IPTC Copyright Notice
    bool HasXmp = false;
    bool HasIptc = false;
    // Why the metadata could not be read (a damaged or unknown file, one too large); empty when
    // it was read, also when the picture has none.
    QString Error;
};

// Whole files larger than this are not given to Exiv2.
constexpr qsizetype MaxMetadataFileBytes = qsizetype(512) << 20;

// The metadata of a whole file. HEIF and AVIF files are read through libheif's items (Exiv2
// 0.27 misreads the item locations of tiled pictures, as phones write them); every other format
// through Exiv2 alone.
TMetadata ReadMetadata(const QByteArray& file);

// The metadata blocks of a JPEG file, each the payload of its segment as stored: the EXIF block
// (APP1, from "Exif\0\0" or from the TIFF header on), the XMP packet (APP1, with or without its
// namespace signature before it), the Photoshop resources that hold the IPTC datasets (APP13,
// all of its segments in their order, with or without "Photoshop 3.0\0" before them). Any may
// be empty.
struct TMetadataBlocks {
    QByteArray Exif;
    QByteArray Xmp;
    QByteArray Iptc;
};
TMetadata ReadMetadata(const TMetadataBlocks& blocks);

// The values an XMP sidecar holds (rating, label, pick, keywords, texts, orientation where it gives
// tiff:Orientation) in place of the picture's own; a packet that cannot be read sets Error.
void ApplySidecar(TMetadata& metadata, const QByteArray& packet);

// A picture's sidecar names, the one that keeps the extension first: "photo.jpg.xmp", then
// "photo.xmp".
QStringList SidecarPaths(const QString& picturePath);

// The label's name as written into xmp:Label; empty for None and Other.
QString ColorLabelName(TColorLabel label);
