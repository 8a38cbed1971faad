// SPDX-License-Identifier: GPL-2.0-or-later
// Enhanced Metafiles: the check of a whole file and the playing of its records.

#include "Dib_p.h"
#include "EmfPlusPlayer_p.h"
#include "MetafilePlayer_p.h"
#include "PlaybackDC_p.h"
#include "Players_p.h"

#include <QtMath>
#include <cmath>
#include <cstddef>

extern "C" {
#include <uemf.h>
#include <uemf_endian.h>
#include <uemf_safe.h>
}

namespace metafile {

namespace {

// The byte offset of a field in one of libUEMF's record structures. The reads themselves go
// through TRecordReader, so a record shorter than its structure fails at the first field it lacks.
#define AT(Record, field) uint64_t(offsetof(Record, field))

// The smallest header a reader can use: up to and including szlMillimeters.
constexpr uint32_t MinHeaderSize = U_SIZE_EMRHEADER_MIN;

struct TEmfGeometry {
    QRectF Frame;      // reference-device pixels
    QSizeF PixelsPerMm;
    int32_t Width = 0; // natural size, pixels at 96 dpi
    int32_t Height = 0;
    uint32_t Handles = 0;
};

// A RECTL (left, top, right, bottom), a POINTL and a SIZEL at the offset.
QRectF RectL(const TRecordReader& r, uint64_t at)
{
    return QRectF(QPointF(r.I32(at + AT(U_RECTL, left)), r.I32(at + AT(U_RECTL, top))),
        QPointF(r.I32(at + AT(U_RECTL, right)), r.I32(at + AT(U_RECTL, bottom))));
}

QPointF PointL(const TRecordReader& r, uint64_t at)
{
    return QPointF(r.I32(at + AT(U_POINTL, x)), r.I32(at + AT(U_POINTL, y)));
}

QSizeF SizeL(const TRecordReader& r, uint64_t at)
{
    return QSizeF(r.I32(at + AT(U_SIZEL, cx)), r.I32(at + AT(U_SIZEL, cy)));
}

// An XFORM: m11, m12, m21, m22, dx, dy.
QTransform XForm(const TRecordReader& r, uint64_t at)
{
    return QTransform(r.F32(at + AT(U_XFORM, eM11)), r.F32(at + AT(U_XFORM, eM12)), r.F32(at + AT(U_XFORM, eM21)),
        r.F32(at + AT(U_XFORM, eM22)), r.F32(at + AT(U_XFORM, eDx)), r.F32(at + AT(U_XFORM, eDy)));
}

// The natural size: the frame rectangle of the header (hundredths of a millimetre) at 96 pixels
// per inch; when the frame is empty, the bounds rectangle (reference-device pixels, inclusive),
// converted through the reference device's pixel size.
bool ReadGeometry(const QByteArray& data, TEmfGeometry& g)
{
    const TRecordReader h(reinterpret_cast<const uint8_t*>(data.constData()), uint64_t(data.size()));
    if (h.Size() < MinHeaderSize || h.U32(AT(U_EMRHEADER, emr.iType)) != U_EMR_HEADER
        || h.U32(AT(U_EMRHEADER, dSignature)) != U_ENHMETA_SIGNATURE
        || h.U32(AT(U_EMRHEADER, emr.nSize)) < MinHeaderSize)
        return false;
    const QRectF bounds = RectL(h, AT(U_EMRHEADER, rclBounds));
    const QRectF frame = RectL(h, AT(U_EMRHEADER, rclFrame));
    // The reference device: its size in pixels and in millimetres.
    const QSizeF device = SizeL(h, AT(U_EMRHEADER, szlDevice));
    const QSizeF mm = SizeL(h, AT(U_EMRHEADER, szlMillimeters));
    g.PixelsPerMm = QSizeF(96 / 25.4, 96 / 25.4);
    if (device.width() > 0 && device.height() > 0 && mm.width() > 0 && mm.height() > 0) {
        const QSizeF ppmm(device.width() / mm.width(), device.height() / mm.height());
        if (ppmm.width() > 0.01 && ppmm.width() < 1e4 && ppmm.height() > 0.01 && ppmm.height() < 1e4)
            g.PixelsPerMm = ppmm;
    }
    g.Handles = h.U16(AT(U_EMRHEADER, nHandles));
    double widthMm, heightMm;
    if (frame.width() > 0 && frame.height() > 0) {
        g.Frame = QRectF(frame.x() / 100 * g.PixelsPerMm.width(), frame.y() / 100 * g.PixelsPerMm.height(),
            frame.width() / 100 * g.PixelsPerMm.width(), frame.height() / 100 * g.PixelsPerMm.height());
        widthMm = frame.width() / 100;
        heightMm = frame.height() / 100;
        // Some writers give the frame's size right but put it at the origin, away from where they
        // draw; the bounds show where the picture really is, and the frame moves there.
        const QRectF drawn(bounds.x(), bounds.y(), bounds.width() + 1, bounds.height() + 1);
        if (bounds.width() >= 0 && bounds.height() >= 0) {
            const QRectF common = g.Frame.intersected(drawn);
            if (common.width() * common.height() < 0.5 * drawn.width() * drawn.height())
                g.Frame.moveTopLeft(drawn.topLeft());
        }
    } else if (bounds.width() >= 0 && bounds.height() >= 0) {
        g.Frame = QRectF(bounds.x(), bounds.y(), bounds.width() + 1, bounds.height() + 1);
        widthMm = g.Frame.width() / g.PixelsPerMm.width();
        heightMm = g.Frame.height() / g.PixelsPerMm.height();
    } else {
        // Neither says where the picture is: an empty picture of one pixel.
        g.Frame = QRectF(0, 0, 1, 1);
        widthMm = heightMm = 25.4 / 96;
    }
    g.Width = NaturalPixels(widthMm * 96 / 25.4);
    g.Height = NaturalPixels(heightMm * 96 / 25.4);
    return true;
}

// Whether libUEMF has a check of the record type's contents. For the other types, unknown ones
// among them, libUEMF 0.2.8's U_emf_record_safe prints a warning on the terminal and passes the
// record (tried with every type up to 259), so it is not asked about them.
bool LibraryChecks(uint32_t type)
{
    switch (type) {
    case U_EMR_UNDEF69:
    case U_EMR_POLYTEXTOUTA:
    case U_EMR_POLYTEXTOUTW:
    case U_EMR_GLSRECORD:
    case U_EMR_GLSBOUNDEDRECORD:
    case U_EMR_DRAWESCAPE:
    case U_EMR_EXTESCAPE:
    case U_EMR_UNDEF107:
    case U_EMR_FORCEUFIMAPPING:
    case U_EMR_NAMEDESCAPE:
    case U_EMR_COLORCORRECTPALETTE:
    case U_EMR_SETICMPROFILEA:
    case U_EMR_SETICMPROFILEW:
    case U_EMR_UNDEF117:
    case U_EMR_SETLINKEDUFIS:
    case U_EMR_SETTEXTJUSTIFICATION:
    case U_EMR_COLORMATCHTOTARGETW: return false;
    default: return type >= U_EMR_MIN && type <= U_EMR_MAX;
    }
}

// Walks the records with libUEMF's checks; calls visit(record, size, type) for each and stops
// after EMR_EOF. False when a record does not pass or the file ends without EMR_EOF.
template <typename Visit>
bool WalkRecords(const QByteArray& data, Visit&& visit)
{
    const char* record = data.constData();
    const char* const limit = record + data.size();
    while (limit - record >= 8) {
        uint32_t size = 0, type = 0;
        // torev 1: the bytes are in this machine's little-endian order. libUEMF 0.2.8 reads the
        // fields byte-swapped with 0 (checked against the reference files of the corpus).
        if (!U_emf_record_sizeok(record, limit, &size, &type, 1))
            return false;
        if (size < 8 || size % 4 != 0 || size > uint64_t(limit - record))
            return false;
        if (LibraryChecks(type) && !U_emf_record_safe(record))
            return false;
        if (!visit(reinterpret_cast<const uint8_t*>(record), size, type))
            return true;
        record += size;
        if (type == U_EMR_EOF)
            return true;
    }
    return false;
}

// Whether the comment carries EMF+ records: its data begins with the identifier "EMF+", and the
// data's size fits the record.
bool IsEmfPlus(const TRecordReader& r)
{
    constexpr uint64_t dataAt = AT(U_EMRCOMMENT, Data);
    if (!r.Fits(dataAt, 4, 1))
        return false;
    const uint32_t count = r.U32(AT(U_EMRCOMMENT, cbData));
    return count >= 4 && r.Fits(dataAt, count, 1) && r.U32(dataAt) == U_EMR_COMMENT_EMFPLUSRECORD;
}

// The EMF+ records of such a comment, after the identifier.
void PlayEmfPlus(TEmfPlusPlayer& plus, const TRecordReader& r)
{
    constexpr uint64_t recordsAt = AT(U_EMRCOMMENT, Data) + 4;
    plus.PlayComment(r.Data() + recordsAt, uint64_t(r.U32(AT(U_EMRCOMMENT, cbData))) - 4);
}

// The colour of the TRIVERTEX at the offset: 16 bits per channel.
QColor VertexColor(const TRecordReader& r, uint64_t at)
{
    return QColor(r.U16(at + AT(U_TRIVERTEX, Red)) >> 8, r.U16(at + AT(U_TRIVERTEX, Green)) >> 8,
        r.U16(at + AT(U_TRIVERTEX, Blue)) >> 8);
}

// Where a record keeps its bitmap: the usage of its colour table and the four fields that place
// the BITMAPINFO and the bits inside the record.
struct TDibFields {
    uint64_t Usage, OffBmi, CbBmi, OffBits, CbBits;
};

// The source bitmap of the blit records.
template <typename Record>
constexpr TDibFields SourceDib()
{
    return { AT(Record, iUsageSrc), AT(Record, offBmiSrc), AT(Record, cbBmiSrc), AT(Record, offBitsSrc),
        AT(Record, cbBitsSrc) };
}

// The pattern of the brush records.
template <typename Record>
constexpr TDibFields PatternDib()
{
    return { AT(Record, iUsage), AT(Record, offBmi), AT(Record, cbBmi), AT(Record, offBits), AT(Record, cbBits) };
}

class TEmfPlayer {
public:
    explicit TEmfPlayer(TPlaybackDC& dc)
        : FDC(dc)
    {
    }
    // False ends the playing (EMR_EOF).
    bool Play(const TRecordReader& r, uint32_t type);

private:
    QPolygonF Points(const TRecordReader& r, bool small) const;
    QList<QPolygonF> PolyPoints(const TRecordReader& r, bool small) const;
    QPainterPath Region(const TRecordReader& r, uint64_t at, uint64_t size) const;
    QImage Bitmap(const TRecordReader& r, const TDibFields& fields, TDibAlpha alpha = daOpaque,
        int64_t rows = -1) const;
    bool BottomUp(const TRecordReader& r, const TDibFields& fields) const;
    void Text(const TRecordReader& r, bool wide);
    void SmallText(const TRecordReader& r);
    void Blt(const TRecordReader& r, uint32_t type);
    void CreateFont(const TRecordReader& r);
    void CreatePen(const TRecordReader& r, bool extended);
    void CreateBrush(const TRecordReader& r, uint32_t type);
    void Gradient(const TRecordReader& r);

