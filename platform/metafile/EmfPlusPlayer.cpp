// TEmfPlusPlayer: EMF+ records, read with libUEMF's record layouts and checks and through our
// bounds-checked reader, drawn with QPainter in the device units of the EMF player.

#include "EmfPlusPlayer_p.h"

#include "Dib_p.h"
#include "MetafilePlayer_p.h"
#include "Players_p.h"
#include "Png_p.h"

#include <QBuffer>
#include <QGlyphRun>
#include <QImageReader>
#include <QLinearGradient>
#include <QRadialGradient>
#include <QRawFont>
#include <QtMath>
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <optional>

extern "C" {
#include <upmf.h>
}

namespace metafile {

namespace {

#define AT(Record, field) uint64_t(offsetof(Record, field))

constexpr uint64_t HeaderSize = sizeof(U_PMF_CMN_HDR);
// Saved states and containers kept; deeper ones are ignored, and so are their restores.
constexpr size_t MaxSavedStates = 4096;
// The images of the object table together keep no more bytes than this.
constexpr uint64_t MaxTableImageBytes = uint64_t(1) << 28;
// Regions nest their nodes; deeper nesting than this is refused.
constexpr int MaxRegionDepth = 64;
// Brushes nest in pens and texture brushes nest images; no deeper than this.
constexpr int MaxBrushDepth = 2;
// An infinite region: a square this many world units from the origin each way.
constexpr double Infinite = 1 << 22;
// Flags of the drawing records.
constexpr uint16_t FlagS = U_PPF_B;  // the brush is a colour
constexpr uint16_t FlagC = U_PPF_C;  // 16-bit integer coordinates
constexpr uint16_t FlagP = U_PPF_P;  // relative coordinates
constexpr uint16_t FlagClosed = U_PPF_D; // DrawLines: close the figure
constexpr uint16_t FlagWinding = U_PPF_F; // FillClosedCurve: winding fill
constexpr uint16_t FlagObjectContinues = U_PPF_N;
// Path objects keep their own flags: compressed and relative points, run-length point types.
constexpr uint16_t PathC = U_PPF_C, PathR = U_PPF_R, PathP = U_PPF_P;

QColor Argb(uint32_t value) { return QColor((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF, value >> 24); }

// A sequential reader over a TRecordReader: each read moves on.
class TCursor {
public:
    TCursor(const TRecordReader& r, uint64_t at)
        : R(r)
        , At(at)
    {
    }
    uint32_t U32() { return Step(R.U32(At), 4); }
    int32_t I32() { return Step(R.I32(At), 4); }
    uint16_t U16() { return Step(R.U16(At), 2); }
    int16_t I16() { return Step(R.I16(At), 2); }
    uint8_t U8() { return Step(R.U8(At), 1); }
    double F32()
    {
        const float f = R.F32(At);
        At += 4;
        return std::isfinite(f) ? double(f) : 0.0;
    }
    QColor Color() { return Argb(U32()); }
    QPointF PointF()
    {
        const double x = F32();
        return QPointF(x, F32());
    }
    QRectF RectF()
    {
        const double x = F32(), y = F32(), w = F32();
        return QRectF(x, y, w, F32());
    }
    QRectF Rect16()
    {
        const double x = I16(), y = I16(), w = I16();
        return QRectF(x, y, w, I16());
    }
    QRectF Rect(bool compressed) { return compressed ? Rect16() : RectF(); }
    QTransform Matrix()
    {
        const double m11 = F32(), m12 = F32(), m21 = F32(), m22 = F32(), dx = F32();
        return QTransform(m11, m12, m21, m22, dx, F32());
    }
    void Skip(uint64_t bytes)
    {
        R.Require(At, bytes, 1);
        At += bytes;
    }
    // Takes count elements of size bytes, checked before anything is allocated for them.
    void Need(uint64_t count, uint64_t size) const { R.Require(At, count, size); }

    const TRecordReader& R;
    uint64_t At;

private:
    template <typename T>
    T Step(T value, uint64_t size)
    {
        At += size;
        return value;
    }
};

// One coordinate of a relative point: 7 bits in one byte, or 15 bits in two (the first with its
// high bit set), signed.
double RelativeCoordinate(TCursor& c)
{
    const uint8_t first = c.U8();
    if (!(first & 0x80))
        return (first & 0x40) ? int(first) - 0x80 : int(first);
    const int value = ((first & 0x7F) << 8) | c.U8();
    return (value & 0x4000) ? value - 0x8000 : value;
}

// count points as the flags lay them out: relative, 16-bit integers or floats.
QPolygonF ReadPoints(TCursor& c, uint32_t count, bool compressed, bool relative)
{
    // The smallest a point can be, so that a count the record cannot hold is refused first.
    c.Need(count, relative ? 2 : compressed ? 4 : 8);
    QPolygonF points;
    points.reserve(qsizetype(count));
    QPointF last;
    for (uint32_t i = 0; i < count; ++i) {
        if (relative) {
            const double dx = RelativeCoordinate(c);
            last += QPointF(dx, RelativeCoordinate(c));
            points.append(last);
        } else if (compressed) {
            const double x = c.I16();
            points.append(QPointF(x, c.I16()));
        } else {
            points.append(c.PointF());
        }
    }
    return points;
}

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

QPainterPath RectsPath(TCursor& c, uint32_t count, bool compressed)
{
    c.Need(count, compressed ? 8 : 16);
    QPainterPath path;
    for (uint32_t i = 0; i < count; ++i)
        path.addRect(c.Rect(compressed));
    return path;
}

Qt::PenCapStyle Cap(int32_t cap)
{
    switch (cap) {
    case U_LCT_Square: return Qt::SquareCap;
    case U_LCT_Round:
    case U_LCT_Triangle:
    case U_LCT_RoundAnchor: return Qt::RoundCap;
    default: return Qt::FlatCap;
    }
}

// A blend of the two colours, weight 0 for the first and 1 for the second.
QColor Mix(const QColor& a, const QColor& b, double w)
{
    w = std::clamp(w, 0.0, 1.0);
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * w), float(a.greenF() + (b.greenF() - a.greenF()) * w),
        float(a.blueF() + (b.blueF() - a.blueF()) * w), float(a.alphaF() + (b.alphaF() - a.alphaF()) * w));
}

QGradient::Spread Spread(int32_t wrap)
{
    switch (wrap) {
    case U_WM_Tile: return QGradient::RepeatSpread;
    case U_WM_TileFlipX:
    case U_WM_TileFlipY:
    case U_WM_TileFlipXY: return QGradient::ReflectSpread;
    default: return QGradient::PadSpread;
    }
}

// The stops of a gradient's optional blend: preset colours (positions and colours) or blend
// factors (positions and how far from the first colour to the second).
void ReadBlend(TCursor& c, uint32_t flags, QGradient& gradient, const QColor& from, const QColor& to, bool reversed)
{
    auto stop = [&](double position, const QColor& color) {
        position = std::clamp(position, 0.0, 1.0);
        gradient.setColorAt(reversed ? 1 - position : position, color);
    };
    if (flags & U_BD_PresetColors) {
        const uint32_t count = c.U32();
        c.Need(count, 8);
        std::vector<double> positions;
        for (uint32_t i = 0; i < count; ++i)
            positions.push_back(c.F32());
        QGradientStops stops;
        for (uint32_t i = 0; i < count; ++i)
            stop(positions[i], c.Color());
        return;
    }
    if (flags & (U_BD_BlendFactorsH | U_BD_BlendFactorsV)) {
        const uint32_t count = c.U32();
        c.Need(count, 8);
        std::vector<double> positions;
        for (uint32_t i = 0; i < count; ++i)
            positions.push_back(c.F32());
        for (uint32_t i = 0; i < count; ++i)
            stop(positions[i], Mix(from, to, c.F32()));
        return;
    }
    stop(0, from);
    stop(1, to);
}

// The 8 x 8 pattern of a hatch style, a row a byte, the leftmost pixel the high bit. The styles
// with a pattern of their own (waves, bricks, confetti and the like) are drawn as the density
// they have.
std::array<uint8_t, 8> HatchRows(uint32_t style)
{
    std::array<uint8_t, 8> rows {};
    auto each = [&rows](auto bits) {
        for (int y = 0; y < 8; ++y)
            rows[size_t(y)] = uint8_t(bits(y));
    };
    // An ordered dither of the share of pixels set, in 64ths.
    auto density = [&each](int share) {
        static constexpr uint8_t bayer[8][8] = { { 0, 32, 8, 40, 2, 34, 10, 42 }, { 48, 16, 56, 24, 50, 18, 58, 26 },
            { 12, 44, 4, 36, 14, 46, 6, 38 }, { 60, 28, 52, 20, 62, 30, 54, 22 }, { 3, 35, 11, 43, 1, 33, 9, 41 },
            { 51, 19, 59, 27, 49, 17, 57, 25 }, { 15, 47, 7, 39, 13, 45, 5, 37 }, { 63, 31, 55, 23, 61, 29, 53, 21 } };
        each([share](int y) {
            int row = 0;
            for (int x = 0; x < 8; ++x)
                row |= (bayer[y][x] < share) << (7 - x);
            return row;
        });
    };
    auto diagonal = [](int y, int width) { // lines from the upper left to the lower right
        int row = 0;
        for (int k = 0; k < width; ++k)
            row |= (0x80 >> ((y + k) % 8));
        return row;
    };
    auto mirrored = [](int row) {
        int out = 0;
        for (int x = 0; x < 8; ++x)
            out |= ((row >> x) & 1) << (7 - x);
        return out;
    };
    switch (style) {
    case U_HSP_Horizontal: each([](int y) { return y == 0 ? 0xFF : 0; }); break;
    case U_HSP_LightHorizontal:
    case U_HSP_NarrowHorizontal: each([](int y) { return y % 4 == 0 ? 0xFF : 0; }); break;
    case U_HSP_DarkHorizontal: each([](int y) { return y < 2 ? 0xFF : 0; }); break;
    case U_HSP_DashedHorizontal: each([](int y) { return y == 0 ? 0xF0 : y == 4 ? 0x0F : 0; }); break;
    case U_HSP_Vertical: each([](int) { return 0x80; }); break;
    case U_HSP_LightVertical:
    case U_HSP_NarrowVertical: each([](int) { return 0x88; }); break;
    case U_HSP_DarkVertical: each([](int) { return 0xC0; }); break;
    case U_HSP_DashedVertical: each([](int y) { return y < 4 ? 0x80 : 0x08; }); break;
    case U_HSP_ForwardDiagonal:
    case U_HSP_LightDownwardDiagonal:
    case U_HSP_DashedDownwardDiagonal: each([&](int y) { return diagonal(y, 1); }); break;
    case U_HSP_DarkDownwardDiagonal: each([&](int y) { return diagonal(y, 2); }); break;
    case U_HSP_WideDownwardDiagonal: each([&](int y) { return diagonal(y, 3); }); break;
    case U_HSP_BackwardDiagonal:
    case U_HSP_LightUpwardDiagonal:
    case U_HSP_DashedUpwardDiagonal: each([&](int y) { return mirrored(diagonal(y, 1)); }); break;
    case U_HSP_DarkUpwardDiagonal: each([&](int y) { return mirrored(diagonal(y, 2)); }); break;
    case U_HSP_WideUpwardDiagonal: each([&](int y) { return mirrored(diagonal(y, 3)); }); break;
    case U_HSP_LargeGrid: each([](int y) { return y == 0 ? 0xFF : 0x80; }); break;
    case U_HSP_SmallGrid: each([](int y) { return y % 4 == 0 ? 0xFF : 0x88; }); break;
    case U_HSP_DottedGrid: each([](int y) { return y == 0 ? 0xAA : y % 2 == 0 ? 0x80 : 0; }); break;
    case U_HSP_DiagonalCross:
    case U_HSP_OutlinedDiamond: each([&](int y) { return diagonal(y, 1) | mirrored(diagonal(y, 1)); }); break;
    case U_HSP_SmallCheckerBoard: each([](int y) { return y % 2 ? 0x55 : 0xAA; }); break;
    case U_HSP_LargeCheckerBoard: each([](int y) { return y < 4 ? 0xF0 : 0x0F; }); break;
    case U_HSP_05Percent: density(3); break;
    case U_HSP_10Percent: density(6); break;
    case U_HSP_20Percent: density(13); break;
    case U_HSP_25Percent: density(16); break;
    case U_HSP_30Percent: density(19); break;
    case U_HSP_40Percent: density(26); break;
    case U_HSP_50Percent: density(32); break;
    case U_HSP_60Percent: density(38); break;
    case U_HSP_70Percent: density(45); break;
    case U_HSP_75Percent: density(48); break;
    case U_HSP_80Percent: density(51); break;
    case U_HSP_90Percent: density(58); break;
    case U_HSP_SmallConfetti:
    case U_HSP_DottedDiamond: density(12); break;
    case U_HSP_SolidDiamond:
    case U_HSP_Sphere: density(40); break;
    default: density(24); break;
    }
    return rows;
}

QImage HatchImage(uint32_t style, const QColor& fore, const QColor& back)
{
    const std::array<uint8_t, 8> rows = HatchRows(style);
    QImage image(8, 8, QImage::Format_ARGB32_Premultiplied);
    const QRgb f = qPremultiply(fore.rgba()), b = qPremultiply(back.rgba());
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            image.setPixel(x, y, (rows[size_t(y)] >> (7 - x)) & 1 ? f : b);
    return image;
}

// The pixels of an uncompressed EMF+ bitmap: width x height at the stride, in the pixel format;
// the indexed formats begin with their palette. Null when it does not fit or is not known.
QImage PixelBitmap(TCursor& c, int32_t width, int32_t height, int32_t stride, uint32_t format)
{
    if (width <= 0 || height <= 0 || int64_t(width) * height > MaxBitmapPixels || stride <= 0)
        return QImage();
    QList<QRgb> palette;
    const bool indexed = format == U_PF_1bppIndexed || format == U_PF_4bppIndexed || format == U_PF_8bppIndexed;
    if (indexed) {
        c.U32(); // palette style flags
        const uint32_t count = c.U32();
        if (count > 256)
            return QImage();
        c.Need(count, 4);
        for (uint32_t i = 0; i < count; ++i)
            palette.append(c.U32());
    }
    int bits = 0;
    QImage::Format qtFormat = QImage::Format_Invalid;
    switch (format) {
    case U_PF_1bppIndexed: bits = 1, qtFormat = QImage::Format_Indexed8; break;
    case U_PF_4bppIndexed: bits = 4, qtFormat = QImage::Format_Indexed8; break;
    case U_PF_8bppIndexed: bits = 8, qtFormat = QImage::Format_Indexed8; break;
    case U_PF_16bppRGB555:
    case U_PF_16bppARGB1555: bits = 16, qtFormat = QImage::Format_RGB555; break;
    case U_PF_16bppRGB565: bits = 16, qtFormat = QImage::Format_RGB16; break;
    case U_PF_24bppRGB: bits = 24, qtFormat = QImage::Format_BGR888; break;
    case U_PF_32bppRGB: bits = 32, qtFormat = QImage::Format_RGB32; break;
    case U_PF_32bppARGB: bits = 32, qtFormat = QImage::Format_ARGB32; break;
    case U_PF_32bppPARGB: bits = 32, qtFormat = QImage::Format_ARGB32_Premultiplied; break;
    default: return QImage();
    }
    if (uint64_t(stride) * 8 < uint64_t(width) * uint64_t(bits))
        return QImage();
    c.Need(uint64_t(height), uint64_t(stride));
    QImage image(width, height, qtFormat);
    if (image.isNull())
        return QImage();
    const uint8_t* data = c.R.Data() + c.At;
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = data + uint64_t(y) * uint64_t(stride);
        uint8_t* out = image.scanLine(y);
        if (bits >= 8) {
            std::memcpy(out, row, size_t(width) * size_t(bits / 8));
        } else {
            for (int x = 0; x < width; ++x) {
                const int bit = x * bits;
                out[x] = uint8_t((row[bit / 8] >> (8 - bits - bit % 8)) & ((1 << bits) - 1));
            }
        }
        if (format == U_PF_32bppRGB)
            for (int x = 0; x < width; ++x)
                reinterpret_cast<QRgb*>(out)[x] |= 0xFF000000;
    }
    if (indexed) {
        while (palette.size() < (1 << bits))
            palette.append(0xFF000000);
        image.setColorTable(palette);
    }
    return image;
}

