// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Not API: the two players behind InspectMetafile and PlayMetafile.

#include "MetafilePlayer_p.h"

namespace metafile {

// The natural size of a picture is kept between 1 and this many pixels a side.
constexpr int32_t MaxNaturalPixels = 32767;
// Rounds a size in pixels into that range.
int32_t NaturalPixels(double pixels);

// What a playing and the metafiles embedded in it (EMF+ images hold metafiles) may still do, so
// that a file which draws its images many times, nested, stays bounded: how deep the one being
// played is, and how many bytes of embedded metafiles may yet be played, all levels together.
// How deep metafiles embedded as EMF+ images are played inside each other.
constexpr int MaxNesting = 3;

struct TNesting {
    int Depth = 0;
    uint64_t BytesLeft = uint64_t(64) << 20;
};

// The players return whether anything reached the painter.
bool InspectEnhanced(const QByteArray& data, TMetafileInfo& info);
bool PlayEnhanced(const QByteArray& data, QPainter& painter, const QRectF& target, TNesting& nesting);

bool InspectWindows(const QByteArray& data, TMetafileInfo& info);
bool PlayWindows(const QByteArray& data, QPainter& painter, const QRectF& target);

// Plays a metafile embedded in another, one level deeper than nesting says.
bool PlayNested(const QByteArray& data, QPainter& painter, const QRectF& target, TNesting& nesting);

} // namespace metafile
