// Enhanced Metafiles: the check of a whole file and the playing of its records.

#include "Dib_p.h"
#include "MetafilePlayer_p.h"
#include "PlaybackDC_p.h"
#include "Players_p.h"

#include <QtMath>
#include <cmath>

extern "C" {
#include <uemf.h>
#include <uemf_endian.h>
#include <uemf_safe.h>
}

namespace metafile {

namespace {

// The smallest header a reader can use: up to and including szlMillimeters.
constexpr uint32_t MinHeaderSize = 88;

struct TEmfGeometry {
    QRectF Frame;      // reference-device pixels
    QSizeF PixelsPerMm;
    int32_t Width = 0; // natural size, pixels at 96 dpi
    int32_t Height = 0;
    uint32_t Handles = 0;
};

QRectF RectL(const TRecordReader& r, uint64_t at)
{
    return QRectF(QPointF(r.I32(at), r.I32(at + 4)), QPointF(r.I32(at + 8), r.I32(at + 12)));
}

QPointF PointL(const TRecordReader& r, uint64_t at) { return QPointF(r.I32(at), r.I32(at + 4)); }

// The natural size: the frame rectangle of the header (hundredths of a millimetre) at 96 pixels
// per inch; when the frame is empty, the bounds rectangle (reference-device pixels, inclusive),
// converted through the reference device's pixel size.
bool ReadGeometry(const QByteArray& data, TEmfGeometry& g)
{
    const TRecordReader h(reinterpret_cast<const uint8_t*>(data.constData()), uint64_t(data.size()));
    if (h.Size() < MinHeaderSize || h.U32(0) != U_EMR_HEADER || h.U32(40) != U_ENHMETA_SIGNATURE
        || h.U32(4) < MinHeaderSize)
        return false;
    const QRectF bounds = RectL(h, 8);
    const QRectF frame = RectL(h, 24);
    const double deviceX = h.I32(72), deviceY = h.I32(76), mmX = h.I32(80), mmY = h.I32(84);
    g.PixelsPerMm = QSizeF(96 / 25.4, 96 / 25.4);
    if (deviceX > 0 && deviceY > 0 && mmX > 0 && mmY > 0) {
        const QSizeF ppmm(deviceX / mmX, deviceY / mmY);
        if (ppmm.width() > 0.01 && ppmm.width() < 1e4 && ppmm.height() > 0.01 && ppmm.height() < 1e4)
            g.PixelsPerMm = ppmm;
    }
    g.Handles = h.U16(56);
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
        if (!U_emf_record_safe(record))
            return false;
        if (!visit(reinterpret_cast<const uint8_t*>(record), size, type))
            return true;
        record += size;
        if (type == U_EMR_EOF)
            return true;
    }
    return false;
}

QColor Color16(const TRecordReader& r, uint64_t at)
{
    // TriVertex colours are 16 bits per channel.
    return QColor(r.U16(at) >> 8, r.U16(at + 2) >> 8, r.U16(at + 4) >> 8);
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
    QPolygonF Points(const TRecordReader& r, uint64_t countAt, uint64_t pointsAt, bool small) const;
    QList<QPolygonF> PolyPoints(const TRecordReader& r, bool small) const;
    QPainterPath Region(const TRecordReader& r, uint64_t at, uint64_t size) const;
    QImage Bitmap(const TRecordReader& r, uint64_t bmiAt, uint64_t usageAt, TDibAlpha alpha = daOpaque,
        int64_t rows = -1) const;
    void Text(const TRecordReader& r, bool wide);
    void SmallText(const TRecordReader& r);
    void Blt(const TRecordReader& r, uint32_t type);
    void CreateFont(const TRecordReader& r);
    void CreatePen(const TRecordReader& r, bool extended);
    void CreateBrush(const TRecordReader& r, uint32_t type);
    void Gradient(const TRecordReader& r);

    TPlaybackDC& FDC;
};

QPolygonF TEmfPlayer::Points(const TRecordReader& r, uint64_t countAt, uint64_t pointsAt, bool small) const
{
    const uint32_t count = r.U32(countAt);
    const uint64_t size = small ? 4 : 8;
    // libUEMF 0.2.8 lets a count whose byte size wraps 32 bits pass; the 64-bit check here does not.
    r.Require(pointsAt, count, size);
    QPolygonF points;
    points.reserve(count);
    for (uint64_t i = 0; i < count; ++i) {
        const uint64_t at = pointsAt + i * size;
        points.append(small ? QPointF(r.I16(at), r.I16(at + 2)) : QPointF(r.I32(at), r.I32(at + 4)));
    }
    return points;
}

QList<QPolygonF> TEmfPlayer::PolyPoints(const TRecordReader& r, bool small) const
{
    const uint32_t polys = r.U32(24);
    const uint32_t total = r.U32(28);
    r.Require(32, polys, 4);
    const uint64_t pointsAt = 32 + uint64_t(polys) * 4;
    const uint64_t size = small ? 4 : 8;
    r.Require(pointsAt, total, size);
    QList<QPolygonF> result;
    uint64_t next = 0;
    for (uint32_t p = 0; p < polys; ++p) {
        const uint32_t count = r.U32(32 + uint64_t(p) * 4);
        if (count > total - next)
            throw TBadRecord();
        QPolygonF polygon;
        polygon.reserve(count);
        for (uint64_t i = 0; i < count; ++i, ++next) {
            const uint64_t at = pointsAt + next * size;
            polygon.append(small ? QPointF(r.I16(at), r.I16(at + 2)) : QPointF(r.I32(at), r.I32(at + 4)));
        }
        result.append(polygon);
    }
    return result;
}

// RGNDATA: a 32-byte header and nCount rectangles of 16 bytes, in device units.
QPainterPath TEmfPlayer::Region(const TRecordReader& r, uint64_t at, uint64_t size) const
{
    r.Require(at, size, 1);
    const TRecordReader region(r.Data() + at, size);
    const uint32_t count = region.U32(8);
    // libUEMF 0.2.8 checks 4 bytes per rectangle; a rectangle is 16.
    region.Require(32, count, 16);
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    for (uint64_t i = 0; i < count; ++i) {
        const QRectF rect = RectL(region, 32 + i * 16);
        if (rect.width() > 0 && rect.height() > 0)
            path.addRect(rect);
    }
    return path;
}

// A bitmap given by the four fields offBmi, cbBmi, offBits, cbBits at bmiAt.
QImage TEmfPlayer::Bitmap(const TRecordReader& r, uint64_t bmiAt, uint64_t usageAt, TDibAlpha alpha, int64_t rows) const
{
    const uint32_t offBmi = r.U32(bmiAt), cbBmi = r.U32(bmiAt + 4), offBits = r.U32(bmiAt + 8),
                   cbBits = r.U32(bmiAt + 12);
    r.Require(offBmi, cbBmi, 1);
    r.Require(offBits, cbBits, 1);
    if (cbBmi == 0)
        return QImage();
    return DecodeDib(r.Data() + offBmi, cbBmi, r.Data() + offBits, cbBits, r.U32(usageAt), alpha, rows);
}

void TEmfPlayer::CreatePen(const TRecordReader& r, bool extended)
{
    const uint32_t index = r.U32(8);
    TGdiObject object;
    object.Kind = okPen;
    TPenInfo& pen = object.Pen;
    if (!extended) {
        // LOGPEN: style, width (a POINTL whose x counts), colour.
        pen.Style = r.U32(12);
        pen.Width = r.I32(16);
        pen.Color = ColorRef(r.U32(24));
        pen.Cosmetic = pen.Width <= 0;
    } else {
        // EXTLOGPEN after the four DIB fields.
        pen.Style = r.U32(28);
        pen.Width = r.U32(32);
        const uint32_t brushStyle = r.U32(36);
        pen.Color = ColorRef(r.U32(40));
        pen.Cosmetic = (pen.Style & U_PS_TYPE_MASK) != U_PS_GEOMETRIC || pen.Width <= 0;
        if (brushStyle == U_BS_NULL)
            pen.Style = (pen.Style & ~U_PS_STYLE_MASK) | U_PS_NULL;
        if ((pen.Style & U_PS_STYLE_MASK) == U_PS_USERSTYLE) {
            const uint32_t entries = r.U32(48);
            r.Require(52, entries, 4);
            const double unit = pen.Cosmetic || pen.Width <= 0 ? 1.0 : pen.Width;
            for (uint64_t i = 0; i < entries && i < 64; ++i)
                pen.Dashes.append(r.U32(52 + 4 * i) / unit);
        }
    }
    FDC.StoreObject(index, object);
}

void TEmfPlayer::CreateBrush(const TRecordReader& r, uint32_t type)
{
    const uint32_t index = r.U32(8);
    TGdiObject object;
    object.Kind = okBrush;
    TBrushInfo& brush = object.Brush;
    if (type == U_EMR_CREATEBRUSHINDIRECT) {
        brush.Style = r.U32(12);
        brush.Color = ColorRef(r.U32(16));
        brush.Hatch = r.U32(20);
        if (brush.Style != U_BS_SOLID && brush.Style != U_BS_NULL && brush.Style != U_BS_HATCHED)
            brush.Style = U_BS_SOLID;
    } else {
        // CREATEMONOBRUSH and CREATEDIBPATTERNBRUSHPT: usage, then the four DIB fields.
        brush.Style = U_BS_DIBPATTERNPT;
        brush.Pattern = Bitmap(r, 16, 12);
        brush.Color = Qt::gray;
    }
    FDC.StoreObject(index, object);
}

void TEmfPlayer::CreateFont(const TRecordReader& r)
{
    const uint32_t index = r.U32(8);
    TGdiObject object;
    object.Kind = okFont;
    TFontInfo& font = object.Font;
    // LOGFONTW at 12.
    font.Height = r.I32(12);
    font.Width = r.I32(16);
    font.Escapement = r.I32(20);
    font.Weight = r.I32(28);
    font.Italic = r.U8(32) != 0;
    font.Underline = r.U8(33) != 0;
    font.StrikeOut = r.U8(34) != 0;
    font.CharSet = r.U8(35);
    for (uint64_t i = 0; i < U_LF_FACESIZE && r.Fits(40 + 2 * i, 1, 2); ++i) {
        const uint16_t c = r.U16(40 + 2 * i);
        if (c == 0)
            break;
        font.Face.append(QChar(c));
    }
    FDC.StoreObject(index, object);
}

// EXTTEXTOUTA and EXTTEXTOUTW: an EMRTEXT at 36 with the reference point, the count, the offset of
// the string, the options, the rectangle (unless ETO_NO_RECT) and the offset of the advances.
void TEmfPlayer::Text(const TRecordReader& r, bool wide)
{
    const QPointF reference = PointL(r, 36);
    const uint32_t count = r.U32(44);
    const uint32_t offString = r.U32(48);
    const uint32_t options = r.U32(52);
    const bool hasRect = !(options & U_ETO_NO_RECT);
    QRectF rect;
    if (hasRect)
        rect = RectL(r, 56);
    const uint32_t offDx = r.U32(hasRect ? 72 : 56);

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
    // Glyph indexes belong to the font of the machine that wrote the file; they are not text.
    if (options & U_ETO_GLYPH_INDEX)
        text.clear();
    FDC.TextOut(reference, text, options, hasRect ? &rect : nullptr, dx);
}

void TEmfPlayer::SmallText(const TRecordReader& r)
{
    const QPointF reference = PointL(r, 8);
    const uint32_t count = r.U32(16);
    const uint32_t options = r.U32(20);
    uint64_t at = 36;
    QRectF rect;
    const bool hasRect = !(options & U_ETO_NO_RECT);
    if (hasRect) {
        rect = RectL(r, at);
        at += 16;
    }
    const bool small = options & U_ETO_SMALL_CHARS;
    r.Require(at, count, small ? 1 : 2);
    QString text;
    for (uint64_t i = 0; i < count; ++i)
        text.append(small ? QChar(r.U8(at + i)) : QChar(r.U16(at + 2 * i)));
    if (options & U_ETO_GLYPH_INDEX)
        text.clear();
    FDC.TextOut(reference, text, options, hasRect ? &rect : nullptr, {});
}

void TEmfPlayer::Blt(const TRecordReader& r, uint32_t type)
{
    auto sourceTransform = [&](const QRectF& src) {
        // xformSrc maps the source's logical units to the bitmap's pixels.
        const QTransform t(r.F32(52), r.F32(56), r.F32(60), r.F32(64), r.F32(68), r.F32(72));
        if (!std::isfinite(t.m11()) || !std::isfinite(t.m22()) || !std::isfinite(t.dx()) || !std::isfinite(t.dy())
            || t.determinant() == 0 || t.isRotating())
            return src;
        return t.mapRect(src);
    };
    switch (type) {
    case U_EMR_BITBLT:
    case U_EMR_STRETCHBLT:
    case U_EMR_MASKBLT: {
        const QRectF dest(PointL(r, 24), QSizeF(r.I32(32), r.I32(36)));
        const uint32_t rop = type == U_EMR_MASKBLT ? 0x00CC0020 : r.U32(40);
        if (r.U32(88) == 0) { // no bitmap: the brush and the destination only
            FDC.PatBlt(dest, rop);
            return;
        }
        const QSizeF size = type == U_EMR_BITBLT ? dest.size() : QSizeF(r.I32(100), r.I32(104));
        const QImage image = Bitmap(r, 84, 80);
        FDC.StretchBlt(dest, image, sourceTransform(QRectF(PointL(r, 44), size)), rop);
        return;
    }
    case U_EMR_ALPHABLEND:
    case U_EMR_TRANSPARENTBLT: {
        const QRectF dest(PointL(r, 24), QSizeF(r.I32(32), r.I32(36)));
        const QRectF src = sourceTransform(QRectF(PointL(r, 44), QSizeF(r.I32(100), r.I32(104))));
        if (type == U_EMR_ALPHABLEND) {
            // BLENDFUNCTION: operation, flags, constant alpha, alpha format.
            const bool perPixel = r.U8(43) & U_AC_SRC_ALPHA;
            const QImage image = Bitmap(r, 84, 80, perPixel ? daKeepAlpha : daOpaque);
            FDC.AlphaBlend(dest, image, src, r.U8(42));
        } else {
            QImage image = Bitmap(r, 84, 80).convertToFormat(QImage::Format_ARGB32);
            const QRgb transparent = ColorRef(r.U32(40)).rgb();
            for (int y = 0; y < image.height(); ++y) {
                QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
                for (int x = 0; x < image.width(); ++x)
                    if ((line[x] | 0xFF000000) == transparent)
                        line[x] = 0;
            }
            FDC.AlphaBlend(dest, image, src, 255);
        }
        return;
    }
    case U_EMR_STRETCHDIBITS: {
        const QRectF dest(PointL(r, 24), QSizeF(r.I32(72), r.I32(76)));
        const uint32_t rop = r.U32(68);
        if (r.U32(52) == 0) {
            FDC.PatBlt(dest, rop);
            return;
        }
        const QImage image = Bitmap(r, 48, 64);
        if (image.isNull())
            return;
        // The source rectangle of a bottom-up DIB counts from its lower-left corner.
        const double x = r.I32(32), y = r.I32(36), w = r.I32(40), h = r.I32(44);
        const bool bottomUp = r.Fits(r.U32(48) + 8, 1, 4) && r.I32(r.U32(48) + 8) > 0;
        const QRectF src(x, bottomUp ? image.height() - y - h : y, w, h);
        FDC.StretchBlt(dest, image, src, rop);
        return;
    }
    case U_EMR_SETDIBITSTODEVICE: {
        const double w = r.I32(40), h = r.I32(44);
        const QRectF dest(PointL(r, 24), QSizeF(w, h));
        const uint32_t startScan = r.U32(68), scans = r.U32(72);
        const QImage image = Bitmap(r, 48, 64, daOpaque, scans);
        if (image.isNull())
            return;
        const double x = r.I32(32), y = r.I32(36);
        const bool bottomUp = r.Fits(r.U32(48) + 8, 1, 4) && r.I32(r.U32(48) + 8) > 0;
        const double top = bottomUp ? double(startScan) + image.height() - y - h : y - double(startScan);
        FDC.StretchBlt(dest, image, QRectF(x, top, w, h), 0x00CC0020);
        return;
    }
    default: return;
    }
}

void TEmfPlayer::Gradient(const TRecordReader& r)
{
    const uint32_t vertices = r.U32(24);
    const uint32_t objects = r.U32(28);
    const uint32_t mode = r.U32(32);
    r.Require(36, vertices, 16);
    const uint64_t objectsAt = 36 + uint64_t(vertices) * 16;
    const uint64_t objectSize = mode == U_GRADIENT_FILL_TRIANGLE ? 12 : 8;
    r.Require(objectsAt, objects, objectSize);
    auto vertex = [&](uint32_t i) {
        if (i >= vertices)
            throw TBadRecord();
        return 36 + uint64_t(i) * 16;
    };
    for (uint64_t k = 0; k < objects; ++k) {
        const uint64_t at = objectsAt + k * objectSize;
        if (mode == U_GRADIENT_FILL_TRIANGLE) {
            const uint64_t a = vertex(r.U32(at)), b = vertex(r.U32(at + 4)), c = vertex(r.U32(at + 8));
            const QColor ca = Color16(r, a + 8), cb = Color16(r, b + 8), cc = Color16(r, c + 8);
            // One colour per triangle: the mean of its corners.
            const QColor mean((ca.red() + cb.red() + cc.red()) / 3, (ca.green() + cb.green() + cc.green()) / 3,
                (ca.blue() + cb.blue() + cc.blue()) / 3);
            FDC.GradientTriangle(QPolygonF({ PointL(r, a), PointL(r, b), PointL(r, c) }), mean);
        } else {
            const uint64_t a = vertex(r.U32(at)), b = vertex(r.U32(at + 4));
            FDC.GradientFill(QRectF(PointL(r, a), PointL(r, b)), Color16(r, a + 8), Color16(r, b + 8),
                mode == U_GRADIENT_FILL_RECT_V);
        }
    }
}

bool TEmfPlayer::Play(const TRecordReader& r, uint32_t type)
{
    TDCState& s = FDC.State();
    switch (type) {
    case U_EMR_HEADER: FDC.SetObjectTableSize(r.U16(56)); break;
    case U_EMR_EOF: return false;

    case U_EMR_POLYBEZIER: FDC.PolyBezier(Points(r, 24, 28, false)); break;
    case U_EMR_POLYGON: FDC.Polygon(Points(r, 24, 28, false)); break;
    case U_EMR_POLYLINE: FDC.Polyline(Points(r, 24, 28, false)); break;
    case U_EMR_POLYBEZIERTO: FDC.PolyBezierTo(Points(r, 24, 28, false)); break;
    case U_EMR_POLYLINETO: FDC.PolylineTo(Points(r, 24, 28, false)); break;
    case U_EMR_POLYBEZIER16: FDC.PolyBezier(Points(r, 24, 28, true)); break;
    case U_EMR_POLYGON16: FDC.Polygon(Points(r, 24, 28, true)); break;
    case U_EMR_POLYLINE16: FDC.Polyline(Points(r, 24, 28, true)); break;
    case U_EMR_POLYBEZIERTO16: FDC.PolyBezierTo(Points(r, 24, 28, true)); break;
    case U_EMR_POLYLINETO16: FDC.PolylineTo(Points(r, 24, 28, true)); break;
    case U_EMR_POLYPOLYLINE: FDC.PolyPolyline(PolyPoints(r, false)); break;
    case U_EMR_POLYPOLYGON: FDC.PolyPolygon(PolyPoints(r, false)); break;
    case U_EMR_POLYPOLYLINE16: FDC.PolyPolyline(PolyPoints(r, true)); break;
    case U_EMR_POLYPOLYGON16: FDC.PolyPolygon(PolyPoints(r, true)); break;
    case U_EMR_POLYDRAW:
    case U_EMR_POLYDRAW16: {
        const bool small = type == U_EMR_POLYDRAW16;
        const QPolygonF points = Points(r, 24, 28, small);
        const uint64_t typesAt = 28 + uint64_t(points.size()) * (small ? 4 : 8);
        FDC.PolyDraw(points, r.Ptr(typesAt, uint64_t(points.size()), 1));
        break;
    }

    case U_EMR_SETWINDOWEXTEX: FDC.SetWindowExt(QSizeF(r.I32(8), r.I32(12))); break;
    case U_EMR_SETWINDOWORGEX: FDC.SetWindowOrg(PointL(r, 8)); break;
    case U_EMR_SETVIEWPORTEXTEX: FDC.SetViewportExt(QSizeF(r.I32(8), r.I32(12))); break;
    case U_EMR_SETVIEWPORTORGEX: FDC.SetViewportOrg(PointL(r, 8)); break;
    case U_EMR_SCALEVIEWPORTEXTEX: FDC.ScaleViewportExt(r.I32(8), r.I32(12), r.I32(16), r.I32(20)); break;
    case U_EMR_SCALEWINDOWEXTEX: FDC.ScaleWindowExt(r.I32(8), r.I32(12), r.I32(16), r.I32(20)); break;
    case U_EMR_SETMAPMODE: FDC.SetMapMode(r.U32(8)); break;
    case U_EMR_SETWORLDTRANSFORM:
        FDC.SetWorldTransform(QTransform(r.F32(8), r.F32(12), r.F32(16), r.F32(20), r.F32(24), r.F32(28)));
        break;
    case U_EMR_MODIFYWORLDTRANSFORM:
        FDC.ModifyWorldTransform(
            QTransform(r.F32(8), r.F32(12), r.F32(16), r.F32(20), r.F32(24), r.F32(28)), r.U32(32));
        break;

    case U_EMR_SETBKMODE: s.BkMode = r.U32(8); break;
    case U_EMR_SETPOLYFILLMODE: s.PolyFillMode = r.U32(8); break;
    case U_EMR_SETROP2: s.Rop2 = r.U32(8); break;
    case U_EMR_SETTEXTALIGN: s.TextAlign = r.U32(8); break;
    case U_EMR_SETTEXTCOLOR: s.TextColor = ColorRef(r.U32(8)); break;
    case U_EMR_SETBKCOLOR: s.BkColor = ColorRef(r.U32(8)); break;
    case U_EMR_SETARCDIRECTION: s.ArcDirection = r.U32(8); break;
    case U_EMR_SETMITERLIMIT: {
        // Some writers store the limit as a float, others as an integer.
        const uint32_t raw = r.U32(8);
        const double limit = raw > 0xFFFF ? double(r.F32(8)) : double(raw);
        if (std::isfinite(limit) && limit >= 1 && limit <= 1000)
            s.MiterLimit = limit;
        break;
    }

    case U_EMR_SAVEDC: FDC.SaveDC(); break;
    case U_EMR_RESTOREDC: FDC.RestoreDC(r.I32(8)); break;

    case U_EMR_SELECTOBJECT: {
        const uint32_t index = r.U32(8);
        if (index & 0x80000000)
            FDC.SelectStockObject(index & 0x7FFFFFFF);
        else
            FDC.SelectObject(index);
        break;
    }
    case U_EMR_DELETEOBJECT: FDC.DeleteObject(r.U32(8)); break;
    case U_EMR_CREATEPEN: CreatePen(r, false); break;
    case U_EMR_EXTCREATEPEN: CreatePen(r, true); break;
    case U_EMR_CREATEBRUSHINDIRECT:
    case U_EMR_CREATEMONOBRUSH:
    case U_EMR_CREATEDIBPATTERNBRUSHPT: CreateBrush(r, type); break;
    case U_EMR_EXTCREATEFONTINDIRECTW: CreateFont(r); break;
    case U_EMR_CREATEPALETTE:
    case U_EMR_CREATECOLORSPACE:
    case U_EMR_CREATECOLORSPACEW: {
        TGdiObject object;
        object.Kind = type == U_EMR_CREATEPALETTE ? okPalette : okOther;
        FDC.StoreObject(r.U32(8), object);
        break;
    }

    case U_EMR_MOVETOEX: FDC.MoveTo(PointL(r, 8)); break;
    case U_EMR_LINETO: FDC.LineTo(PointL(r, 8)); break;
    case U_EMR_RECTANGLE: FDC.Rectangle(RectL(r, 8)); break;
    case U_EMR_ELLIPSE: FDC.Ellipse(RectL(r, 8)); break;
    case U_EMR_ROUNDRECT: FDC.RoundRect(RectL(r, 8), QSizeF(r.I32(24), r.I32(28))); break;
    case U_EMR_ARC: FDC.Arc(RectL(r, 8), PointL(r, 24), PointL(r, 32), akArc); break;
    case U_EMR_CHORD: FDC.Arc(RectL(r, 8), PointL(r, 24), PointL(r, 32), akChord); break;
    case U_EMR_PIE: FDC.Arc(RectL(r, 8), PointL(r, 24), PointL(r, 32), akPie); break;
    case U_EMR_ARCTO: FDC.ArcTo(RectL(r, 8), PointL(r, 24), PointL(r, 32)); break;
    case U_EMR_ANGLEARC: FDC.AngleArc(PointL(r, 8), r.U32(16), r.F32(20), r.F32(24)); break;
    case U_EMR_SETPIXELV: FDC.SetPixel(PointL(r, 8), ColorRef(r.U32(16))); break;

    case U_EMR_BEGINPATH: FDC.BeginPath(); break;
    case U_EMR_ENDPATH: FDC.EndPath(); break;
    case U_EMR_CLOSEFIGURE: FDC.CloseFigure(); break;
    case U_EMR_FILLPATH: FDC.FillPath(); break;
    case U_EMR_STROKEANDFILLPATH: FDC.StrokeAndFillPath(); break;
    case U_EMR_STROKEPATH: FDC.StrokePath(); break;
    case U_EMR_WIDENPATH: FDC.WidenPath(); break;
    case U_EMR_SELECTCLIPPATH: FDC.SelectClipPath(r.U32(8)); break;
    case U_EMR_ABORTPATH: FDC.AbortPath(); break;

    case U_EMR_EXCLUDECLIPRECT: FDC.ExcludeClipRect(RectL(r, 8)); break;
    case U_EMR_INTERSECTCLIPRECT: FDC.IntersectClipRect(RectL(r, 8)); break;
    case U_EMR_OFFSETCLIPRGN: FDC.OffsetClipRegion(PointL(r, 8)); break;
    case U_EMR_EXTSELECTCLIPRGN: {
        const uint32_t size = r.U32(8);
        if (size == 0) {
            FDC.SelectClipRegion(nullptr, r.U32(12));
        } else {
            const QPainterPath region = Region(r, 16, size);
            FDC.SelectClipRegion(&region, r.U32(12));
        }
        break;
    }
    case U_EMR_FILLRGN:
    case U_EMR_FRAMERGN: {
        const uint32_t index = r.U32(28);
        TBrushInfo brush;
        if (index & 0x80000000) {
            const TBrushInfo saved = s.Brush;
            FDC.SelectStockObject(index & 0x7FFFFFFF);
            brush = s.Brush;
            s.Brush = saved;
        } else if (const TGdiObject* object = FDC.Object(index); object && object->Kind == okBrush) {
            brush = object->Brush;
        } else {
            break;
        }
        if (type == U_EMR_FILLRGN)
            FDC.FillRegion(Region(r, 32, r.U32(24)), brush);
        else
            FDC.FrameRegion(Region(r, 40, r.U32(24)), brush, QSizeF(r.I32(32), r.I32(36)));
        break;
    }
    case U_EMR_PAINTRGN: FDC.FillRegion(Region(r, 28, r.U32(24)), s.Brush); break;
    case U_EMR_INVERTRGN: FDC.InvertRegion(Region(r, 28, r.U32(24))); break;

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

void PlayEnhanced(const QByteArray& data, QPainter& painter, const QRectF& target)
{
    TEmfGeometry g;
    if (!ReadGeometry(data, g))
        return;
    TPlaybackDC dc(painter, g.Frame, target, g.PixelsPerMm);
    TEmfPlayer player(dc);
    WalkRecords(data, [&](const uint8_t* record, uint32_t size, uint32_t type) {
        try {
            return player.Play(TRecordReader(record, size), type);
        } catch (const TBadRecord&) {
            return false;
        }
    });
}

} // namespace metafile
