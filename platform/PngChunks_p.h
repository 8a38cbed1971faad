// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Not API: a look at PNG data before it is handed to Qt's reader, for the PNG and icon readers
// and the viewer's thumbnail cache. (The metafile reader decodes with libpng itself and bounds
// its chunks there.)

#include <QByteArray>
#include <QtGlobal>

// False when a chunk of the PNG data claims more bytes than the data holds. Qt 6.4 reads no
// image from such cut-off data anyway, but the PNG library first allocates the claimed length of
// an ancillary chunk (a text chunk, say), up to 2 GiB, whatever the size of the data.
bool PngChunksFit(const uchar* data, qsizetype size);

// The payload of the first chunk of the type ("tRNS") before the image data, or a null array
// when there is none (or the data is cut off before it).
QByteArray PngChunkBeforeImage(const QByteArray& png, const char* type);
// The data without its chunks of the type.
QByteArray PngWithoutChunks(const QByteArray& png, const char* type);
