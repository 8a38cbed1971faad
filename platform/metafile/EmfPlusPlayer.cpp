// SPDX-License-Identifier: GPL-2.0-or-later
// TEmfPlusPlayer: EMF+ records, read through our bounds-checked reader with libUEMF's layouts and
// constants, drawn with QPainter in the device units of the EMF player: the drawing, state and
// clip records; the objects they use are read in EmfPlusObjects.cpp.

#include "EmfPlusPlayer_p.h"
#include "EmfPlusRead_p.h"

#include "MetafilePlayer_p.h"

#include <QGlyphRun>
#include <QRawFont>
#include <QtMath>
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>

extern "C" {
#include <upmf.h>
}

namespace metafile {

namespace {

constexpr uint64_t HeaderSize = sizeof(U_PMF_CMN_HDR);
// Saved states and containers kept; deeper ones are ignored, and so are their restores.
constexpr size_t MaxSavedStates = 4096;
// Flags of the drawing records.
constexpr uint16_t FlagS = U_PPF_B;  // the brush is a colour
constexpr uint16_t FlagC = U_PPF_C;  // 16-bit integer coordinates
constexpr uint16_t FlagP = U_PPF_P;  // relative coordinates
constexpr uint16_t FlagClosed = U_PPF_D; // DrawLines: close the figure
constexpr uint16_t FlagWinding = U_PPF_F; // FillClosedCurve: winding fill

// The Bézier segments of a cardinal spline through the points, as GDI+ draws curves.
QPainterPath Curve(const QPolygonF& p, double tension, bool closed, qsizetype first = 0, qsizetype segments = -1)
{
    QPainterPath path;
    const qsizetype n = p.size();
    if (n < 2)
        return path;
    const double t = tension / 3;
    auto at = [&](qsizetype i) {
        if (closed)
            return p[((i % n) + n) % n];
        return p[std::clamp<qsizetype>(i, 0, n - 1)];
    };
    const qsizetype total = closed ? n : n - 1;
    if (segments < 0 || first + segments > total)
        segments = total - first;
    if (first < 0 || segments <= 0)
        return path;
    path.moveTo(at(first));
    for (qsizetype i = first; i < first + segments; ++i) {
        const QPointF c1 = at(i) + (at(i + 1) - at(i - 1)) * t;
        const QPointF c2 = at(i + 1) - (at(i + 2) - at(i)) * t;
        path.cubicTo(c1, c2, at(i + 1));
    }
    if (closed)
        path.closeSubpath();
    return path;
}

QPainterPath Polygon(const QPolygonF& points, bool close)
{
    QPainterPath path;
    if (points.isEmpty())
        return path;
    path.addPolygon(points);
    if (close)
        path.closeSubpath();
    return path;
}

// An arc of the ellipse in the box; GDI+ angles run clockwise on the page, Qt's the other way.
QPainterPath Arc(const QRectF& box, double start, double sweep, bool pie)
{
    QPainterPath path;
    if (!(box.width() > 0 && box.height() > 0))
        return path;
    if (pie)
        path.moveTo(box.center());
    else
        path.arcMoveTo(box, -start);
    path.arcTo(box, -start, -std::clamp(sweep, -360.0, 360.0));
    if (pie)
        path.closeSubpath();
    return path;
}

// The figures of a path, each a path of its own.
std::vector<QPainterPath> Figures(const QPainterPath& path)
{
    std::vector<QPainterPath> figures;
    const int n = path.elementCount();
    for (int i = 0; i < n; ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isMoveTo() || figures.empty()) {
            figures.emplace_back();
            figures.back().moveTo(e);
        } else if (e.isLineTo()) {
            figures.back().lineTo(e);
        } else if (e.isCurveTo() && i + 2 < n) {
            figures.back().cubicTo(e, path.elementAt(i + 1), path.elementAt(i + 2));
            i += 2;
        }
    }
    return figures;
}

// An end of an open figure: its point, the way on from it (a unit vector), and whether a straight
// segment leads to it, so that the figure can stop short there.
struct TFigureEnd {
    int Index;
    QPointF At;
    QPointF Outward;
    bool Straight;
};

// The end of the figure at element `index` (0 or the last), found from the nearest other point;
// none for a figure of one point.
std::optional<TFigureEnd> EndOf(const QPainterPath& figure, int index)
{
    const int n = figure.elementCount();
    const int step = index == 0 ? 1 : -1;
    const QPointF at = figure.elementAt(index);
    for (int i = index + step; i >= 0 && i < n; i += step) {
        const QPointF other = figure.elementAt(i);
        const QPointF d = at - other;
        const double length = std::hypot(d.x(), d.y());
        if (length > 0 && std::isfinite(length)) {
            const bool straight = i == index + step && figure.elementAt(index == 0 ? 1 : index).isLineTo();
            return TFigureEnd { index, at, d / length, straight };
        }
    }
    return std::nullopt;
}

// The cap's own units at the end: one unit is `size` world units, the y axis points on along
// the line, the x axis across it.
QTransform CapFrame(const TFigureEnd& end, double size)
{
    const QPointF d = end.Outward * size, n(d.y(), -d.x());
    return QTransform(n.x(), n.y(), d.x(), d.y(), end.At.x(), end.At.y());
}

QPainterPath PolygonPath(std::initializer_list<QPointF> points)
{
    QPainterPath path;
    path.addPolygon(QPolygonF(points));
    path.closeSubpath();
    return path;
}

QPainterPath RectsPath(TCursor& c, uint32_t count, bool compressed)
{
    c.Need(count, compressed ? 8 : 16);
    QPainterPath path;
    for (uint32_t i = 0; i < count; ++i)
        path.addRect(c.Rect(compressed));
    return path;
}

} // namespace

