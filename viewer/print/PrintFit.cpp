// SPDX-License-Identifier: GPL-2.0-or-later
#include "print/PrintFit.h"

#include "Consts.h"
#include "Exceptions.h"

#include <cfloat>

// Every stored value is a 32-bit float and every quotient and product is the correctly rounded
// 32-bit result of its two operands; the printed size depends on it to the pixel.
static_assert(FLT_EVAL_METHOD == 0, "float arithmetic must round to 32 bits at each step");

namespace {

// The page sizes are exact integers; compared in double, neither side is rounded.
bool Greater(int32_t page, float value) { return static_cast<double>(page) > static_cast<double>(value); }
bool Exceeds(float value, int32_t page) { return static_cast<double>(value) > static_cast<double>(page); }

float Divide(float numerator, float denominator)
{
    if (denominator == 0.0f) {
        if (numerator == 0.0f)
            throw EInvalidOp(SInvalidOp());
        throw EZeroDivide(SZeroDivide());
    }
    return numerator / denominator;
}

// Truncates toward zero. A value outside the 32-bit range raises ERangeError: a page side near
// 2^31 is 2^31 or more once held as a float (2147483647 becomes 2147483648), and so is what is
// fitted to it. Both bounds are exact floats, so the test is exact.
int32_t Truncate(float value)
{
    if (!(value >= -2147483648.0f && value < 2147483648.0f))
        throw ERangeError(SRangeError());
    return static_cast<int32_t>(value);
}

} // namespace

TRect PrintFitRect(int32_t pageWidth, int32_t pageHeight, int32_t pictureWidth, int32_t pictureHeight)
{
    float w = static_cast<float>(pictureWidth);
    float h = static_cast<float>(pictureHeight);
    const float ratio = Divide(w, h);

    // Enlarge to the page when the picture is smaller in both directions.
    if (Greater(pageWidth, w) && Greater(pageHeight, h)) {
        if (w >= h) {
            w = static_cast<float>(pageWidth);
            h = Divide(w, ratio);
        } else {
            h = static_cast<float>(pageHeight);
            w = h * ratio;
        }
    }
    // Then fit the width, then the height, each on the result of the step before.
    if (Exceeds(w, pageWidth)) {
        w = static_cast<float>(pageWidth);
        h = Divide(w, ratio);
    }
    if (Exceeds(h, pageHeight)) {
        h = static_cast<float>(pageHeight);
        w = h * ratio;
    }
    return Rect(0, 0, Truncate(w), Truncate(h));
}