// A compressed bitmap: PNG through libpng, a BMP through the DIB decoder, the rest through Qt's
// readers under our pixel limit.
QImage CompressedBitmap(const uint8_t* bytes, uint64_t size)
{
    if (size >= 8 && std::memcmp(bytes, "\x89PNG", 4) == 0)
        return DecodePng(bytes, size, MaxBitmapPixels);
    if (size > 14 && bytes[0] == 'B' && bytes[1] == 'M')
        return DecodeDib(bytes + 14, size - 14, bytes + 14, size - 14, 0, daKeepAlpha, -1);
    if (size > uint64_t(INT32_MAX))
        return QImage();
    QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes), qsizetype(size));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize dimensions = reader.size();
    if (!dimensions.isValid() || int64_t(dimensions.width()) * dimensions.height() > MaxBitmapPixels)
        return QImage();
    QImage image;
    if (!reader.read(&image))
        return QImage();
    return image;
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

// ---- Objects ----

void TEmfPlusPlayer::PlayObject(const TRecordReader& r, uint16_t flags)
{
    const uint8_t id = flags & 0xFF;
    const uint8_t kind = (flags >> 8) & 0x7F;
    if (flags & FlagObjectContinues) {
        // One part of an object too large for one record: the total size, then this part.
        const uint32_t total = r.U32(0);
        if (FPendingId != id || FPendingTotal != total) {
            FPendingId = id;
            FPendingTotal = total;
            FPending.clear();
        }
        if (total > FFileSize || uint64_t(FPending.size()) + r.Size() - 4 > total) {
            FPendingId = -1;
            FPending.clear();
            return;
        }
        FPending.append(reinterpret_cast<const char*>(r.Data() + 4), qsizetype(r.Size() - 4));
        // Writers mark every part, the last one too, or all but the last: the object is whole
        // when its total size has come, or at the unmarked part.
        if (uint64_t(FPending.size()) == total) {
            const QByteArray whole = FPending;
            FPendingId = -1;
            FPending.clear();
            StoreObject(id, kind, TRecordReader(reinterpret_cast<const uint8_t*>(whole.constData()), uint64_t(whole.size())));
        }
        return;
    }
    if (FPendingId == id && !FPending.isEmpty()) {
        const uint64_t total = uint64_t(FPending.size()) + r.Size();
        if (total <= FPendingTotal + 4) {
            FPending.append(reinterpret_cast<const char*>(r.Data()), qsizetype(r.Size()));
            const QByteArray whole = FPending;
            FPendingId = -1;
            FPending.clear();
            StoreObject(id, kind, TRecordReader(reinterpret_cast<const uint8_t*>(whole.constData()), uint64_t(whole.size())));
            return;
        }
    }
    FPendingId = -1;
    FPending.clear();
    StoreObject(id, kind, r);
}

