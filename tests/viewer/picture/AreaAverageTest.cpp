// Area averaging to the shown size: each result pixel the mean of the pixels under it, to a level
// of rounding, for the factors a decode at eighths leaves and for the others; a flat picture stays
// flat.

#include "picture/AreaAverage.h"

#include <QRandomGenerator>
#include <cmath>
#include <gtest/gtest.h>

namespace {

QImage NoisePicture(int width, int height)
{
    QImage image(width, height, QImage::Format_BGR888);
    QRandomGenerator random(7);
    for (int y = 0; y < height; ++y) {
        uchar* row = image.scanLine(y);
        for (int x = 0; x < width * 3; ++x)
            row[x] = uchar(random.bounded(256));
    }
    return image;
}

// The exact mean, in doubles, of the channel under the result pixel.
double ExactMean(const QImage& image, QSize size, int x, int y, int channel)
{
    const double sx = double(image.width()) / size.width(), sy = double(image.height()) / size.height();
    double sum = 0;
    for (int j = int(y * sy); j < image.height() && j < (y + 1) * sy; ++j)
        for (int i = int(x * sx); i < image.width() && i < (x + 1) * sx; ++i) {
            const double across = std::min<double>(i + 1, (x + 1) * sx) - std::max<double>(i, x * sx);
            const double down = std::min<double>(j + 1, (y + 1) * sy) - std::max<double>(j, y * sy);
            sum += across * down * image.constScanLine(j)[i * 3 + channel];
        }
    return sum / (sx * sy);
}

} // namespace

TEST(AreaAverage, EachPixelIsTheMeanOfThePixelsUnderIt)
{
    const struct {
        QSize From;
        QSize To;
        double Tolerance; // levels from the exact mean
    } cases[] = {
        { { 1920, 1080 }, { 1769, 995 }, 1 }, // 3/8 of 5120 x 2880 shown at 1769 x 995, on two threads
        { { 101, 77 }, { 100, 76 }, 1 },
        { { 101, 77 }, { 51, 39 }, 1 },      // down to a half
        { { 64, 48 }, { 64, 48 }, 1 },       // the same size
        { { 90, 60 }, { 17, 11 }, 1.5 },     // beyond a half: Qt's scaling, which rounds twice
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.From.width() << "x" << c.From.height() << " to " << c.To.width() << "x"
                                        << c.To.height());
        const QImage picture = NoisePicture(c.From.width(), c.From.height());
        const QImage reduced = AreaAveraged(picture, c.To);
        ASSERT_EQ(reduced.size(), c.To);
        EXPECT_EQ(reduced.format(), QImage::Format_RGB32);
        const int step = std::max(1, c.To.width() * c.To.height() / 3000);
        double worst = 0;
        for (int n = 0; n < c.To.width() * c.To.height(); n += step) {
            const int x = n % c.To.width(), y = n / c.To.width();
            const QRgb pixel = reduced.pixel(x, y);
            ASSERT_EQ(qAlpha(pixel), 255);
            const int ours[3] = { qBlue(pixel), qGreen(pixel), qRed(pixel) };
            for (int channel = 0; channel < 3; ++channel)
                worst = std::max(worst, std::abs(ours[channel] - ExactMean(picture, c.To, x, y, channel)));
        }
        EXPECT_LE(worst, c.Tolerance);
    }

    QImage flat(333, 201, QImage::Format_BGR888);
    flat.fill(QColor(10, 200, 255));
    const QImage reduced = AreaAveraged(flat, QSize(250, 151));
    for (int y = 0; y < reduced.height(); ++y)
        for (int x = 0; x < reduced.width(); ++x)
            ASSERT_EQ(reduced.pixel(x, y), qRgb(10, 200, 255)) << x << "," << y;
}
