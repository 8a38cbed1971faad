// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Not API: the device context that the EMF and WMF players drive. It keeps the drawing state a
// GDI device context keeps while a metafile plays (objects, mapping, world transform, colours,
// modes, clipping, the path, the saved states) and draws with QPainter.

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRawFont>
#include <QRectF>
#include <QString>
#include <QTransform>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <vector>

namespace metafile {

// Thrown when a record's fields do not fit the record; the player passes over that record.
struct TBadRecord { };

// A bounds-checked, little-endian view of one record. Every read is checked against the record
// size in 64-bit arithmetic, so a count or offset from the file can never reach past the record.
class TRecordReader {
public:
    TRecordReader(const uint8_t* data, uint64_t size)
        : FData(data)
        , FSize(size)
    {
    }

    uint64_t Size() const { return FSize; }
    const uint8_t* Data() const { return FData; }

    bool Fits(uint64_t offset, uint64_t count, uint64_t elementSize) const
    {
        // count and elementSize come from 32-bit fields, so their product fits in 64 bits.
        if (offset > FSize || elementSize > UINT32_MAX || count > UINT32_MAX)
            return false;
        return count * elementSize <= FSize - offset;
    }
    void Require(uint64_t offset, uint64_t count, uint64_t elementSize) const
    {
        if (!Fits(offset, count, elementSize))
            throw TBadRecord();
    }
    const uint8_t* Ptr(uint64_t offset, uint64_t count, uint64_t elementSize) const
    {
        Require(offset, count, elementSize);
        return FData + offset;
    }

    uint8_t U8(uint64_t offset) const { return *Ptr(offset, 1, 1); }
    uint16_t U16(uint64_t offset) const { return Get<uint16_t>(offset); }
    int16_t I16(uint64_t offset) const { return Get<int16_t>(offset); }
    uint32_t U32(uint64_t offset) const { return Get<uint32_t>(offset); }
    int32_t I32(uint64_t offset) const { return Get<int32_t>(offset); }
    float F32(uint64_t offset) const { return Get<float>(offset); }

private:
    // Metafiles are little-endian, as is every machine this runs on.
    template <typename T>
    T Get(uint64_t offset) const
    {
        T value;
        std::memcpy(&value, Ptr(offset, 1, sizeof(T)), sizeof(T));
        return value;
    }

    const uint8_t* FData;
    uint64_t FSize;
};

// Geometry whose target-space bounds reach beyond this many pixels is clipped by us before it
// reaches the paint engine, which handles coordinates of such size neither fast nor exactly.
constexpr double MaxTargetCoordinate = 1 << 20;

inline bool IsFinite(const QRectF& r)
{
    return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) && std::isfinite(r.height());
}

inline bool IsFinite(const QTransform& t)
{
    return std::isfinite(t.m11()) && std::isfinite(t.m12()) && std::isfinite(t.m21()) && std::isfinite(t.m22())
        && std::isfinite(t.dx()) && std::isfinite(t.dy());
}

// True when the point, or every edge of the rectangle, lies within MaxTargetCoordinate of the
// target's origin (and so is finite).
inline bool InTargetRange(const QPointF& p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y()) && std::abs(p.x()) <= MaxTargetCoordinate
        && std::abs(p.y()) <= MaxTargetCoordinate;
}

inline bool InTargetRange(const QRectF& r)
{
    return IsFinite(r) && InTargetRange(r.topLeft()) && InTargetRange(r.bottomRight());
}

// How much the transform scales areas, as a length factor.
inline double Scale(const QTransform& t) { return std::sqrt(std::abs(t.determinant())); }

// A COLORREF (0x00bbggrr); the high byte (palette index or palette RGB) is ignored.
inline QColor ColorRef(uint32_t value) { return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF); }

struct TPenInfo {
    uint32_t Style = 0;      // PenStyle flags (style, end cap, join, type)
    double Width = 0;        // logical units; 0 draws one device pixel wide
    QColor Color = Qt::black;
    bool Cosmetic = true;    // one device pixel wide whatever the width
    QList<double> Dashes;    // user style, in units of the width
};

struct TBrushInfo {
    uint32_t Style = 0;      // BrushStyle (solid, null, hatched, pattern, DIB pattern)
    QColor Color = Qt::white;
    uint32_t Hatch = 0;
    QImage Pattern;
};

struct TFontInfo {
    double Height = 0;       // logical units: < 0 character height, > 0 cell height, 0 default
    double Width = 0;
    double Escapement = 0;   // tenths of a degree, counter-clockwise
    int Weight = 0;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
    uint8_t CharSet = 0;
    QString Face;
};

enum TObjectKind : uint8_t { okFree, okPen, okBrush, okFont, okRegion, okPalette, okOther };

struct TGdiObject {
    TObjectKind Kind = okFree;
    TPenInfo Pen;
    TBrushInfo Brush;
    TFontInfo Font;
    QPainterPath Region;     // WMF regions, in logical units
};

