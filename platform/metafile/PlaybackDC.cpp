#include "PlaybackDC_p.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPaintEngine>
#include <QPainterPathStroker>
#include <QtMath>
#include <algorithm>
#include <cmath>

extern "C" {
#include <uemf.h>
}

namespace metafile {

namespace {

// Geometry whose target-space bounds reach beyond this many pixels is clipped by us before it
// reaches the paint engine, which handles coordinates of such size neither fast nor exactly.
constexpr double MaxTargetCoordinate = 1 << 20;
// SaveDC levels kept; deeper saves are ignored (and their restores then find nothing).
constexpr size_t MaxSavedStates = 4096;
// Text larger than this (pixels on the target) is not drawn.
constexpr double MaxTextPixels = 16384;

// The binary raster operations (SetROP2).
constexpr uint32_t R2_BLACK = 1, R2_NOTMERGEPEN = 2, R2_MASKNOTPEN = 3, R2_NOTCOPYPEN = 4, R2_MASKPENNOT = 5,
                   R2_NOT = 6, R2_XORPEN = 7, R2_NOTMASKPEN = 8, R2_MASKPEN = 9, R2_NOTXORPEN = 10, R2_NOP = 11,
                   R2_MERGENOTPEN = 12, R2_COPYPEN = 13, R2_MERGEPENNOT = 14, R2_MERGEPEN = 15, R2_WHITE = 16;
constexpr uint32_t ROP_SRCCOPY = 0x00CC0020, ROP_SRCPAINT = 0x00EE0086, ROP_SRCAND = 0x008800C6,
                   ROP_SRCINVERT = 0x00660046, ROP_SRCERASE = 0x00440328, ROP_NOTSRCCOPY = 0x00330008,
                   ROP_NOTSRCERASE = 0x001100A6, ROP_MERGEPAINT = 0x00BB0226, ROP_PATCOPY = 0x00F00021,
                   ROP_PATINVERT = 0x005A0049, ROP_DSTINVERT = 0x00550009, ROP_BLACKNESS = 0x00000042,
                   ROP_WHITENESS = 0x00FF0062, ROP_NOP = 0x00AA0029;
// libUEMF 0.2.8 names the ModifyWorldTransform modes up to RIGHTMULTIPLY; SET is mode 4.
constexpr uint32_t MWT_SET = 4;

bool IsFinite(const QRectF& r)
{
    return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) && std::isfinite(r.height());
}

bool IsFinite(const QTransform& t)
{
    return std::isfinite(t.m11()) && std::isfinite(t.m12()) && std::isfinite(t.m21()) && std::isfinite(t.m22())
        && std::isfinite(t.dx()) && std::isfinite(t.dy());
}

// True when the path is one axis-parallel rectangle; the painter clips to those much faster.
bool IsRectPath(const QPainterPath& path, QRectF& rect)
{
    const int n = path.elementCount();
    if (n < 4 || n > 5)
        return false;
    rect = path.controlPointRect();
    for (int i = 0; i < n; ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isCurveTo())
            return false;
        if ((e.x != rect.left() && e.x != rect.right()) || (e.y != rect.top() && e.y != rect.bottom()))
            return false;
        if (i > 0) {
            const QPainterPath::Element p = path.elementAt(i - 1);
            if (p.x != e.x && p.y != e.y)
                return false;
        }
    }
    return true;
}

double Scale(const QTransform& t) { return std::sqrt(std::abs(t.determinant())); }

} // namespace

TPlaybackDC::TPlaybackDC(QPainter& painter, const QRectF& frame, const QRectF& target, const QSizeF& devicePixelsPerMm)
    : FPainter(painter)
    , FFrame(frame)
    , FTarget(target)
    , FPixelsPerMm(devicePixelsPerMm)
{
    FPainter.save();
    FBase = FPainter.transform();
    if (FPainter.hasClipping()) {
        FOuterClip = true;
        FOuterClipPath = FPainter.clipPath();
    }
    FFit = QTransform::fromTranslate(-frame.x(), -frame.y())
        * QTransform::fromScale(target.width() / frame.width(), target.height() / frame.height())
        * QTransform::fromTranslate(target.x(), target.y());
    const double margin = 10 * std::max(std::abs(frame.width()), std::abs(frame.height())) + 1e4;
    FUniverse = frame.normalized().adjusted(-margin, -margin, margin, margin);
    FRasterOps = FPainter.paintEngine() && FPainter.paintEngine()->hasFeature(QPaintEngine::RasterOpModes);
    FPainter.setRenderHint(QPainter::Antialiasing, true);
    FPainter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    FPainter.setRenderHint(QPainter::TextAntialiasing, true);
}

