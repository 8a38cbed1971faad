// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A progressive JPEG without the scans that a decode at 1/8 of its size never reads.
//
// At 1/8, libjpeg turns each 8 x 8 block of a component sampled at the picture's full
// resolution (the luminance, as a rule) into one pixel from its DC coefficient alone; the AC
// scans of those components are most of a progressive file, and decoding them is most of the
// time. Without them the same decode gives the same pixels, provided block smoothing is off (it
// would guess the missing coefficients, and with none of them known it smooths the DC too).
// Components sampled more coarsely (the chroma of 4:2:0) are scaled up by their IDCT and use AC
// coefficients: their scans are kept.

#include <QByteArray>
#include <atomic>
#include <cstddef>
#include <memory>
#include <optional>

class TJPEGImage;

// The file with those scans left out; none when it is not a progressive Huffman-coded JPEG, has
// no such scan, or its markers cannot be followed to the end of its last scan. Reads the bytes
// once, never past their end; the result is never longer than the file.
std::optional<QByteArray> WithoutScansUnreadAtOneEighth(const char* data, size_t size);

// The file up to the end of its first scan, and an end-of-image marker: for a progressive JPEG
// (whose first scan is, as a rule, the DC coefficients of every component) the whole picture at
// 1/8 of its resolution, roughly, for a small part of its data. None when it is not a progressive
// JPEG or its markers cannot be followed to its first scan. Never reads past the end.
std::optional<QByteArray> FirstScanOnly(const char* data, size_t size);

// A JPEG image of the bytes one of the filters above kept, decoded at 1/8 of the size in 24 bits
// without block smoothing (which would guess the coefficients left out and change the DC with
// them): its cached bitmap is the picture. The flag, when set, cancels the decode quietly.
// Raises as the image's decode does.
std::unique_ptr<TJPEGImage> DecodedAtOneEighth(const QByteArray& filtered, const std::atomic<bool>* stop = nullptr);