struct TDCState {
    TPenInfo Pen;
    TBrushInfo Brush;
    TFontInfo Font;
    QColor TextColor = Qt::black;
    QColor BkColor = Qt::white;
    uint32_t BkMode = 2;     // OPAQUE
    uint32_t TextAlign = 0;
    uint32_t PolyFillMode = 1; // ALTERNATE
    uint32_t Rop2 = 13;      // R2_COPYPEN
    uint32_t ArcDirection = 1; // AD_COUNTERCLOCKWISE
    double MiterLimit = 10;
    uint32_t MapMode = 1;    // MM_TEXT
    QPointF WindowOrg;
    QSizeF WindowExt { 1, 1 };
    QPointF ViewportOrg;
    QSizeF ViewportExt { 1, 1 };
    QTransform World;
    QPointF Position;        // current position, logical units
    bool HasClip = false;
    QPainterPath Clip;       // device units
};

enum TArcKind : uint8_t { akArc, akChord, akPie };

class TPlaybackDC {
public:
    // frame: the picture's rectangle in device units; target: where it goes on the painter.
    // devicePixelsPerMm: the size of a device unit, for the metric and English mapping modes.
    TPlaybackDC(QPainter& painter, const QRectF& frame, const QRectF& target, const QSizeF& devicePixelsPerMm);
    ~TPlaybackDC();
    TPlaybackDC(const TPlaybackDC&) = delete;
    TPlaybackDC& operator=(const TPlaybackDC&) = delete;

    TDCState& State() { return FState; }

    // The object table. Index 0.. size-1; out-of-table indexes are ignored.
    void SetObjectTableSize(size_t size);
    void StoreObject(uint32_t index, TGdiObject object);
    // Puts the object in the lowest free slot, as a WMF player must; false when the table is full.
    bool AddObject(TGdiObject object);
    void SelectObject(uint32_t index);
    void SelectStockObject(uint32_t stock);
    void DeleteObject(uint32_t index);
    const TGdiObject* Object(uint32_t index) const;

    // Mapping.
    void SetMapMode(uint32_t mode);
    void SetWindowOrg(const QPointF& p) { FState.WindowOrg = p; }
    void SetWindowExt(const QSizeF& s);
    void SetViewportOrg(const QPointF& p) { FState.ViewportOrg = p; }
    void SetViewportExt(const QSizeF& s);
    void ScaleWindowExt(double xNum, double xDenom, double yNum, double yDenom);
    void ScaleViewportExt(double xNum, double xDenom, double yNum, double yDenom);
    void SetWorldTransform(const QTransform& t);
    void ModifyWorldTransform(const QTransform& t, uint32_t mode);
    QTransform LogicalToDevice() const;

    void SaveDC();
    void RestoreDC(int32_t relative);

    // Clipping. Regions come in device units.
    void IntersectClipRect(const QRectF& logical);
    void ExcludeClipRect(const QRectF& logical);
    void SelectClipRegion(const QPainterPath* device, uint32_t mode);
    void OffsetClipRegion(const QPointF& logicalOffset);
    void SelectClipPath(uint32_t mode);

    // Paths.
    void BeginPath();
    void EndPath() { FInPath = false; }
    void AbortPath();
    void CloseFigure();
    void FillPath();
    void StrokePath();
    void StrokeAndFillPath();
    void WidenPath();

    // Drawing, in logical units.
    void MoveTo(const QPointF& p);
    void LineTo(const QPointF& p);
    void Polyline(const QPolygonF& points);
    void PolylineTo(const QPolygonF& points);
    void PolyBezier(const QPolygonF& points);
    void PolyBezierTo(const QPolygonF& points);
    void PolyDraw(const QPolygonF& points, const uint8_t* types);
    void Polygon(const QPolygonF& points);
    void PolyPolygon(const QList<QPolygonF>& polygons);
    void PolyPolyline(const QList<QPolygonF>& polylines);
    void Rectangle(const QRectF& box);
    void RoundRect(const QRectF& box, const QSizeF& corner);
    void Ellipse(const QRectF& box);
    void Arc(const QRectF& box, const QPointF& start, const QPointF& end, TArcKind kind);
    void ArcTo(const QRectF& box, const QPointF& start, const QPointF& end);
    void AngleArc(const QPointF& center, double radius, double startAngle, double sweepAngle);
    void SetPixel(const QPointF& p, const QColor& color);
    void FillRegion(const QPainterPath& device, const TBrushInfo& brush);
    void FrameRegion(const QPainterPath& device, const TBrushInfo& brush, const QSizeF& logicalStroke);
    void InvertRegion(const QPainterPath& device);
    void PatBlt(const QRectF& logical, uint32_t rop);
    // Draws the src part of the image into dest (logical, extents may be negative to mirror).
    void StretchBlt(const QRectF& dest, const QImage& image, const QRectF& src, uint32_t rop);
    void AlphaBlend(const QRectF& dest, const QImage& image, const QRectF& src, uint8_t constantAlpha);
    // Text at the reference point; dx holds per-character advances in logical units (may be
    // empty); rect is the clipping or opaquing rectangle when the options ask for it. With
    // ETO_GLYPH_INDEX in the options each QChar of text is a glyph index of the logical font.
    void TextOut(const QPointF& reference, const QString& text, uint32_t options, const QRectF* rect,
        const std::vector<double>& dx);
    void GradientFill(const QRectF& logical, const QColor& from, const QColor& to, bool vertical);
    void GradientTriangle(const QPolygonF& logical, const QColor& color);