// The bytes of the pixels and metafiles an object keeps.
static uint64_t ObjectBytes(const TEmfPlusPlayer::TObject& object)
{
    uint64_t bytes = 0;
    if (object.Image)
        bytes += uint64_t(object.Image->Bitmap.sizeInBytes()) + uint64_t(object.Image->Metafile.size());
    for (const QBrush* brush : { &object.Brush.Fill, &object.Pen.Brush.Fill })
        if (brush->style() == Qt::TexturePattern)
            bytes += uint64_t(brush->textureImage().sizeInBytes());
    return bytes;
}

void TEmfPlusPlayer::StoreObject(uint8_t id, uint8_t kind, const TRecordReader& data)
{
    if (id >= FObjects.size())
        return;
    TObject object;
    switch (kind) {
    case U_OT_Brush:
        object.Kind = pkBrush;
        object.Brush = ReadBrush(data, 0, 0);
        break;
    case U_OT_Pen:
        object.Kind = pkPen;
        object.Pen = ReadPen(data);
        break;
    case U_OT_Path:
        object.Kind = pkPath;
        object.Path = ReadPath(data, 0);
        break;
    case U_OT_Region:
        object.Kind = pkRegion;
        object.Path = ReadRegion(data);
        break;
    case U_OT_Image:
        object.Kind = pkImage;
        object.Image = ReadImage(data, 0);
        if (!object.Image)
            object.Kind = pkNone;
        break;
    case U_OT_Font: {
        TCursor c(data, 0);
        c.U32(); // version
        object.Kind = pkFont;
        object.Font.EmSize = c.F32();
        object.Font.Unit = c.U32();
        object.Font.Style = c.U32();
        c.U32(); // reserved
        const uint32_t length = c.U32();
        c.Need(length, 2);
        for (uint32_t i = 0; i < length && i < 256; ++i) {
            const uint16_t ch = c.U16();
            if (ch == 0)
                break;
            object.Font.Family.append(QChar(ch));
        }
        break;
    }
    case U_OT_StringFormat:
        object.Kind = pkStringFormat;
        object.Format.Flags = data.U32(AT(U_PMF_STRINGFORMAT, Flags));
        object.Format.Alignment = data.U32(AT(U_PMF_STRINGFORMAT, StringAlignment));
        object.Format.LineAlign = data.U32(AT(U_PMF_STRINGFORMAT, LineAlign));
        break;
    case U_OT_ImageAttributes: object.Kind = pkImageAttributes; break;
    default: break; // custom line caps and the unknown: the slot is emptied
    }
    // Images stay in the table while their slot holds them: all of them together are bounded.
    const uint64_t bytes = ObjectBytes(object), old = ObjectBytes(FObjects[id]);
    FImageBytes -= old;
    if (FImageBytes + bytes > MaxTableImageBytes)
        object = TObject();
    else
        FImageBytes += bytes;
    FObjects[id] = std::move(object);
}

