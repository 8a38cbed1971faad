// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A thumbnail as a PNG file's bytes: 8-bit RGBA, not interlaced, at zlib's fastest level, with
// no text chunk. Written by libspng, which needs no image plugin loaded and spends its time in
// zlib alone. Any thread.

#include <QByteArray>
#include <QImage>

// The PNG of the image; empty when it cannot be written (a null image, no memory).
QByteArray EncodeThumbnailPng(const QImage& image);
