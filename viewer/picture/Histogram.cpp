// SPDX-License-Identifier: GPL-2.0-or-later
#include "picture/Histogram.h"

#include <memory>

namespace {

// Neighbouring pixels often have the same levels: counting them into separate tables keeps
// each increment from waiting on the one before, and the tables are added up at the end.
struct TCounts {
    static constexpr int Lanes = 2;
    THistogram::TChannel Red[Lanes] {};
    THistogram::TChannel Green[Lanes] {};
    THistogram::TChannel Blue[Lanes] {};
    THistogram::TChannel Luma[Lanes] {};

    void Count(int lane, int red, int green, int blue)
    {
        ++Red[lane][red];
        ++Green[lane][green];
        ++Blue[lane][blue];
        ++Luma[lane][LumaOf(red, green, blue)];
    }
    void AddTo(THistogram& h) const
    {
        for (int lane = 0; lane < Lanes; ++lane)
            for (int level = 0; level < 256; ++level) {
                h.Red[level] += Red[lane][level];
                h.Green[level] += Green[lane][level];
                h.Blue[level] += Blue[lane][level];
                h.Luma[level] += Luma[lane][level];
            }
    }
};

// Counts `count` pixels of a row whose channels lie at the offsets, `stride` bytes apart.
template <int R, int G, int B>
void CountRow(TCounts& counts, const uchar* row, int count, int stride)
{
    int x = 0;
    for (; x + TCounts::Lanes <= count; x += TCounts::Lanes, row += stride * TCounts::Lanes)
        for (int lane = 0; lane < TCounts::Lanes; ++lane) {
            const uchar* p = row + stride * lane;
            counts.Count(lane, p[R], p[G], p[B]);
        }
    for (; x < count; ++x, row += stride)
        counts.Count(0, row[R], row[G], row[B]);
}

} // namespace

THistogram THistogram::Of(const QImage& source, uint64_t sampledAbove)
{
    THistogram h;
    if (source.isNull())
        return h;
    QImage image = source;
    switch (image.format()) {
    case QImage::Format_BGR888:
    case QImage::Format_RGB888:
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_Indexed8:
    case QImage::Format_Grayscale8:
        break;
    default:
        // Rarer formats (premultiplied, 16-bit, mono) are read through one conversion.
        image = source.convertToFormat(source.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        if (image.isNull())
            return h;
    }
    const uint64_t all = uint64_t(image.width()) * uint64_t(image.height());
    while (all > sampledAbove * uint64_t(h.Step) * uint64_t(h.Step))
        ++h.Step;
    const int step = h.Step;
    // The pixels counted in each row, and the rows.
    const int width = (image.width() + step - 1) / step;
    const int height = (image.height() + step - 1) / step;
    if (image.format() == QImage::Format_Indexed8 || image.format() == QImage::Format_Grayscale8) {
        // The indexes counted first, then each counted as its colour.
        std::array<uint64_t, 256> indexes {};
        for (int y = 0; y < height; ++y) {
            const uchar* row = image.constScanLine(y * step);
            for (int x = 0; x < width; ++x)
                ++indexes[row[x * step]];
        }
        const QList<QRgb> table = image.colorTable();
        for (int i = 0; i < 256; ++i) {
            if (indexes[i] == 0)
                continue;
            const QRgb colour = image.format() == QImage::Format_Grayscale8 ? qRgb(i, i, i)
                : i < table.size()                                       ? table[i]
                                                                          : qRgb(0, 0, 0);
            const int r = qRed(colour), g = qGreen(colour), b = qBlue(colour);
            h.Red[r] += uint32_t(indexes[i]);
            h.Green[g] += uint32_t(indexes[i]);
            h.Blue[b] += uint32_t(indexes[i]);
            h.Luma[LumaOf(r, g, b)] += uint32_t(indexes[i]);
        }
    } else {
        const auto counts = std::make_unique<TCounts>();
        for (int y = 0; y < height; ++y) {
            const uchar* row = image.constScanLine(y * step);
            switch (image.format()) {
            case QImage::Format_BGR888: CountRow<2, 1, 0>(*counts, row, width, 3 * step); break;
            case QImage::Format_RGB888: CountRow<0, 1, 2>(*counts, row, width, 3 * step); break;
            default:
                // 32-bit pixels lie in memory as blue, green, red, alpha on a little-endian machine.
                if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN)
                    CountRow<2, 1, 0>(*counts, row, width, 4 * step);
                else
                    CountRow<1, 2, 3>(*counts, row, width, 4 * step);
            }
        }
        counts->AddTo(h);
    }
    h.Pixels = uint64_t(width) * uint64_t(height);
    return h;
}
