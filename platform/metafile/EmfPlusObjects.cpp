// SPDX-License-Identifier: GPL-2.0-or-later
// TEmfPlusPlayer's objects: brushes, pens, paths, regions, images, fonts and string formats, read
// field by field through the bounded reader, with libUEMF's layouts and constants, and kept in the
// object table within its bounds.

#include "EmfPlusPlayer_p.h"
#include "EmfPlusRead_p.h"

#include "Dib_p.h"
#include "MetafilePlayer_p.h"
#include "Png_p.h"

#include <QBuffer>
#include <QImageReader>
#include <QLinearGradient>
#include <QRadialGradient>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <utility>

extern "C" {
#include <upmf.h>
}

namespace metafile {

namespace {

#define AT(Record, field) uint64_t(offsetof(Record, field))

// The images of the object table together keep no more bytes than this.
constexpr uint64_t MaxTableImageBytes = uint64_t(1) << 28;
// Regions nest their nodes; deeper nesting than this is refused.
constexpr int MaxRegionDepth = 64;
// Brushes nest in pens and texture brushes nest images; no deeper than this.
constexpr int MaxBrushDepth = 2;
// An infinite region: a square this many world units from the origin each way.
constexpr double Infinite = 1 << 22;
constexpr uint16_t FlagObjectContinues = U_PPF_N;
// Path objects keep their own flags: compressed and relative points, run-length point types.
constexpr uint16_t PathC = U_PPF_C, PathR = U_PPF_R, PathP = U_PPF_P;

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

// Qt's cap for the ends of a line where Qt draws the same cap at both; the others are drawn as
// shapes of their own (TEmfPlusPlayer::StrokeWithCaps).
Qt::PenCapStyle Cap(int32_t start, int32_t end)
{
    if (start != end)
        return Qt::FlatCap;
    switch (start) {
    case U_LCT_Square: return Qt::SquareCap;
    case U_LCT_Round: return Qt::RoundCap;
    default: return Qt::FlatCap;
    }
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

// A compressed bitmap: PNG through libpng, a BMP through the DIB decoder, JPEG, GIF and TIFF
// through Qt's readers under our pixel limit.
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
    // Only the raster formats a metafile's image holds: Qt's reader would take a drawing as well,
    // and a drawing reads the files it names.
    if (const QByteArray format = reader.format(); format != "jpeg" && format != "gif" && format != "tiff")
        return QImage();
    const QSize dimensions = reader.size();
    if (!dimensions.isValid() || int64_t(dimensions.width()) * dimensions.height() > MaxBitmapPixels)
        return QImage();
    QImage image;
    if (!reader.read(&image))
        return QImage();
    return image;
}

} // namespace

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

QColor Mix(const QColor& a, const QColor& b, double w)
{
    w = std::clamp(w, 0.0, 1.0);
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * w), float(a.greenF() + (b.greenF() - a.greenF()) * w),
        float(a.blueF() + (b.blueF() - a.blueF()) * w), float(a.alphaF() + (b.alphaF() - a.alphaF()) * w));
}