    // How many drawing operations reached the painter so far.
    uint64_t DrawnCount() const { return FDrawn; }

    // For the EMF+ player, which keeps its own state and draws in device units.
    // The clip in device units (null: none), shared with the GDI records that follow a GetDC.
    void SetDeviceClip(const QPainterPath* device);
    const QRectF& DeviceFrame() const { return FFrame; }
    double DeviceToTargetScale() const { return Scale(FFit); }
    const QTransform& DeviceToTarget() const { return FFit; }
    const QRectF& Target() const { return FTarget; }
    // The painter readied to draw in the units that toDevice maps to device units (the clip set,
    // the composition mode and antialiasing as given), or null when geometry of those bounds
    // would leave the range the paint engine handles.
    QPainter* BeginDeviceDrawing(const QTransform& toDevice, const QRectF& bounds,
        QPainter::CompositionMode mode, bool antialias);
    // Draws the path in the units that toDevice maps to device units; geometry far larger than
    // the target is cut to it first.
    void RenderDevicePath(const QPainterPath& path, const QTransform& toDevice, const QPen& pen,
        const QBrush& brush, QPainter::CompositionMode mode, bool antialias);

private:
    enum TParts : uint8_t { dpStroke = 1, dpFill = 2, dpBoth = 3 };
    QTransform PageTransform() const;
    // The fill rule of the polygon fill mode.
    Qt::FillRule FillRule() const;
    QTransform LogicalToTarget() const { return LogicalToDevice() * FFit; }
    void Draw(const QPainterPath& logical, TParts parts);
    void StrokeFromPosition(const QPainterPath& logical);
    void DrawDevicePath(const QPainterPath& device, TParts parts);
    void Render(const QPainterPath& path, const QTransform& toTarget, double unitsPerLogical, TParts parts,
        const QBrush* brushOverride = nullptr);
    void DrawHuge(const QPainterPath& target, const QPen& pen, double penWidth, const QBrush& brush);
    QPen MakePen(double unitsPerLogical, double targetPerUnit) const;
    QBrush MakeBrush(const TBrushInfo& info, const QTransform& toTarget) const;
    void ApplyClip();
    // Sets the composition mode and the colours that the binary raster operation asks for;
    // false when nothing is to be drawn.
    bool ApplyRop2(QPen& pen, QBrush& brush);
    void SetClip(const QPainterPath& device, uint32_t mode);
    QPainterPath DeviceRect(const QRectF& logical) const;
    QPainterPath ArcPath(const QRectF& box, const QPointF& start, const QPointF& end, TArcKind kind,
        bool moveToStart) const;
    void AppendToPath(const QPainterPath& logical, bool continueFigure);
    void DrawImage(const QRectF& dest, const QImage& image, const QRectF& src, QPainter::CompositionMode mode);
    // Runs draw, a raster operation over `world` (in the painter's current coordinates), as on
    // a page: where the painter's image is transparent, the operation finds white paper, and
    // the paper it leaves white stays transparent.
    void DrawOnPaper(const QRectF& world, const std::function<void()>& draw);
    std::optional<QFont> TextFont(double sx, double sy) const;
    QPointF TextStart(const QFontMetricsF& metrics, double width) const;
    // What a text record draws: characters, or glyphs of a font by index; the advance of each
    // (target pixels; none: the font's own) and their sum.
    struct TTextRun {
        QString Characters;
        QRawFont GlyphFont; // valid when the run is drawn by glyph index
        QList<quint32> Glyphs;
        QList<double> Advances;
        double Width = 0;
    };
    TTextRun MakeTextRun(const QString& text, uint32_t options, const QFont& font, const std::vector<double>& dx,
        double sx);
    QString CharactersOfGlyphs(const QString& glyphs, const QFont& font);
    void DrawTextRun(const TTextRun& run, const QPointF& start, const std::vector<double>& dx, double sx);
    void DrawCharacters(const QString& text, const QPointF& start, const std::vector<double>& dx, double sx);

    QPainter& FPainter;
    QTransform FBase;
    QTransform FFit;
    QRectF FFrame;
    QRectF FTarget;
    QRectF FUniverse;
    QSizeF FPixelsPerMm;
    bool FOuterClip = false;
    QPainterPath FOuterClipPath;
    bool FClipDirty = true;
    bool FRasterOps = false;
    uint64_t FDrawn = 0;

    TDCState FState;
    std::vector<TDCState> FSaved;
    std::vector<TGdiObject> FObjects;

    bool FInPath = false;
    bool FFigureOpen = false;
    QPainterPath FPath; // device units

    // For each font family that follows the standard glyph order, the character of each of
    // those glyphs (made when glyph indexes first need it).
    QHash<QString, QHash<quint32, QChar>> FStandardGlyphs;
};

} // namespace metafile
