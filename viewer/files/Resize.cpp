// SPDX-License-Identifier: GPL-2.0-or-later
#include "files/Resize.h"

#include "Exceptions.h"

#include <QColorSpace>
#include <QCoreApplication>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr double Lobes = 3.0;
// Weights in fixed point: each output sample's weights add up to 1 << WeightBits.
constexpr int WeightBits = 14;

QString Tr(const char* text) { return QCoreApplication::translate("Resize", text); }

double Sinc(double x)
{
    if (x == 0.0)
        return 1.0;
    const double px = std::numbers::pi * x;
    return std::sin(px) / px;
}

double Lanczos(double x) { return std::abs(x) < Lobes ? Sinc(x) * Sinc(x / Lobes) : 0.0; }

// The source samples and weights of every output sample along one axis.
struct TTaps {
    int Count = 0; // taps per output sample
    std::vector<int> First; // the first source sample of each output sample
    std::vector<int32_t> Weights; // Count a sample, those past the edge 0
};

TTaps TapsFor(int from, int to)
{
    const double scale = double(to) / double(from);
    // Shrinking widens the filter over as many source pixels as one output pixel covers.
    const double stretch = std::max(1.0, 1.0 / scale);
    const double support = Lobes * stretch;
    TTaps taps;
    taps.Count = int(std::ceil(support)) * 2 + 1;
    taps.First.resize(size_t(to));
    taps.Weights.assign(size_t(to) * size_t(taps.Count), 0);
    std::vector<double> weights(size_t(taps.Count));
    for (int i = 0; i < to; ++i) {
        const double centre = (i + 0.5) / scale - 0.5;
        const int first = std::max(0, int(std::floor(centre - support)));
        const int last = std::min(from - 1, int(std::ceil(centre + support)));
        const int count = std::min(taps.Count, last - first + 1);
        double sum = 0;
        for (int k = 0; k < count; ++k) {
            weights[size_t(k)] = Lanczos((first + k - centre) / stretch);
            sum += weights[size_t(k)];
        }
        taps.First[size_t(i)] = first;
        int32_t* out = &taps.Weights[size_t(i) * size_t(taps.Count)];
        // The rounding error goes to the largest weight, so that a flat area stays flat.
        int32_t total = 0;
        int largest = 0;
        for (int k = 0; k < count; ++k) {
            out[k] = int32_t(std::lround(weights[size_t(k)] / sum * (1 << WeightBits)));
            total += out[k];
            if (out[k] > out[largest])
                largest = k;
        }
        out[largest] += (1 << WeightBits) - total;
    }
    return taps;
}

uint8_t Clamped(int32_t sum)
{
    return uint8_t(std::clamp((sum + (1 << (WeightBits - 1))) >> WeightBits, 0, 255));
}

// One pass along rows (step = channels) or columns (step = the source's row length), from `in`
// into `out`, for `lines` lines of the other axis.
void Pass(const QImage& in, QImage& out, int channels, bool horizontal)
{
    const TTaps taps = horizontal ? TapsFor(in.width(), out.width()) : TapsFor(in.height(), out.height());
    const qsizetype inStride = in.bytesPerLine();
    for (int y = 0; y < out.height(); ++y) {
        uint8_t* target = out.scanLine(y);
        for (int x = 0; x < out.width(); ++x) {
            const int i = horizontal ? x : y;
            const int32_t* w = &taps.Weights[size_t(i) * size_t(taps.Count)];
            const int first = taps.First[size_t(i)];
            const uint8_t* source = horizontal ? in.constScanLine(y) + qsizetype(first) * channels
                                               : in.constScanLine(first) + qsizetype(x) * channels;
            const qsizetype step = horizontal ? channels : inStride;
            const int count = std::min(taps.Count, (horizontal ? in.width() : in.height()) - first);
            for (int c = 0; c < channels; ++c) {
                int32_t sum = 0;
                const uint8_t* s = source + c;
                for (int k = 0; k < count; ++k, s += step)
                    sum += w[k] * *s;
                target[qsizetype(x) * channels + c] = Clamped(sum);
            }
        }
    }
}

void CheckSize(QSize size)
{
    if (size.width() <= 0 || size.height() <= 0)
        throw EInvalidGraphicOperation(Tr(QT_TRANSLATE_NOOP("Resize", "The size to export at must be at least one pixel.")));
    if (size.width() > MaxResizedSide || size.height() > MaxResizedSide || qint64(size.width()) * size.height() > MaxResizedPixels)
        throw EInvalidGraphicOperation(Tr(QT_TRANSLATE_NOOP("Resize", "A picture of %1 x %2 pixels is too large to export.")).arg(size.width()).arg(size.height()));
}

QSize Scaled(QSize source, double factor)
{
    return QSize(std::max(1, int(std::lround(source.width() * factor))), std::max(1, int(std::lround(source.height() * factor))));
}

} // namespace

QSize TargetSize(QSize source, const TSizeRule& rule)
{
    QSize size = source;
    switch (rule.Mode) {
    case TSizeMode::Original:
        break;
    case TSizeMode::LongEdge: {
        if (rule.LongEdge <= 0)
            CheckSize(QSize(rule.LongEdge, rule.LongEdge));
        const int longer = std::max(source.width(), source.height());
        if (longer > rule.LongEdge)
            size = Scaled(source, double(rule.LongEdge) / longer);
        break;
    }
    case TSizeMode::Percent:
        if (rule.Percent <= 0)
            CheckSize(QSize(rule.Percent, rule.Percent));
        size = Scaled(source, rule.Percent / 100.0);
        break;
    case TSizeMode::Box:
        CheckSize(rule.Box);
        size = rule.KeepAspect ? Scaled(source, std::min(double(rule.Box.width()) / source.width(), double(rule.Box.height()) / source.height()))
                               : rule.Box;
        break;
    }
    CheckSize(size);
    return size;
}

QImage ResizedPicture(const QImage& picture, QSize size)
{
    if (size == picture.size())
        return picture;
    CheckSize(size);
    const bool alpha = picture.hasAlphaChannel();
    const QImage::Format format = alpha ? QImage::Format_RGBA8888_Premultiplied : QImage::Format_RGB888;
    const int channels = alpha ? 4 : 3;
    const QImage in = picture.convertToFormat(format);
    // Rows first, so that the columns' pass runs over the narrower picture when it shrinks.
    QImage across(size.width(), in.height(), format);
    QImage out(size, format);
    if (across.isNull() || out.isNull())
        throw EOutOfMemory();
    Pass(in, across, channels, true);
    Pass(across, out, channels, false);
    out.setColorSpace(picture.colorSpace());
    return out;
}