TPlaybackDC::~TPlaybackDC() { FPainter.restore(); }

// ---- Objects ----

void TPlaybackDC::SetObjectTableSize(size_t size) { FObjects.assign(std::min<size_t>(size, 65536), TGdiObject()); }

void TPlaybackDC::StoreObject(uint32_t index, TGdiObject object)
{
    if (index < FObjects.size())
        FObjects[index] = std::move(object);
}

bool TPlaybackDC::AddObject(TGdiObject object)
{
    for (TGdiObject& slot : FObjects)
        if (slot.Kind == okFree) {
            slot = std::move(object);
            return true;
        }
    return false;
}

const TGdiObject* TPlaybackDC::Object(uint32_t index) const
{
    if (index >= FObjects.size() || FObjects[index].Kind == okFree)
        return nullptr;
    return &FObjects[index];
}

void TPlaybackDC::SelectObject(uint32_t index)
{
    const TGdiObject* object = Object(index);
    if (!object)
        return;
    switch (object->Kind) {
    case okPen: FState.Pen = object->Pen; break;
    case okBrush: FState.Brush = object->Brush; break;
    case okFont: FState.Font = object->Font; break;
    case okRegion: {
        // Selecting a region (WMF) makes it the clipping region.
        const QPainterPath device = LogicalToDevice().map(object->Region);
        SelectClipRegion(&device, U_RGN_COPY);
        break;
    }
    default: break;
    }
}

void TPlaybackDC::SelectStockObject(uint32_t stock)
{
    auto brush = [this](uint32_t style, QColor color) {
        FState.Brush = TBrushInfo();
        FState.Brush.Style = style;
        FState.Brush.Color = color;
    };
    auto pen = [this](uint32_t style, QColor color) {
        FState.Pen = TPenInfo();
        FState.Pen.Style = style;
        FState.Pen.Color = color;
    };
    switch (stock) {
    case U_WHITE_BRUSH & 0xFF: brush(U_BS_SOLID, Qt::white); break;
    case U_LTGRAY_BRUSH & 0xFF: brush(U_BS_SOLID, QColor(0xC0, 0xC0, 0xC0)); break;
    case U_GRAY_BRUSH & 0xFF: brush(U_BS_SOLID, QColor(0x80, 0x80, 0x80)); break;
    case U_DKGRAY_BRUSH & 0xFF: brush(U_BS_SOLID, QColor(0x40, 0x40, 0x40)); break;
    case U_BLACK_BRUSH & 0xFF: brush(U_BS_SOLID, Qt::black); break;
    case U_NULL_BRUSH & 0xFF: brush(U_BS_NULL, Qt::black); break;
    case U_WHITE_PEN & 0xFF: pen(U_PS_SOLID, Qt::white); break;
    case U_BLACK_PEN & 0xFF: pen(U_PS_SOLID, Qt::black); break;
    case U_NULL_PEN & 0xFF: pen(U_PS_NULL, Qt::black); break;
    case U_OEM_FIXED_FONT & 0xFF:
    case U_ANSI_FIXED_FONT & 0xFF:
    case U_SYSTEM_FIXED_FONT & 0xFF:
        FState.Font = TFontInfo();
        FState.Font.Face = QStringLiteral("Monospace");
        break;
    case U_ANSI_VAR_FONT & 0xFF:
    case U_SYSTEM_FONT & 0xFF:
    case U_DEVICE_DEFAULT_FONT & 0xFF:
    case U_DEFAULT_GUI_FONT & 0xFF: FState.Font = TFontInfo(); break;
    default: break; // palettes, the DC brush and pen
    }
}

