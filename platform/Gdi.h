// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Stand-ins for the GDI services the system uses: palette handles, the screen's device
// context and its colour depth, and the millisecond tick count. Handles are opaque numbers;
// 0 is "none". Whoever creates a handle deletes it with DeleteObject. Handles and the tick
// count may be used on any thread; the screen's properties are read on the window's thread.

#include <QColor>
#include <QImage>
#include <QList>
#include <cstdint>
#include <functional>

using HGDIOBJ = uintptr_t;
using HPALETTE = uintptr_t;
using HBITMAP = uintptr_t;
using HDC = uintptr_t;
using THandle = uintptr_t;

struct PALETTEENTRY {
    uint8_t peRed;
    uint8_t peGreen;
    uint8_t peBlue;
    uint8_t peFlags;
};

struct LOGPALETTE {
    uint16_t palVersion;
    uint16_t palNumEntries;
    PALETTEENTRY palPalEntry[256];
};

// Returns 0 when the palette has no entries or more than 256.
HPALETTE CreatePalette(const LOGPALETTE* palette);
// Copies up to count entries from index start; returns how many were copied. With no
// buffer, returns the palette's number of entries.
unsigned GetPaletteEntries(HPALETTE palette, unsigned start, unsigned count, PALETTEENTRY* entries);
HPALETTE CreateHalftonePalette(HDC dc);
// Deletes a palette or bitmap handle; false for an unknown handle.
bool DeleteObject(HGDIOBJ object);
bool IsGdiObject(HGDIOBJ object);
// Number of live GDI objects, for tests that look for leaked handles.
int GdiObjectCount();

// A new palette with the same entries; 0 for no palette.
HPALETTE CopyPalette(HPALETTE palette);

// Bitmap handles, as the clipboard exchanges them: a copy of the pixels.
HBITMAP CreateBitmapHandle(const QImage& image);
QImage BitmapHandleImage(HBITMAP bitmap);

// Palette helpers for the bitmap: a handle from a Qt colour table and back.
HPALETTE PaletteFromColorTable(const QList<QRgb>& colors);
QList<QRgb> ColorTableFromPalette(HPALETTE palette);

// Device contexts: GetDC(0) is the screen. Printer code makes its own with CreateDeviceContext.
enum TDeviceCap { BITSPIXEL = 12, PLANES = 14, HORZRES = 8, VERTRES = 10 };
HDC GetDC(uintptr_t window);
int ReleaseDC(uintptr_t window, HDC dc);
int GetDeviceCaps(HDC dc, int index);
// A device context for a surface of the given size (a printer page, say); free it with ReleaseDC.
HDC CreateDeviceContext(int width, int height, int bitsPerPixel);

// The screen's bits per pixel: from the primary screen, or the override when one is set
// (0 removes the override). Tests use it to stand for an 8-bit display. Setting the override
// returns the one it replaces.
int ScreenBitsPerPixel();
int SetScreenBitsPerPixelOverride(int bits);

// Milliseconds since an arbitrary start, 32 bits, wrapping. Tests may install their own
// source; an empty function restores the system clock. Installing one returns the one it replaces.
uint32_t GetTickCount();
std::function<uint32_t()> SetTickCountSource(std::function<uint32_t()> source);
