#pragma once
// The fit of a picture to the printable area: scaled with its proportions kept, anchored at
// the area's top-left corner, computed in 32-bit floats and truncated to whole device pixels.

#include "Types.h"

#include <cstdint>

// Raises EInvalidOp for a 0 × 0 picture and EZeroDivide for a picture of height 0.
TRect PrintFitRect(int32_t pageWidth, int32_t pageHeight, int32_t pictureWidth, int32_t pictureHeight);