void TPlaybackDC::DeleteObject(uint32_t index)
{
    if (index < FObjects.size())
        FObjects[index] = TGdiObject();
}

// ---- Mapping ----

void TPlaybackDC::SetMapMode(uint32_t mode)
{
    if (mode >= U_MM_MIN && mode <= U_MM_MAX)
        FState.MapMode = mode;
}

void TPlaybackDC::SetWindowExt(const QSizeF& s)
{
    if (s.width() != 0 && s.height() != 0)
        FState.WindowExt = s;
}

void TPlaybackDC::SetViewportExt(const QSizeF& s)
{
    if (s.width() != 0 && s.height() != 0)
        FState.ViewportExt = s;
}

void TPlaybackDC::ScaleWindowExt(double xNum, double xDenom, double yNum, double yDenom)
{
    if (xDenom != 0 && yDenom != 0)
        SetWindowExt(QSizeF(FState.WindowExt.width() * xNum / xDenom, FState.WindowExt.height() * yNum / yDenom));
}

void TPlaybackDC::ScaleViewportExt(double xNum, double xDenom, double yNum, double yDenom)
{
    if (xDenom != 0 && yDenom != 0)
        SetViewportExt(
            QSizeF(FState.ViewportExt.width() * xNum / xDenom, FState.ViewportExt.height() * yNum / yDenom));
}

void TPlaybackDC::SetWorldTransform(const QTransform& t)
{
    if (IsFinite(t))
        FState.World = t;
}

void TPlaybackDC::ModifyWorldTransform(const QTransform& t, uint32_t mode)
{
    QTransform result;
    switch (mode) {
    case U_MWT_IDENTITY: break;
    case U_MWT_LEFTMULTIPLY: result = t * FState.World; break;
    case U_MWT_RIGHTMULTIPLY: result = FState.World * t; break;
    case MWT_SET: result = t; break;
    default: return;
    }
    if (IsFinite(result))
        FState.World = result;
}

// Logical to device: device = (logical - window origin) * scale + viewport origin, where the
// scale is fixed by the metric and English modes and comes from the extents otherwise.
QTransform TPlaybackDC::PageTransform() const
{
    double sx = 1, sy = 1;
    auto millimetres = [&](double mmPerUnit) {
        sx = mmPerUnit * FPixelsPerMm.width();
        sy = -mmPerUnit * FPixelsPerMm.height();
    };
    switch (FState.MapMode) {
    case U_MM_LOMETRIC: millimetres(0.1); break;
    case U_MM_HIMETRIC: millimetres(0.01); break;
    case U_MM_LOENGLISH: millimetres(0.254); break;
    case U_MM_HIENGLISH: millimetres(0.0254); break;
    case U_MM_TWIPS: millimetres(25.4 / 1440); break;
    case U_MM_ISOTROPIC:
    case U_MM_ANISOTROPIC:
        sx = FState.ViewportExt.width() / FState.WindowExt.width();
        sy = FState.ViewportExt.height() / FState.WindowExt.height();
        if (FState.MapMode == U_MM_ISOTROPIC) {
            const double m = std::min(std::abs(sx), std::abs(sy));
            sx = std::copysign(m, sx);
            sy = std::copysign(m, sy);
        }
        break;
    default: break;
    }
    return QTransform(sx, 0, 0, sy, FState.ViewportOrg.x() - FState.WindowOrg.x() * sx,
        FState.ViewportOrg.y() - FState.WindowOrg.y() * sy);
}

QTransform TPlaybackDC::LogicalToDevice() const { return FState.World * PageTransform(); }

// ---- Saved states ----

void TPlaybackDC::SaveDC()
{
    if (FSaved.size() < MaxSavedStates)
        FSaved.push_back(FState);
}

// A negative level counts back from the latest save; a positive one names a save by number.
// Levels that do not exist leave the state as it is.
void TPlaybackDC::RestoreDC(int32_t level)
{
    const int64_t depth = int64_t(FSaved.size());
    int64_t keep;
    if (level < 0)
        keep = depth + int64_t(level);
    else if (level > 0)
        keep = int64_t(level) - 1;
    else
        return;
    if (keep < 0 || keep >= depth)
        return;
    FState = FSaved[size_t(keep)];
    FSaved.resize(size_t(keep));
    FClipDirty = true;
}