TEmfPlusPlayer::TBrush TEmfPlusPlayer::ReadBrush(const TRecordReader& r, uint64_t at, int depth) const
{
    TCursor c(r, at);
    c.U32(); // version
    const uint32_t type = c.U32();
    TBrush brush;
    switch (type) {
    case U_BT_SolidColor: brush.Fill = QBrush(c.Color()); break;
    case U_BT_HatchFill: {
        const uint32_t style = c.U32();
        const QColor fore = c.Color(), back = c.Color();
        brush.Fill = QBrush(HatchImage(style, fore, back));
        brush.Hatch = true;
        break;
    }
    case U_BT_TextureFill: {
        const uint32_t flags = c.U32();
        const int32_t wrap = c.I32();
        (void)wrap;
        QTransform matrix;
        if (flags & U_BD_Transform)
            matrix = c.Matrix();
        const std::shared_ptr<const TImage> image = depth < MaxBrushDepth ? ReadImage(r, c.At) : nullptr;
        if (!image || image->Bitmap.isNull())
            throw TBadRecord();
        brush.Fill = QBrush(image->Bitmap);
        if (IsFinite(matrix))
            brush.Fill.setTransform(matrix);
        break;
    }
    case U_BT_LinearGradient: {
        const uint32_t flags = c.U32();
        const int32_t wrap = c.I32();
        const QRectF rect = c.RectF();
        const QColor from = c.Color(), to = c.Color();
        c.U32(); // reserved
        c.U32();
        QTransform matrix;
        if (flags & U_BD_Transform)
            matrix = c.Matrix();
        QLinearGradient gradient(rect.topLeft(), rect.topRight());
        ReadBlend(c, flags, gradient, from, to, false);
        gradient.setSpread(Spread(wrap));
        brush.Fill = QBrush(gradient);
        if (IsFinite(matrix) && matrix.isInvertible())
            brush.Fill.setTransform(matrix);
        break;
    }
    case U_BT_PathGradient: {
        const uint32_t flags = c.U32();
        c.I32(); // wrap mode
        const QColor center = c.Color();
        const QPointF centerPoint = c.PointF();
        const uint32_t count = c.U32();
        c.Need(count, 4);
        std::vector<QColor> surrounding;
        for (uint32_t i = 0; i < count; ++i)
            surrounding.push_back(c.Color());
        QPolygonF boundary;
        if (flags & U_BD_Path) {
            const int32_t size = c.I32();
            if (size < 0)
                throw TBadRecord();
            c.Need(uint64_t(size), 1);
            boundary = ReadPath(r, c.At).toFillPolygon();
            c.Skip(uint64_t(size));
        } else {
            const int32_t points = c.I32();
            if (points < 0)
                throw TBadRecord();
            boundary = ReadPoints(c, uint32_t(points), false, false);
        }
        QTransform matrix;
        if (flags & U_BD_Transform)
            matrix = c.Matrix();
        if (boundary.size() > 1 && boundary.first() == boundary.last())
            boundary.removeLast();
        double radius = 0;
        for (const QPointF& p : boundary)
            radius = std::max(radius, std::hypot(p.x() - centerPoint.x(), p.y() - centerPoint.y()));
        // The colour at the boundary: the mean of the surrounding colours.
        double red = 0, green = 0, blue = 0, alpha = 0;
        for (const QColor& s : surrounding)
            red += s.redF(), green += s.greenF(), blue += s.blueF(), alpha += s.alphaF();
        const double n = std::max<double>(1, double(surrounding.size()));
        const QColor edge = surrounding.empty() ? center : QColor::fromRgbF(float(red / n), float(green / n), float(blue / n), float(alpha / n));
        QRadialGradient gradient(centerPoint, std::max(radius, 1e-3));
        // Positions of the blend run from the boundary (0) to the centre (1).
        ReadBlend(c, flags & ~U_BD_BlendFactorsV, gradient, edge, center, true);
        brush.Fill = QBrush(gradient);
        if (IsFinite(matrix) && matrix.isInvertible())
            brush.Fill.setTransform(matrix);
        // With a boundary of three points or more the triangles are drawn; the radial gradient
        // stands for the brush in pens and text.
        if (boundary.size() >= 3 && IsFinite(matrix) && matrix.isInvertible()) {
            auto path = std::make_shared<TPathGradient>();
            path->Center = centerPoint;
            path->CenterColor = center;
            path->Boundary = boundary;
            path->Colors = surrounding;
            path->Blend = flags & (U_BD_PresetColors | U_BD_BlendFactorsH);
            path->Stops = gradient.stops();
            path->Matrix = matrix;
            brush.Path = std::move(path);
        }
        break;
    }
    default: throw TBadRecord();
    }
    return brush;
}

