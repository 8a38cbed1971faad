// SPDX-License-Identifier: GPL-2.0-or-later
// TPlaybackDC, the device context's state: the object table, the mapping from logical units to the
// device, the saved states, the clipping region and the path being recorded.

#include "PlaybackDC_p.h"

#include <QPaintEngine>
#include <QPainterPathStroker>
#include <algorithm>
#include <cmath>

extern "C" {
#include <uemf.h>
}

namespace metafile {

namespace {

// SaveDC levels kept; deeper saves are ignored (and their restores then find nothing).
constexpr size_t MaxSavedStates = 4096;
// libUEMF 0.2.8 names the ModifyWorldTransform modes up to RIGHTMULTIPLY; SET is mode 4.
constexpr uint32_t MWT_SET = 4;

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
    // The current clipping region; without one, everything there is to draw on.
    auto current = [this] {
        if (FState.HasClip)
            return FState.Clip;
        QPainterPath everything;
        everything.addRect(FUniverse);
        return everything;
    };
    QPainterPath result;
    switch (mode) {
    case U_RGN_AND: result = FState.HasClip ? FState.Clip.intersected(device) : device; break;
    case U_RGN_OR:
        if (!FState.HasClip)
            return; // everything united with anything is everything
        result = FState.Clip.united(device);
        break;
    case U_RGN_XOR: {
        const QPainterPath clip = current();
        result = clip.united(device).subtracted(clip.intersected(device));
        break;
    }
    case U_RGN_DIFF: result = current().subtracted(device); break;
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

Qt::FillRule TPlaybackDC::FillRule() const
{
    return FState.PolyFillMode == U_WINDING ? Qt::WindingFill : Qt::OddEvenFill;
}

void TPlaybackDC::SelectClipPath(uint32_t mode)
{
    QPainterPath path = FPath;
    path.setFillRule(FillRule());
    SetClip(path, mode);
    FPath = QPainterPath();
    FInPath = false;
}

void TPlaybackDC::SetDeviceClip(const QPainterPath* device)
{
    FState.HasClip = device != nullptr;
    FState.Clip = device ? *device : QPainterPath();
    FClipDirty = true;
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

} // namespace metafile