TEmfPlusPlayer::TEmfPlusPlayer(TPlaybackDC& dc, uint64_t fileSize, TNesting& nesting)
    : FDC(dc)
    , FFileSize(fileSize)
    , FNesting(nesting)
{
}

TEmfPlusPlayer::~TEmfPlusPlayer() = default;

void TEmfPlusPlayer::PlayComment(const uint8_t* data, uint64_t size)
{
    uint64_t at = 0;
    while (size - at >= HeaderSize) {
        const char* record = reinterpret_cast<const char*>(data + at);
        U_PMF_CMN_HDR header;
        // libUEMF reads the common header; the record's size must then fit the comment.
        if (!U_PMF_CMN_HDR_get(&record, &header))
            return;
        if (header.Size < HeaderSize || header.Size % 4 != 0 || header.Size > size - at
            || header.DataSize > header.Size - HeaderSize)
            return;
        const TRecordReader r(data + at + HeaderSize, header.DataSize);
        const uint16_t type = header.Type;
        if ((type & U_PMR_RECFLAG) == U_PMR_RECFLAG) {
            // Any EMF+ record but GetDC itself ends the GDI records' turn.
            FAfterGetDC = false;
            try {
                Play(r, uint16_t(type & ~U_PMR_RECFLAG), header.Flags);
            } catch (const TBadRecord&) {
                // Its fields do not fit it; the records after it are still in step.
            }
        }
        at += header.Size;
    }
}

double TEmfPlusPlayer::UnitToPixels(uint32_t unit, bool vertical) const
{
    const double dpi = vertical ? FDpi.height() : FDpi.width();
    switch (unit) {
    case U_UT_Display: return dpi / 96;
    case U_UT_Point: return dpi / 72;
    case U_UT_Inch: return dpi;
    case U_UT_Document: return dpi / 300;
    case U_UT_Millimeter: return dpi / 25.4;
    default: return 1; // world and pixel
    }
}

QTransform TEmfPlusPlayer::PageTransform() const
{
    return QTransform::fromScale(FState.PageScale * UnitToPixels(FState.PageUnit),
        FState.PageScale * UnitToPixels(FState.PageUnit, true));
}

double TEmfPlusPlayer::WorldLength(double length, uint32_t unit) const
{
    if (unit == U_UT_World)
        return length;
    // Lengths in a fixed unit are in that unit on the page, whatever the world transform.
    const double page = Scale(PageTransform());
    return page > 0 ? length * UnitToPixels(unit) / page : length;
}

const TEmfPlusPlayer::TObject* TEmfPlusPlayer::Object(uint32_t id, TObjectKind kind) const
{
    if (id >= FObjects.size() || FObjects[id].Kind != kind)
        return nullptr;
    return &FObjects[id];
}

bool TEmfPlusPlayer::FillBrush(uint16_t flags, uint32_t brushId, TBrush& brush) const
{
    if (flags & FlagS) {
        brush = TBrush { QBrush(Argb(brushId)), false, nullptr };
        return true;
    }
    const TObject* object = Object(brushId, pkBrush);
    if (!object)
        return false;
    brush = object->Brush;
    return true;
}

// ---- Drawing ----

void TEmfPlusPlayer::Fill(const QPainterPath& world, const TBrush& brush)
{
    if (world.isEmpty())
        return;
    if (brush.Path && FillPathGradient(world, *brush.Path))
        return;
    const QTransform toDevice = ToDevice();
    const auto mode = FState.Copy ? QPainter::CompositionMode_Source : QPainter::CompositionMode_SourceOver;
    if (brush.Hatch) {
        // A hatch's pixels are those of the target, whatever the scale: its brush undoes it,
        // from the rendering origin.
        QBrush pattern = brush.Fill;
        const QTransform toTarget = toDevice * FDC.DeviceToTarget();
        const QTransform linear(toTarget.m11(), toTarget.m12(), toTarget.m21(), toTarget.m22(), 0, 0);
        if (linear.isInvertible())
            pattern.setTransform(QTransform::fromTranslate(FState.Origin.x(), FState.Origin.y()) * linear.inverted());
        FDC.RenderDevicePath(world, toDevice, Qt::NoPen, pattern, mode, FState.Antialias);
        return;
    }
    FDC.RenderDevicePath(world, toDevice, Qt::NoPen, brush.Fill, mode, FState.Antialias);
}

