// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Not API: the pages of a TIFF file that are gray with an alpha sample, read with libtiff for the
// TIFF class. Qt 6.4's reader decodes them without their alpha (and, for associated alpha, with
// the gray premultiplied by it, so that such a picture shows opaque on black). 8 and 16 bits a
// sample, associated or unassociated alpha, strips or tiles, one plane or two. Any thread:
// each call opens the bytes anew.

#include <QByteArray>
#include <QImage>
#include <QString>

// Whether page `page` (0 the first) of the TIFF bytes is gray with an alpha sample.
bool IsGrayAlphaTiffPage(const QByteArray& data, int page);

// Such a page as Format_ARGB32, alpha not premultiplied, its samples rounded to 8 bits; a null
// image for a page of another kind. Raises EInvalidGraphic with `invalid` when its samples cannot
// be read, EOutOfMemory when its pixels pass the bitmap limit.
QImage DecodeGrayAlphaTiffPage(const QByteArray& data, int page, const QString& invalid);
