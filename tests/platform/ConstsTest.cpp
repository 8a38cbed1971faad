// SPDX-License-Identifier: GPL-2.0-or-later
#include "Consts.h"

#include <gtest/gtest.h>

TEST(Format, FillsSpecifiersInOrderAndByIndex)
{
    struct Case {
        const char* Name;
        QString Result;
        const char* Expected;
    };
    const Case cases[] = {
        { "two strings", Format("Cannot assign a %s to a %s", { "TIcon", "TBitmap" }), "Cannot assign a TIcon to a TBitmap" },
        { "number and percent", Format("%d%% done", { 42 }), "42% done" },
        { "negative number", Format("[%d]", { -7 }), "[-7]" },
        { "unsigned and hex", Format("%u %x", { 4000000000u, 255 }), "4000000000 FF" },
        { "index jumps, then continues", Format("%2:s %0:s %s", { "a", "b", "c" }), "c a b" },
        { "index reuses an argument", Format("%s (*.%s)|*.%1:s", { "Bitmaps", "bmp" }), "Bitmaps (*.bmp)|*.bmp" },
        { "empty argument", Format("Unknown picture file extension (.%s)", { "" }), "Unknown picture file extension (.)" },
        { "argument text is not reformatted", Format("<%s>", { "%d%s" }), "<%d%s>" },
        { "missing argument", Format("%s and %s", { "one" }), "one and ?" },
        { "index past the arguments", Format("%5:s", { "x" }), "?" },
        { "lone percent at the end", Format("100%", {}), "100%" },
        { "upper-case kind", Format("%S", { "up" }), "up" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(c.Result, QString::fromUtf8(c.Expected));
    }
}

// The texts that other units show to the user or match on; a typo here is a visible fault.
TEST(Consts, MessageTextsAreExact)
{
    const std::pair<QString, const char*> texts[] = {
        { SAssignError(), "Cannot assign a %s to a %s" },
        { SReadError(), "Stream read error" },
        { SWriteError(), "Stream write error" },
        { SMemoryStreamError(), "Out of memory while expanding memory stream" },
        { SFOpenError(), "Cannot open file %s" },
        { SUnknownExtension(), "Unknown picture file extension (.%s)" },
        { SInvalidBitmap(), "Bitmap image is not valid" },
        { SInvalidIcon(), "Icon image is not valid" },
        { SInvalidMetafile(), "Metafile is not valid" },
        { SInvalidOp(), "Invalid floating point operation" },
        { SZeroDivide(), "Floating point division by zero" },
        { SScanLine(), "Scan line index out of range" },
        { SChangeIconSize(), "Cannot change the size of an icon" },
        { SIconToClipboard(), "Clipboard does not support Icons" },
        { SVMetafiles(), "Metafiles" },
        { SVEnhMetafiles(), "Enhanced Metafiles" },
        { SVIcons(), "Icons" },
        { SVBitmaps(), "Bitmaps" },
        { SRangeError(), "Range check error" },
    };
    for (const auto& [text, expected] : texts)
        EXPECT_EQ(text, QString::fromUtf8(expected));
}
