// SPDX-License-Identifier: GPL-2.0-or-later
// The thumbnails' PNG writer: lossless for every pixel and its alpha, whatever the image's format,
// as the 8-bit RGBA, non-interlaced PNG the thumbnail cache's readers expect; read back with Qt's
// PNG reader.

#include "thumbnails/ThumbnailPng.h"

#include <QtEndian>
#include <gtest/gtest.h>

namespace {

// Every channel varies across the picture, alpha among them, with fully clear and fully opaque
// pixels along its edges.
QImage Gradient(QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgba(x * 255 / (size.width() - 1), y * 255 / (size.height() - 1), (x * y) % 256,
                                     x == 0 ? 0 : y == 0 ? 255 : (x + 3 * y) % 256));
    return image;
}

} // namespace

TEST(ThumbnailPngTest, EveryPixelAndItsAlphaComeBackFromAnyFormat)
{
    const QImage original = Gradient(QSize(257, 61));
    const QImage::Format formats[] = { QImage::Format_ARGB32, QImage::Format_ARGB32_Premultiplied,
        QImage::Format_RGBA8888, QImage::Format_RGB32, QImage::Format_BGR888 };
    for (QImage::Format format : formats) {
        SCOPED_TRACE(int(format));
        const QImage given = original.convertToFormat(format);
        const QByteArray png = EncodeThumbnailPng(given);
        ASSERT_GT(png.size(), 33);
        // The header: the signature, then IHDR's width, height, 8 bits, colour type 6 (RGBA), and
        // no interlacing.
        EXPECT_EQ(png.left(8), QByteArray("\x89PNG\r\n\x1a\n", 8));
        EXPECT_EQ(png.mid(12, 4), "IHDR");
        EXPECT_EQ(qFromBigEndian<quint32>(png.constData() + 16), 257u);
        EXPECT_EQ(qFromBigEndian<quint32>(png.constData() + 20), 61u);
        EXPECT_EQ(png.at(24), 8);
        EXPECT_EQ(png.at(25), 6);
        EXPECT_EQ(png.at(28), 0);
        const QImage read = QImage::fromData(png, "PNG");
        ASSERT_FALSE(read.isNull());
        EXPECT_EQ(read.convertToFormat(QImage::Format_ARGB32), given.convertToFormat(QImage::Format_ARGB32));
    }
}

TEST(ThumbnailPngTest, ANullImageGivesNoBytes)
{
    EXPECT_TRUE(EncodeThumbnailPng(QImage()).isEmpty());
}
