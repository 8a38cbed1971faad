// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Not API: the metafile player behind TMetafile. It checks Enhanced Metafiles and Windows
// Metafiles record by record and plays them onto a QPainter. Nothing here includes libUEMF, so
// TMetafile and its users never see the C headers.

#include <QByteArray>
#include <QRectF>
#include <cstdint>

class QPainter;

namespace metafile {

enum TMetafileKind : uint8_t { mkEnhanced, mkWindows };

// What a check of the whole file tells: its kind, the rectangle of the picture in the space the
// player draws in (see PlayMetafile), and the natural size in pixels at 96 dpi.
struct TMetafileInfo {
    TMetafileKind Kind = mkEnhanced;
    QRectF Frame;
    int32_t Width = 0;
    int32_t Height = 0;
};

// Checks the header and every record with libUEMF and our own bounds. False when the bytes are
// not a metafile or some record cannot be parsed safely.
bool InspectMetafile(const QByteArray& data, TMetafileInfo& info);

// Plays the records so that the picture's frame fills target (in the painter's current
// coordinates). Records are re-checked as they are played: one whose fields do not fit it, or
// that cannot be drawn, is passed over and the drawing goes on with the next; it ends where the
// record stream itself breaks (a record size that does not fit). The painter is left as it was
// found. True when anything was drawn: false for a file whose records all were passed over.
bool PlayMetafile(const QByteArray& data, QPainter& painter, const QRectF& target);

} // namespace metafile