// The path gradient is drawn into an image of the filled area's target pixels (at most 1024 a
// side), each pixel's colour found in the triangle of the centre and the boundary's edge whose
// angle it lies in, and the shape is filled with that image. False when the pixels that path
// gradients may fill in one playing are spent: the radial gradient stands in for the rest.
bool TEmfPlusPlayer::FillPathGradient(const QPainterPath& world, const TPathGradient& g)
{
    const QTransform toDevice = ToDevice();
    const QTransform toTarget = toDevice * FDC.DeviceToTarget();
    const QRectF area = toTarget.mapRect(world.controlPointRect()).intersected(FDC.Target().normalized());
    bool invertible = false;
    const QTransform targetToBrush = (g.Matrix * toTarget).inverted(&invertible);
    if (area.isEmpty() || !invertible || !IsFinite(targetToBrush))
        return true;
    const double scale = std::min(1.0, 1024.0 / std::max(area.width(), area.height()));
    const QSize size(std::max(1, int(std::ceil(area.width() * scale))), std::max(1, int(std::ceil(area.height() * scale))));
    const uint64_t pixels = uint64_t(size.width()) * uint64_t(size.height());
    if (pixels > FGradientPixelsLeft)
        return false;
    FGradientPixelsLeft -= pixels;
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return true;
    // The boundary's points by their angle around the centre.
    const qsizetype n = g.Boundary.size();
    std::vector<std::pair<double, qsizetype>> byAngle;
    for (qsizetype i = 0; i < n; ++i) {
        const QPointF d = g.Boundary[i] - g.Center;
        byAngle.emplace_back(std::atan2(d.y(), d.x()), i);
    }
    std::sort(byAngle.begin(), byAngle.end());
    auto colorOf = [&](qsizetype i) {
        if (g.Colors.empty())
            return g.CenterColor;
        return g.Colors[size_t(std::min<qsizetype>(i, qsizetype(g.Colors.size()) - 1))];
    };
    auto fromStops = [&](double t) {
        const QGradientStops& stops = g.Stops;
        if (stops.isEmpty())
            return g.CenterColor;
        if (t <= stops.first().first)
            return stops.first().second;
        for (qsizetype k = 1; k < stops.size(); ++k)
            if (t <= stops[k].first) {
                const double span = stops[k].first - stops[k - 1].first;
                return Mix(stops[k - 1].second, stops[k].second, span > 0 ? (t - stops[k - 1].first) / span : 1);
            }
        return stops.last().second;
    };
    for (int y = 0; y < size.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const QPointF q = targetToBrush.map(area.topLeft() + QPointF(x + 0.5, y + 0.5) / scale) - g.Center;
            const double angle = std::atan2(q.y(), q.x());
            auto next = std::upper_bound(byAngle.begin(), byAngle.end(), std::make_pair(angle, qsizetype(n)));
            const auto& b = next == byAngle.end() ? byAngle.front() : *next;
            const auto& a = next == byAngle.begin() ? byAngle.back() : *(next - 1);
            // q = u (A - centre) + v (B - centre), in the triangle of the centre, A and B.
            const QPointF da = g.Boundary[a.second] - g.Center, db = g.Boundary[b.second] - g.Center;
            const double det = da.x() * db.y() - da.y() * db.x();
            double u = 0, v = 0;
            if (std::abs(det) > 1e-12) {
                u = (q.x() * db.y() - q.y() * db.x()) / det;
                v = (da.x() * q.y() - da.y() * q.x()) / det;
            }
            u = std::max(0.0, u), v = std::max(0.0, v);
            if (u + v > 1) {
                const double sum = u + v;
                u /= sum, v /= sum;
            }
            const double t = u + v; // 0 at the centre, 1 on the boundary
            QColor color;
            if (g.Blend) {
                color = fromStops(t);
            } else {
                const QColor edge = t > 0 ? Mix(colorOf(a.second), colorOf(b.second), v / t) : colorOf(a.second);
                color = Mix(g.CenterColor, edge, t);
            }
            line[x] = qPremultiply(color.rgba());
        }
    }
    // The image's pixels lie on the target; the brush works in world units.
    QBrush fill(image);
    bool ok = false;
    const QTransform targetToWorld = toTarget.inverted(&ok);
    if (!ok)
        return true;
    fill.setTransform(QTransform::fromScale(1 / scale, 1 / scale) * QTransform::fromTranslate(area.x(), area.y()) * targetToWorld);
    FDC.RenderDevicePath(world, toDevice, Qt::NoPen, fill,
        FState.Copy ? QPainter::CompositionMode_Source : QPainter::CompositionMode_SourceOver, FState.Antialias);
    return true;
}

void TEmfPlusPlayer::Stroke(const QPainterPath& world, uint32_t penId)
{
    const TObject* object = Object(penId, pkPen);
    if (!object || world.isEmpty())
        return;
    const TPen& info = object->Pen;
    QPen pen = info.Pen;
    const QTransform toDevice = ToDevice();
    const double width = WorldLength(info.Width, info.Unit);
    // A pen thinner than a device pixel draws one pixel wide, as GDI+ draws it.
    if (!(width * Scale(toDevice) >= 1.0)) {
        pen.setCosmetic(true);
        pen.setWidthF(1.0);
    } else {
        pen.setWidthF(std::min(width, 32767.0));
    }
    QPainterPath open = world;
    open.setFillRule(Qt::WindingFill);
    // Qt draws a flat, square or round cap when it is the same at both ends.
    const auto plain = [](const TLineCap& cap) { return cap.Type == U_LCT_NoAnchor ? U_LCT_Flat : cap.Type; };
    const int32_t start = plain(info.Start), end = plain(info.End);
    if (start == end && (start == U_LCT_Flat || start == U_LCT_Square || start == U_LCT_Round)) {
        FDC.RenderDevicePath(open, toDevice, pen, Qt::NoBrush,
            FState.Copy ? QPainter::CompositionMode_Source : QPainter::CompositionMode_SourceOver, FState.Antialias);
        return;
    }
    const double scale = Scale(toDevice);
    StrokeWithCaps(open, info, pen, pen.isCosmetic() && scale > 0 ? 1 / scale : width);
}