TEmfPlusPlayer::TPen TEmfPlusPlayer::ReadPen(const TRecordReader& r) const
{
    TCursor c(r, 0);
    c.U32(); // version
    c.U32(); // type
    const uint32_t flags = c.U32();
    TPen pen;
    pen.Unit = c.U32();
    pen.Width = c.F32();
    QPen& q = pen.Pen;
    q.setCapStyle(Qt::FlatCap);
    q.setJoinStyle(Qt::MiterJoin);
    q.setMiterLimit(10);
    if (flags & U_PD_Transform)
        c.Matrix();
    if (flags & U_PD_StartCap)
        q.setCapStyle(Cap(c.I32()));
    if (flags & U_PD_EndCap)
        c.I32(); // Qt has one cap for both ends: the start's
    if (flags & U_PD_Join) {
        switch (c.U32()) {
        case U_LJT_Bevel: q.setJoinStyle(Qt::BevelJoin); break;
        case U_LJT_Round: q.setJoinStyle(Qt::RoundJoin); break;
        default: q.setJoinStyle(Qt::MiterJoin); break;
        }
    }
    if (flags & U_PD_MiterLimit)
        q.setMiterLimit(std::clamp(c.F32(), 1.0, 100.0));
    int32_t style = U_LS_Solid;
    if (flags & U_PD_LineStyle)
        style = c.I32();
    if (flags & U_PD_DLCap)
        c.I32();
    double offset = 0;
    if (flags & U_PD_DLOffset)
        offset = c.F32();
    QList<qreal> dashes;
    if (flags & U_PD_DLData) {
        const uint32_t count = c.U32();
        c.Need(count, 4);
        for (uint32_t i = 0; i < count; ++i) {
            const double d = c.F32();
            if (i < 64)
                dashes.append(std::clamp(d, 0.01, 1000.0));
        }
    }
    if (flags & U_PD_NonCenter)
        c.I32();
    if (flags & U_PD_CLData) {
        const uint32_t count = c.U32();
        c.Need(count, 4);
        c.Skip(uint64_t(count) * 4);
    }
    for (const uint32_t custom : { uint32_t(U_PD_CustomStartCap), uint32_t(U_PD_CustomEndCap) })
        if (flags & custom) {
            const int32_t size = c.I32();
            if (size < 0)
                throw TBadRecord();
            c.Skip(uint64_t(size));
        }
    switch (style) {
    case U_LS_Dash: q.setDashPattern({ 3, 1 }); break;
    case U_LS_Dot: q.setDashPattern({ 1, 1 }); break;
    case U_LS_DashDot: q.setDashPattern({ 3, 1, 1, 1 }); break;
    case U_LS_DashDotDot: q.setDashPattern({ 3, 1, 1, 1, 1, 1 }); break;
    case U_LS_Custom:
        if (dashes.size() % 2)
            dashes.append(dashes.back());
        if (dashes.size() >= 2)
            q.setDashPattern(dashes);
        break;
    default: break;
    }
    if (q.style() == Qt::CustomDashLine && offset != 0)
        q.setDashOffset(offset);
    pen.Brush = ReadBrush(r, c.At, 1);
    q.setBrush(pen.Brush.Fill);
    return pen;
}

