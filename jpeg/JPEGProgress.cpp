// SPDX-License-Identifier: GPL-2.0-or-later
// The progress monitor: turns libjpeg's progress calls into the graphic's progress event, at
// most every 500 ms and only when the whole percentage changes.

#include "JPEGCodec_p.h"

#include <algorithm>

namespace {

constexpr int32_t ProgressInterval = 500;

TRect DecodedBand(const jpeg_decompress_struct& d, const ProgressBlock& block)
{
    TRect band = Rect(0, block.LastRow, static_cast<int32_t>(d.output_width), static_cast<int32_t>(d.output_scanline));
    // The output started again from the top (a new output pass): cover the rest of the last one.
    if (band.Bottom < block.LastRow)
        band.Bottom = static_cast<int32_t>(d.output_height);
    return band;
}

} // namespace

void ProgressMonitor(j_common_ptr cinfo)
{
    // A scan past the limit is refused as the library refuses a scan it cannot take, with that
    // scan's parameters.
    if (cinfo->is_decompressor) {
        const auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
        if (d->input_scan_number > MaxScans)
            ERREXIT4(cinfo, JERR_BAD_PROGRESSION, d->Ss, d->Se, d->Ah, d->Al);
    }
    auto* block = static_cast<ProgressBlock*>(cinfo->progress);
    if (!block || !block->Image)
        return;
    if (block->Stop && block->Stop->load(std::memory_order_relaxed))
        CallOrJump(cinfo, [] { throw TBandStopped(); });
    if (block->Image->CancelRequested())
        CallOrJump(cinfo, [] { throw EAbort(); });
    // Without a handler there is no event to time: the clock is not read.
    if (block->Quiet || !block->Image->OnProgress)
        return;
    const uint32_t now = GetTickCount();
    if (static_cast<int32_t>(now - block->LastTime) < ProgressInterval)
        return;
    const uint32_t previous = block->LastTime;
    block->LastTime = now;
    if (previous == 0)
        return;
    if (block->pass_limit <= 0 || block->total_passes <= 0)
        return;

    const auto* d = cinfo->is_decompressor ? reinterpret_cast<j_decompress_ptr>(cinfo) : nullptr;
    const TRect band = d ? DecodedBand(*d, *block) : TRect {};
    const long limit = block->BandRows > 0 ? block->BandRows : block->pass_limit;
    const long double done
        = (static_cast<long double>(std::min(block->pass_counter, limit)) / limit + block->completed_passes) * 100
        / block->total_passes;
    const int32_t percent = static_cast<int32_t>(done);
    if (percent == block->LastPercent)
        return;
    block->LastPercent = percent;
    if (d)
        block->LastRow = static_cast<int32_t>(d->output_scanline);
    const bool redrawNow = band.Bottom - band.Top >= 4;
    const auto percentDone = static_cast<uint8_t>(std::clamp(percent, 0, 100));
    CallOrJump(cinfo, [&] { block->Image->Progress(block->Image, prRunning, percentDone, redrawNow, band, QString()); });
}
