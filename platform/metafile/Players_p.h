#pragma once
// Not API: the two players behind InspectMetafile and PlayMetafile.

#include "MetafilePlayer_p.h"

namespace metafile {

// The natural size of a picture is kept between 1 and this many pixels a side.
constexpr int32_t MaxNaturalPixels = 32767;
// Rounds a size in pixels into that range.
int32_t NaturalPixels(double pixels);

bool InspectEnhanced(const QByteArray& data, TMetafileInfo& info);
void PlayEnhanced(const QByteArray& data, QPainter& painter, const QRectF& target);

bool InspectWindows(const QByteArray& data, TMetafileInfo& info);
void PlayWindows(const QByteArray& data, QPainter& painter, const QRectF& target);

} // namespace metafile