void TEmfPlusPlayer::PlayObject(const TRecordReader& r, uint16_t flags)
{
    const uint8_t id = flags & 0xFF;
    const uint8_t kind = (flags >> 8) & 0x7F;
    // The parts so far, with this record's bytes from the offset, make the whole object.
    auto complete = [&](uint64_t from) {
        FPending.append(reinterpret_cast<const char*>(r.Data() + from), qsizetype(r.Size() - from));
        const QByteArray whole = std::exchange(FPending, QByteArray());
        FPendingId = -1;
        StoreObject(id, kind, TRecordReader(reinterpret_cast<const uint8_t*>(whole.constData()), uint64_t(whole.size())));
    };
    if (flags & FlagObjectContinues) {
        // One part of an object too large for one record: the total size, then this part.
        const uint32_t total = r.U32(0);
        if (FPendingId != id || FPendingTotal != total) {
            FPendingId = id;
            FPendingTotal = total;
            FPending.clear();
        }
        const uint64_t sofar = uint64_t(FPending.size()) + r.Size() - 4;
        if (total > FFileSize || sofar > total) {
            FPendingId = -1;
            FPending.clear();
        } else if (sofar == total) {
            // Writers mark every part, the last one too, or all but the last: the object is
            // whole when its total size has come, or at the unmarked part.
            complete(4);
        } else {
            FPending.append(reinterpret_cast<const char*>(r.Data() + 4), qsizetype(r.Size() - 4));
        }
        return;
    }
    if (FPendingId == id && !FPending.isEmpty() && uint64_t(FPending.size()) + r.Size() <= FPendingTotal) {
        complete(0);
        return;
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
        pen.Start.Type = c.I32();
    if (flags & U_PD_EndCap)
        pen.End.Type = c.I32();
    q.setCapStyle(Cap(pen.Start.Type, pen.End.Type));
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
    for (TLineCap* cap : { &pen.Start, &pen.End })
        if (flags & (cap == &pen.Start ? U_PD_CustomStartCap : U_PD_CustomEndCap)) {
            const int32_t size = c.I32();
            if (size < 0)
                throw TBadRecord();
            const uint64_t at = c.At;
            c.Skip(uint64_t(size));
            if (cap->Type == U_LCT_Custom)
                *cap = ReadCustomCap(r, at, uint64_t(size));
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

// An EmfPlusCustomLineCap: an adjustable arrow (its width, height and middle inset in pen
// widths, filled or outlined), or paths to fill and to stroke with the inset the line stops
// short by. Scaled by its width scale; a cap that cannot be read is flat.
TEmfPlusPlayer::TLineCap TEmfPlusPlayer::ReadCustomCap(const TRecordReader& r, uint64_t at, uint64_t size) const
{
    if (!r.Fits(at, size, 1))
        return TLineCap();
    try {
        return ReadCustomCapFields(TRecordReader(r.Data() + at, size));
    } catch (const TBadRecord&) {
        return TLineCap();
    }
}

TEmfPlusPlayer::TLineCap TEmfPlusPlayer::ReadCustomCapFields(const TRecordReader& data) const
{
    TLineCap cap;
    TCursor c(data, 0);
    c.U32(); // version
    const uint32_t type = c.U32();
    if (type == U_CLCDT_AdjustableArrow) {
        const double width = c.F32(), height = c.F32(), middle = c.F32();
        const bool filled = c.U32() != 0;
        c.Skip(3 * 4 + 4); // the caps and join of its outline, its miter limit
        const double scale = std::clamp(c.F32(), 0.0, 100.0);
        const double length = std::clamp(height, 0.0, 100.0);
        const double w = std::clamp(width, 0.0, 100.0) * scale, h = length * scale;
        const double m = std::clamp(middle, 0.0, length) * scale;
        QPainterPath arrow;
        arrow.moveTo(0, 0);
        arrow.lineTo(-w / 2, -h);
        arrow.lineTo(0, m - h);
        arrow.lineTo(w / 2, -h);
        arrow.closeSubpath();
        (filled ? cap.Fill : cap.Line) = arrow;
        // The line ends at the arrow's notch, which covers it.
        cap.Inset = h - m;
    } else if (type == U_CLCDT_Default) {
        const uint32_t flags = c.U32();
        c.U32(); // the base cap
        const double inset = c.F32();
        c.Skip(3 * 4 + 4); // the caps and join of its outline, its miter limit
        const double scale = std::clamp(c.F32(), 0.0, 100.0);
        c.Skip(4 * 4); // the hot spots, which are ignored
        const QTransform scaled = QTransform::fromScale(scale, scale);
        for (const uint32_t part : { uint32_t(U_CLCD_FillPath), uint32_t(U_CLCD_LinePath) })
            if (flags & part) {
                const int32_t length = c.I32();
                if (length < 0 || !data.Fits(c.At, uint64_t(length), 1))
                    return TLineCap();
                (part == U_CLCD_FillPath ? cap.Fill : cap.Line) = scaled.map(ReadPath(data, c.At));
                c.Skip(uint64_t(length));
            }
        cap.Inset = std::clamp(inset, 0.0, 100.0) * scale;
    } else {
        return cap;
    }
    cap.Type = U_LCT_Custom;
    return cap;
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

#undef AT

} // namespace metafile
