// SPDX-License-Identifier: GPL-2.0-or-later
#include "Exceptions.h"
#include "print/PrintFit.h"

#include <gtest/gtest.h>

namespace {

struct FitCase {
    int32_t PageWidth, PageHeight, Width, Height;
    int32_t Right, Bottom;
    const char* Path;
};

// The results to the pixel, with the 32-bit rounding and the truncation that decide them.
const FitCase FitCases[] = {
    { 480, 660, 64, 48, 480, 360, "enlarged by width" },
    { 480, 660, 60, 50, 480, 399, "ratio held as 1.20000005: 399.99997 truncated" },
    { 480, 660, 13, 20, 428, 660, "ratio held as 0.649999976: 428.99997 truncated" },
    { 480, 660, 479, 659, 479, 660, "enlarged by height, 479.72684 truncated" },
    { 480, 660, 480, 660, 480, 660, "equal to the page: not enlarged" },
    { 480, 660, 480, 10, 480, 10, "as wide as the page: untouched" },
    { 480, 660, 500, 400, 480, 384, "reduced to the page width" },
    { 480, 660, 100, 800, 82, 660, "reduced to the page height, 82.5 truncated" },
    { 480, 660, 481, 10, 480, 9, "reduced to the page width, 9.97921 truncated" },
    { 660, 480, 10, 10, 480, 480, "enlarged by width, then reduced by height" },
    { 480, 400, 100, 90, 444, 400, "enlarged to 480 x 431.99997, then reduced: 444.44446 truncated" },
    { 480, 660, 300, 660, 300, 660, "as high as the page: printed at its own size" },
    { 480, 660, 0, 5, 0, 660, "no width: enlarged by height to a line" },
};

} // namespace

TEST(PrintFit, EveryRowOfTheTable)
{
    for (const FitCase& c : FitCases) {
        SCOPED_TRACE(testing::Message() << c.Width << " x " << c.Height << " on " << c.PageWidth << " x "
                                        << c.PageHeight << ": " << c.Path);
        EXPECT_EQ(PrintFitRect(c.PageWidth, c.PageHeight, c.Width, c.Height), Rect(0, 0, c.Right, c.Bottom));
    }
}

TEST(PrintFit, SmallerPicturesTouchThePageOnOneSideAndStayWithinOnTheOther)
{
    for (int32_t w = 1; w < 48; w += 5)
        for (int32_t h = 1; h < 66; h += 7) {
            SCOPED_TRACE(testing::Message() << w << " x " << h);
            const TRect r = PrintFitRect(48, 66, w, h);
            EXPECT_TRUE(r.Right == 48 || r.Bottom == 66);
            EXPECT_LE(r.Right, 48);
            EXPECT_LE(r.Bottom, 66);
        }
}

TEST(PrintFit, AnEmptyPictureRaisesTheFloatingPointErrors)
{
    try {
        PrintFitRect(480, 660, 0, 0);
        FAIL() << "0 / 0 must raise";
    } catch (const EInvalidOp& e) {
        EXPECT_EQ(e.Message(), "Invalid floating point operation");
    }
    try {
        PrintFitRect(480, 660, 5, 0);
        FAIL() << "5 / 0 must raise";
    } catch (const EZeroDivide& e) {
        EXPECT_EQ(e.Message(), "Floating point division by zero");
    }
}

// Floats near 2^31 are 128 apart: a page side of 2147483583 is held as 2147483520 and still
// converts; from 2147483584 on it is held as 2^31, which no 32-bit side can take.
TEST(PrintFit, SidesOutsideThe32BitRangeRaiseTheRangeError)
{
    constexpr int32_t Max = INT32_MAX;
    const struct {
        int32_t PageWidth, PageHeight, Width, Height;
        bool Raises;
        const char* Path;
    } cases[] = {
        { 2147483583, 2147483583, 1, 1, false, "enlarged to 2147483520, the largest float below 2^31" },
        { 2147483584, 2147483584, 1, 1, true, "enlarged to a page side held as 2^31" },
        { Max, Max, 1, 1, true, "enlarged to the largest page" },
        { Max, 660, Max, 10, true, "a picture as wide as the largest page: its width stays 2^31" },
        { 480, Max, 10, Max, true, "a picture as high as the largest page: its height stays 2^31" },
        { -1073741824, 660, 1, 1000, true, "a negative page width: the height follows it to -1.07e12" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Width << " x " << c.Height << " on " << c.PageWidth << " x "
                                        << c.PageHeight << ": " << c.Path);
        if (!c.Raises) {
            EXPECT_EQ(PrintFitRect(c.PageWidth, c.PageHeight, c.Width, c.Height), Rect(0, 0, 2147483520, 2147483520));
            continue;
        }
        try {
            PrintFitRect(c.PageWidth, c.PageHeight, c.Width, c.Height);
            ADD_FAILURE() << "must raise";
        } catch (const ERangeError& e) {
            EXPECT_EQ(e.Message(), "Range check error");
        }
    }
}
