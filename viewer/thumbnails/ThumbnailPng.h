// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A thumbnail as a PNG file's bytes: 8-bit RGBA, not interlaced, with no text chunk, its rows
// neither filtered nor compressed (zlib's stored blocks). Written by libspng, which needs no image
// plugin loaded. Any thread.

#include <QByteArray>
#include <QImage>

// The PNG of the image; empty when it cannot be written (a null image, no memory).
QByteArray EncodeThumbnailPng(const QImage& image);
