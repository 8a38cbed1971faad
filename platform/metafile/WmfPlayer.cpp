// SPDX-License-Identifier: GPL-2.0-or-later
// Windows Metafiles, with or without the placeable header: the check of a whole file and the
// playing of its records.

#include "BoundsDevice_p.h"
#include "Dib_p.h"
#include "MetafilePlayer_p.h"
#include "PlaybackDC_p.h"
#include "Players_p.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

extern "C" {
#include <uwmf.h>
}

namespace metafile {

namespace {

constexpr uint32_t PlaceableKey = 0x9AC6CDD7;
constexpr uint64_t PlaceableSize = U_SIZE_WMRPLACEABLE; // 22
constexpr uint64_t HeaderSize = U_SIZE_WMRHEADER;       // 18
// Logical units a side of a plain WMF that sets no window extent and draws nothing, taken as pixels.
constexpr double DefaultExtent = 1000;

// Function numbers of the records (RecordType enumeration).
enum : uint16_t {
    META_EOF = 0x0000,
    META_SETBKCOLOR = 0x0201,
    META_SETBKMODE = 0x0102,
    META_SETMAPMODE = 0x0103,
    META_SETROP2 = 0x0104,
    META_SETPOLYFILLMODE = 0x0106,
    META_SETTEXTCOLOR = 0x0209,
    META_SETWINDOWORG = 0x020B,
    META_SETWINDOWEXT = 0x020C,
    META_SETVIEWPORTORG = 0x020D,
    META_SETVIEWPORTEXT = 0x020E,
    META_OFFSETWINDOWORG = 0x020F,
    META_SCALEWINDOWEXT = 0x0410,
    META_OFFSETVIEWPORTORG = 0x0211,
    META_SCALEVIEWPORTEXT = 0x0412,
    META_LINETO = 0x0213,
    META_MOVETO = 0x0214,
    META_EXCLUDECLIPRECT = 0x0415,
    META_INTERSECTCLIPRECT = 0x0416,
    META_ARC = 0x0817,
    META_ELLIPSE = 0x0418,
    META_PIE = 0x081A,
    META_RECTANGLE = 0x041B,
    META_ROUNDRECT = 0x061C,
    META_PATBLT = 0x061D,
    META_SAVEDC = 0x001E,
    META_SETPIXEL = 0x041F,
    META_OFFSETCLIPRGN = 0x0220,
    META_TEXTOUT = 0x0521,
    META_BITBLT = 0x0922,
    META_STRETCHBLT = 0x0B23,
    META_POLYGON = 0x0324,
    META_POLYLINE = 0x0325,
    META_RESTOREDC = 0x0127,
    META_FILLREGION = 0x0228,
    META_FRAMEREGION = 0x0429,
    META_INVERTREGION = 0x012A,
    META_PAINTREGION = 0x012B,
    META_SELECTCLIPREGION = 0x012C,
    META_SELECTOBJECT = 0x012D,
    META_SETTEXTALIGN = 0x012E,
    META_CHORD = 0x0830,
    META_EXTTEXTOUT = 0x0A32,
    META_SETDIBTODEV = 0x0D33,
    META_POLYPOLYGON = 0x0538,
    META_DIBBITBLT = 0x0940,
    META_DIBSTRETCHBLT = 0x0B41,
    META_DIBCREATEPATTERNBRUSH = 0x0142,
    META_STRETCHDIB = 0x0F43,
    META_DELETEOBJECT = 0x01F0,
    META_CREATEPALETTE = 0x00F7,
    META_CREATEPATTERNBRUSH = 0x01F9,
    META_CREATEPENINDIRECT = 0x02FA,
    META_CREATEFONTINDIRECT = 0x02FB,
    META_CREATEBRUSHINDIRECT = 0x02FC,
    META_CREATEREGION = 0x06FF,
};

// The byte offset of a field in one of libUEMF's structures. The reads themselves go through
// TRecordReader, so a record shorter than the structure fails at the first field it lacks.
#define AT(Struct, field) uint64_t(offsetof(Struct, field))

// A record's parameters are the 16-bit words after its size and function number. The records'
// own layouts are named below by parameter index, in the order the records store them (often the
// reverse of the drawing call's arguments); a 32-bit value takes two indexes, low word first.
constexpr uint64_t ParamsAt = sizeof(U_METARECORD);
constexpr uint64_t ParamAt(uint64_t index) { return ParamsAt + 2 * index; }

namespace param {
// A single value: a mode, an object index, a saved-state level.
enum TValue : uint64_t { Value };
// SETBKCOLOR, SETTEXTCOLOR: a COLORREF.
enum TColor : uint64_t { Color };
// A point or an extent, y first: the window and viewport records, MOVETO, LINETO, OFFSETCLIPRGN.
enum TPoint : uint64_t { Y, X };
// SCALEWINDOWEXT, SCALEVIEWPORTEXT.
enum TScale : uint64_t { YDenom, YNum, XDenom, XNum };
// A rectangle, bottom first: RECTANGLE, ELLIPSE, EXCLUDECLIPRECT, INTERSECTCLIPRECT.
enum TBox : uint64_t { Bottom, Right, Top, Left };
// ROUNDRECT: the corner's ellipse, then the box.
enum TRoundRect : uint64_t { CornerHeight, CornerWidth, RoundBox };
// ARC, PIE, CHORD: the end and start radials' points, then the box.
enum TArc : uint64_t { YEnd, XEnd, YStart, XStart, ArcBox };
// SETPIXEL.
enum TSetPixel : uint64_t { PixelColor, PixelY = 2, PixelX };
// POLYGON, POLYLINE: the count, then the points (x, y pairs).
enum TPoly : uint64_t { PointCount, Points };
// POLYPOLYGON: the count of polygons, their point counts, then all the points.
enum TPolyPoly : uint64_t { PolygonCount, PolygonPointCounts };
// FILLREGION, FRAMEREGION (whose frame size follows), PAINTREGION, INVERTREGION.
enum TRegionUse : uint64_t { Region, Brush, FrameHeight, FrameWidth };
// PATBLT.
enum TPatBlt : uint64_t { PatRop, PatHeight = 2, PatWidth, PatY, PatX };
// TEXTOUT: the length and the string, padded to a word; y and x follow it.
enum TTextOut : uint64_t { TextLength, TextString };
// EXTTEXTOUT: the rectangle (left, top, right, bottom) is there only when the options name one;
// the string follows it, then the advances.
enum TExtTextOut : uint64_t { ExtY, ExtX, ExtLength, ExtOptions, ExtRect };
// BITBLT and DIBBITBLT with a bitmap; without one a reserved word follows XSrc.
enum TBitBlt : uint64_t { BitRop, BitYSrc = 2, BitXSrc, BitHeight, BitWidth, BitYDest, BitXDest, BitBitmap };
// STRETCHBLT and DIBSTRETCHBLT with a bitmap; without one a reserved word follows XSrc.
enum TStretchBlt : uint64_t {
    StretchRop, StretchSrcHeight = 2, StretchSrcWidth, StretchYSrc, StretchXSrc, StretchDestHeight, StretchDestWidth,
    StretchYDest, StretchXDest, StretchBitmap
};
// STRETCHDIB.
enum TStretchDib : uint64_t {
    DibRop, DibUsage = 2, DibSrcHeight, DibSrcWidth, DibYSrc, DibXSrc, DibDestHeight, DibDestWidth, DibYDest,
    DibXDest, DibBitmap
};
// SETDIBTODEV.
enum TSetDibToDev : uint64_t {
    DevUsage, DevScanCount, DevStartScan, DevYDib, DevXDib, DevHeight, DevWidth, DevYDest, DevXDest, DevBitmap
};
// DIBCREATEPATTERNBRUSH.
enum TDibPatternBrush : uint64_t { PatternStyle, PatternUsage, PatternDib };
// A Region object (CREATEREGION): ObjectCount takes two words, the bounds four.
enum TRegion : uint64_t {
    RegionNext, RegionType, RegionObjectCount, RegionSize = 4, ScanCount, MaxScan, Bounds, Scans = 11
};
// A Scan of a region: count, top, bottom, then count left/right values and the count again.
enum TScan : uint64_t { ScanLength, ScanTop, ScanBottom, ScanSides };
} // namespace param

struct TWmfGeometry {
    uint64_t FirstRecord = 0;
    QRectF Frame;          // the picture, in the units the player starts in
    QPointF Origin;        // the window's and the viewport's origin at the start
    double UnitsPerInch = 96;
    uint16_t Objects = 0;
    bool HasFrame = false; // from the placeable header
};

// libUEMF 0.2.8's wmfheader_get wants 40 bytes after a placeable header, so it refuses a valid
// placeable file that holds only its header and the EOF record (46 bytes). Such a short file is
// checked here instead.
bool ShortPlaceable(const TRecordReader& r, TWmfGeometry& g)
{
    if (r.Size() < PlaceableSize + HeaderSize || r.Size() - PlaceableSize >= 40
        || r.U32(AT(U_WMRPLACEABLE, Key)) != PlaceableKey)
        return false;
    const uint16_t type = r.U16(PlaceableSize + AT(U_WMRHEADER, iType)),
                   words = r.U16(PlaceableSize + AT(U_WMRHEADER, Size16w)),
                   version = r.U16(PlaceableSize + AT(U_WMRHEADER, version));
    if ((type != 1 && type != 2) || words != HeaderSize / 2 || (version != 0x0100 && version != 0x0300))
        return false;
    g.Objects = r.U16(PlaceableSize + AT(U_WMRHEADER, nObjects));
    return true;
}

bool ReadHeader(const QByteArray& data, TWmfGeometry& g)
{
    const char* begin = data.constData();
    const char* limit = begin + data.size();
    const TRecordReader r(reinterpret_cast<const uint8_t*>(begin), uint64_t(data.size()));
    if (r.Size() < HeaderSize)
        return false;
    U_WMRPLACEABLE placeable {};
    U_WMRHEADER header {};
    const int size = wmfheader_get(begin, limit, &placeable, &header);
    if (size > 0) {
        g.FirstRecord = uint64_t(size);
        g.Objects = header.nObjects;
    } else if (ShortPlaceable(r, g)) {
        g.FirstRecord = PlaceableSize + HeaderSize;
    } else {
        return false;
    }
    if (r.U32(AT(U_WMRPLACEABLE, Key)) == PlaceableKey) {
        // The placeable header: a bounding box in logical units and the units per inch.
        const QRectF box(QPointF(r.I16(AT(U_WMRPLACEABLE, Dst.left)), r.I16(AT(U_WMRPLACEABLE, Dst.top))),
            QPointF(r.I16(AT(U_WMRPLACEABLE, Dst.right)), r.I16(AT(U_WMRPLACEABLE, Dst.bottom))));
        const uint16_t inch = r.U16(AT(U_WMRPLACEABLE, Inch));
        g.UnitsPerInch = inch ? inch : 1440;
        if (box.width() != 0 && box.height() != 0) {
            g.Frame = box.normalized();
            g.Origin = g.Frame.topLeft();
            g.HasFrame = true;
        }
    }
    return true;
}

// Walks the records with libUEMF's check; calls visit(reader, function) for each and stops
// after the EOF record. False when a record does not pass or the file ends without EOF.
template <typename Visit>
bool WalkRecords(const QByteArray& data, uint64_t first, Visit&& visit)
{
    const char* const begin = data.constData();
    const char* const limit = begin + data.size();
    const char* record = begin + first;
    while (record < limit) {
        const size_t size = U_WMRRECSAFE_get(record, limit);
        if (size < U_SIZE_METARECORD || size > size_t(limit - record))
            return false;
        const TRecordReader r(reinterpret_cast<const uint8_t*>(record), size);
        const uint16_t function = r.U16(AT(U_METARECORD, iType));
        if (!visit(r, function))
            return true;
        if (function == META_EOF)
            return true;
        record += size;
    }
    return false;
}

// The window of a plain WMF: the origin of its first SetWindowOrg becomes the start's origin and,
// when a SetWindowExt follows with an extent, the window the frame (true).
bool FindWindow(const QByteArray& data, TWmfGeometry& g)
{
    QPointF origin;
    QSizeF extent;
    bool haveOrigin = false, haveExtent = false;
    WalkRecords(data, g.FirstRecord, [&](const TRecordReader& r, uint16_t function) {
        const bool hasPoint = r.Size() >= ParamAt(param::X + 1);
        if (hasPoint && function == META_SETWINDOWORG && !haveOrigin) {
            origin = QPointF(r.I16(ParamAt(param::X)), r.I16(ParamAt(param::Y)));
            haveOrigin = true;
        } else if (hasPoint && function == META_SETWINDOWEXT && !haveExtent) {
            extent = QSizeF(r.I16(ParamAt(param::X)), r.I16(ParamAt(param::Y)));
            haveExtent = extent.width() != 0 && extent.height() != 0;
        }
        return !(haveOrigin && haveExtent);
    });
    g.Origin = origin;
    if (!haveExtent)
        return false;
    g.Frame = QRectF(origin, extent).normalized();
    g.Origin = g.Frame.topLeft();
    return true;
}

class TWmfPlayer {
public:
    explicit TWmfPlayer(TPlaybackDC& dc)
        : FDC(dc)
    {
    }
    // False ends the playing (EOF).
    bool Play(const TRecordReader& r, uint16_t function);

private:
    // The parameter at the index, signed, unsigned, and a 32-bit one from the index on.
    double P(const TRecordReader& r, uint64_t index) const { return r.I16(ParamAt(index)); }
    uint16_t U(const TRecordReader& r, uint64_t index) const { return r.U16(ParamAt(index)); }
    uint32_t U32(const TRecordReader& r, uint64_t index) const { return r.U32(ParamAt(index)); }
    // A point (y, x) or a size (height, width) from the index on.
    QPointF Point(const TRecordReader& r, uint64_t yIndex) const
    {
        return QPointF(P(r, yIndex + param::X), P(r, yIndex + param::Y));
    }
    QSizeF Size(const TRecordReader& r, uint64_t heightIndex) const
    {
        return QSizeF(P(r, heightIndex + param::X), P(r, heightIndex + param::Y));
    }
    // A rectangle (bottom, right, top, left) from the index on.
    QRectF Box(const TRecordReader& r, uint64_t index) const
    {
        return QRectF(QPointF(P(r, index + param::Left), P(r, index + param::Top)),
            QPointF(P(r, index + param::Right), P(r, index + param::Bottom)));
    }
    QPolygonF Points(const TRecordReader& r, uint64_t at, uint64_t count) const;
    QPainterPath RegionPath(const TRecordReader& r) const;
    QImage PackedDib(const TRecordReader& r, uint64_t at, uint32_t usage) const;
    QImage Bitmap16(const TRecordReader& r, uint64_t at) const;
    const TGdiObject* ObjectOf(uint16_t index, TObjectKind kind) const;
    void Text(const TRecordReader& r, bool extended);
    void Blt(const TRecordReader& r, uint16_t function);
    void Create(const TRecordReader& r, uint16_t function);
    bool LibraryCheck(const TRecordReader& r, uint16_t function) const;