QPainterPath TEmfPlusPlayer::ReadPath(const TRecordReader& r, uint64_t at, uint64_t* end) const
{
    // The version, the count and the flags, then the points. libUEMF 0.2.8's U_PMF_PATH_get walks
    // relative points past the limit it is given (found by the picture fuzz program), so paths
    // are read through our reader alone.
    TCursor c(r, at);
    c.U32(); // version
    const uint32_t count = c.U32();
    const uint16_t flags = c.U16();
    c.U16(); // reserved
    const QPolygonF p = ReadPoints(c, count, flags & PathC, flags & PathP);
    // The types follow the points, one byte each or in runs, padded to four bytes.
    std::vector<uint8_t> kinds;
    kinds.reserve(count);
    if (flags & PathR) {
        while (kinds.size() < count) {
            const uint8_t run = c.U8() & 0x3F;
            const uint8_t kind = c.U8();
            for (uint8_t k = 0; k < run && kinds.size() < count; ++k)
                kinds.push_back(kind);
        }
    } else {
        c.Need(count, 1);
        for (uint32_t i = 0; i < count; ++i)
            kinds.push_back(c.U8());
    }
    if (end)
        *end = c.At;
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t kind = kinds[i] & U_PPT_MASK;
        if (kind == U_PPT_Start || path.elementCount() == 0) {
            path.moveTo(p[i]);
        } else if (kind == U_PPT_Bezier && i + 2 < count) {
            path.cubicTo(p[i], p[i + 1], p[i + 2]);
            i += 2;
        } else {
            path.lineTo(p[i]);
        }
        if (kinds[i] & U_PTP_CloseSubpath)
            path.closeSubpath();
    }
    return path;
}

