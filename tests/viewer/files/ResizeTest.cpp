// SPDX-License-Identifier: GPL-2.0-or-later
// The export's sizes (long edge, percentage, a box with or without the aspect) and its
// resampling: every source pixel counts when a picture shrinks, flat areas stay flat, transparent
// pixels lend no colour, and sizes out of bounds are refused.

#include "files/Resize.h"
#include "Exceptions.h"

#include <gtest/gtest.h>

namespace {

TSizeRule Rule(TSizeMode mode)
{
    TSizeRule rule;
    rule.Mode = mode;
    return rule;
}

} // namespace

TEST(Resize, TheRulesGiveTheirSizes)
{
    const struct {
        const char* Name;
        QSize Source;
        TSizeRule Rule;
        QSize Expected;
    } cases[] = {
        { "original", { 640, 480 }, Rule(TSizeMode::Original), { 640, 480 } },
        { "long edge across", { 6000, 4000 }, { TSizeMode::LongEdge, 2048 }, { 2048, 1365 } },
        { "long edge upright", { 3000, 4500 }, { TSizeMode::LongEdge, 900 }, { 600, 900 } },
        { "long edge never enlarges", { 800, 600 }, { TSizeMode::LongEdge, 2048 }, { 800, 600 } },
        { "percent", { 641, 481 }, { TSizeMode::Percent, 2048, 50 }, { 321, 241 } },
        { "percent enlarges", { 100, 50 }, { TSizeMode::Percent, 2048, 250 }, { 250, 125 } },
        { "a sliver keeps a pixel", { 4000, 3 }, { TSizeMode::Percent, 2048, 10 }, { 400, 1 } },
        { "box at the aspect", { 4000, 2000 }, { TSizeMode::Box, 0, 0, { 1000, 1000 }, true }, { 1000, 500 } },
        { "box unlocked", { 4000, 2000 }, { TSizeMode::Box, 0, 0, { 1000, 1000 }, false }, { 1000, 1000 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(TargetSize(c.Source, c.Rule), c.Expected);
    }
}

TEST(Resize, SizesWithoutPixelsOrBeyondTheBoundsAreRefused)
{
    const TSizeRule rules[] = { { TSizeMode::LongEdge, 0 }, { TSizeMode::Percent, 2048, -5 },
        { TSizeMode::Box, 0, 0, { 0, 100 }, false }, { TSizeMode::Percent, 2048, 100000 },
        { TSizeMode::Box, 0, 0, { 40000, 40000 }, false } };
    for (const TSizeRule& rule : rules)
        EXPECT_THROW(TargetSize({ 1000, 800 }, rule), EInvalidGraphicOperation);
    EXPECT_THROW(ResizedPicture(QImage(4, 4, QImage::Format_RGB32), { 70000, 1 }), EInvalidGraphicOperation);
}

TEST(Resize, ShrinkingAveragesRatherThanPicksPixels)
{
    // One-pixel black and white stripes: a nearest-pixel scaler would keep one of the two.
    QImage stripes(96, 64, QImage::Format_RGB32);
    for (int y = 0; y < stripes.height(); ++y)
        for (int x = 0; x < stripes.width(); ++x)
            stripes.setPixel(x, y, (x + y) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    for (const QSize size : { QSize(48, 32), QSize(30, 20), QSize(7, 5) }) {
        SCOPED_TRACE(size.width());
        const QImage small = ResizedPicture(stripes, size);
        ASSERT_EQ(small.size(), size);
        EXPECT_EQ(small.format(), QImage::Format_RGB888);
        // The edges see only part of the filter; the inside is the average grey.
        for (int y = 1; y < size.height() - 1; ++y)
            for (int x = 1; x < size.width() - 1; ++x)
                EXPECT_NEAR(qRed(small.pixel(x, y)), 128, 6) << x << "," << y;
    }
}

TEST(Resize, FlatAreasAndRampsStayAsTheyAre)
{
    QImage ramp(300, 40, QImage::Format_RGB32);
    for (int y = 0; y < ramp.height(); ++y)
        for (int x = 0; x < ramp.width(); ++x)
            ramp.setPixel(x, y, qRgb(77, 200, x * 255 / 299));
    for (const QSize size : { QSize(100, 13), QSize(900, 120) }) {
        SCOPED_TRACE(size.width());
        const QImage out = ResizedPicture(ramp, size);
        for (int y = 0; y < out.height(); ++y)
            for (int x = 0; x < out.width(); ++x) {
                const QRgb p = out.pixel(x, y);
                ASSERT_EQ(qRed(p), 77);
                ASSERT_EQ(qGreen(p), 200);
                // Away from the ends the ramp goes on straight.
                if (x > 6 && x < out.width() - 7)
                    ASSERT_NEAR(qBlue(p), ((x + 0.5) * 300.0 / out.width() - 0.5) * 255 / 299, 1.5) << x;
            }
    }
}

TEST(Resize, TransparentPixelsLendNoColour)
{
    // Opaque red beside green that is fully transparent.
    QImage picture(40, 10, QImage::Format_ARGB32);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 40; ++x)
            picture.setPixel(x, y, x < 20 ? qRgba(255, 0, 0, 255) : qRgba(0, 255, 0, 0));
    const QImage small = ResizedPicture(picture, { 10, 3 }).convertToFormat(QImage::Format_ARGB32);
    ASSERT_TRUE(small.hasAlphaChannel());
    for (int x = 0; x < 10; ++x) {
        const QRgb p = small.pixel(x, 1);
        if (qAlpha(p) > 8) {
            EXPECT_GE(qRed(p), 240) << x;
            EXPECT_LE(qGreen(p), 8) << x;
        }
    }
    EXPECT_EQ(qAlpha(small.pixel(0, 1)), 255);
    EXPECT_EQ(qAlpha(small.pixel(9, 1)), 0);
}