    TPlaybackDC& FDC;
};

QPolygonF TWmfPlayer::Points(const TRecordReader& r, uint64_t at, uint64_t count) const
{
    // libUEMF 0.2.8 returns whatever count a record claims; the points must be there.
    r.Require(at, count, 4);
    QPolygonF points;
    points.reserve(qsizetype(count));
    for (uint64_t i = 0; i < count; ++i)
        points.append(QPointF(r.I16(at + 4 * i), r.I16(at + 4 * i + 2)));
    return points;
}

// A Region object: a header, then scans of (count, top, bottom, count left/right values, count).
QPainterPath TWmfPlayer::RegionPath(const TRecordReader& r) const
{
    const int16_t scans = r.I16(ParamAt(param::ScanCount));
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    uint64_t at = ParamAt(param::Scans);
    auto scanAt = [&](uint64_t index) { return at + 2 * index; };
    for (int s = 0; s < scans; ++s) {
        const uint16_t count = r.U16(scanAt(param::ScanLength));
        const double top = r.I16(scanAt(param::ScanTop)), bottom = r.I16(scanAt(param::ScanBottom));
        r.Require(scanAt(param::ScanSides), count, 2);
        for (uint64_t i = 0; i + 1 < count; i += 2) {
            const double left = r.I16(scanAt(param::ScanSides + i)), right = r.I16(scanAt(param::ScanSides + i + 1));
            if (right > left && bottom > top)
                path.addRect(QRectF(QPointF(left, top), QPointF(right, bottom)));
        }
        at = scanAt(param::ScanSides + count + 1);
    }
    return path;
}

// A packed DIB from at to the end of the record: header, colour table, then the pixels.
QImage TWmfPlayer::PackedDib(const TRecordReader& r, uint64_t at, uint32_t usage) const
{
    if (at >= r.Size())
        return QImage();
    const uint8_t* dib = r.Data() + at;
    const uint64_t size = r.Size() - at;
    const uint64_t header = DibHeaderSize(dib, size, usage);
    if (header == 0 || header > size)
        return QImage();
    return DecodeDib(dib, header, dib + header, size - header, usage);
}

// The pixels of a device-dependent bitmap: its Bitmap16 header at headerAt, its bits from bitsAt
// to the end of the record. Monochrome pixels take the colours zero and one; 24- and 32-bit
// pixels are blue, green, red (and one unused byte). Pixels of 4 and 8 bits index the palette of
// a device we do not know, and 16-bit ones have its channel layout: those bitmaps are not drawn.
QImage DeviceBitmap(const TRecordReader& r, uint64_t headerAt, uint64_t bitsAt, QRgb zero, QRgb one)
{
    const int16_t width = r.I16(headerAt + AT(U_BITMAP16, Width)), height = r.I16(headerAt + AT(U_BITMAP16, Height)),
                  widthBytes = r.I16(headerAt + AT(U_BITMAP16, WidthBytes));
    const uint8_t planes = r.U8(headerAt + AT(U_BITMAP16, Planes)),
                  bitsPixel = r.U8(headerAt + AT(U_BITMAP16, BitsPixel));
    if (width <= 0 || height <= 0 || planes != 1 || (bitsPixel != 1 && bitsPixel != 24 && bitsPixel != 32)
        || int64_t(width) * height > MaxBitmapPixels)
        return QImage();
    // The format sizes the bits with each row padded to 16 bits, as a device bitmap's rows are
    // (a DIB's are padded to 32): at least that much must be there.
    const uint64_t rowBytes = (uint64_t(width) * bitsPixel + 7) / 8;
    const uint64_t padded = (uint64_t(width) * bitsPixel + 15) / 16 * 2;
    r.Require(bitsAt, padded, uint64_t(height));
    // The rows lie WidthBytes apart when that holds a row. Some writers fill the bits from a DIB,
    // rows 32-bit padded, say so there, and yet size the record as above: their last rows fall
    // short of the record's end and are left out.
    const uint64_t stride = widthBytes > 0 && uint64_t(widthBytes) >= rowBytes ? uint64_t(widthBytes) : padded;
    const uint64_t available = r.Size() - bitsAt;
    const int rows = int(std::min<uint64_t>(height, available >= rowBytes ? (available - rowBytes) / stride + 1 : 0));
    // Rows that are not there stay transparent.
    QImage image(width, height, rows < height ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull())
        return image;
    if (rows < height)
        image.fill(Qt::transparent);
    const int bytes = bitsPixel / 8;
    for (int y = 0; y < rows; ++y) {
        const uint8_t* line = r.Data() + bitsAt + uint64_t(y) * stride;
        QRgb* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            if (bitsPixel == 1) {
                out[x] = (line[x >> 3] >> (7 - (x & 7))) & 1 ? one : zero;
            } else {
                const uint8_t* pixel = line + x * bytes;
                out[x] = qRgb(pixel[2], pixel[1], pixel[0]);
            }
        }
    }
    return image;
}

// A Bitmap16 at the offset, its bits right after it; a monochrome one takes the text and
// background colours, as a monochrome source does.
QImage TWmfPlayer::Bitmap16(const TRecordReader& r, uint64_t at) const
{
    return DeviceBitmap(r, at, at + U_SIZE_BITMAP16, FDC.State().TextColor.rgb(), FDC.State().BkColor.rgb());
}

const TGdiObject* TWmfPlayer::ObjectOf(uint16_t index, TObjectKind kind) const
{
    const TGdiObject* object = FDC.Object(index);
    return object && object->Kind == kind ? object : nullptr;
}

void TWmfPlayer::Text(const TRecordReader& r, bool extended)
{
    QPointF reference;
    uint64_t length, at;
    uint16_t options = 0;
    QRectF rect;
    bool hasRect = false;
    if (!extended) {
        // TEXTOUT: y and x follow the string.
        length = U(r, param::TextLength);
        at = ParamAt(param::TextString);
        const uint64_t padded = (length + 1) & ~uint64_t(1);
        r.Require(at, padded + 4, 1);
        reference = QPointF(r.I16(at + padded + 2), r.I16(at + padded));
    } else {
        reference = Point(r, param::ExtY);
        length = U(r, param::ExtLength);
        options = U(r, param::ExtOptions);
        at = ParamAt(param::ExtRect);
        if (options & (U_ETO_OPAQUE | U_ETO_CLIPPED)) {
            rect = QRectF(QPointF(r.I16(at + AT(U_RECT16, left)), r.I16(at + AT(U_RECT16, top))),
                QPointF(r.I16(at + AT(U_RECT16, right)), r.I16(at + AT(U_RECT16, bottom))));
            hasRect = true;
            at += sizeof(U_RECT16);
        }
    }
    r.Require(at, length, 1);
    QString text;
    text.reserve(qsizetype(length));
    for (uint64_t i = 0; i < length; ++i)
        text.append(QChar(r.U8(at + i)));
    std::vector<double> dx;
    const uint64_t dxAt = at + ((length + 1) & ~uint64_t(1));
    if (extended && length > 0 && r.Fits(dxAt, length, 2)) {
        dx.reserve(length);
        for (uint64_t i = 0; i < length; ++i)
            dx.push_back(r.I16(dxAt + 2 * i));
    }
    FDC.TextOut(reference, text, options, hasRect ? &rect : nullptr, dx);
}

void TWmfPlayer::Blt(const TRecordReader& r, uint16_t function)
{
    static_assert(uint64_t(param::BitRop) == uint64_t(param::StretchRop));
    const uint32_t rop = U32(r, param::BitRop);
    // The forms without a bitmap carry one more (ignored) word and are exactly this long.
    const bool noBitmap = r.Size() / 2 == uint64_t(function >> 8) + 3;
    switch (function) {
    case META_DIBBITBLT:
    case META_BITBLT: {
        const uint64_t k = noBitmap ? 1 : 0;
        const QRectF dest(Point(r, param::BitYDest + k), Size(r, param::BitHeight + k));
        if (noBitmap) {
            FDC.PatBlt(dest, rop);
            return;
        }
        const uint64_t bitmapAt = ParamAt(param::BitBitmap);
        const QImage image
            = function == META_DIBBITBLT ? PackedDib(r, bitmapAt, U_DIB_RGB_COLORS) : Bitmap16(r, bitmapAt);
        FDC.StretchBlt(dest, image, QRectF(Point(r, param::BitYSrc), dest.size()), rop);
        return;
    }
    case META_DIBSTRETCHBLT:
    case META_STRETCHBLT: {
        const uint64_t k = noBitmap ? 1 : 0;
        const QRectF dest(Point(r, param::StretchYDest + k), Size(r, param::StretchDestHeight + k));
        if (noBitmap) {
            FDC.PatBlt(dest, rop);
            return;
        }
        const QRectF src(Point(r, param::StretchYSrc), Size(r, param::StretchSrcHeight));
        const uint64_t bitmapAt = ParamAt(param::StretchBitmap);
        const QImage image
            = function == META_DIBSTRETCHBLT ? PackedDib(r, bitmapAt, U_DIB_RGB_COLORS) : Bitmap16(r, bitmapAt);
        FDC.StretchBlt(dest, image, src, rop);
        return;
    }
    case META_STRETCHDIB: {
        const QRectF dest(Point(r, param::DibYDest), Size(r, param::DibDestHeight));
        const uint64_t dibAt = ParamAt(param::DibBitmap);
        const QImage image = PackedDib(r, dibAt, U(r, param::DibUsage));
        if (image.isNull())
            return;
        const QPointF at = Point(r, param::DibYSrc);
        const QSizeF size = Size(r, param::DibSrcHeight);
        // The source of a bottom-up DIB counts from its lower-left corner.
        const uint64_t heightAt = dibAt + AT(U_BITMAPINFOHEADER, biHeight);
        const bool bottomUp = r.Fits(heightAt, 1, 4) && r.I32(heightAt) > 0;
        const double top = bottomUp ? image.height() - at.y() - size.height() : at.y();
        FDC.StretchBlt(dest, image, QRectF(QPointF(at.x(), top), size), rop);
        return;
    }
    case META_SETDIBTODEV: {
        const QPointF at = Point(r, param::DevYDib);
        const QSizeF size = Size(r, param::DevHeight);
        const QRectF dest(Point(r, param::DevYDest), size);
        const uint16_t usage = U(r, param::DevUsage), scans = U(r, param::DevScanCount),
                       start = U(r, param::DevStartScan);
        const uint64_t dibAt = ParamAt(param::DevBitmap);
        if (dibAt >= r.Size())
            return;
        const uint8_t* dib = r.Data() + dibAt;
        const uint64_t bytes = r.Size() - dibAt;
        const uint64_t header = DibHeaderSize(dib, bytes, usage);
        if (header == 0 || header > bytes)
            return;
        const QImage image = DecodeDib(dib, header, dib + header, bytes - header, usage, daOpaque, scans);
        if (image.isNull())
            return;
        const uint64_t heightAt = dibAt + AT(U_BITMAPINFOHEADER, biHeight);
        const bool bottomUp = r.Fits(heightAt, 1, 4) && r.I32(heightAt) > 0;
        const double top = bottomUp ? double(start) + image.height() - at.y() - size.height() : at.y() - double(start);
        FDC.StretchBlt(dest, image, QRectF(QPointF(at.x(), top), size), 0x00CC0020);
        return;
    }
    default: return;
    }
}

void TWmfPlayer::Create(const TRecordReader& r, uint16_t function)
{
    TGdiObject object;
    switch (function) {
    case META_CREATEPENINDIRECT: {
        // The width is a POINTS whose x counts.
        object.Kind = okPen;
        object.Pen.Style = r.U16(ParamsAt + AT(U_PEN, Style));
        object.Pen.Width = r.I16(ParamsAt + AT(U_PEN, Widthw));
        object.Pen.Color = ColorRef(r.U32(ParamsAt + AT(U_PEN, Color)));
        object.Pen.Cosmetic = object.Pen.Width <= 0;
        break;
    }
    case META_CREATEBRUSHINDIRECT: {
        object.Kind = okBrush;
        object.Brush.Style = r.U16(ParamsAt + AT(U_WLOGBRUSH, Style));
        object.Brush.Color = ColorRef(r.U32(ParamsAt + AT(U_WLOGBRUSH, Color)));
        object.Brush.Hatch = r.U16(ParamsAt + AT(U_WLOGBRUSH, Hatch));
        if (object.Brush.Style != U_BS_SOLID && object.Brush.Style != U_BS_NULL && object.Brush.Style != U_BS_HATCHED)
            object.Brush.Style = U_BS_SOLID;
        break;
    }
    case META_CREATEFONTINDIRECT: {
        object.Kind = okFont;
        TFontInfo& font = object.Font;
        font.Height = r.I16(ParamsAt + AT(U_FONT, Height));
        font.Width = r.I16(ParamsAt + AT(U_FONT, Width));
        font.Escapement = r.I16(ParamsAt + AT(U_FONT, Escapement));
        font.Weight = r.I16(ParamsAt + AT(U_FONT, Weight));
        font.Italic = r.U8(ParamsAt + AT(U_FONT, Italic)) != 0;
        font.Underline = r.U8(ParamsAt + AT(U_FONT, Underline)) != 0;
        font.StrikeOut = r.U8(ParamsAt + AT(U_FONT, StrikeOut)) != 0;
        font.CharSet = r.U8(ParamsAt + AT(U_FONT, CharSet));
        const uint64_t faceAt = ParamsAt + AT(U_FONT, FaceName);
        for (uint64_t i = 0; i < 32 && r.Fits(faceAt + i, 1, 1); ++i) {
            const uint8_t c = r.U8(faceAt + i);
            if (c == 0)
                break;
            font.Face.append(QChar(c));
        }
        break;
    }
    case META_DIBCREATEPATTERNBRUSH: {
        object.Kind = okBrush;
        object.Brush.Style = U_BS_DIBPATTERNPT;
        object.Brush.Color = Qt::gray;
        object.Brush.Pattern = PackedDib(r, ParamAt(param::PatternDib), U(r, param::PatternUsage));
        break;
    }
    case META_CREATEPATTERNBRUSH: {
        // A Bitmap16, 18 reserved bytes, then the bits.
        object.Kind = okBrush;
        object.Brush.Style = U_BS_PATTERN;
        object.Brush.Color = Qt::gray;
        const uint64_t bitsAt = ParamsAt + U_SIZE_BITMAP16 + 18;
        object.Brush.Pattern = DeviceBitmap(r, ParamsAt, bitsAt, qRgb(0, 0, 0), qRgb(255, 255, 255));
        break;
    }
    case META_CREATEREGION:
        object.Kind = okRegion;
        object.Region = RegionPath(r);
        break;
    case META_CREATEPALETTE: object.Kind = okPalette; break;
    default: return;
    }
    // An object that finds no free slot is dropped, as the table in the header allows no more.
    FDC.AddObject(object);
}

// libUEMF's own reading of the record, with its minimum-size checks. It runs after our bounds
// checks: some of its readers follow lengths from the record without bounding them.
bool TWmfPlayer::LibraryCheck(const TRecordReader& r, uint16_t function) const
{
    const char* c = reinterpret_cast<const char*>(r.Data());
    U_COLORREF color;
    uint16_t u16a, u16b;
    int16_t i16a, i16b;
    uint32_t u32;
    U_POINT16 p1, p2, p3, p4;
    U_RECT16 rect;
    uint16_t u16c;
    const char* data;
    const char* data2;
    const uint16_t* counts;
    const int16_t* dx;
    U_BITMAP16 bitmap;
    U_PEN pen;
    switch (function) {
    case META_SETBKCOLOR: return U_WMRSETBKCOLOR_get(c, &color);
    case META_SETTEXTCOLOR: return U_WMRSETTEXTCOLOR_get(c, &color);
    case META_SETBKMODE: return U_WMRSETBKMODE_get(c, &u16a);
    case META_SETMAPMODE: return U_WMRSETMAPMODE_get(c, &u16a);
    case META_SETROP2: return U_WMRSETROP2_get(c, &u16a);
    case META_SETPOLYFILLMODE: return U_WMRSETPOLYFILLMODE_get(c, &u16a);
    case META_SETTEXTALIGN: return U_WMRSETTEXTALIGN_get(c, &u16a);
    case META_SETWINDOWORG: return U_WMRSETWINDOWORG_get(c, &p1);
    case META_SETWINDOWEXT: return U_WMRSETWINDOWEXT_get(c, &p1);
    case META_SETVIEWPORTORG: return U_WMRSETVIEWPORTORG_get(c, &p1);
    case META_SETVIEWPORTEXT: return U_WMRSETVIEWPORTEXT_get(c, &p1);
    case META_OFFSETWINDOWORG: return U_WMROFFSETWINDOWORG_get(c, &p1);
    case META_OFFSETVIEWPORTORG: return U_WMROFFSETVIEWPORTORG_get(c, &p1);
    case META_SCALEWINDOWEXT: return U_WMRSCALEWINDOWEXT_get(c, &p1, &p2);
    case META_SCALEVIEWPORTEXT: return U_WMRSCALEVIEWPORTEXT_get(c, &p1, &p2);
    case META_LINETO: return U_WMRLINETO_get(c, &p1);
    case META_MOVETO: return U_WMRMOVETO_get(c, &p1);
    case META_EXCLUDECLIPRECT: return U_WMREXCLUDECLIPRECT_get(c, &rect);
    case META_INTERSECTCLIPRECT: return U_WMRINTERSECTCLIPRECT_get(c, &rect);
    case META_OFFSETCLIPRGN: return U_WMROFFSETCLIPRGN_get(c, &p1);
    case META_ARC: return U_WMRARC_get(c, &p1, &p2, &rect);
    case META_PIE: return U_WMRPIE_get(c, &p1, &p2, &rect);
    case META_CHORD: return U_WMRCHORD_get(c, &p1, &p2, &rect);
    case META_ELLIPSE: return U_WMRELLIPSE_get(c, &rect);
    case META_RECTANGLE: return U_WMRRECTANGLE_get(c, &rect);
    case META_ROUNDRECT: return U_WMRROUNDRECT_get(c, &i16a, &i16b, &rect);
    case META_PATBLT: return U_WMRPATBLT_get(c, &p1, &p2, &u32);
    case META_SAVEDC: return U_WMRSAVEDC_get(c);
    case META_RESTOREDC: return U_WMRRESTOREDC_get(c, &i16a);
    case META_SETPIXEL: return U_WMRSETPIXEL_get(c, &color, &p1);
    case META_TEXTOUT: return U_WMRTEXTOUT_get(c, &p1, &i16a, &data);
    case META_EXTTEXTOUT: return U_WMREXTTEXTOUT_get(c, &p1, &i16a, &u16a, &data, &dx, &rect);
    case META_POLYGON: return U_WMRPOLYGON_get(c, &u16a, &data);
    case META_POLYLINE: return U_WMRPOLYLINE_get(c, &u16a, &data);
    case META_POLYPOLYGON: return U_WMRPOLYPOLYGON_get(c, &u16a, &counts, &data);
    case META_FILLREGION: return U_WMRFILLREGION_get(c, &u16a, &u16b);
    case META_FRAMEREGION: return U_WMRFRAMEREGION_get(c, &u16a, &u16b, &i16a, &i16b);
    case META_INVERTREGION: return U_WMRINVERTREGION_get(c, &u16a);
    case META_PAINTREGION: return U_WMRPAINTREGION_get(c, &u16a);
    case META_SELECTCLIPREGION: return U_WMRSELECTCLIPREGION_get(c, &u16a);
    case META_SELECTOBJECT: return U_WMRSELECTOBJECT_get(c, &u16a);
    case META_DELETEOBJECT: return U_WMRDELETEOBJECT_get(c, &u16a);
    case META_BITBLT: return U_WMRBITBLT_get(c, &p1, &p2, &p3, &u32, &bitmap, &data);
    case META_STRETCHBLT: return U_WMRSTRETCHBLT_get(c, &p1, &p2, &p3, &p4, &u32, &bitmap, &data);
    case META_DIBBITBLT: return U_WMRDIBBITBLT_get(c, &p1, &p2, &p3, &u32, &data);
    case META_DIBSTRETCHBLT: return U_WMRDIBSTRETCHBLT_get(c, &p1, &p2, &p3, &p4, &u32, &data);
    case META_STRETCHDIB: return U_WMRSTRETCHDIB_get(c, &p1, &p2, &p3, &p4, &u16a, &u32, &data);
    case META_SETDIBTODEV: return U_WMRSETDIBTODEV_get(c, &p1, &p2, &p3, &u16a, &u16b, &u16c, &data);
    case META_DIBCREATEPATTERNBRUSH: return U_WMRDIBCREATEPATTERNBRUSH_get(c, &u16a, &u16b, &data, &data2);
    case META_CREATEPENINDIRECT: return U_WMRCREATEPENINDIRECT_get(c, &pen);
    case META_CREATEFONTINDIRECT: return U_WMRCREATEFONTINDIRECT_get(c, &data);
    case META_CREATEBRUSHINDIRECT: return U_WMRCREATEBRUSHINDIRECT_get(c, &data);
    case META_CREATEREGION: return U_WMRCREATEREGION_get(c, &data);
    default: return true;
    }
}

bool TWmfPlayer::Play(const TRecordReader& r, uint16_t function)
{
    TDCState& s = FDC.State();
    switch (function) {
    case META_EOF: return false;

    case META_SETBKCOLOR: s.BkColor = ColorRef(U32(r, param::Color)); break;
    case META_SETTEXTCOLOR: s.TextColor = ColorRef(U32(r, param::Color)); break;
    case META_SETBKMODE: s.BkMode = U(r, param::Value); break;
    case META_SETMAPMODE: FDC.SetMapMode(U(r, param::Value)); break;
    case META_SETROP2: s.Rop2 = U(r, param::Value); break;
    case META_SETPOLYFILLMODE: s.PolyFillMode = U(r, param::Value); break;
    case META_SETTEXTALIGN: s.TextAlign = U(r, param::Value); break;

    case META_SETWINDOWORG: FDC.SetWindowOrg(Point(r, param::Y)); break;
    case META_SETWINDOWEXT: FDC.SetWindowExt(Size(r, param::Y)); break;
    case META_SETVIEWPORTORG: FDC.SetViewportOrg(Point(r, param::Y)); break;
    case META_SETVIEWPORTEXT: FDC.SetViewportExt(Size(r, param::Y)); break;
    case META_OFFSETWINDOWORG: FDC.SetWindowOrg(s.WindowOrg + Point(r, param::Y)); break;
    case META_OFFSETVIEWPORTORG: FDC.SetViewportOrg(s.ViewportOrg + Point(r, param::Y)); break;
    case META_SCALEWINDOWEXT:
        FDC.ScaleWindowExt(P(r, param::XNum), P(r, param::XDenom), P(r, param::YNum), P(r, param::YDenom));
        break;
    case META_SCALEVIEWPORTEXT:
        FDC.ScaleViewportExt(P(r, param::XNum), P(r, param::XDenom), P(r, param::YNum), P(r, param::YDenom));
        break;

    case META_SAVEDC: FDC.SaveDC(); break;
    case META_RESTOREDC: FDC.RestoreDC(r.I16(ParamAt(param::Value))); break;

    case META_SELECTOBJECT: FDC.SelectObject(U(r, param::Value)); break;
    case META_DELETEOBJECT: FDC.DeleteObject(U(r, param::Value)); break;
    case META_CREATEPENINDIRECT:
    case META_CREATEBRUSHINDIRECT:
    case META_CREATEFONTINDIRECT:
    case META_DIBCREATEPATTERNBRUSH:
    case META_CREATEPATTERNBRUSH:
    case META_CREATEREGION:
    case META_CREATEPALETTE:
        try {
            Create(r, function);
        } catch (const TBadRecord&) {
            // The object still takes its slot, so that the objects after it keep their indexes.
            TGdiObject placeholder;
            placeholder.Kind = okOther;
            FDC.AddObject(placeholder);
            throw;
        }
        break;

    case META_MOVETO: FDC.MoveTo(Point(r, param::Y)); break;
    case META_LINETO: FDC.LineTo(Point(r, param::Y)); break;
    case META_RECTANGLE: FDC.Rectangle(Box(r, param::Bottom)); break;
    case META_ELLIPSE: FDC.Ellipse(Box(r, param::Bottom)); break;
    case META_ROUNDRECT: FDC.RoundRect(Box(r, param::RoundBox), Size(r, param::CornerHeight)); break;
    case META_ARC:
    case META_PIE:
    case META_CHORD:
        FDC.Arc(Box(r, param::ArcBox), Point(r, param::YStart), Point(r, param::YEnd),
            function == META_ARC ? akArc : function == META_PIE ? akPie : akChord);
        break;
    case META_SETPIXEL: FDC.SetPixel(Point(r, param::PixelY), ColorRef(U32(r, param::PixelColor))); break;
    case META_POLYGON: FDC.Polygon(Points(r, ParamAt(param::Points), U(r, param::PointCount))); break;
    case META_POLYLINE: FDC.Polyline(Points(r, ParamAt(param::Points), U(r, param::PointCount))); break;
    case META_POLYPOLYGON: {
        const uint16_t polys = U(r, param::PolygonCount);
        const uint64_t countsAt = ParamAt(param::PolygonPointCounts);
        r.Require(countsAt, polys, 2);
        uint64_t at = countsAt + 2 * uint64_t(polys);
        QList<QPolygonF> polygons;
        for (uint64_t i = 0; i < polys; ++i) {
            const uint16_t count = r.U16(countsAt + 2 * i);
            polygons.append(Points(r, at, count));
            at += 4 * uint64_t(count);
        }
        FDC.PolyPolygon(polygons);
        break;
    }
    case META_PATBLT:
        FDC.PatBlt(QRectF(Point(r, param::PatY), Size(r, param::PatHeight)), U32(r, param::PatRop));
        break;

    case META_EXCLUDECLIPRECT: FDC.ExcludeClipRect(Box(r, param::Bottom)); break;
    case META_INTERSECTCLIPRECT: FDC.IntersectClipRect(Box(r, param::Bottom)); break;
    case META_OFFSETCLIPRGN: FDC.OffsetClipRegion(Point(r, param::Y)); break;
    case META_SELECTCLIPREGION: {
        if (const TGdiObject* region = ObjectOf(U(r, param::Region), okRegion)) {
            const QPainterPath device = FDC.LogicalToDevice().map(region->Region);
            FDC.SelectClipRegion(&device, U_RGN_COPY);
        }
        break;
    }
    case META_FILLREGION:
    case META_FRAMEREGION: {
        const TGdiObject* region = ObjectOf(U(r, param::Region), okRegion);
        const TGdiObject* brush = ObjectOf(U(r, param::Brush), okBrush);
        if (!region || !brush)
            break;
        const QPainterPath device = FDC.LogicalToDevice().map(region->Region);
        if (function == META_FILLREGION)
            FDC.FillRegion(device, brush->Brush);
        else
            FDC.FrameRegion(device, brush->Brush, Size(r, param::FrameHeight));
        break;
    }
    case META_PAINTREGION:
    case META_INVERTREGION: {
        if (const TGdiObject* region = ObjectOf(U(r, param::Region), okRegion)) {
            const QPainterPath device = FDC.LogicalToDevice().map(region->Region);
            if (function == META_PAINTREGION)
                FDC.FillRegion(device, s.Brush);
            else
                FDC.InvertRegion(device);
        }
        break;
    }

    case META_TEXTOUT: Text(r, false); break;
    case META_EXTTEXTOUT: Text(r, true); break;

    case META_BITBLT:
    case META_STRETCHBLT:
    case META_DIBBITBLT:
    case META_DIBSTRETCHBLT:
    case META_STRETCHDIB:
    case META_SETDIBTODEV: Blt(r, function); break;

    // Escapes are never run; palettes, mapper flags, flood fills and the rest draw nothing here.
    default: break;
    }
    if (!LibraryCheck(r, function))
        throw TBadRecord();
    return true;
}

#undef AT

} // namespace

