// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The fit of a picture to the printable area: scaled with its proportions kept, anchored at
// the area's top-left corner, computed in 32-bit floats and truncated to whole device pixels.

#include "Types.h"

#include <cstdint>

// Raises EInvalidOp for a 0 × 0 picture, EZeroDivide for a picture of height 0, and
// ERangeError when a side of the result lies outside the 32-bit range (a page side near 2^31).
TRect PrintFitRect(int32_t pageWidth, int32_t pageHeight, int32_t pictureWidth, int32_t pictureHeight);
