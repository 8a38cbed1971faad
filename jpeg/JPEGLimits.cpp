// SPDX-License-Identifier: GPL-2.0-or-later
// What a decode will cost, judged from the header and the compressed bytes before anything
// large is allocated: the number of scans, the library's whole-image buffers, and whether the
// data can hold the picture at all. A decode that is bound to fail, or that would cost far more
// than its data could justify, is refused at once.

#include "JPEGCodec_p.h"

#include <cstring>

namespace {

int64_t RoundUp(int64_t value, int64_t unit) { return (value + unit - 1) / unit * unit; }

// The two-pass quantiser's histogram: 32 x 64 x 32 cells of 16 bits.
constexpr int64_t HistogramBytes = int64_t(32) * 64 * 32 * 2;

bool IsStandalone(uint8_t marker) { return marker == 0x01 || marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7); }

// The position after the entropy-coded data that starts at pos: the 0xFF of the next marker,
// or the end. In the data a 0xFF is followed by a stuffed zero, a restart marker or fill bytes.
size_t SkipEntropyData(const uint8_t* data, size_t size, size_t pos)
{
    while (pos + 1 < size) {
        const auto* found = static_cast<const uint8_t*>(std::memchr(data + pos, 0xFF, size - pos - 1));
        if (!found)
            return size;
        pos = size_t(found - data);
        const uint8_t next = data[pos + 1];
        if (next == 0x00 || (next >= 0xD0 && next <= 0xD7))
            pos += 2;
        else if (next == 0xFF)
            ++pos;
        else
            return pos;
    }
    return size;
}

} // namespace

int CountScans(const uint8_t* data, size_t size, int limit)
{
    int scans = 0;
    size_t pos = 0;
    while (pos < size && scans <= limit) {
        // Bytes between markers are skipped, as the library skips them.
        if (data[pos] != 0xFF) {
            ++pos;
            continue;
        }
        while (pos < size && data[pos] == 0xFF)
            ++pos;
        if (pos >= size)
            break;
        const uint8_t marker = data[pos++];
        if (marker == 0xD9)
            break;
        if (IsStandalone(marker))
            continue;
        if (pos + 2 > size)
            break;
        const size_t length = size_t(data[pos]) << 8 | data[pos + 1];
        pos += length;
        if (marker == 0xDA) {
            ++scans;
            pos = SkipEntropyData(data, size, pos);
        }
    }
    return scans;
}

int64_t WholeImageBytes(jpeg_decompress_struct& d)
{
    int64_t bytes = 0;
    // Every block of every component is kept from scan to scan.
    if (jpeg_has_multiple_scans(&d) || d.buffered_image)
        for (int i = 0; i < d.num_components; ++i) {
            const jpeg_component_info& c = d.comp_info[i];
            bytes += RoundUp(c.width_in_blocks, c.h_samp_factor) * RoundUp(c.height_in_blocks, c.v_samp_factor)
                * int64_t(sizeof(JBLOCK));
        }
    // Two-pass quantisation keeps the whole output picture between its passes; the library
    // uses it only for three output components.
    const bool twoPass = d.quantize_colors && d.out_color_components == 3
        && (d.enable_2pass_quant || (d.two_pass_quantize && !d.colormap));
    if (twoPass)
        bytes += int64_t(d.output_width) * 3 * RoundUp(d.output_height, d.max_v_samp_factor) + HistogramBytes;
    return bytes;
}

void RefuseHopelessDecode(jpeg_decompress_struct& d, const uint8_t* data, size_t size, int64_t ownBytes)
{
    // A file whose first scan holds every component of a sequential picture is read as one
    // scan, and the library refuses a second: only the others need counting, which takes a
    // pass over all of the data.
    if (jpeg_has_multiple_scans(&d) && CountScans(data, size, MaxScans) > MaxScans)
        throw EJPEG::WithCode(JERR_BAD_PROGRESSION);
    if (WholeImageBytes(d) + ownBytes > MaxLibraryMemory)
        throw EJPEG::WithCode(JERR_NO_BACKING_STORE);
    // Huffman coding spends at least one bit on every block of every component (its DC code),
    // so data with fewer bits than the picture has blocks ends early. Past that bound the
    // missing part would cost a whole decode and bring nothing. Arithmetic coding has no such
    // bound.
    if (!d.arith_code) {
        int64_t blocks = 0;
        for (int i = 0; i < d.num_components; ++i)
            blocks += int64_t(d.comp_info[i].width_in_blocks) * d.comp_info[i].height_in_blocks;
        if (blocks > int64_t(size) * 8)
            throw EJPEG::WithCode(JERR_INPUT_EOF);
    }
}
