// SPDX-License-Identifier: GPL-2.0-or-later
// TPlaybackDC's drawing: pens, brushes and the binary raster operations, lines, shapes, regions,
// bitmaps and gradients.

#include "PlaybackDC_p.h"

#include <QLinearGradient>
#include <QPainterPathStroker>
#include <QtMath>
#include <algorithm>
#include <cmath>

extern "C" {
#include <uemf.h>
}

namespace metafile {

namespace {

// The binary raster operations (SetROP2).
constexpr uint32_t R2_BLACK = 1, R2_NOTMERGEPEN = 2, R2_MASKNOTPEN = 3, R2_NOTCOPYPEN = 4, R2_MASKPENNOT = 5,
                   R2_NOT = 6, R2_XORPEN = 7, R2_NOTMASKPEN = 8, R2_MASKPEN = 9, R2_NOTXORPEN = 10, R2_NOP = 11,
                   R2_MERGENOTPEN = 12, R2_COPYPEN = 13, R2_MERGEPENNOT = 14, R2_MERGEPEN = 15, R2_WHITE = 16;
constexpr uint32_t ROP_SRCCOPY = 0x00CC0020, ROP_SRCPAINT = 0x00EE0086, ROP_SRCAND = 0x008800C6,
                   ROP_SRCINVERT = 0x00660046, ROP_SRCERASE = 0x00440328, ROP_NOTSRCCOPY = 0x00330008,
                   ROP_NOTSRCERASE = 0x001100A6, ROP_MERGEPAINT = 0x00BB0226, ROP_PATCOPY = 0x00F00021,
                   ROP_PATINVERT = 0x005A0049, ROP_DSTINVERT = 0x00550009, ROP_BLACKNESS = 0x00000042,
                   ROP_WHITENESS = 0x00FF0062, ROP_NOP = 0x00AA0029;

} // namespace

// ---- Pens, brushes, raster operations ----

QPen TPlaybackDC::MakePen(double unitsPerLogical, double targetPerUnit) const
{
    const TPenInfo& info = FState.Pen;
    const uint32_t style = info.Style & U_PS_STYLE_MASK;
    if (style == U_PS_NULL)
        return QPen(Qt::NoPen);
    QPen pen(info.Color);
    const double width = info.Width * unitsPerLogical;
    const bool cosmetic = info.Cosmetic || !(width * targetPerUnit >= 1.0);
    if (cosmetic) {
        pen.setCosmetic(true);
        pen.setWidthF(1.0);
    } else {
        // The paint engine takes widths below 2^15 units only.
        pen.setWidthF(std::min(width, 32767.0));
    }
    // Dash lengths: device pixels for cosmetic pens, multiples of the width for geometric ones.
    QList<qreal> dashes;
    switch (style) {
    case U_PS_DASH: dashes = cosmetic ? QList<qreal> { 18, 6 } : QList<qreal> { 3, 1 }; break;
    case U_PS_DOT:
    case U_PS_ALTERNATE: dashes = cosmetic ? QList<qreal> { 3, 3 } : QList<qreal> { 1, 1 }; break;
    case U_PS_DASHDOT: dashes = cosmetic ? QList<qreal> { 9, 6, 3, 6 } : QList<qreal> { 3, 1, 1, 1 }; break;
    case U_PS_DASHDOTDOT:
        dashes = cosmetic ? QList<qreal> { 9, 3, 3, 3, 3, 3 } : QList<qreal> { 3, 1, 1, 1, 1, 1 };
        break;
    case U_PS_USERSTYLE:
        for (double d : info.Dashes)
            dashes.append(std::max(d, 0.1));
        if (dashes.size() % 2)
            dashes.append(dashes.back());
        break;
    default: break;
    }
    if (dashes.size() >= 2)
        pen.setDashPattern(dashes);
    switch (info.Style & U_PS_ENDCAP_MASK) {
    case U_PS_ENDCAP_SQUARE: pen.setCapStyle(Qt::SquareCap); break;
    case U_PS_ENDCAP_FLAT: pen.setCapStyle(Qt::FlatCap); break;
    default: pen.setCapStyle(Qt::RoundCap); break;
    }
    switch (info.Style & U_PS_JOIN_MASK) {
    case U_PS_JOIN_BEVEL: pen.setJoinStyle(Qt::BevelJoin); break;
    case U_PS_JOIN_MITER:
        pen.setJoinStyle(Qt::MiterJoin);
        pen.setMiterLimit(FState.MiterLimit);
        break;
    default: pen.setJoinStyle(Qt::RoundJoin); break;
    }
    return pen;
}

QBrush TPlaybackDC::MakeBrush(const TBrushInfo& info, const QTransform& toTarget) const
{
    switch (info.Style) {
    case U_BS_NULL: return QBrush(Qt::NoBrush);
    case U_BS_HATCHED: {
        static constexpr Qt::BrushStyle hatches[] = { Qt::HorPattern, Qt::VerPattern, Qt::FDiagPattern,
            Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern };
        if (info.Hatch < std::size(hatches))
            return QBrush(info.Color, hatches[info.Hatch]);
        return QBrush(info.Color);
    }
    case U_BS_PATTERN:
    case U_BS_DIBPATTERN:
    case U_BS_DIBPATTERNPT:
        if (!info.Pattern.isNull()) {
            // Pattern pixels are device pixels: undo the scaling of the painter.
            QBrush brush(info.Pattern);
            bool invertible = false;
            const QTransform linear(toTarget.m11(), toTarget.m12(), toTarget.m21(), toTarget.m22(), 0, 0);
            const QTransform inverse = linear.inverted(&invertible);
            if (invertible && IsFinite(inverse))
                brush.setTransform(inverse);
            return brush;
        }
        return QBrush(info.Color);
    default: return QBrush(info.Color);
    }
}

bool TPlaybackDC::ApplyRop2(QPen& pen, QBrush& brush)
{
    QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
    switch (FState.Rop2) {
    case R2_NOP: return false;
    case R2_BLACK:
    case R2_WHITE: {
        const QColor c = FState.Rop2 == R2_BLACK ? Qt::black : Qt::white;
        if (pen.style() != Qt::NoPen)
            pen.setColor(c);
        if (brush.style() != Qt::NoBrush)
            brush = QBrush(c);
        break;
    }
    case R2_NOTMERGEPEN: mode = QPainter::RasterOp_NotSourceAndNotDestination; break;
    case R2_MASKNOTPEN: mode = QPainter::RasterOp_NotSourceAndDestination; break;
    case R2_NOTCOPYPEN: mode = QPainter::RasterOp_NotSource; break;
    case R2_MASKPENNOT: mode = QPainter::RasterOp_SourceAndNotDestination; break;
    case R2_NOT: mode = QPainter::RasterOp_NotDestination; break;
    case R2_XORPEN: mode = QPainter::RasterOp_SourceXorDestination; break;
    case R2_NOTMASKPEN: mode = QPainter::RasterOp_NotSourceOrNotDestination; break;
    case R2_MASKPEN: mode = QPainter::RasterOp_SourceAndDestination; break;
    case R2_NOTXORPEN: mode = QPainter::RasterOp_NotSourceXorDestination; break;
    case R2_MERGENOTPEN: mode = QPainter::RasterOp_NotSourceOrDestination; break;
    case R2_MERGEPENNOT: mode = QPainter::RasterOp_SourceOrNotDestination; break;
    case R2_MERGEPEN: mode = QPainter::RasterOp_SourceOrDestination; break;
    default: break;
    }
    if (mode != QPainter::CompositionMode_SourceOver && !FRasterOps)
        mode = QPainter::CompositionMode_SourceOver;
    FPainter.setCompositionMode(mode);
    // Raster operations combine whole pixels; antialiased edges would combine twice.
    FPainter.setRenderHint(QPainter::Antialiasing, mode == QPainter::CompositionMode_SourceOver);
    return true;
}

// ---- Drawing ----

void TPlaybackDC::Draw(const QPainterPath& logical, TParts parts)
{
    if (FInPath) {
        AppendToPath(logical, false);
        return;
    }
    Render(logical, LogicalToTarget(), 1.0, parts);
}

// Lines that go on from the current position: joined to the path being recorded, or stroked.
void TPlaybackDC::StrokeFromPosition(const QPainterPath& logical)
{
    if (FInPath)
        AppendToPath(logical, true);
    else
        Render(logical, LogicalToTarget(), 1.0, dpStroke);
}

void TPlaybackDC::DrawDevicePath(const QPainterPath& device, TParts parts)
{
    if (device.isEmpty())
        return;
    QPainterPath path = device;
    path.setFillRule(FillRule());
    Render(path, FFit, Scale(LogicalToDevice()), parts);
}

// Draws a path given in some unit space: toTarget maps it to the target, unitsPerLogical says how
// many of its units a logical unit is (for the pen width).
void TPlaybackDC::Render(const QPainterPath& path, const QTransform& toTarget, double unitsPerLogical, TParts parts,
    const QBrush* brushOverride)
{
    const double targetPerUnit = Scale(toTarget);
    QPen pen = (parts & dpStroke) ? MakePen(unitsPerLogical, targetPerUnit) : QPen(Qt::NoPen);
    QBrush brush = Qt::NoBrush;
    if (parts & dpFill)
        brush = brushOverride ? *brushOverride : MakeBrush(FState.Brush, toTarget);
    if (pen.style() == Qt::NoPen && brush.style() == Qt::NoBrush)
        return;
    const QRectF bounds = toTarget.mapRect(path.controlPointRect());
    if (!IsFinite(bounds) || !std::isfinite(targetPerUnit))
        return;
    if (!ApplyRop2(pen, brush))
        return;
    ApplyClip();
    FPainter.setBackgroundMode(FState.BkMode == U_OPAQUE ? Qt::OpaqueMode : Qt::TransparentMode);
    FPainter.setBackground(FState.BkColor);
    if (!InTargetRange(bounds)) {
        const double penWidth = pen.isCosmetic() ? 1.0 : pen.widthF() * targetPerUnit;
        DrawHuge(toTarget.map(path), pen, penWidth, brush);
        return;
    }
    FPainter.setTransform(toTarget * FBase);
    FPainter.setPen(pen);
    FPainter.setBrush(brush);
    FPainter.drawPath(path);
    ++FDrawn;
}

// Geometry far larger than the target: cut it to a margin around the target in target space and
// fill the results, so that the paint engine only meets coordinates of a sensible size.
void TPlaybackDC::DrawHuge(const QPainterPath& target, const QPen& pen, double penWidth, const QBrush& brush)
{
    const double margin = std::max(FTarget.width(), FTarget.height()) + 16;
    QPainterPath window;
    window.addRect(FTarget.normalized().adjusted(-margin, -margin, margin, margin));
    FPainter.setTransform(FBase);
    FPainter.setPen(Qt::NoPen);
    ++FDrawn;
    if (brush.style() != Qt::NoBrush) {
        FPainter.setBrush(brush);
        FPainter.drawPath(target.intersected(window));
    }
    if (pen.style() != Qt::NoPen) {
        // Dashes are dropped here: a dash pattern along a line this long would be endless work.
        QPainterPathStroker stroker;
        stroker.setWidth(std::max(1.0, penWidth));
        stroker.setCapStyle(pen.capStyle());
        stroker.setJoinStyle(pen.joinStyle());
        FPainter.setBrush(pen.color());
        FPainter.drawPath(stroker.createStroke(target).intersected(window));
    }
}

void TPlaybackDC::MoveTo(const QPointF& p)
{
    FState.Position = p;
    if (FInPath) {
        FPath.moveTo(LogicalToDevice().map(p));
        FFigureOpen = true;
    }
}

void TPlaybackDC::LineTo(const QPointF& p)
{
    QPainterPath path(FState.Position);
    path.lineTo(p);
    StrokeFromPosition(path);
    FState.Position = p;
}

void TPlaybackDC::Polyline(const QPolygonF& points)
{
    if (points.size() < 2)
        return;
    QPainterPath path;
    path.addPolygon(points);
    Draw(path, dpStroke);
}

void TPlaybackDC::PolylineTo(const QPolygonF& points)
{
    if (points.isEmpty())
        return;
    QPainterPath path(FState.Position);
    for (const QPointF& p : points)
        path.lineTo(p);
    StrokeFromPosition(path);
    FState.Position = points.back();
}

void TPlaybackDC::PolyBezier(const QPolygonF& points)
{
    if (points.size() < 4)
        return;
    QPainterPath path(points[0]);
    for (qsizetype i = 1; i + 2 < points.size(); i += 3)
        path.cubicTo(points[i], points[i + 1], points[i + 2]);
    Draw(path, dpStroke);
}

void TPlaybackDC::PolyBezierTo(const QPolygonF& points)
{
    if (points.size() < 3)
        return;
    QPainterPath path(FState.Position);
    qsizetype i = 0;
    for (; i + 2 < points.size(); i += 3)
        path.cubicTo(points[i], points[i + 1], points[i + 2]);
    StrokeFromPosition(path);
    FState.Position = points[i - 1];
}

void TPlaybackDC::PolyDraw(const QPolygonF& points, const uint8_t* types)
{
    if (points.isEmpty())
        return;
    constexpr uint8_t PT_CLOSEFIGURE = 1, PT_LINETO = 2, PT_BEZIERTO = 4, PT_MOVETO = 6;
    QPainterPath path(FState.Position);
    QPointF last = FState.Position;
    for (qsizetype i = 0; i < points.size(); ++i) {
        const uint8_t type = types[i] & ~PT_CLOSEFIGURE;
        if (type == PT_MOVETO) {
            path.moveTo(points[i]);
        } else if (type == PT_LINETO) {
            path.lineTo(points[i]);
        } else if (type == PT_BEZIERTO && i + 2 < points.size()) {
            path.cubicTo(points[i], points[i + 1], points[i + 2]);
            i += 2;
        } else {
            continue;
        }
        last = points[i];
        if (types[i] & PT_CLOSEFIGURE)
            path.closeSubpath();
    }
    StrokeFromPosition(path);
    FState.Position = last;
}

void TPlaybackDC::Polygon(const QPolygonF& points)
{
    if (points.size() < 2)
        return;
    QPainterPath path;
    path.addPolygon(points);
    path.closeSubpath();
    path.setFillRule(FillRule());
    Draw(path, dpBoth);
}

void TPlaybackDC::PolyPolygon(const QList<QPolygonF>& polygons)
{
    QPainterPath path;
    for (const QPolygonF& polygon : polygons)
        if (polygon.size() >= 2) {
            path.addPolygon(polygon);
            path.closeSubpath();
        }
    path.setFillRule(FillRule());
    Draw(path, dpBoth);
}

void TPlaybackDC::PolyPolyline(const QList<QPolygonF>& polylines)
{
    QPainterPath path;
    for (const QPolygonF& polyline : polylines)
        if (polyline.size() >= 2)
            path.addPolygon(polyline);
    Draw(path, dpStroke);
}

void TPlaybackDC::Rectangle(const QRectF& box)
{
    QPainterPath path;
    path.addRect(box.normalized());
    Draw(path, dpBoth);
}

void TPlaybackDC::RoundRect(const QRectF& box, const QSizeF& corner)
{
    QPainterPath path;
    const QRectF r = box.normalized();
    path.addRoundedRect(r, std::min(std::abs(corner.width()) / 2, r.width() / 2),
        std::min(std::abs(corner.height()) / 2, r.height() / 2));
    Draw(path, dpBoth);
}

void TPlaybackDC::Ellipse(const QRectF& box)
{
    QPainterPath path;
    path.addEllipse(box.normalized());
    Draw(path, dpBoth);
}

// The arc of the ellipse in box from the radial through start to the radial through end, in the
// current arc direction as seen on the device.
QPainterPath TPlaybackDC::ArcPath(const QRectF& box, const QPointF& start, const QPointF& end, TArcKind kind,
    bool moveToStart) const
{
    const QRectF r = box.normalized();
    const QPointF c = r.center();
    const double rx = r.width() / 2, ry = r.height() / 2;
    QPainterPath path;
    if (!(rx > 0 && ry > 0))
        return path;
    // The parametric angle of the radial through a point, counter-clockwise with y downwards.
    auto angle = [&](const QPointF& p) { return qRadiansToDegrees(std::atan2(-(p.y() - c.y()) / ry, (p.x() - c.x()) / rx)); };
    const double a0 = angle(start);
    const double a1 = angle(end);
    double sweep = a1 - a0;
    if (FState.ArcDirection == U_AD_COUNTERCLOCKWISE) {
        while (sweep <= 0)
            sweep += 360;
    } else {
        while (sweep >= 0)
            sweep -= 360;
    }
    // A mapping that flips one axis turns the device direction around.
    if (LogicalToDevice().determinant() < 0 && std::abs(sweep) < 360)
        sweep = sweep > 0 ? sweep - 360 : sweep + 360;
    path.arcMoveTo(r, a0);
    if (!moveToStart) {
        QPainterPath connected(FState.Position);
        connected.lineTo(path.currentPosition());
        path = connected;
    }
    path.arcTo(r, a0, sweep);
    if (kind == akPie)
        path.lineTo(c);
    if (kind != akArc)
        path.closeSubpath();
    return path;
}

void TPlaybackDC::Arc(const QRectF& box, const QPointF& start, const QPointF& end, TArcKind kind)
{
    Draw(ArcPath(box, start, end, kind, true), kind == akArc ? dpStroke : dpBoth);
}

void TPlaybackDC::ArcTo(const QRectF& box, const QPointF& start, const QPointF& end)
{
    const QPainterPath path = ArcPath(box, start, end, akArc, false);
    if (path.isEmpty())
        return;
    StrokeFromPosition(path);
    FState.Position = path.currentPosition();
}

void TPlaybackDC::AngleArc(const QPointF& center, double radius, double startAngle, double sweepAngle)
{
    if (!std::isfinite(startAngle) || !std::isfinite(sweepAngle) || !(radius >= 0))
        return;
    sweepAngle = std::clamp(sweepAngle, -3600.0, 3600.0);
    const QRectF box(center.x() - radius, center.y() - radius, 2 * radius, 2 * radius);
    QPainterPath path(FState.Position);
    QPainterPath arc;
    arc.arcMoveTo(box, startAngle);
    path.lineTo(arc.currentPosition());
    path.arcTo(box, startAngle, sweepAngle);
    StrokeFromPosition(path);
    FState.Position = path.currentPosition();
}

void TPlaybackDC::SetPixel(const QPointF& p, const QColor& color)
{
    const QPointF t = LogicalToTarget().map(p);
    if (!InTargetRange(t))
        return;
    ApplyClip();
    FPainter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    FPainter.setTransform(FBase);
    FPainter.fillRect(QRectF(std::floor(t.x()), std::floor(t.y()), 1, 1), color);
}

void TPlaybackDC::FillRegion(const QPainterPath& device, const TBrushInfo& brush)
{
    const QBrush b = MakeBrush(brush, FFit);
    Render(device, FFit, 1.0, dpFill, &b);
}

void TPlaybackDC::FrameRegion(const QPainterPath& device, const TBrushInfo& brush, const QSizeF& logicalStroke)
{
    const QTransform t = LogicalToDevice();
    const double width = std::abs((t.map(QPointF(logicalStroke.width(), 0)) - t.map(QPointF(0, 0))).x());
    QPainterPathStroker stroker;
    stroker.setWidth(std::max(1.0, 2 * width));
    stroker.setJoinStyle(Qt::MiterJoin);
    const QPainterPath frame = stroker.createStroke(device).intersected(device);
    FillRegion(frame, brush);
}

void TPlaybackDC::InvertRegion(const QPainterPath& device)
{
    if (!FRasterOps)
        return;
    const QBrush b(Qt::white);
    const uint32_t rop2 = FState.Rop2;
    FState.Rop2 = R2_NOT;
    Render(device, FFit, 1.0, dpFill, &b);
    FState.Rop2 = rop2;
}

void TPlaybackDC::PatBlt(const QRectF& logical, uint32_t rop)
{
    QPainterPath path;
    path.addRect(logical.normalized());
    const uint32_t rop2 = FState.Rop2;
    QBrush brush;
    switch (rop) {
    case ROP_NOP: return;
    case ROP_BLACKNESS: brush = QBrush(Qt::black); break;
    case ROP_WHITENESS: brush = QBrush(Qt::white); break;
    case ROP_DSTINVERT:
        brush = QBrush(Qt::white);
        FState.Rop2 = R2_NOT;
        break;
    case ROP_PATINVERT:
        brush = MakeBrush(FState.Brush, LogicalToTarget());
        FState.Rop2 = R2_XORPEN;
        break;
    default:
        brush = MakeBrush(FState.Brush, LogicalToTarget());
        FState.Rop2 = R2_COPYPEN;
        break;
    }
    Render(path, LogicalToTarget(), 1.0, dpFill, &brush);
    FState.Rop2 = rop2;
}

void TPlaybackDC::DrawImage(const QRectF& dest, const QImage& image, const QRectF& source,
    QPainter::CompositionMode mode)
{
    QRectF src = source;
    QRectF dst = dest;
    // Negative extents mirror; normalise the source and let the destination carry the mirroring.
    if (src.width() < 0) {
        src = QRectF(src.x() + src.width(), src.y(), -src.width(), src.height());
        dst = QRectF(dst.x() + dst.width(), dst.y(), -dst.width(), dst.height());
    }
    if (src.height() < 0) {
        src = QRectF(src.x(), src.y() + src.height(), src.width(), -src.height());
        dst = QRectF(dst.x(), dst.y() + dst.height(), dst.width(), -dst.height());
    }
    if (!(src.width() > 0 && src.height() > 0) || dst.width() == 0 || dst.height() == 0)
        return;
    const QRectF visible = src.intersected(QRectF(image.rect()));
    if (visible.isEmpty())
        return;
    const double sx = dst.width() / src.width(), sy = dst.height() / src.height();
    const QTransform toDest(sx, 0, 0, sy, dst.x() - src.x() * sx, dst.y() - src.y() * sy);
    const QTransform toTarget = toDest * LogicalToTarget();
    if (!InTargetRange(toTarget.mapRect(visible)))
        return;
    ApplyClip();
    FPainter.setCompositionMode(mode);
    FPainter.setRenderHint(QPainter::Antialiasing, mode == QPainter::CompositionMode_SourceOver);
    FPainter.setTransform(toTarget * FBase);
    const auto draw = [&] { FPainter.drawImage(visible.topLeft(), image, visible); };
    if (mode >= QPainter::RasterOp_SourceOrDestination)
        DrawOnPaper(visible, draw);
    else
        draw();
    ++FDrawn;
}

// Qt's raster operations combine the colours alone and leave every pixel they touch opaque: on
// a transparent image, a mask drawn with SRCAND (white where the picture below is to show) would
// be solid black. GDI draws on a page; so does this, and keeps the page transparent where the
// operation leaves it white, as a picture drawn on a page shows on white.
void TPlaybackDC::DrawOnPaper(const QRectF& world, const std::function<void()>& draw)
{
    QPaintDevice* device = FPainter.device();
    auto* surface = device && device->devType() == QInternal::Image ? static_cast<QImage*>(device) : nullptr;
    const bool premultiplied = surface && surface->format() == QImage::Format_ARGB32_Premultiplied;
    if (!surface || (!premultiplied && surface->format() != QImage::Format_ARGB32)) {
        draw();
        return;
    }
    // Antialiased edges may reach a pixel past the bounds.
    const QRect area = FPainter.deviceTransform().mapRect(world).toAlignedRect().adjusted(-1, -1, 1, 1) & surface->rect();
    if (area.isEmpty()) {
        draw();
        return;
    }
    // What a pixel shows on white paper, opaque.
    const auto onPaper = [premultiplied](QRgb p) {
        const int alpha = qAlpha(p), room = 255 - alpha;
        const auto channel = [&](int c) { return premultiplied ? c + room : (c * alpha + 255 * room + 127) / 255; };
        return qRgba(channel(qRed(p)), channel(qGreen(p)), channel(qBlue(p)), 255);
    };
    const QImage before = surface->copy(area);
    const auto pixels = [&](int y) { return reinterpret_cast<QRgb*>(surface->scanLine(area.top() + y)) + area.left(); };
    for (int y = 0; y < area.height(); ++y) {
        const auto* was = reinterpret_cast<const QRgb*>(before.constScanLine(y));
        QRgb* row = pixels(y);
        for (int x = 0; x < area.width(); ++x)
            if (qAlpha(was[x]) < 255)
                row[x] = onPaper(was[x]);
    }
    draw();
    for (int y = 0; y < area.height(); ++y) {
        const auto* was = reinterpret_cast<const QRgb*>(before.constScanLine(y));
        QRgb* row = pixels(y);
        for (int x = 0; x < area.width(); ++x)
            if (qAlpha(was[x]) < 255 && row[x] == onPaper(was[x]))
                row[x] = was[x];
    }
}

void TPlaybackDC::StretchBlt(const QRectF& dest, const QImage& image, const QRectF& src, uint32_t rop)
{
    if (FInPath || image.isNull())
        return;
    QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
    bool masking = false;
    switch (rop) {
    case ROP_SRCAND: mode = QPainter::RasterOp_SourceAndDestination, masking = true; break;
    case ROP_SRCPAINT: mode = QPainter::RasterOp_SourceOrDestination; break;
    case ROP_SRCINVERT: mode = QPainter::RasterOp_SourceXorDestination; break;
    case ROP_SRCERASE: mode = QPainter::RasterOp_SourceAndNotDestination, masking = true; break;
    case ROP_NOTSRCERASE: mode = QPainter::RasterOp_NotSourceAndNotDestination, masking = true; break;
    case ROP_MERGEPAINT: mode = QPainter::RasterOp_NotSourceOrDestination, masking = true; break;
    case ROP_NOTSRCCOPY: {
        QImage inverted = image.convertToFormat(QImage::Format_RGB32);
        inverted.invertPixels();
        DrawImage(dest, inverted, src, mode);
        return;
    }
    default: break; // SRCCOPY and the rest draw the source as it is
    }
    if (mode != QPainter::CompositionMode_SourceOver && !FRasterOps) {
        // Without raster operations a mask would only hide what lies below it.
        if (masking)
            return;
        mode = QPainter::CompositionMode_SourceOver;
    }
    DrawImage(dest, image, src, mode);
}

void TPlaybackDC::AlphaBlend(const QRectF& dest, const QImage& image, const QRectF& src, uint8_t constantAlpha)
{
    if (FInPath || image.isNull())
        return;
    FPainter.setOpacity(constantAlpha / 255.0);
    DrawImage(dest, image, src, QPainter::CompositionMode_SourceOver);
    FPainter.setOpacity(1.0);
}

void TPlaybackDC::GradientFill(const QRectF& logical, const QColor& from, const QColor& to, bool vertical)
{
    QLinearGradient gradient(logical.topLeft(), vertical ? logical.bottomLeft() : logical.topRight());
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    const QTransform t = LogicalToTarget();
    QBrush brush(gradient);
    brush.setTransform(t);
    QPainterPath path;
    path.addRect(logical.normalized());
    // The gradient is given in logical units and drawn in target units: the brush carries the map.
    QPainterPath target = t.map(path);
    const QRectF bounds = target.controlPointRect();
    if (!IsFinite(bounds))
        return;
    Render(target, QTransform(), 1.0, dpFill, &brush);
}

// ---- For the EMF+ player ----

QPainter* TPlaybackDC::BeginDeviceDrawing(const QTransform& toDevice, const QRectF& bounds,
    QPainter::CompositionMode mode, bool antialias)
{
    const QTransform toTarget = toDevice * FFit;
    if (!IsFinite(toTarget) || !InTargetRange(toTarget.mapRect(bounds)))
        return nullptr;
    ApplyClip();
    FPainter.setCompositionMode(mode);
    FPainter.setRenderHint(QPainter::Antialiasing, antialias);
    FPainter.setTransform(toTarget * FBase);
    ++FDrawn;
    return &FPainter;
}

void TPlaybackDC::RenderDevicePath(const QPainterPath& path, const QTransform& toDevice, const QPen& pen,
    const QBrush& brush, QPainter::CompositionMode mode, bool antialias)
{
    if (path.isEmpty() || (pen.style() == Qt::NoPen && brush.style() == Qt::NoBrush))
        return;
    const QTransform toTarget = toDevice * FFit;
    const QRectF bounds = toTarget.mapRect(path.controlPointRect());
    if (!IsFinite(toTarget) || !IsFinite(bounds))
        return;
    if (QPainter* painter = BeginDeviceDrawing(toDevice, path.controlPointRect(), mode, antialias)) {
        painter->setPen(pen);
        painter->setBrush(brush);
        painter->drawPath(path);
        return;
    }
    ApplyClip();
    FPainter.setCompositionMode(mode);
    FPainter.setRenderHint(QPainter::Antialiasing, antialias);
    const double penWidth = pen.isCosmetic() ? 1.0 : pen.widthF() * Scale(toTarget);
    QBrush mapped = brush;
    if (brush.style() != Qt::NoBrush && brush.style() != Qt::SolidPattern)
        mapped.setTransform(brush.transform() * toTarget);
    DrawHuge(toTarget.map(path), pen, penWidth, mapped);
}

void TPlaybackDC::GradientTriangle(const QPolygonF& logical, const QColor& color)
{
    QPainterPath path;
    path.addPolygon(logical);
    path.closeSubpath();
    const QBrush brush(color);
    Render(path, LogicalToTarget(), 1.0, dpFill, &brush);
}

} // namespace metafile