QPainterPath TEmfPlusPlayer::ReadRegion(const TRecordReader& r) const
{
    uint64_t at = 8; // version, node count
    r.Require(0, 8, 1);
    return ReadRegionNode(r, at, 0);
}

QPainterPath TEmfPlusPlayer::ReadRegionNode(const TRecordReader& r, uint64_t& at, int depth) const
{
    if (depth > MaxRegionDepth)
        throw TBadRecord();
    TCursor c(r, at);
    const uint32_t type = c.U32();
    QPainterPath result;
    result.setFillRule(Qt::WindingFill);
    switch (type) {
    case U_RNDT_Rect: result.addRect(c.RectF().normalized()); break;
    case U_RNDT_Path: {
        const int32_t size = c.I32();
        if (size < 0)
            throw TBadRecord();
        c.Need(uint64_t(size), 1);
        result = ReadPath(r, c.At);
        c.Skip(uint64_t(size));
        break;
    }
    case U_RNDT_Empty: break;
    case U_RNDT_Infinite: result.addRect(QRectF(-Infinite, -Infinite, 2 * Infinite, 2 * Infinite)); break;
    case U_RNDT_And:
    case U_RNDT_Or:
    case U_RNDT_Xor:
    case U_RNDT_Exclude:
    case U_RNDT_Complement: {
        at = c.At;
        const QPainterPath left = ReadRegionNode(r, at, depth + 1);
        const QPainterPath right = ReadRegionNode(r, at, depth + 1);
        switch (type) {
        case U_RNDT_And: return left.intersected(right);
        case U_RNDT_Or: return left.united(right);
        case U_RNDT_Xor: return left.united(right).subtracted(left.intersected(right));
        case U_RNDT_Exclude: return left.subtracted(right);
        default: return right.subtracted(left);
        }
    }
    default: throw TBadRecord();
    }
    at = c.At;
    return result;
}

