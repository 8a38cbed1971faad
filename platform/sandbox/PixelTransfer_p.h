// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Not API: pixels handed from a decoder helper to the viewer without a copy through the socket.
// The helper writes an image's rows into a memfd, seals it against writing, growing and
// shrinking, and sends the descriptor with the image's size, row length, format and colour
// table; the viewer checks all of that against the memfd and maps it read-only as the image's
// memory, unmapped when the last copy of the image goes. Because the memfd is sealed, the
// helper cannot change the pixels after the viewer has looked at them.
//
// Threads: any; an image made here is an ordinary QImage.

#include "sandbox/Wire_p.h"

#include <QImage>

namespace sandbox {

// The image's description into the message and its pixels into a sealed memfd; an invalid
// descriptor when there is no memory for it.
TFd SharedPixels(const QImage& image, TWireWriter& writer);
// The image the description and the memfd make; raises EWire when they do not agree, or the
// format is none a decoder gives.
QImage MappedPixels(TWireReader& reader, int fd);

} // namespace sandbox