// The caps of GDI+: a square, round or triangle cap half a pen width on past the end, an anchor
// (square, round, diamond or arrow) two pen widths across over it, or a custom cap's shapes in pen
// widths. Anchors are sized as for a pen of at least two device pixels, so that a thin line's
// arrow shows. Where the cap stands in for the line's end (an arrow), a straight end stops
// short under it.
void TEmfPlusPlayer::StrokeWithCaps(const QPainterPath& world, const TPen& info, const QPen& pen, double width)
{
    const QTransform toDevice = ToDevice();
    const double scale = Scale(toDevice);
    const double anchor = scale > 0 ? std::max(width, 2 / scale) : width;
    QPainterPath body, fills, outlines;
    body.setFillRule(Qt::WindingFill);
    fills.setFillRule(Qt::WindingFill);
    for (QPainterPath& figure : Figures(world)) {
        const int last = figure.elementCount() - 1;
        const std::optional<TFigureEnd> first = EndOf(figure, 0), final = EndOf(figure, last);
        if (!first || !final || (last > 1 && first->At == final->At)) {
            body.addPath(figure); // a point, or a closed figure: no ends
            continue;
        }
        for (const auto& [end, cap] : { std::pair(*first, &info.Start), std::pair(*final, &info.End) }) {
            double inset = 0;
            switch (cap->Type) {
            case U_LCT_Square: fills.addPath(CapFrame(end, width).map(PolygonPath({ { -0.5, 0 }, { -0.5, 0.5 }, { 0.5, 0.5 }, { 0.5, 0 } }))); break;
            case U_LCT_Round: fills.addEllipse(end.At, width / 2, width / 2); break;
            case U_LCT_Triangle: fills.addPath(CapFrame(end, width).map(PolygonPath({ { -0.5, 0 }, { 0, 0.5 }, { 0.5, 0 } }))); break;
            case U_LCT_SquareAnchor: fills.addPath(CapFrame(end, anchor).map(PolygonPath({ { -1, -1 }, { -1, 1 }, { 1, 1 }, { 1, -1 } }))); break;
            case U_LCT_RoundAnchor: fills.addEllipse(end.At, anchor, anchor); break;
            case U_LCT_DiamondAnchor: fills.addPath(CapFrame(end, anchor).map(PolygonPath({ { 0, 1 }, { 1, 0 }, { 0, -1 }, { -1, 0 } }))); break;
            case U_LCT_ArrowAnchor:
                fills.addPath(CapFrame(end, anchor).map(PolygonPath({ { 0, 0 }, { -1, -2 }, { 1, -2 } })));
                inset = anchor; // where the arrow is as wide as the line
                break;
            case U_LCT_Custom:
                fills.addPath(CapFrame(end, width).map(cap->Fill));
                outlines.addPath(CapFrame(end, width).map(cap->Line));
                inset = cap->Inset * width;
                break;
            default: break; // flat, and no anchor
            }
            // The line stops short along its straight end segment, never past its other end.
            if (inset > 0 && end.Straight) {
                const QPointF next = figure.elementAt(end.Index == 0 ? 1 : end.Index - 1);
                const double room = std::hypot(end.At.x() - next.x(), end.At.y() - next.y());
                const QPointF stop = end.At - end.Outward * std::min(inset, room);
                figure.setElementPositionAt(end.Index, stop.x(), stop.y());
            }
        }
        body.addPath(figure);
    }
    const auto mode = FState.Copy ? QPainter::CompositionMode_Source : QPainter::CompositionMode_SourceOver;
    QPen flat = pen;
    flat.setCapStyle(Qt::FlatCap);
    FDC.RenderDevicePath(body, toDevice, flat, Qt::NoBrush, mode, FState.Antialias);
    FDC.RenderDevicePath(fills, toDevice, Qt::NoPen, pen.brush(), mode, FState.Antialias);
    flat.setStyle(Qt::SolidLine);
    flat.setJoinStyle(Qt::MiterJoin);
    FDC.RenderDevicePath(outlines, toDevice, flat, Qt::NoBrush, mode, FState.Antialias);
}

void TEmfPlusPlayer::DrawImage(const TImage& image, const QRectF& src, const QTransform& srcToWorld)
{
    const QTransform toDevice = srcToWorld * ToDevice();
    if (!image.Bitmap.isNull()) {
        const QRectF visible = src.normalized().intersected(QRectF(image.Bitmap.rect()));
        if (visible.isEmpty())
            return;
        QPainter* painter = FDC.BeginDeviceDrawing(toDevice, visible,
            FState.Copy ? QPainter::CompositionMode_Source : QPainter::CompositionMode_SourceOver, FState.Antialias);
        if (!painter)
            return;
        painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter->drawImage(visible.topLeft(), image.Bitmap, visible);
        return;
    }
    // A metafile fills the source rectangle, taken as its whole picture, clipped to it.
    QPainter* painter = FDC.BeginDeviceDrawing(toDevice, src.normalized(), QPainter::CompositionMode_SourceOver, true);
    if (!painter || src.isEmpty())
        return;
    painter->save();
    painter->setClipRect(src.normalized(), Qt::IntersectClip);
    PlayNested(image.Metafile, *painter, src, FNesting);
    painter->restore();
}