namespace {

// Plays the records so that the frame fills target. The player stands where a program playing a
// placeable file stands: an anisotropic window on the picture's frame, mapped onto the frame
// (moved to the start's origin, which a plain file's first SetWindowOrg gives). The file's own
// window records replace it.
bool PlayRecords(const QByteArray& data, const TWmfGeometry& g, QPainter& painter, const QRectF& target)
{
    TPlaybackDC dc(painter, g.Frame, target, QSizeF(g.UnitsPerInch / 25.4, g.UnitsPerInch / 25.4));
    dc.SetObjectTableSize(g.Objects);
    dc.SetMapMode(U_MM_ANISOTROPIC);
    dc.SetWindowOrg(g.Origin);
    dc.SetWindowExt(g.Frame.size());
    dc.SetViewportOrg(g.Origin);
    dc.SetViewportExt(g.Frame.size());
    TWmfPlayer player(dc);
    WalkRecords(data, g.FirstRecord, [&](const TRecordReader& r, uint16_t function) {
        try {
            return player.Play(r, function);
        } catch (const TBadRecord&) {
            return true; // its size was sound: the records after it are still in step
        }
    });
    return dc.DrawnCount() > 0;
}

// Where the picture is: the placeable header's box; for a plain WMF its first window or, when it
// sets no window extent, the bounds of what it draws, one logical unit to the pixel (found by
// playing it once onto a device that only keeps them); DefaultExtent when it draws nothing.
bool ReadGeometry(const QByteArray& data, TWmfGeometry& g)
{
    if (!ReadHeader(data, g))
        return false;
    if (g.HasFrame || FindWindow(data, g))
        return true;
    TWmfGeometry unscaled = g;
    unscaled.Frame = QRectF(g.Origin, QSizeF(1, 1));
    TBoundsDevice device;
    {
        QPainter painter(&device);
        PlayRecords(data, unscaled, painter, unscaled.Frame);
    }
    const QRectF drawn = device.Bounds();
    g.Frame = drawn.isEmpty() ? QRectF(g.Origin, QSizeF(DefaultExtent, DefaultExtent)) : drawn;
    return true;
}

} // namespace

bool InspectWindows(const QByteArray& data, TMetafileInfo& info)
{
    TWmfGeometry g;
    if (!ReadHeader(data, g))
        return false;
    if (!WalkRecords(data, g.FirstRecord, [](const TRecordReader&, uint16_t) { return true; }))
        return false;
    if (!ReadGeometry(data, g))
        return false;
    const double pixelsPerUnit = 96.0 / g.UnitsPerInch;
    info.Kind = mkWindows;
    info.Frame = g.Frame;
    info.Width = NaturalPixels(g.Frame.width() * pixelsPerUnit);
    info.Height = NaturalPixels(g.Frame.height() * pixelsPerUnit);
    return true;
}

bool PlayWindows(const QByteArray& data, QPainter& painter, const QRectF& target)
{
    TWmfGeometry g;
    return ReadGeometry(data, g) && PlayRecords(data, g, painter, target);
}

} // namespace metafile
