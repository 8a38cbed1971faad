// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Not API: runs work over the rows of a large picture in bands, one a thread, the calling thread
// taking the first; for the passes that round a decode's deeper samples to 8 bits, which would
// otherwise add a good part of the decode's own time.

#include "WorkerThread.h"

#include <QtGlobal>
#include <algorithm>

// rows(first, last) over [0, height): in up to four bands for a picture of a million pixels and
// more, on this thread alone below. A band whose thread cannot be had runs here.
template <typename Rows>
void ForEachRowBand(int height, qsizetype pixels, const Rows& rows)
{
    constexpr qsizetype PixelsPerBand = qsizetype(1) << 20;
    const int bands = int(std::clamp<qsizetype>(pixels / PixelsPerBand, 1, 4));
    ForEachBand(height, bands, "samples", rows);
}