// The font of a text record at a size of whole target pixels, and the scale that takes those
// pixels back to world units.
struct TTextFont {
    QFont Font;
    double WorldPerPixel = 1;
};

static std::optional<TTextFont> MakeFont(const TEmfPlusPlayer::TFontInfo& info, double emWorld, double targetScale)
{
    const double em = emWorld * targetScale;
    if (!(emWorld > 0) || !std::isfinite(em) || em > 1e5)
        return std::nullopt;
    TTextFont text;
    const int pixels = std::clamp(int(std::lround(em)), 1, 4096);
    text.Font.setFamily(info.Family.isEmpty() ? QStringLiteral("Sans Serif") : info.Family);
    text.Font.setPixelSize(pixels);
    text.Font.setBold(info.Style & U_FS_Bold);
    text.Font.setItalic(info.Style & U_FS_Italic);
    text.Font.setUnderline(info.Style & U_FS_Underline);
    text.Font.setStrikeOut(info.Style & U_FS_Strikeout);
    text.WorldPerPixel = emWorld / pixels;
    return text;
}

void TEmfPlusPlayer::DrawString(const TRecordReader& r, uint16_t flags)
{
    TCursor c(r, 0);
    const uint32_t brushId = c.U32(), formatId = c.U32(), length = c.U32();
    const QRectF layout = c.RectF();
    c.Need(length, 2);
    QString text;
    text.reserve(qsizetype(length));
    for (uint32_t i = 0; i < length; ++i)
        text.append(QChar(c.U16()));
    const TObject* font = Object(flags & 0xFF, pkFont);
    TBrush brush;
    if (!font || !FillBrush(flags, brushId, brush) || text.isEmpty())
        return;
    TStringFormat format;
    if (const TObject* f = Object(formatId, pkStringFormat))
        format = f->Format;
    const QTransform toDevice = ToDevice();
    const auto made = MakeFont(
        font->Font, WorldLength(font->Font.EmSize, font->Font.Unit), Scale(toDevice) * FDC.DeviceToTargetScale());
    if (!made)
        return;
    // Drawn in font pixels: the world scaled down so that the font's pixel size is its em size.
    const double k = made->WorldPerPixel;
    const QTransform textToDevice = QTransform::fromScale(k, k) * toDevice;
    const QRectF box(layout.x() / k, layout.y() / k, layout.width() / k, layout.height() / k);
    int qtFlags = 0;
    const bool rtl = format.Flags & U_SF_DirectionRightToLeft;
    switch (format.Alignment) {
    case U_SA_Center: qtFlags |= Qt::AlignHCenter; break;
    case U_SA_Far: qtFlags |= rtl ? Qt::AlignLeft : Qt::AlignRight; break;
    default: qtFlags |= rtl ? Qt::AlignRight : Qt::AlignLeft; break;
    }
    switch (format.LineAlign) {
    case U_SA_Center: qtFlags |= Qt::AlignVCenter; break;
    case U_SA_Far: qtFlags |= Qt::AlignBottom; break;
    default: qtFlags |= Qt::AlignTop; break;
    }
    QRectF area = box;
    const bool unbounded = !(box.width() > 0 && box.height() > 0);
    if (unbounded) {
        // A point, not a box: the text is placed against it as the alignments say.
        const double big = 1e5;
        const double x = (qtFlags & Qt::AlignHCenter) ? box.x() - big / 2 : (qtFlags & Qt::AlignRight) ? box.x() - big : box.x();
        const double y = (qtFlags & Qt::AlignVCenter) ? box.y() - big / 2 : (qtFlags & Qt::AlignBottom) ? box.y() - big : box.y();
        area = QRectF(x, y, big, big);
    } else if (!(format.Flags & U_SF_NoWrap)) {
        qtFlags |= Qt::TextWordWrap;
    }
    QPainter* painter = FDC.BeginDeviceDrawing(textToDevice, unbounded ? QRectF(box.topLeft(), QSizeF(1, 1)) : box,
        QPainter::CompositionMode_SourceOver, FState.TextAntialias);
    if (!painter)
        return;
    painter->save();
    painter->setRenderHint(QPainter::TextAntialiasing, FState.TextAntialias);
    if (!unbounded && !(format.Flags & U_SF_NoClip))
        painter->setClipRect(box, Qt::IntersectClip);
    QBrush fill = brush.Fill;
    if (fill.style() != Qt::SolidPattern)
        fill.setTransform(fill.transform() * QTransform::fromScale(1 / k, 1 / k));
    painter->setPen(QPen(fill, 0));
    painter->setFont(made->Font);
    painter->drawText(area, qtFlags, text);
    painter->restore();
}