std::shared_ptr<const TEmfPlusPlayer::TImage> TEmfPlusPlayer::ReadImage(const TRecordReader& r, uint64_t at) const
{
    TCursor c(r, at);
    c.U32(); // version
    const uint32_t type = c.U32();
    auto image = std::make_shared<TImage>();
    if (type == U_IDT_Bitmap) {
        const int32_t width = c.I32(), height = c.I32(), stride = c.I32();
        const uint32_t format = c.U32();
        const uint32_t kind = c.U32();
        if (kind == U_BDT_Compressed) {
            if (c.At > r.Size())
                throw TBadRecord();
            image->Bitmap = CompressedBitmap(r.Data() + c.At, r.Size() - c.At);
        } else {
            image->Bitmap = PixelBitmap(c, width, height, stride, format);
        }
        if (image->Bitmap.isNull())
            return nullptr;
        image->Size = image->Bitmap.size();
        return image;
    }
    if (type == U_IDT_Metafile) {
        const uint32_t kind = c.U32(); // WMF, placeable WMF, EMF, EMF+ only or dual: the bytes tell
        const uint32_t size = c.U32();
        c.Need(size, 1);
        const char* bytes = reinterpret_cast<const char*>(r.Data() + c.At);
        // GDI+ writes the placeable header of a WMF padded to 24 bytes and counts only the WMF
        // after it in the size: the header then goes back to its 22 bytes.
        constexpr uint64_t placeable = 22, padded = 24;
        if (kind == U_MDT_WmfPlaceable && r.Fits(c.At, uint64_t(size) + padded, 1) && size >= 18 && bytes[22] == 0
            && bytes[23] == 0 && (r.U16(c.At + padded) == 1 || r.U16(c.At + padded) == 2)) {
            image->Metafile = QByteArray(bytes, placeable) + QByteArray(bytes + padded, qsizetype(size));
        } else {
            image->Metafile = QByteArray(bytes, qsizetype(size));
        }
        TMetafileInfo info;
        if (FNesting.Depth + 1 >= MaxNesting || !InspectMetafile(image->Metafile, info))
            return nullptr;
        image->Size = QSizeF(info.Width, info.Height);
        return image;
    }
    return nullptr;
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
    FDC.RenderDevicePath(open, toDevice, pen, Qt::NoBrush,
        FState.Copy ? QPainter::CompositionMode_Source : QPainter::CompositionMode_SourceOver, FState.Antialias);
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

#undef AT

} // namespace metafile