// ---- Clipping ----

QPainterPath TPlaybackDC::DeviceRect(const QRectF& logical) const
{
    QPainterPath path;
    path.addRect(logical.normalized());
    return LogicalToDevice().map(path);
}

void TPlaybackDC::SetClip(const QPainterPath& device, uint32_t mode)
{
    QPainterPath result;
    switch (mode) {
    case U_RGN_AND: result = FState.HasClip ? FState.Clip.intersected(device) : device; break;
    case U_RGN_OR:
        if (!FState.HasClip)
            return; // everything united with anything is everything
        result = FState.Clip.united(device);
        break;
    case U_RGN_XOR: {
        QPainterPath current;
        if (FState.HasClip)
            current = FState.Clip;
        else
            current.addRect(FUniverse);
        result = current.united(device).subtracted(current.intersected(device));
        break;
    }
    case U_RGN_DIFF: {
        QPainterPath current;
        if (FState.HasClip)
            current = FState.Clip;
        else
            current.addRect(FUniverse);
        result = current.subtracted(device);
        break;
    }
    case U_RGN_COPY: result = device; break;
    default: return;
    }
    FState.HasClip = true;
    FState.Clip = result;
    FClipDirty = true;
}

void TPlaybackDC::IntersectClipRect(const QRectF& logical) { SetClip(DeviceRect(logical), U_RGN_AND); }

void TPlaybackDC::ExcludeClipRect(const QRectF& logical) { SetClip(DeviceRect(logical), U_RGN_DIFF); }

void TPlaybackDC::SelectClipRegion(const QPainterPath* device, uint32_t mode)
{
    if (!device) {
        // Only a copy may name no region: it removes the clipping.
        if (mode == U_RGN_COPY) {
            FState.HasClip = false;
            FState.Clip = QPainterPath();
            FClipDirty = true;
        }
        return;
    }
    SetClip(*device, mode);
}

void TPlaybackDC::OffsetClipRegion(const QPointF& logicalOffset)
{
    if (!FState.HasClip)
        return;
    const QTransform t = LogicalToDevice();
    const QPointF d = t.map(logicalOffset) - t.map(QPointF(0, 0));
    FState.Clip.translate(d);
    FClipDirty = true;
}

