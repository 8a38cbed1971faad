#include "picture/AreaAverage.h"

#include <algorithm>
#include <cstdint>
#include <thread>
#include <vector>

namespace {

// Weights of the vertical and horizontal passes: 10 and 12 bits, so that a sum of products of
// 8-bit samples stays within 32 bits.
constexpr int RowBits = 10;
constexpr int ColumnBits = 12;

// The source pixels under one result pixel (at most three when the factor is 1/2 or more) and
// their shares of it, summing to 1 << bits.
struct TSpan {
    int First = 0;
    int Count = 0;
    uint32_t Weight[3] = { 0, 0, 0 };
};

// Result pixel o covers [o * source, (o + 1) * source) in units of 1 / result of a source pixel;
// source pixel i covers [i * result, (i + 1) * result).
std::vector<TSpan> SpansOf(int source, int result, int bits)
{
    std::vector<TSpan> spans(static_cast<size_t>(result));
    const int64_t one = int64_t(1) << bits;
    for (int o = 0; o < result; ++o) {
        const int64_t start = int64_t(o) * source, end = start + source;
        TSpan& span = spans[size_t(o)];
        span.First = int(start / result);
        int64_t given = 0;
        for (int i = span.First; i < source && int64_t(i) * result < end && span.Count < 3; ++i) {
            const int64_t overlap = std::min(end, int64_t(i + 1) * result) - std::max(start, int64_t(i) * result);
            const int64_t weight = (overlap * one + source / 2) / source;
            span.Weight[span.Count++] = uint32_t(weight);
            given += weight;
        }
        // Rounding is settled on the largest share, so that a flat picture stays flat.
        uint32_t* largest = std::max_element(span.Weight, span.Weight + span.Count);
        *largest = uint32_t(int64_t(*largest) + one - given);
    }
    return spans;
}

// Result rows [top, bottom) of a 24-bit picture (blue, green, red bytes) into RGB32.
void AverageRows(const QImage& image, uchar* result, qsizetype bytesPerLine, const std::vector<TSpan>& rows,
    const std::vector<TSpan>& columns, int top, int bottom)
{
    const int width = image.width();
    std::vector<uint32_t> line(size_t(width) * 3);
    constexpr uint32_t half = uint32_t(1) << (RowBits + ColumnBits - 1);
    for (int y = top; y < bottom; ++y) {
        const TSpan& row = rows[size_t(y)];
        // One loop for each number of rows, simple enough for the compiler to vectorise.
        const int samples = width * 3;
        uint32_t* sum = line.data();
        const uint8_t* first = image.constScanLine(row.First);
        const uint32_t w0 = row.Weight[0], w1 = row.Weight[1], w2 = row.Weight[2];
        if (row.Count == 1) {
            for (int x = 0; x < samples; ++x)
                sum[x] = w0 * first[x];
        } else if (row.Count == 2) {
            const uint8_t* second = image.constScanLine(row.First + 1);
            for (int x = 0; x < samples; ++x)
                sum[x] = w0 * first[x] + w1 * second[x];
        } else {
            const uint8_t* second = image.constScanLine(row.First + 1);
            const uint8_t* third = image.constScanLine(row.First + 2);
            for (int x = 0; x < samples; ++x)
                sum[x] = w0 * first[x] + w1 * second[x] + w2 * third[x];
        }
        auto* out = reinterpret_cast<uint32_t*>(result + bytesPerLine * y);
        for (size_t x = 0; x < columns.size(); ++x) {
            const TSpan& column = columns[x];
            // One, two or three pixels of the averaged row.
            const uint32_t* at = line.data() + size_t(column.First) * 3;
            const int taps = column.Count;
            uint32_t blue = half + column.Weight[0] * at[0];
            uint32_t green = half + column.Weight[0] * at[1];
            uint32_t red = half + column.Weight[0] * at[2];
            if (taps > 1) {
                blue += column.Weight[1] * at[3];
                green += column.Weight[1] * at[4];
                red += column.Weight[1] * at[5];
            }
            if (taps > 2) {
                blue += column.Weight[2] * at[6];
                green += column.Weight[2] * at[7];
                red += column.Weight[2] * at[8];
            }
            constexpr int shift = RowBits + ColumnBits;
            out[x] = 0xFF000000u | (red >> shift) << 16 | (green >> shift) << 8 | (blue >> shift);
        }
    }
}

// Qt's area-averaging scaling, converted for the screen.
QImage ScaledByQt(const QImage& image, QSize size)
{
    const QImage reduced = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return reduced.convertToFormat(
        reduced.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
}

} // namespace

QImage AreaAveraged(const QImage& image, QSize size)
{
    const bool ours = image.format() == QImage::Format_BGR888 && !size.isEmpty() && size.width() <= image.width()
        && size.height() <= image.height() && 2 * size.width() >= image.width() && 2 * size.height() >= image.height();
    if (!ours)
        return ScaledByQt(image, size);
    QImage result(size, QImage::Format_RGB32);
    if (result.isNull())
        return result;
    const std::vector<TSpan> rows = SpansOf(image.height(), size.height(), RowBits);
    const std::vector<TSpan> columns = SpansOf(image.width(), size.width(), ColumnBits);
    // The rows' memory is taken here: QImage::scanLine is no call for two threads at once.
    uchar* const pixels = result.bits();
    const qsizetype bytesPerLine = result.bytesPerLine();
    const int middle = size.height() / 2;
    if (qint64(size.width()) * size.height() < (qint64(1) << 19) || std::thread::hardware_concurrency() < 2) {
        AverageRows(image, pixels, bytesPerLine, rows, columns, 0, size.height());
        return result;
    }
    std::thread lower([&] { AverageRows(image, pixels, bytesPerLine, rows, columns, middle, size.height()); });
    AverageRows(image, pixels, bytesPerLine, rows, columns, 0, middle);
    lower.join();
    return result;
}