void TEmfPlusPlayer::DrawDriverString(const TRecordReader& r, uint16_t flags)
{
    TCursor c(r, 0);
    const uint32_t brushId = c.U32(), options = c.U32(), hasMatrix = c.U32(), count = c.U32();
    c.Need(count, 2 + 8);
    QString characters;
    QList<quint32> glyphs;
    for (uint32_t i = 0; i < count; ++i) {
        const uint16_t g = c.U16();
        glyphs.append(g);
        characters.append(QChar(g));
    }
    QPolygonF positions;
    for (uint32_t i = 0; i < count; ++i)
        positions.append(c.PointF());
    QTransform matrix;
    if (hasMatrix)
        matrix = c.Matrix();
    const TObject* font = Object(flags & 0xFF, pkFont);
    TBrush brush;
    if (!font || !FillBrush(flags, brushId, brush) || count == 0 || !IsFinite(matrix))
        return;
    const QTransform toDevice = matrix * ToDevice();
    const auto made = MakeFont(
        font->Font, WorldLength(font->Font.EmSize, font->Font.Unit), Scale(toDevice) * FDC.DeviceToTargetScale());
    if (!made)
        return;
    const double k = made->WorldPerPixel;
    QPolygonF at;
    for (const QPointF& p : positions)
        at.append(p / k);
    QPainter* painter = FDC.BeginDeviceDrawing(QTransform::fromScale(k, k) * toDevice, at.boundingRect().adjusted(-1, -1, 1, 1),
        QPainter::CompositionMode_SourceOver, FState.TextAntialias);
    if (!painter)
        return;
    painter->save();
    painter->setRenderHint(QPainter::TextAntialiasing, FState.TextAntialias);
    painter->setPen(QPen(brush.Fill.color()));
    painter->setFont(made->Font);
    if (options & U_DSO_CmapLookup) {
        if (options & U_DSO_RealizedAdvance) {
            painter->drawText(at.first(), characters);
        } else {
            for (uint32_t i = 0; i < count; ++i)
                painter->drawText(at[i], QString(characters[i]));
        }
    } else {
        const QRawFont raw = QRawFont::fromFont(made->Font);
        if (raw.isValid()) {
            QGlyphRun run;
            run.setRawFont(raw);
            run.setGlyphIndexes(glyphs);
            if (options & U_DSO_RealizedAdvance) {
                const QList<QPointF> advances = raw.advancesForGlyphIndexes(glyphs);
                QPointF pen = at.first();
                for (qsizetype i = 0; i < glyphs.size(); ++i) {
                    at[i] = pen;
                    pen += i < advances.size() ? advances[i] : QPointF();
                }
            }
            run.setPositions(at);
            painter->drawGlyphRun(QPointF(0, 0), run);
        }
    }
    painter->restore();
}

// ---- State ----

QPainterPath TEmfPlusPlayer::Universe() const
{
    const QRectF frame = FDC.DeviceFrame().normalized();
    const double margin = 10 * std::max(frame.width(), frame.height()) + 1e4;
    QPainterPath universe;
    universe.addRect(frame.adjusted(-margin, -margin, margin, margin));
    return universe;
}

void TEmfPlusPlayer::SetClip(const QPainterPath& device, uint32_t mode)
{
    const QPainterPath current = FState.HasClip ? FState.Clip : Universe();
    QPainterPath clip;
    switch (mode) {
    case U_CM_Replace: clip = device; break;
    case U_CM_Intersect: clip = current.intersected(device); break;
    case U_CM_Union: clip = current.united(device); break;
    case U_CM_XOR: clip = current.united(device).subtracted(current.intersected(device)); break;
    case U_CM_Exclude: clip = current.subtracted(device); break;
    case U_CM_Complement: clip = device.subtracted(current); break;
    default: return;
    }
    FState.HasClip = true;
    FState.Clip = clip;
    FDC.SetDeviceClip(&FState.Clip);
}

void TEmfPlusPlayer::Restore(uint32_t id)
{
    for (size_t i = FSaved.size(); i-- > 0;)
        if (FSaved[i].Id == id) {
            FState = FSaved[i].State;
            FSaved.resize(i);
            FDC.SetDeviceClip(FState.HasClip ? &FState.Clip : nullptr);
            return;
        }
}

