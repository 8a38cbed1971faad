// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Not API: a look at PNG data before it is handed to Qt's reader, for the icon reader and the
// viewer's thumbnail cache. (The metafile reader decodes with libpng itself and bounds its
// chunks there.)

#include <QtGlobal>

// False when a chunk of the PNG data claims more bytes than the data holds. Qt 6.4 reads no
// image from such cut-off data anyway, but the PNG library first allocates the claimed length of
// an ancillary chunk (a text chunk, say), up to 2 GiB, whatever the size of the data.
bool PngChunksFit(const uchar* data, qsizetype size);