    TPlaybackDC& FDC;
};

// A POINTL or, for the 16-bit records, a POINTS at the offset.
QPointF Point(const TRecordReader& r, uint64_t at, bool small)
{
    if (small)
        return QPointF(r.I16(at + AT(U_POINT16, x)), r.I16(at + AT(U_POINT16, y)));
    return PointL(r, at);
}

// The points of the POLYLINE family, 32- or 16-bit; both layouts put the count and the points at
// the same offsets.
QPolygonF TEmfPlayer::Points(const TRecordReader& r, bool small) const
{
    static_assert(AT(U_EMRPOLYLINE, cptl) == AT(U_EMRPOLYLINE16, cpts)
        && AT(U_EMRPOLYLINE, aptl) == AT(U_EMRPOLYLINE16, apts));
    const uint32_t count = r.U32(AT(U_EMRPOLYLINE, cptl));
    const uint64_t pointsAt = AT(U_EMRPOLYLINE, aptl);
    const uint64_t size = small ? sizeof(U_POINT16) : sizeof(U_POINTL);
    // libUEMF 0.2.8 lets a count whose byte size wraps 32 bits pass; the 64-bit check here does not.
    r.Require(pointsAt, count, size);
    QPolygonF points;
    points.reserve(count);
    for (uint64_t i = 0; i < count; ++i)
        points.append(Point(r, pointsAt + i * size, small));
    return points;
}

// The polygons of the POLYPOLYLINE family: the count of each, then all their points.
QList<QPolygonF> TEmfPlayer::PolyPoints(const TRecordReader& r, bool small) const
{
    static_assert(AT(U_EMRPOLYPOLYLINE, nPolys) == AT(U_EMRPOLYPOLYLINE16, nPolys)
        && AT(U_EMRPOLYPOLYLINE, cptl) == AT(U_EMRPOLYPOLYLINE16, cpts)
        && AT(U_EMRPOLYPOLYLINE, aPolyCounts) == AT(U_EMRPOLYPOLYLINE16, aPolyCounts));
    const uint32_t polys = r.U32(AT(U_EMRPOLYPOLYLINE, nPolys));
    const uint32_t total = r.U32(AT(U_EMRPOLYPOLYLINE, cptl));
    const uint64_t countsAt = AT(U_EMRPOLYPOLYLINE, aPolyCounts);
    r.Require(countsAt, polys, sizeof(U_POLYCOUNTS));
    const uint64_t pointsAt = countsAt + uint64_t(polys) * sizeof(U_POLYCOUNTS);
    const uint64_t size = small ? sizeof(U_POINT16) : sizeof(U_POINTL);
    r.Require(pointsAt, total, size);
    QList<QPolygonF> result;
    uint64_t next = 0;
    for (uint32_t p = 0; p < polys; ++p) {
        const uint32_t count = r.U32(countsAt + uint64_t(p) * sizeof(U_POLYCOUNTS));
        if (count > total - next)
            throw TBadRecord();
        QPolygonF polygon;
        polygon.reserve(count);
        for (uint64_t i = 0; i < count; ++i, ++next)
            polygon.append(Point(r, pointsAt + next * size, small));
        result.append(polygon);
    }
    return result;
}

// RGNDATA: its header and nCount rectangles, in device units.
QPainterPath TEmfPlayer::Region(const TRecordReader& r, uint64_t at, uint64_t size) const
{
    r.Require(at, size, 1);
    const TRecordReader region(r.Data() + at, size);
    const uint32_t count = region.U32(AT(U_RGNDATA, rdh.nCount));
    const uint64_t rectsAt = AT(U_RGNDATA, Buffer);
    // libUEMF 0.2.8 checks 4 bytes per rectangle; a rectangle is 16.
    region.Require(rectsAt, count, sizeof(U_RECTL));
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    for (uint64_t i = 0; i < count; ++i) {
        const QRectF rect = RectL(region, rectsAt + i * sizeof(U_RECTL));
        if (rect.width() > 0 && rect.height() > 0)
            path.addRect(rect);
    }
    return path;
}

QImage TEmfPlayer::Bitmap(const TRecordReader& r, const TDibFields& fields, TDibAlpha alpha, int64_t rows) const
{
    const uint32_t offBmi = r.U32(fields.OffBmi), cbBmi = r.U32(fields.CbBmi), offBits = r.U32(fields.OffBits),
                   cbBits = r.U32(fields.CbBits);
    r.Require(offBmi, cbBmi, 1);
    r.Require(offBits, cbBits, 1);
    if (cbBmi == 0)
        return QImage();
    return DecodeDib(r.Data() + offBmi, cbBmi, r.Data() + offBits, cbBits, r.U32(fields.Usage), alpha, rows);
}

// Whether the record's DIB runs bottom-up (a positive height), when its header can tell.
bool TEmfPlayer::BottomUp(const TRecordReader& r, const TDibFields& fields) const
{
    const uint64_t heightAt = uint64_t(r.U32(fields.OffBmi)) + AT(U_BITMAPINFOHEADER, biHeight);
    return r.Fits(heightAt, 1, 4) && r.I32(heightAt) > 0;
}

void TEmfPlayer::CreatePen(const TRecordReader& r, bool extended)
{
    TGdiObject object;
    object.Kind = okPen;
    TPenInfo& pen = object.Pen;
    if (!extended) {
        // LOGPEN: the width is a POINTL whose x counts.
        pen.Style = r.U32(AT(U_EMRCREATEPEN, lopn.lopnStyle));
        pen.Width = r.I32(AT(U_EMRCREATEPEN, lopn.lopnWidth.x));
        pen.Color = ColorRef(r.U32(AT(U_EMRCREATEPEN, lopn.lopnColor)));
        pen.Cosmetic = pen.Width <= 0;
        FDC.StoreObject(r.U32(AT(U_EMRCREATEPEN, ihPen)), object);
        return;
    }
    pen.Style = r.U32(AT(U_EMREXTCREATEPEN, elp.elpPenStyle));
    pen.Width = r.U32(AT(U_EMREXTCREATEPEN, elp.elpWidth));
    const uint32_t brushStyle = r.U32(AT(U_EMREXTCREATEPEN, elp.elpBrushStyle));
    pen.Color = ColorRef(r.U32(AT(U_EMREXTCREATEPEN, elp.elpColor)));
    pen.Cosmetic = (pen.Style & U_PS_TYPE_MASK) != U_PS_GEOMETRIC || pen.Width <= 0;
    if (brushStyle == U_BS_NULL)
        pen.Style = (pen.Style & ~U_PS_STYLE_MASK) | U_PS_NULL;
    if ((pen.Style & U_PS_STYLE_MASK) == U_PS_USERSTYLE) {
        const uint32_t entries = r.U32(AT(U_EMREXTCREATEPEN, elp.elpNumEntries));
        const uint64_t entriesAt = AT(U_EMREXTCREATEPEN, elp.elpStyleEntry);
        r.Require(entriesAt, entries, sizeof(U_STYLEENTRY));
        const double unit = pen.Cosmetic || pen.Width <= 0 ? 1.0 : pen.Width;
        for (uint64_t i = 0; i < entries && i < 64; ++i)
            pen.Dashes.append(r.U32(entriesAt + sizeof(U_STYLEENTRY) * i) / unit);
    }
    FDC.StoreObject(r.U32(AT(U_EMREXTCREATEPEN, ihPen)), object);
}

void TEmfPlayer::CreateBrush(const TRecordReader& r, uint32_t type)
{
    TGdiObject object;
    object.Kind = okBrush;
    TBrushInfo& brush = object.Brush;
    // The three records keep the object's index in the same place.
    static_assert(AT(U_EMRCREATEBRUSHINDIRECT, ihBrush) == AT(U_EMRCREATEMONOBRUSH, ihBrush)
        && AT(U_EMRCREATEBRUSHINDIRECT, ihBrush) == AT(U_EMRCREATEDIBPATTERNBRUSHPT, ihBrush));
    const uint32_t index = r.U32(AT(U_EMRCREATEBRUSHINDIRECT, ihBrush));
    if (type == U_EMR_CREATEBRUSHINDIRECT) {
        brush.Style = r.U32(AT(U_EMRCREATEBRUSHINDIRECT, lb.lbStyle));
        brush.Color = ColorRef(r.U32(AT(U_EMRCREATEBRUSHINDIRECT, lb.lbColor)));
        brush.Hatch = r.U32(AT(U_EMRCREATEBRUSHINDIRECT, lb.lbHatch));
        if (brush.Style != U_BS_SOLID && brush.Style != U_BS_NULL && brush.Style != U_BS_HATCHED)
            brush.Style = U_BS_SOLID;
    } else {
        // CREATEMONOBRUSH and CREATEDIBPATTERNBRUSHPT lay out their bitmap alike.
        static_assert(PatternDib<U_EMRCREATEMONOBRUSH>().CbBits == PatternDib<U_EMRCREATEDIBPATTERNBRUSHPT>().CbBits);
        brush.Style = U_BS_DIBPATTERNPT;
        brush.Pattern = Bitmap(r, PatternDib<U_EMRCREATEDIBPATTERNBRUSHPT>());
        brush.Color = Qt::gray;
    }
    FDC.StoreObject(index, object);
}

void TEmfPlayer::CreateFont(const TRecordReader& r)
{
    TGdiObject object;
    object.Kind = okFont;
    TFontInfo& font = object.Font;
    font.Height = r.I32(AT(U_EMREXTCREATEFONTINDIRECTW, elfw.elfLogFont.lfHeight));
    font.Width = r.I32(AT(U_EMREXTCREATEFONTINDIRECTW, elfw.elfLogFont.lfWidth));
    font.Escapement = r.I32(AT(U_EMREXTCREATEFONTINDIRECTW, elfw.elfLogFont.lfEscapement));
    font.Weight = r.I32(AT(U_EMREXTCREATEFONTINDIRECTW, elfw.elfLogFont.lfWeight));
    font.Italic = r.U8(AT(U_EMREXTCREATEFONTINDIRECTW, elfw.elfLogFont.lfItalic)) != 0;
    font.Underline = r.U8(AT(U_EMREXTCREATEFONTINDIRECTW, elfw.elfLogFont.lfUnderline)) != 0;
    font.StrikeOut = r.U8(AT(U_EMREXTCREATEFONTINDIRECTW, elfw.elfLogFont.lfStrikeOut)) != 0;
    font.CharSet = r.U8(AT(U_EMREXTCREATEFONTINDIRECTW, elfw.elfLogFont.lfCharSet));
    const uint64_t faceAt = AT(U_EMREXTCREATEFONTINDIRECTW, elfw.elfLogFont.lfFaceName);
    for (uint64_t i = 0; i < U_LF_FACESIZE && r.Fits(faceAt + 2 * i, 1, 2); ++i) {
        const uint16_t c = r.U16(faceAt + 2 * i);
        if (c == 0)
            break;
        font.Face.append(QChar(c));
    }
    FDC.StoreObject(r.U32(AT(U_EMREXTCREATEFONTINDIRECTW, ihFont)), object);
}

// EXTTEXTOUTA and EXTTEXTOUTW: an EMRTEXT with the reference point, the count, the offset of the
// string and the options, then the rectangle (unless ETO_NO_RECT) and the offset of the advances.
void TEmfPlayer::Text(const TRecordReader& r, bool wide)
{
    const QPointF reference = PointL(r, AT(U_EMREXTTEXTOUTW, emrtext.ptlReference));
    const uint32_t count = r.U32(AT(U_EMREXTTEXTOUTW, emrtext.nChars));
    const uint32_t offString = r.U32(AT(U_EMREXTTEXTOUTW, emrtext.offString));
    const uint32_t options = r.U32(AT(U_EMREXTTEXTOUTW, emrtext.fOptions));
    const bool hasRect = !(options & U_ETO_NO_RECT);
    uint64_t at = sizeof(U_EMREXTTEXTOUTW);
    QRectF rect;
    if (hasRect) {
        rect = RectL(r, at);
        at += sizeof(U_RECTL);
    }
    const uint32_t offDx = r.U32(at);

    r.Require(offString, count, wide ? 2 : 1);
    QString text;
    text.reserve(count);
    for (uint64_t i = 0; i < count; ++i)
        text.append(wide ? QChar(r.U16(offString + 2 * i)) : QChar(r.U8(offString + i)));
    std::vector<double> dx;
    if (offDx != 0 && count > 0) {
        const uint64_t step = (options & U_ETO_PDY) ? 8 : 4;
        r.Require(offDx, count, step);
        dx.reserve(count);
        for (uint64_t i = 0; i < count; ++i)
            dx.push_back(r.I32(offDx + i * step));
    }
    FDC.TextOut(reference, text, options, hasRect ? &rect : nullptr, dx);
}

// SMALLTEXTOUT: the rectangle (unless ETO_NO_RECT) and the characters, 8 or 16 bits, follow the
// fixed part.
void TEmfPlayer::SmallText(const TRecordReader& r)
{
    const QPointF reference = PointL(r, AT(U_EMRSMALLTEXTOUT, Dest));
    const uint32_t count = r.U32(AT(U_EMRSMALLTEXTOUT, cChars));
    const uint32_t options = r.U32(AT(U_EMRSMALLTEXTOUT, fuOptions));
    uint64_t at = sizeof(U_EMRSMALLTEXTOUT);
    QRectF rect;
    const bool hasRect = !(options & U_ETO_NO_RECT);
    if (hasRect) {
        rect = RectL(r, at);
        at += sizeof(U_RECTL);
    }
    const bool small = options & U_ETO_SMALL_CHARS;
    r.Require(at, count, small ? 1 : 2);
    QString text;
    for (uint64_t i = 0; i < count; ++i)
        text.append(small ? QChar(r.U8(at + i)) : QChar(r.U16(at + 2 * i)));
    FDC.TextOut(reference, text, options, hasRect ? &rect : nullptr, {});
}

// The source rectangle through the record's xformSrc, which maps the source's logical units to
// the bitmap's pixels; left as it is when the transform is unusable or rotates.
template <typename Record>
QRectF SourceRect(const TRecordReader& r, const QRectF& src)
{
    const QTransform t = XForm(r, AT(Record, xformSrc));
    if (!std::isfinite(t.m11()) || !std::isfinite(t.m22()) || !std::isfinite(t.dx()) || !std::isfinite(t.dy())
        || t.determinant() == 0 || t.isRotating())
        return src;
    return t.mapRect(src);
}

void TEmfPlayer::Blt(const TRecordReader& r, uint32_t type)
{
    switch (type) {
    case U_EMR_BITBLT:
    case U_EMR_STRETCHBLT:
    case U_EMR_MASKBLT: {
        // The three share their layout up to the source bitmap's fields.
        static_assert(SourceDib<U_EMRBITBLT>().CbBits == SourceDib<U_EMRSTRETCHBLT>().CbBits
            && SourceDib<U_EMRBITBLT>().CbBits == SourceDib<U_EMRMASKBLT>().CbBits);
        using R = U_EMRSTRETCHBLT;
        const QRectF dest(PointL(r, AT(R, Dest)), SizeL(r, AT(R, cDest)));
        const uint32_t rop = type == U_EMR_MASKBLT ? 0x00CC0020 : r.U32(AT(R, dwRop));
        if (r.U32(SourceDib<R>().CbBmi) == 0) { // no bitmap: the brush and the destination only
            FDC.PatBlt(dest, rop);
            return;
        }
        // Only StretchBlt names the source's size; BitBlt and MaskBlt do not scale, so theirs is
        // the destination's, in logical units that xformSrc takes into the bitmap.
        const QSizeF size = type == U_EMR_STRETCHBLT ? SizeL(r, AT(R, cSrc)) : dest.size();
        const QImage image = Bitmap(r, SourceDib<R>());
        FDC.StretchBlt(dest, image, SourceRect<R>(r, QRectF(PointL(r, AT(R, Src)), size)), rop);
        return;
    }
    case U_EMR_ALPHABLEND: {
        using R = U_EMRALPHABLEND;
        const QRectF dest(PointL(r, AT(R, Dest)), SizeL(r, AT(R, cDest)));
        const QRectF src = SourceRect<R>(r, QRectF(PointL(r, AT(R, Src)), SizeL(r, AT(R, cSrc))));
        const bool perPixel = r.U8(AT(R, Blend.Op)) & U_AC_SRC_ALPHA;
        const QImage image = Bitmap(r, SourceDib<R>(), perPixel ? daKeepAlpha : daOpaque);
        FDC.AlphaBlend(dest, image, src, r.U8(AT(R, Blend.Global)));
        return;
    }
    case U_EMR_TRANSPARENTBLT: {
        using R = U_EMRTRANSPARENTBLT;
        const QRectF dest(PointL(r, AT(R, Dest)), SizeL(r, AT(R, cDest)));
        const QRectF src = SourceRect<R>(r, QRectF(PointL(r, AT(R, Src)), SizeL(r, AT(R, cSrc))));
        QImage image = Bitmap(r, SourceDib<R>()).convertToFormat(QImage::Format_ARGB32);
        const QRgb transparent = ColorRef(r.U32(AT(R, TColor))).rgb();
        for (int y = 0; y < image.height(); ++y) {
            QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                if ((line[x] | 0xFF000000) == transparent)
                    line[x] = 0;
        }
        FDC.AlphaBlend(dest, image, src, 255);
        return;
    }
    case U_EMR_STRETCHDIBITS: {
        using R = U_EMRSTRETCHDIBITS;
        const QRectF dest(PointL(r, AT(R, Dest)), SizeL(r, AT(R, cDest)));
        const uint32_t rop = r.U32(AT(R, dwRop));
        if (r.U32(SourceDib<R>().CbBmi) == 0) {
            FDC.PatBlt(dest, rop);
            return;
        }
        const QImage image = Bitmap(r, SourceDib<R>());
        if (image.isNull())
            return;
        // The source rectangle of a bottom-up DIB counts from its lower-left corner.
        const QPointF at = PointL(r, AT(R, Src));
        const QSizeF size = SizeL(r, AT(R, cSrc));
        const double top = BottomUp(r, SourceDib<R>()) ? image.height() - at.y() - size.height() : at.y();
        FDC.StretchBlt(dest, image, QRectF(QPointF(at.x(), top), size), rop);
        return;
    }
    case U_EMR_SETDIBITSTODEVICE: {
        using R = U_EMRSETDIBITSTODEVICE;
        const QSizeF size = SizeL(r, AT(R, cSrc));
        const QRectF dest(PointL(r, AT(R, Dest)), size);
        const uint32_t startScan = r.U32(AT(R, iStartScan)), scans = r.U32(AT(R, cScans));
        const QImage image = Bitmap(r, SourceDib<R>(), daOpaque, scans);
        if (image.isNull())
            return;
        const QPointF at = PointL(r, AT(R, Src));
        const double top = BottomUp(r, SourceDib<R>()) ? double(startScan) + image.height() - at.y() - size.height()
                                                       : at.y() - double(startScan);
        FDC.StretchBlt(dest, image, QRectF(QPointF(at.x(), top), size), 0x00CC0020);
        return;
    }
    default: return;
    }
}

// GRADIENTFILL: the vertices, then the rectangles or triangles that name them by index.
void TEmfPlayer::Gradient(const TRecordReader& r)
{
    const uint32_t vertices = r.U32(AT(U_EMRGRADIENTFILL, nTriVert));
    const uint32_t objects = r.U32(AT(U_EMRGRADIENTFILL, nGradObj));
    const uint32_t mode = r.U32(AT(U_EMRGRADIENTFILL, ulMode));
    const uint64_t verticesAt = sizeof(U_EMRGRADIENTFILL);
    r.Require(verticesAt, vertices, sizeof(U_TRIVERTEX));
    const uint64_t objectsAt = verticesAt + uint64_t(vertices) * sizeof(U_TRIVERTEX);
    const bool triangles = mode == U_GRADIENT_FILL_TRIANGLE;
    const uint64_t objectSize = triangles ? sizeof(U_GRADIENT3) : sizeof(U_GRADIENT4);
    r.Require(objectsAt, objects, objectSize);
    auto vertex = [&](uint64_t indexAt) {
        const uint32_t i = r.U32(indexAt);
        if (i >= vertices)
            throw TBadRecord();
        return verticesAt + uint64_t(i) * sizeof(U_TRIVERTEX);
    };
    auto corner = [&](uint64_t vertexAt) { return PointL(r, vertexAt + AT(U_TRIVERTEX, x)); };
    for (uint64_t k = 0; k < objects; ++k) {
        const uint64_t at = objectsAt + k * objectSize;
        if (triangles) {
            const uint64_t a = vertex(at + AT(U_GRADIENT3, Vertex1)), b = vertex(at + AT(U_GRADIENT3, Vertex2)),
                           c = vertex(at + AT(U_GRADIENT3, Vertex3));
            const QColor ca = VertexColor(r, a), cb = VertexColor(r, b), cc = VertexColor(r, c);
            // One colour per triangle: the mean of its corners.
            const QColor mean((ca.red() + cb.red() + cc.red()) / 3, (ca.green() + cb.green() + cc.green()) / 3,
                (ca.blue() + cb.blue() + cc.blue()) / 3);
            FDC.GradientTriangle(QPolygonF({ corner(a), corner(b), corner(c) }), mean);
        } else {
            const uint64_t a = vertex(at + AT(U_GRADIENT4, UpperLeft)), b = vertex(at + AT(U_GRADIENT4, LowerRight));
            FDC.GradientFill(QRectF(corner(a), corner(b)), VertexColor(r, a), VertexColor(r, b),
                mode == U_GRADIENT_FILL_RECT_V);
        }
    }
}

bool TEmfPlayer::Play(const TRecordReader& r, uint32_t type)
{
    TDCState& s = FDC.State();
    switch (type) {
    case U_EMR_HEADER: FDC.SetObjectTableSize(r.U16(AT(U_EMRHEADER, nHandles))); break;
    case U_EMR_EOF: return false;

    case U_EMR_POLYBEZIER: FDC.PolyBezier(Points(r, false)); break;
    case U_EMR_POLYGON: FDC.Polygon(Points(r, false)); break;
    case U_EMR_POLYLINE: FDC.Polyline(Points(r, false)); break;
    case U_EMR_POLYBEZIERTO: FDC.PolyBezierTo(Points(r, false)); break;
    case U_EMR_POLYLINETO: FDC.PolylineTo(Points(r, false)); break;
    case U_EMR_POLYBEZIER16: FDC.PolyBezier(Points(r, true)); break;
    case U_EMR_POLYGON16: FDC.Polygon(Points(r, true)); break;
    case U_EMR_POLYLINE16: FDC.Polyline(Points(r, true)); break;
    case U_EMR_POLYBEZIERTO16: FDC.PolyBezierTo(Points(r, true)); break;
    case U_EMR_POLYLINETO16: FDC.PolylineTo(Points(r, true)); break;
    case U_EMR_POLYPOLYLINE: FDC.PolyPolyline(PolyPoints(r, false)); break;
    case U_EMR_POLYPOLYGON: FDC.PolyPolygon(PolyPoints(r, false)); break;
    case U_EMR_POLYPOLYLINE16: FDC.PolyPolyline(PolyPoints(r, true)); break;
    case U_EMR_POLYPOLYGON16: FDC.PolyPolygon(PolyPoints(r, true)); break;
    case U_EMR_POLYDRAW:
    case U_EMR_POLYDRAW16: {
        // The point types follow the points.
        const bool small = type == U_EMR_POLYDRAW16;
        const QPolygonF points = Points(r, small);
        const uint64_t pointSize = small ? sizeof(U_POINT16) : sizeof(U_POINTL);
        const uint64_t typesAt = AT(U_EMRPOLYDRAW, aptl) + uint64_t(points.size()) * pointSize;
        FDC.PolyDraw(points, r.Ptr(typesAt, uint64_t(points.size()), 1));
        break;
    }

    case U_EMR_SETWINDOWEXTEX: FDC.SetWindowExt(SizeL(r, AT(U_EMRSETWINDOWEXTEX, szlExtent))); break;
    case U_EMR_SETWINDOWORGEX: FDC.SetWindowOrg(PointL(r, AT(U_EMRSETWINDOWORGEX, ptlOrigin))); break;
    case U_EMR_SETVIEWPORTEXTEX: FDC.SetViewportExt(SizeL(r, AT(U_EMRSETVIEWPORTEXTEX, szlExtent))); break;
    case U_EMR_SETVIEWPORTORGEX: FDC.SetViewportOrg(PointL(r, AT(U_EMRSETVIEWPORTORGEX, ptlOrigin))); break;
    case U_EMR_SCALEVIEWPORTEXTEX:
    case U_EMR_SCALEWINDOWEXTEX: {
        using R = U_EMRSCALEWINDOWEXTEX;
        const double xNum = r.I32(AT(R, xNum)), xDenom = r.I32(AT(R, xDenom)), yNum = r.I32(AT(R, yNum)),
                     yDenom = r.I32(AT(R, yDenom));
        if (type == U_EMR_SCALEVIEWPORTEXTEX)
            FDC.ScaleViewportExt(xNum, xDenom, yNum, yDenom);
        else
            FDC.ScaleWindowExt(xNum, xDenom, yNum, yDenom);
        break;
    }
    case U_EMR_SETMAPMODE: FDC.SetMapMode(r.U32(AT(U_EMRSETMAPMODE, iMode))); break;
    case U_EMR_SETWORLDTRANSFORM: FDC.SetWorldTransform(XForm(r, AT(U_EMRSETWORLDTRANSFORM, xform))); break;
    case U_EMR_MODIFYWORLDTRANSFORM:
        FDC.ModifyWorldTransform(
            XForm(r, AT(U_EMRMODIFYWORLDTRANSFORM, xform)), r.U32(AT(U_EMRMODIFYWORLDTRANSFORM, iMode)));
        break;

    case U_EMR_SETBKMODE: s.BkMode = r.U32(AT(U_EMRSETBKMODE, iMode)); break;
    case U_EMR_SETPOLYFILLMODE: s.PolyFillMode = r.U32(AT(U_EMRSETPOLYFILLMODE, iMode)); break;
    case U_EMR_SETROP2: s.Rop2 = r.U32(AT(U_EMRSETROP2, iMode)); break;
    case U_EMR_SETTEXTALIGN: s.TextAlign = r.U32(AT(U_EMRSETTEXTALIGN, iMode)); break;
    case U_EMR_SETTEXTCOLOR: s.TextColor = ColorRef(r.U32(AT(U_EMRSETTEXTCOLOR, crColor))); break;
    case U_EMR_SETBKCOLOR: s.BkColor = ColorRef(r.U32(AT(U_EMRSETBKCOLOR, crColor))); break;
    case U_EMR_SETARCDIRECTION: s.ArcDirection = r.U32(AT(U_EMRSETARCDIRECTION, iArcDirection)); break;
    case U_EMR_SETMITERLIMIT: {
        // Some writers store the limit as a float, others as an integer.
        const uint64_t at = AT(U_EMRSETMITERLIMIT, eMiterLimit);
        const uint32_t raw = r.U32(at);
        const double limit = raw > 0xFFFF ? double(r.F32(at)) : double(raw);
        if (std::isfinite(limit) && limit >= 1 && limit <= 1000)
            s.MiterLimit = limit;
        break;
    }

    case U_EMR_SAVEDC: FDC.SaveDC(); break;
    case U_EMR_RESTOREDC: FDC.RestoreDC(r.I32(AT(U_EMRRESTOREDC, iRelative))); break;

    case U_EMR_SELECTOBJECT: {
        const uint32_t index = r.U32(AT(U_EMRSELECTOBJECT, ihObject));
        if (index & U_STOCK_OBJECT)
            FDC.SelectStockObject(index & ~U_STOCK_OBJECT);
        else
            FDC.SelectObject(index);
        break;
    }
    case U_EMR_DELETEOBJECT: FDC.DeleteObject(r.U32(AT(U_EMRDELETEOBJECT, ihObject))); break;
    case U_EMR_CREATEPEN: CreatePen(r, false); break;
    case U_EMR_EXTCREATEPEN: CreatePen(r, true); break;
    case U_EMR_CREATEBRUSHINDIRECT:
    case U_EMR_CREATEMONOBRUSH:
    case U_EMR_CREATEDIBPATTERNBRUSHPT: CreateBrush(r, type); break;
    case U_EMR_EXTCREATEFONTINDIRECTW: CreateFont(r); break;
    case U_EMR_CREATEPALETTE:
    case U_EMR_CREATECOLORSPACE:
    case U_EMR_CREATECOLORSPACEW: {
        // Each names its slot in the same place.
        static_assert(AT(U_EMRCREATEPALETTE, ihPal) == AT(U_EMRCREATECOLORSPACE, ihCS)
            && AT(U_EMRCREATEPALETTE, ihPal) == AT(U_EMRCREATECOLORSPACEW, ihCS));
        TGdiObject object;
        object.Kind = type == U_EMR_CREATEPALETTE ? okPalette : okOther;
        FDC.StoreObject(r.U32(AT(U_EMRCREATEPALETTE, ihPal)), object);
        break;
    }

    case U_EMR_MOVETOEX: FDC.MoveTo(PointL(r, AT(U_EMRMOVETOEX, ptl))); break;
    case U_EMR_LINETO: FDC.LineTo(PointL(r, AT(U_EMRLINETO, ptl))); break;
    case U_EMR_RECTANGLE: FDC.Rectangle(RectL(r, AT(U_EMRRECTANGLE, rclBox))); break;
    case U_EMR_ELLIPSE: FDC.Ellipse(RectL(r, AT(U_EMRELLIPSE, rclBox))); break;
    case U_EMR_ROUNDRECT:
        FDC.RoundRect(RectL(r, AT(U_EMRROUNDRECT, rclBox)), SizeL(r, AT(U_EMRROUNDRECT, szlCorner)));
        break;
    case U_EMR_ARC:
    case U_EMR_CHORD:
    case U_EMR_PIE:
    case U_EMR_ARCTO: {
        using R = U_EMRARC;
        const QRectF box = RectL(r, AT(R, rclBox));
        const QPointF start = PointL(r, AT(R, ptlStart)), end = PointL(r, AT(R, ptlEnd));
        if (type == U_EMR_ARCTO)
            FDC.ArcTo(box, start, end);
        else
            FDC.Arc(box, start, end, type == U_EMR_ARC ? akArc : type == U_EMR_CHORD ? akChord : akPie);
        break;
    }
    case U_EMR_ANGLEARC: {
        using R = U_EMRANGLEARC;
        FDC.AngleArc(PointL(r, AT(R, ptlCenter)), r.U32(AT(R, nRadius)), r.F32(AT(R, eStartAngle)),
            r.F32(AT(R, eSweepAngle)));
        break;
    }
    case U_EMR_SETPIXELV:
        FDC.SetPixel(PointL(r, AT(U_EMRSETPIXELV, ptlPixel)), ColorRef(r.U32(AT(U_EMRSETPIXELV, crColor))));
        break;

    case U_EMR_BEGINPATH: FDC.BeginPath(); break;
    case U_EMR_ENDPATH: FDC.EndPath(); break;
    case U_EMR_CLOSEFIGURE: FDC.CloseFigure(); break;
    case U_EMR_FILLPATH: FDC.FillPath(); break;
    case U_EMR_STROKEANDFILLPATH: FDC.StrokeAndFillPath(); break;
    case U_EMR_STROKEPATH: FDC.StrokePath(); break;
    case U_EMR_WIDENPATH: FDC.WidenPath(); break;
    case U_EMR_SELECTCLIPPATH: FDC.SelectClipPath(r.U32(AT(U_EMRSELECTCLIPPATH, iMode))); break;
    case U_EMR_ABORTPATH: FDC.AbortPath(); break;

    case U_EMR_EXCLUDECLIPRECT: FDC.ExcludeClipRect(RectL(r, AT(U_EMREXCLUDECLIPRECT, rclClip))); break;
    case U_EMR_INTERSECTCLIPRECT: FDC.IntersectClipRect(RectL(r, AT(U_EMRINTERSECTCLIPRECT, rclClip))); break;
    case U_EMR_OFFSETCLIPRGN: FDC.OffsetClipRegion(PointL(r, AT(U_EMROFFSETCLIPRGN, ptlOffset))); break;
    case U_EMR_EXTSELECTCLIPRGN: {
        using R = U_EMREXTSELECTCLIPRGN;
        const uint32_t size = r.U32(AT(R, cbRgnData));
        if (size == 0) {
            FDC.SelectClipRegion(nullptr, r.U32(AT(R, iMode)));
        } else {
            const QPainterPath region = Region(r, AT(R, RgnData), size);
            FDC.SelectClipRegion(&region, r.U32(AT(R, iMode)));
        }
        break;
    }
    case U_EMR_FILLRGN:
    case U_EMR_FRAMERGN: {
        static_assert(AT(U_EMRFILLRGN, ihBrush) == AT(U_EMRFRAMERGN, ihBrush)
            && AT(U_EMRFILLRGN, cbRgnData) == AT(U_EMRFRAMERGN, cbRgnData));
        const uint32_t index = r.U32(AT(U_EMRFILLRGN, ihBrush));
        TBrushInfo brush;
        if (index & U_STOCK_OBJECT) {
            const TBrushInfo saved = s.Brush;
            FDC.SelectStockObject(index & ~U_STOCK_OBJECT);
            brush = s.Brush;
            s.Brush = saved;
        } else if (const TGdiObject* object = FDC.Object(index); object && object->Kind == okBrush) {
            brush = object->Brush;
        } else {
            break;
        }
        const uint32_t size = r.U32(AT(U_EMRFILLRGN, cbRgnData));
        if (type == U_EMR_FILLRGN)
            FDC.FillRegion(Region(r, AT(U_EMRFILLRGN, RgnData), size), brush);
        else
            FDC.FrameRegion(Region(r, AT(U_EMRFRAMERGN, RgnData), size), brush, SizeL(r, AT(U_EMRFRAMERGN, szlStroke)));
        break;
    }
    case U_EMR_PAINTRGN:
        FDC.FillRegion(Region(r, AT(U_EMRPAINTRGN, RgnData), r.U32(AT(U_EMRPAINTRGN, cbRgnData))), s.Brush);
        break;
    case U_EMR_INVERTRGN:
        FDC.InvertRegion(Region(r, AT(U_EMRINVERTRGN, RgnData), r.U32(AT(U_EMRINVERTRGN, cbRgnData))));
        break;

    case U_EMR_BITBLT:
    case U_EMR_STRETCHBLT:
    case U_EMR_MASKBLT:
    case U_EMR_ALPHABLEND:
    case U_EMR_TRANSPARENTBLT:
    case U_EMR_STRETCHDIBITS:
    case U_EMR_SETDIBITSTODEVICE: Blt(r, type); break;

    case U_EMR_EXTTEXTOUTA: Text(r, false); break;
    case U_EMR_EXTTEXTOUTW: Text(r, true); break;
    case U_EMR_SMALLTEXTOUT: SmallText(r); break;
    case U_EMR_GRADIENTFILL: Gradient(r); break;

    // Comments (EMF+ among them), escapes, palettes, colour management, layout and the rest
    // change nothing that this player draws.
    default: break;
    }
    return true;
}

#undef AT

} // namespace

int32_t NaturalPixels(double pixels)
{
    if (!(pixels >= 1))
        return 1;
    return int32_t(std::min(std::round(pixels), double(MaxNaturalPixels)));
}

bool InspectEnhanced(const QByteArray& data, TMetafileInfo& info)
{
    TEmfGeometry g;
    if (!ReadGeometry(data, g))
        return false;
    bool first = true;
    const bool ok = WalkRecords(data, [&](const uint8_t*, uint32_t, uint32_t type) {
        if (first && type != U_EMR_HEADER)
            return false;
        first = false;
        return true;
    });
    if (!ok || first)
        return false;
    info.Kind = mkEnhanced;
    info.Frame = g.Frame;
    info.Width = g.Width;
    info.Height = g.Height;
    return true;
}

bool PlayEnhanced(const QByteArray& data, QPainter& painter, const QRectF& target, TNesting& nesting)
{
    TEmfGeometry g;
    if (!ReadGeometry(data, g))
        return false;
    TPlaybackDC dc(painter, g.Frame, target, g.PixelsPerMm);
    TEmfPlayer player(dc);
    TEmfPlusPlayer plus(dc, uint64_t(data.size()), nesting);
    WalkRecords(data, [&](const uint8_t* record, uint32_t size, uint32_t type) {
        try {
            const TRecordReader r(record, size);
            if (type == U_EMR_COMMENT && IsEmfPlus(r)) {
                PlayEmfPlus(plus, r);
                return true;
            }
            // The GDI records of a file with EMF+ drawing, but for a few that follow a GetDC,
            // repeat that drawing for programs that cannot read it, or are left over.
            if (!plus.DrawsGdi() && type != U_EMR_HEADER && type != U_EMR_EOF)
                return true;
            return player.Play(r, type);
        } catch (const TBadRecord&) {
            return true; // its size was sound: the records after it are still in step
        }
    });
    return dc.DrawnCount() > 0;
}

} // namespace metafile
