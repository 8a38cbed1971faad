// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Not API: the boxes of a JPEG XL file, so that its XMP packet can be written into the file's
// own "xml " box, which Exiv2 reads but does not write. Every other box, the codestream's above
// all, is kept byte for byte; a bare codestream is wrapped in the container (its signature box,
// "ftyp", the "xml " box and the codestream in "jxlc"), as other programs write it. Any thread.

#include <QByteArray>

// Whether the bytes are a JPEG XL file: a bare codestream or the container.
bool IsJxl(const QByteArray& file);

// The XMP packet of the file's "xml " box; empty when it has none. Raises EInvalidGraphic for
// boxes that do not fit in the file, EInvalidGraphicOperation for XMP that cannot be rewritten
// in place: in more than one box, or compressed ("brob").
QByteArray JxlXmpPacket(const QByteArray& file);

// The file with the packet in its "xml " box, which is added before the codestream when there is
// none. Raises as JxlXmpPacket.
QByteArray JxlWithXmpPacket(const QByteArray& file, const QByteArray& packet);

// The codestream of the file: the bare file, else the payloads of its "jxlc" box or of its
// "jxlp" boxes in order (their counters left out); empty when the boxes do not fit.
QByteArray JxlCodestream(const QByteArray& file);
