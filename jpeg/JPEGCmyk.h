// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The ink samples of a four-component (CMYK or YCCK) JPEG, for a conversion through its embedded
// colour profile. The image's own decode stays as it is; this is a separate decode of the same
// compressed bytes, and it may run on any thread.

#include "JPEGImage.h"

#include <QImage>
#include <cstddef>
#include <cstdint>

// The picture at the scale as four bytes a pixel: cyan, magenta, yellow, black, each 0 for no
// ink and 255 for full ink, whether or not the file stores them inverted. Qt 6.4 has no CMYK
// format: the result is a Format_RGBA8888 image used only as the container of those bytes.
// A null image when the picture does not have four components. Raises EJPEG when the library
// fails and EOutOfMemory for a picture larger than a bitmap may be.
QImage DecodeCmykSamples(const uint8_t* data, size_t size, TJPEGScale scale);
// The image's compressed bytes read in place, at the image's scale, without progress events.
QImage DecodeCmykSamples(const TJPEGImage& image);