void TPlaybackDC::SelectClipPath(uint32_t mode)
{
    QPainterPath path = FPath;
    path.setFillRule(FState.PolyFillMode == U_WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    SetClip(path, mode);
    FPath = QPainterPath();
    FInPath = false;
}

void TPlaybackDC::ApplyClip()
{
    if (!FClipDirty)
        return;
    FClipDirty = false;
    if (FState.HasClip) {
        FPainter.setTransform(FFit * FBase);
        QRectF rect;
        if (IsRectPath(FState.Clip, rect))
            FPainter.setClipRect(rect, Qt::ReplaceClip);
        else
            FPainter.setClipPath(FState.Clip, Qt::ReplaceClip);
        if (FOuterClip) {
            FPainter.setTransform(FBase);
            FPainter.setClipPath(FOuterClipPath, Qt::IntersectClip);
        }
    } else if (FOuterClip) {
        FPainter.setTransform(FBase);
        FPainter.setClipPath(FOuterClipPath, Qt::ReplaceClip);
    } else {
        FPainter.setClipping(false);
    }
}

// ---- Paths ----

void TPlaybackDC::BeginPath()
{
    FPath = QPainterPath();
    FInPath = true;
    FFigureOpen = false;
}

void TPlaybackDC::AbortPath()
{
    FPath = QPainterPath();
    FInPath = false;
}

void TPlaybackDC::CloseFigure()
{
    if (FInPath) {
        FPath.closeSubpath();
        FFigureOpen = false;
    }
}

void TPlaybackDC::FillPath()
{
    DrawDevicePath(FPath, dpFill);
    AbortPath();
}

void TPlaybackDC::StrokePath()
{
    DrawDevicePath(FPath, dpStroke);
    AbortPath();
}

void TPlaybackDC::StrokeAndFillPath()
{
    DrawDevicePath(FPath, dpBoth);
    AbortPath();
}

void TPlaybackDC::WidenPath()
{
    if (FPath.isEmpty())
        return;
    QPainterPathStroker stroker;
    stroker.setWidth(std::max(1.0, FState.Pen.Width * Scale(LogicalToDevice())));
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    FPath = stroker.createStroke(FPath);
}

void TPlaybackDC::AppendToPath(const QPainterPath& logical, bool continueFigure)
{
    const QTransform t = LogicalToDevice();
    const QPainterPath device = t.map(logical);
    if (continueFigure) {
        const QPointF current = t.map(FState.Position);
        if (!FFigureOpen || FPath.elementCount() == 0 || FPath.currentPosition() != current)
            FPath.moveTo(current);
        FPath.connectPath(device);
        FFigureOpen = true;
    } else {
        FPath.addPath(device);
        // Closed shapes end their figure; open ones leave it open for what continues it.
        const int n = device.elementCount();
        FFigureOpen = n > 0 && device.elementAt(n - 1) != device.elementAt(0);
    }
}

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
    path.setFillRule(FState.PolyFillMode == U_WINDING ? Qt::WindingFill : Qt::OddEvenFill);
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
    const double limit = MaxTargetCoordinate;
    if (std::abs(bounds.left()) > limit || std::abs(bounds.right()) > limit || std::abs(bounds.top()) > limit
        || std::abs(bounds.bottom()) > limit) {
        const double penWidth = pen.isCosmetic() ? 1.0 : pen.widthF() * targetPerUnit;
        DrawHuge(toTarget.map(path), pen, penWidth, brush);
        return;
    }
    FPainter.setTransform(toTarget * FBase);
    FPainter.setPen(pen);
    FPainter.setBrush(brush);
    FPainter.drawPath(path);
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
    path.setFillRule(FState.PolyFillMode == U_WINDING ? Qt::WindingFill : Qt::OddEvenFill);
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
    path.setFillRule(FState.PolyFillMode == U_WINDING ? Qt::WindingFill : Qt::OddEvenFill);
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
    if (!std::isfinite(t.x()) || !std::isfinite(t.y()) || std::abs(t.x()) > MaxTargetCoordinate
        || std::abs(t.y()) > MaxTargetCoordinate)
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
    const QRectF bounds = toTarget.mapRect(visible);
    if (!IsFinite(bounds) || std::abs(bounds.left()) > MaxTargetCoordinate
        || std::abs(bounds.right()) > MaxTargetCoordinate || std::abs(bounds.top()) > MaxTargetCoordinate
        || std::abs(bounds.bottom()) > MaxTargetCoordinate)
        return;
    ApplyClip();
    FPainter.setCompositionMode(mode);
    FPainter.setRenderHint(QPainter::Antialiasing, mode == QPainter::CompositionMode_SourceOver);
    FPainter.setTransform(toTarget * FBase);
    FPainter.drawImage(visible.topLeft(), image, visible);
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

void TPlaybackDC::GradientTriangle(const QPolygonF& logical, const QColor& color)
{
    QPainterPath path;
    path.addPolygon(logical);
    path.closeSubpath();
    const QBrush brush(color);
    Render(path, LogicalToTarget(), 1.0, dpFill, &brush);
}

// ---- Text ----

void TPlaybackDC::TextOut(const QPointF& reference, const QString& text, uint32_t options, const QRectF* rect,
    const std::vector<double>& dx)
{
    if (FInPath || FState.Rop2 == R2_NOP)
        return;
    const QTransform lt = LogicalToTarget();
    if (rect && (options & U_ETO_OPAQUE)) {
        QPainterPath box;
        box.addRect(rect->normalized());
        const QBrush background(FState.BkColor);
        Render(box, lt, 1.0, dpFill, &background);
    }
    if (text.isEmpty())
        return;

    const TFontInfo& info = FState.Font;
    const QPointF ref = (FState.TextAlign & U_TA_UPDATECP) ? FState.Position : reference;
    const QPointF origin = lt.map(ref);
    const double sx = std::hypot(lt.m11(), lt.m12());
    const double sy = std::hypot(lt.m21(), lt.m22());
    if (!std::isfinite(origin.x()) || !std::isfinite(origin.y()) || !std::isfinite(sx) || !std::isfinite(sy)
        || std::abs(origin.x()) > MaxTargetCoordinate || std::abs(origin.y()) > MaxTargetCoordinate)
        return;

    // A height of 0 asks for the default font, about 12 device pixels; a negative one gives the
    // character height, a positive one the cell height (character plus internal leading).
    double pixels = info.Height == 0 ? 12 * Scale(FFit) : std::abs(info.Height) * sy;
    QFont font(info.Face.isEmpty() ? QStringLiteral("Sans Serif") : info.Face);
    font.setStyleStrategy(QFont::PreferAntialias);
    font.setWeight(QFont::Weight(std::clamp(info.Weight == 0 ? 400 : info.Weight, 1, 1000)));
    font.setItalic(info.Italic);
    font.setUnderline(info.Underline);
    font.setStrikeOut(info.StrikeOut);
    if (info.Height > 0) {
        font.setPixelSize(100);
        const double cell = QFontMetricsF(font).height();
        if (cell > 0)
            pixels *= 100 / cell;
    }
    if (!(pixels >= 0.5) || pixels > MaxTextPixels)
        return;
    font.setPixelSize(std::max(1, qRound(pixels)));
    if (info.Width > 0) {
        const double average = QFontMetricsF(font).averageCharWidth();
        if (average > 0)
            font.setStretch(std::clamp(qRound(100 * info.Width * sx / average), 1, 4000));
    }
    const QFontMetricsF metrics(font);

    double width = 0;
    if (!dx.empty()) {
        for (double d : dx)
            width += d * sx;
    } else {
        width = metrics.horizontalAdvance(text);
    }
    double x = 0;
    if ((FState.TextAlign & U_TA_CENTER) == U_TA_CENTER)
        x = -width / 2;
    else if (FState.TextAlign & U_TA_RIGHT)
        x = -width;
    double y = 0;
    if ((FState.TextAlign & U_TA_BASELINE) == U_TA_BASELINE)
        y = 0;
    else if (FState.TextAlign & U_TA_BOTTOM)
        y = -metrics.descent();
    else
        y = metrics.ascent();

    ApplyClip();
    FPainter.save();
    if (rect && (options & U_ETO_CLIPPED)) {
        FPainter.setTransform(lt * FBase);
        FPainter.setClipRect(rect->normalized(), Qt::IntersectClip);
    }
    QTransform textSpace;
    textSpace.translate(origin.x(), origin.y());
    textSpace.rotate(-info.Escapement / 10.0);
    FPainter.setTransform(textSpace * FBase);
    FPainter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    FPainter.setFont(font);
    FPainter.setPen(FState.TextColor);
    FPainter.setBackgroundMode(Qt::TransparentMode);
    if (FState.BkMode == U_OPAQUE)
        FPainter.fillRect(QRectF(x, y - metrics.ascent(), width, metrics.ascent() + metrics.descent()), FState.BkColor);
    if (dx.empty()) {
        FPainter.drawText(QPointF(x, y), text);
    } else {
        // Each character goes where the metafile put it, whatever the advances of our font.
        double pen = x;
        for (qsizetype i = 0; i < text.size(); ++i) {
            qsizetype n = 1;
            if (text[i].isHighSurrogate() && i + 1 < text.size())
                n = 2;
            FPainter.drawText(QPointF(pen, y), text.mid(i, n));
            for (qsizetype k = 0; k < n; ++k)
                if (size_t(i + k) < dx.size())
                    pen += dx[size_t(i + k)] * sx;
            i += n - 1;
        }
    }
    FPainter.restore();
    if ((FState.TextAlign & U_TA_UPDATECP) && sx > 0)
        FState.Position = ref + QPointF(width / sx, 0);
}

} // namespace metafile