void TEmfPlusPlayer::Play(const TRecordReader& r, uint16_t type, uint16_t flags)
{
    switch (type) {
    case U_PMR_HEADER: {
        TCursor c(r, 0);
        c.U32(); // version
        c.U32(); // flags: the reference device
        const uint32_t dpiX = c.U32(), dpiY = c.U32();
        FHeaderSeen = true;
        FDual = flags & U_PPF_DM;
        if (dpiX >= 1 && dpiX <= 100000 && dpiY >= 1 && dpiY <= 100000)
            FDpi = QSizeF(dpiX, dpiY);
        break;
    }
    case U_PMR_GETDC: FAfterGetDC = true; break;
    case U_PMR_OBJECT: PlayObject(r, flags); break;

    case U_PMR_CLEAR: {
        QPainterPath all;
        all.addRect(FDC.DeviceFrame());
        FDC.RenderDevicePath(all, QTransform(), Qt::NoPen, QBrush(Argb(r.U32(0))), QPainter::CompositionMode_Source,
            false);
        break;
    }
    case U_PMR_FILLRECTS: {
        TCursor c(r, 0);
        const uint32_t brushId = c.U32(), count = c.U32();
        const QPainterPath rects = RectsPath(c, count, flags & FlagC);
        TBrush brush;
        if (FillBrush(flags, brushId, brush))
            Fill(rects, brush);
        break;
    }
    case U_PMR_DRAWRECTS: {
        TCursor c(r, 0);
        const uint32_t count = c.U32();
        Stroke(RectsPath(c, count, flags & FlagC), flags & 0xFF);
        break;
    }
    case U_PMR_FILLPOLYGON: {
        TCursor c(r, 0);
        const uint32_t brushId = c.U32(), count = c.U32();
        const QPolygonF points = ReadPoints(c, count, flags & FlagC, flags & FlagP);
        TBrush brush;
        if (FillBrush(flags, brushId, brush))
            Fill(Polygon(points, true), brush);
        break;
    }
    case U_PMR_DRAWLINES: {
        TCursor c(r, 0);
        const uint32_t count = c.U32();
        Stroke(Polygon(ReadPoints(c, count, flags & FlagC, flags & FlagP), flags & FlagClosed), flags & 0xFF);
        break;
    }
    case U_PMR_FILLELLIPSE:
    case U_PMR_FILLPIE: {
        TCursor c(r, 0);
        const uint32_t brushId = c.U32();
        double start = 0, sweep = 360;
        if (type == U_PMR_FILLPIE)
            start = c.F32(), sweep = c.F32();
        const QRectF box = c.Rect(flags & FlagC).normalized();
        QPainterPath path;
        if (type == U_PMR_FILLELLIPSE)
            path.addEllipse(box);
        else
            path = Arc(box, start, sweep, true);
        TBrush brush;
        if (FillBrush(flags, brushId, brush))
            Fill(path, brush);
        break;
    }
    case U_PMR_DRAWELLIPSE: {
        TCursor c(r, 0);
        QPainterPath path;
        path.addEllipse(c.Rect(flags & FlagC).normalized());
        Stroke(path, flags & 0xFF);
        break;
    }
    case U_PMR_DRAWPIE:
    case U_PMR_DRAWARC: {
        TCursor c(r, 0);
        const double start = c.F32(), sweep = c.F32();
        Stroke(Arc(c.Rect(flags & FlagC).normalized(), start, sweep, type == U_PMR_DRAWPIE), flags & 0xFF);
        break;
    }
    case U_PMR_FILLREGION:
    case U_PMR_FILLPATH: {
        const TObject* shape = Object(flags & 0xFF, type == U_PMR_FILLPATH ? pkPath : pkRegion);
        TBrush brush;
        if (shape && FillBrush(flags, r.U32(0), brush))
            Fill(shape->Path, brush);
        break;
    }
    case U_PMR_DRAWPATH:
        if (const TObject* shape = Object(flags & 0xFF, pkPath))
            Stroke(shape->Path, r.U32(0));
        break;
    case U_PMR_FILLCLOSEDCURVE: {
        TCursor c(r, 0);
        const uint32_t brushId = c.U32();
        const double tension = c.F32();
        const uint32_t count = c.U32();
        QPainterPath path = Curve(ReadPoints(c, count, flags & FlagC, flags & FlagP), tension, true);
        path.setFillRule(flags & FlagWinding ? Qt::WindingFill : Qt::OddEvenFill);
        TBrush brush;
        if (FillBrush(flags, brushId, brush))
            Fill(path, brush);
        break;
    }
    case U_PMR_DRAWCLOSEDCURVE: {
        TCursor c(r, 0);
        const double tension = c.F32();
        const uint32_t count = c.U32();
        Stroke(Curve(ReadPoints(c, count, flags & FlagC, flags & FlagP), tension, true), flags & 0xFF);
        break;
    }
    case U_PMR_DRAWCURVE: {
        TCursor c(r, 0);
        const double tension = c.F32();
        const uint32_t offset = c.U32(), segments = c.U32(), count = c.U32();
        const QPolygonF points = ReadPoints(c, count, flags & FlagC, false);
        if (offset < count && segments < count)
            Stroke(Curve(points, tension, false, offset, segments), flags & 0xFF);
        break;
    }
    case U_PMR_DRAWBEZIERS: {
        TCursor c(r, 0);
        const uint32_t count = c.U32();
        const QPolygonF p = ReadPoints(c, count, flags & FlagC, flags & FlagP);
        QPainterPath path;
        if (!p.isEmpty())
            path.moveTo(p[0]);
        for (qsizetype i = 1; i + 2 < p.size(); i += 3)
            path.cubicTo(p[i], p[i + 1], p[i + 2]);
        Stroke(path, flags & 0xFF);
        break;
    }
    case U_PMR_DRAWIMAGE:
    case U_PMR_DRAWIMAGEPOINTS: {
        TCursor c(r, 0);
        c.U32(); // image attributes
        const int32_t unit = c.I32();
        const QRectF src = c.RectF();
        const TObject* image = Object(flags & 0xFF, pkImage);
        if (!image || !(src.width() != 0 && src.height() != 0))
            break;
        // The source in the image's pixels.
        const double toPixels = unit == U_UT_Pixel || unit == U_UT_World ? 1.0 : UnitToPixels(uint32_t(unit)) * 96 / FDpi.width();
        const QRectF pixels(src.x() * toPixels, src.y() * toPixels, src.width() * toPixels, src.height() * toPixels);
        QTransform srcToWorld;
        if (type == U_PMR_DRAWIMAGE) {
            const QRectF dst = c.Rect(flags & FlagC);
            srcToWorld = QTransform(dst.width() / pixels.width(), 0, 0, dst.height() / pixels.height(),
                dst.x() - pixels.x() * dst.width() / pixels.width(), dst.y() - pixels.y() * dst.height() / pixels.height());
        } else {
            const uint32_t count = c.U32();
            if (count != 3)
                break;
            const QPolygonF p = ReadPoints(c, count, flags & FlagC, flags & FlagP);
            // The source's corners go to the upper-left, upper-right and lower-left points.
            const double w = pixels.width(), h = pixels.height();
            const QTransform unitSquare = QTransform::fromTranslate(-pixels.x(), -pixels.y()) * QTransform::fromScale(1 / w, 1 / h);
            const QTransform square((p[1].x() - p[0].x()), (p[1].y() - p[0].y()), (p[2].x() - p[0].x()), (p[2].y() - p[0].y()),
                p[0].x(), p[0].y());
            srcToWorld = unitSquare * square;
        }
        if (IsFinite(srcToWorld))
            DrawImage(*image->Image, pixels, srcToWorld);
        break;
    }
    case U_PMR_DRAWSTRING: DrawString(r, flags); break;
    case U_PMR_DRAWDRIVERSTRING: DrawDriverString(r, flags); break;

    case U_PMR_SETRENDERINGORIGIN: FState.Origin = QPoint(r.I32(0), r.I32(4)); break;
    case U_PMR_SETANTIALIASMODE: FState.Antialias = flags & U_PPF_AA; break;
    case U_PMR_SETTEXTRENDERINGHINT: {
        const uint16_t hint = flags & 0xFF;
        FState.TextAntialias = hint != U_TRH_SingleBitPerPixelGridFit && hint != U_TRH_SingleBitPerPixel;
        break;
    }
    case U_PMR_SETCOMPOSITINGMODE: FState.Copy = (flags & 0xFF) == U_CMS_Copy; break;

    case U_PMR_SAVE:
    case U_PMR_BEGINCONTAINER:
    case U_PMR_BEGINCONTAINERNOPARAMS: {
        TCursor c(r, 0);
        QTransform inner;
        if (type == U_PMR_BEGINCONTAINER) {
            // The source rectangle, in the flags' unit, is drawn into the destination.
            const QRectF dst = c.RectF(), src = c.RectF();
            const double unit = UnitToPixels(flags >> 8 & 0xFF) / std::max(1e-9, Scale(PageTransform()));
            if (src.width() != 0 && src.height() != 0) {
                const double sx = dst.width() / src.width(), sy = dst.height() / src.height();
                inner = QTransform(sx, 0, 0, sy, dst.x() - src.x() * sx, dst.y() - src.y() * sy)
                    * QTransform::fromScale(unit, unit);
            }
        }
        const uint32_t id = c.U32();
        if (FSaved.size() < MaxSavedStates)
            FSaved.push_back({ id, FState });
        if (IsFinite(inner))
            FState.World = inner * FState.World;
        break;
    }
    case U_PMR_RESTORE:
    case U_PMR_ENDCONTAINER: Restore(r.U32(0)); break;

    case U_PMR_SETWORLDTRANSFORM: {
        TCursor c(r, 0);
        const QTransform m = c.Matrix();
        if (IsFinite(m))
            FState.World = m;
        break;
    }
    case U_PMR_RESETWORLDTRANSFORM: FState.World = QTransform(); break;
    case U_PMR_MULTIPLYWORLDTRANSFORM:
    case U_PMR_TRANSLATEWORLDTRANSFORM:
    case U_PMR_SCALEWORLDTRANSFORM:
    case U_PMR_ROTATEWORLDTRANSFORM: {
        TCursor c(r, 0);
        QTransform m;
        if (type == U_PMR_MULTIPLYWORLDTRANSFORM) {
            m = c.Matrix();
        } else if (type == U_PMR_TRANSLATEWORLDTRANSFORM) {
            const double dx = c.F32();
            m = QTransform::fromTranslate(dx, c.F32());
        } else if (type == U_PMR_SCALEWORLDTRANSFORM) {
            const double sx = c.F32();
            m = QTransform::fromScale(sx, c.F32());
        } else {
            m.rotate(c.F32());
        }
        if (!IsFinite(m))
            break;
        // Flag XM: after the world transform; else before it.
        const QTransform world = (flags & U_PPF_XM) ? FState.World * m : m * FState.World;
        if (IsFinite(world))
            FState.World = world;
        break;
    }
    case U_PMR_SETPAGETRANSFORM: {
        const double scale = r.F32(0);
        if (std::isfinite(scale) && scale > 0 && scale < 1e6) {
            FState.PageUnit = flags & 0xFF;
            FState.PageScale = scale;
        }
        break;
    }

    case U_PMR_RESETCLIP:
        FState.HasClip = false;
        FState.Clip = QPainterPath();
        FDC.SetDeviceClip(nullptr);
        break;
    case U_PMR_SETCLIPRECT: {
        TCursor c(r, 0);
        QPainterPath rect;
        rect.addRect(c.RectF().normalized());
        SetClip(ToDevice().map(rect), (flags >> 8) & 0x0F);
        break;
    }
    case U_PMR_SETCLIPPATH:
    case U_PMR_SETCLIPREGION:
        if (const TObject* shape = Object(flags & 0xFF, type == U_PMR_SETCLIPPATH ? pkPath : pkRegion))
            SetClip(ToDevice().map(shape->Path), (flags >> 8) & 0x0F);
        break;
    case U_PMR_OFFSETCLIP:
        if (FState.HasClip) {
            const QTransform t = ToDevice();
            const QPointF offset = t.map(QPointF(r.F32(0), r.F32(4))) - t.map(QPointF(0, 0));
            if (InTargetRange(offset)) {
                FState.Clip.translate(offset);
                FDC.SetDeviceClip(&FState.Clip);
            }
        }
        break;

    // Comments, the end of the file, the multi-format sections, image effects, the quality
    // settings and the terminal-server records change nothing that is drawn here.
    default: break;
    }
}

} // namespace metafile
