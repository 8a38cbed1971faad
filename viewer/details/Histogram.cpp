#include "details/Histogram.h"

namespace {

void Count(THistogram& h, int red, int green, int blue)
{
    ++h.Red[red];
    ++h.Green[green];
    ++h.Blue[blue];
    ++h.Luma[LumaOf(red, green, blue)];
}

} // namespace

THistogram THistogram::Of(const QImage& source)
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
    const int width = image.width();
    if (image.format() == QImage::Format_Indexed8 || image.format() == QImage::Format_Grayscale8) {
        // The indexes counted first, then each counted as its colour.
        std::array<uint64_t, 256> indexes {};
        for (int y = 0; y < image.height(); ++y) {
            const uchar* row = image.constScanLine(y);
            for (int x = 0; x < width; ++x)
                ++indexes[row[x]];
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
        for (int y = 0; y < image.height(); ++y) {
            const uchar* row = image.constScanLine(y);
            switch (image.format()) {
            case QImage::Format_BGR888:
                for (int x = 0; x < width; ++x, row += 3)
                    Count(h, row[2], row[1], row[0]);
                break;
            case QImage::Format_RGB888:
                for (int x = 0; x < width; ++x, row += 3)
                    Count(h, row[0], row[1], row[2]);
                break;
            default: {
                const auto* pixels = reinterpret_cast<const QRgb*>(row);
                for (int x = 0; x < width; ++x)
                    Count(h, qRed(pixels[x]), qGreen(pixels[x]), qBlue(pixels[x]));
            }
            }
        }
    }
    h.Pixels = uint64_t(width) * uint64_t(image.height());
    return h;
}
