// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Not API: what the two files of the EMF+ player share: the sequential reader over a record's
// bounded reader, and the reading of colours and points.

#include "PlaybackDC_p.h"

#include <QColor>
#include <QPolygonF>
#include <cmath>
#include <cstdint>

namespace metafile {

// An EMF+ colour, 0xAARRGGBB.
inline QColor Argb(uint32_t value) { return QColor((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF, value >> 24); }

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

// count points as the flags lay them out: relative, 16-bit integers or floats.
QPolygonF ReadPoints(TCursor& c, uint32_t count, bool compressed, bool relative);

// A blend of the two colours, weight 0 for the first and 1 for the second.
QColor Mix(const QColor& a, const QColor& b, double w);

} // namespace metafile
