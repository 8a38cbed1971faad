#pragma once
// Not API: the two players behind InspectMetafile and PlayMetafile.

#include "MetafilePlayer_p.h"

namespace metafile {

// The natural size of a picture is kept between 1 and this many pixels a side.
constexpr int32_t MaxNaturalPixels = 32767;
// Rounds a size in pixels into that range.
int32_t NaturalPixels(double pixels);

// The players return whether anything reached the painter. depth: how deep the metafile is
// embedded in others (EMF+ images hold metafiles).
bool InspectEnhanced(const QByteArray& data, TMetafileInfo& info);
bool PlayEnhanced(const QByteArray& data, QPainter& painter, const QRectF& target, int depth);

bool InspectWindows(const QByteArray& data, TMetafileInfo& info);
bool PlayWindows(const QByteArray& data, QPainter& painter, const QRectF& target);

// Plays a metafile embedded in another at the depth.
bool PlayNested(const QByteArray& data, QPainter& painter, const QRectF& target, int depth);

} // namespace metafile
