// SPDX-License-Identifier: GPL-2.0-or-later
#include "MetafilePlayer_p.h"

#include "Players_p.h"

#include <QPainter>
#include <cstring>

namespace metafile {

namespace {

uint32_t U32At(const QByteArray& data, qsizetype at)
{
    uint32_t value = 0;
    if (data.size() >= at + 4)
        std::memcpy(&value, data.constData() + at, 4);
    return value;
}

// An EMF begins with its header record (type 1) carrying the " EMF" signature at offset 40.
bool LooksEnhanced(const QByteArray& data) { return U32At(data, 0) == 1 && U32At(data, 40) == 0x464D4520; }

} // namespace

bool InspectMetafile(const QByteArray& data, TMetafileInfo& info)
{
    if (LooksEnhanced(data))
        return InspectEnhanced(data, info);
    return InspectWindows(data, info);
}

bool PlayMetafile(const QByteArray& data, QPainter& painter, const QRectF& target)
{
    if (target.isEmpty() || !painter.isActive())
        return false;
    TNesting nesting;
    if (LooksEnhanced(data))
        return PlayEnhanced(data, painter, target, nesting);
    return PlayWindows(data, painter, target);
}

bool PlayNested(const QByteArray& data, QPainter& painter, const QRectF& target, TNesting& nesting)
{
    if (target.isEmpty() || !painter.isActive() || nesting.Depth + 1 >= MaxNesting
        || uint64_t(data.size()) > nesting.BytesLeft)
        return false;
    nesting.BytesLeft -= uint64_t(data.size());
    ++nesting.Depth;
    const bool drawn = LooksEnhanced(data) ? PlayEnhanced(data, painter, target, nesting) : PlayWindows(data, painter, target);
    --nesting.Depth;
    return drawn;
}

} // namespace metafile
