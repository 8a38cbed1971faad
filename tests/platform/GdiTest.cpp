// SPDX-License-Identifier: GPL-2.0-or-later
#include "Gdi.h"
#include "PlatformGuards.h"

#include <gtest/gtest.h>

namespace {

LOGPALETTE MakeLogPalette(std::initializer_list<PALETTEENTRY> entries)
{
    LOGPALETTE log {};
    log.palVersion = 0x300;
    log.palNumEntries = uint16_t(entries.size());
    std::copy(entries.begin(), entries.end(), log.palPalEntry);
    return log;
}

} // namespace

TEST(Gdi, PaletteEntriesComeBackFromAnyStartAndCount)
{
    const LOGPALETTE log = MakeLogPalette({ { 1, 2, 3, 0 }, { 10, 20, 30, 0 }, { 100, 110, 120, 0 } });
    const HPALETTE palette = CreatePalette(&log);
    ASSERT_NE(palette, 0u);
    EXPECT_EQ(GetPaletteEntries(palette, 0, 0, nullptr), 3u) << "no buffer asks for the number of entries";

    struct Case {
        unsigned Start, Count, Copied;
    };
    for (const Case c : { Case { 0, 3, 3 }, Case { 1, 10, 2 }, Case { 2, 1, 1 }, Case { 3, 5, 0 }, Case { 0xFFFFFFFFu, 2, 0 } }) {
        SCOPED_TRACE(testing::Message() << "start " << c.Start << " count " << c.Count);
        PALETTEENTRY entries[4] {};
        ASSERT_EQ(GetPaletteEntries(palette, c.Start, c.Count, entries), c.Copied);
        for (unsigned i = 0; i < c.Copied; ++i) {
            const PALETTEENTRY& expected = log.palPalEntry[c.Start + i];
            EXPECT_EQ(entries[i].peRed, expected.peRed);
            EXPECT_EQ(entries[i].peGreen, expected.peGreen);
            EXPECT_EQ(entries[i].peBlue, expected.peBlue);
        }
    }
    EXPECT_TRUE(DeleteObject(palette));
}

TEST(Gdi, PalettesNeedOneTo256Entries)
{
    LOGPALETTE log = MakeLogPalette({});
    EXPECT_EQ(CreatePalette(&log), 0u);
    log.palNumEntries = 257;
    EXPECT_EQ(CreatePalette(&log), 0u);
    EXPECT_EQ(CreatePalette(nullptr), 0u);
    log.palNumEntries = 256;
    const HPALETTE full = CreatePalette(&log);
    EXPECT_EQ(GetPaletteEntries(full, 0, 0, nullptr), 256u);
    DeleteObject(full);
}

TEST(Gdi, DeleteObjectFreesAHandleOnceAndCopiesAreIndependent)
{
    const int before = GdiObjectCount();
    const LOGPALETTE log = MakeLogPalette({ { 9, 8, 7, 0 } });
    const HPALETTE original = CreatePalette(&log);
    const HPALETTE copy = CopyPalette(original);
    EXPECT_NE(copy, 0u);
    EXPECT_NE(copy, original);
    EXPECT_EQ(GdiObjectCount(), before + 2);

    EXPECT_TRUE(DeleteObject(original));
    EXPECT_FALSE(DeleteObject(original)) << "a handle is deleted once";
    EXPECT_FALSE(IsGdiObject(original));
    PALETTEENTRY entry {};
    ASSERT_EQ(GetPaletteEntries(copy, 0, 1, &entry), 1u) << "the copy outlives the original";
    EXPECT_EQ(entry.peRed, 9);
    EXPECT_EQ(GetPaletteEntries(original, 0, 1, &entry), 0u);

    EXPECT_EQ(CopyPalette(0), 0u);
    EXPECT_FALSE(DeleteObject(0));
    EXPECT_TRUE(DeleteObject(copy));
    EXPECT_EQ(GdiObjectCount(), before);
}

TEST(Gdi, HalftonePaletteHoldsBlackWhiteAndTheColourCube)
{
    const HPALETTE halftone = CreateHalftonePalette(GetDC(0));
    ASSERT_NE(halftone, 0u);
    PALETTEENTRY entries[256];
    const unsigned n = GetPaletteEntries(halftone, 0, 256, entries);
    EXPECT_GE(n, 216u);
    EXPECT_LE(n, 256u);
    auto has = [&](uint8_t r, uint8_t g, uint8_t b) {
        return std::any_of(entries, entries + n, [&](const PALETTEENTRY& e) { return e.peRed == r && e.peGreen == g && e.peBlue == b; });
    };
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                EXPECT_TRUE(has(uint8_t(r * 51), uint8_t(g * 51), uint8_t(b * 51))) << r << g << b;
    DeleteObject(halftone);
}

TEST(Gdi, ScreenDepthCanBeOverridden)
{
    const int real = ScreenBitsPerPixel();
    EXPECT_GT(real, 0);
    {
        ScreenDepthGuard depth(8);
        EXPECT_EQ(ScreenBitsPerPixel(), 8);
        const HDC screen = GetDC(0);
        EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 8);
        ReleaseDC(0, screen);
    }
    EXPECT_EQ(ScreenBitsPerPixel(), real);
}

TEST(Gdi, TickCountComesFromTheInstalledSourceAndWraps)
{
    uint32_t now = 0xFFFFFF00u;
    {
        TickSourceGuard clock([&] { return now; });
        const uint32_t start = GetTickCount();
        now += 0x200; // past 2^32
        EXPECT_EQ(GetTickCount(), 0x100u);
        EXPECT_EQ(GetTickCount() - start, 0x200u) << "elapsed time survives the wrap in 32-bit arithmetic";
    }
    const uint32_t a = GetTickCount();
    const uint32_t b = GetTickCount();
    EXPECT_NE(a, 0u);
    EXPECT_LE(b - a, 1000u) << "the system clock is back and runs forward";
}
