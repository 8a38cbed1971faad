// SPDX-License-Identifier: GPL-2.0-or-later
#include "Gdi.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <atomic>
#include <map>
#include <mutex>
#include <utility>
#include <variant>
#include <vector>

namespace {

struct PaletteObject {
    std::vector<PALETTEENTRY> Entries;
};

struct DeviceContext {
    int Width;
    int Height;
    int BitsPerPixel;
};

// The handle table. Handles start high enough that small integers are never valid.
struct HandleTable {
    std::map<uintptr_t, PaletteObject> Palettes;
    std::map<uintptr_t, DeviceContext> Contexts;
    std::map<uintptr_t, QImage> Bitmaps;
    uintptr_t Next = 0x1000;
};

HandleTable& Handles()
{
    static HandleTable table;
    return table;
}

// Decoders on worker threads make and delete palettes too: every use of the table holds this.
std::mutex HandleMutex;
using HandleLock = std::lock_guard<std::mutex>;

constexpr HDC ScreenDC = 1;
std::atomic<int> ScreenOverride { 0 };
// The tick source is read by progress monitors on any thread, and set by tests.
std::mutex TickMutex;
std::function<uint32_t()> TickSource;

} // namespace

HPALETTE CreatePalette(const LOGPALETTE* palette)
{
    HandleLock lock(HandleMutex);
    if (!palette || palette->palNumEntries == 0 || palette->palNumEntries > 256)
        return 0;
    PaletteObject object;
    object.Entries.assign(palette->palPalEntry, palette->palPalEntry + palette->palNumEntries);
    const HPALETTE handle = Handles().Next++;
    Handles().Palettes.emplace(handle, std::move(object));
    return handle;
}

unsigned GetPaletteEntries(HPALETTE palette, unsigned start, unsigned count, PALETTEENTRY* entries)
{
    HandleLock lock(HandleMutex);
    const auto found = Handles().Palettes.find(palette);
    if (found == Handles().Palettes.end())
        return 0;
    const auto& all = found->second.Entries;
    if (!entries)
        return static_cast<unsigned>(all.size());
    unsigned n = 0;
    for (; n < count && start + n < all.size(); ++n)
        entries[n] = all[start + n];
    return n;
}

HPALETTE CreateHalftonePalette(HDC)
{
    // The 6 x 6 x 6 colour cube plus 16 grays: 232 entries, as a halftone palette has.
    LOGPALETTE log {};
    log.palVersion = 0x300;
    int n = 0;
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                log.palPalEntry[n++] = { uint8_t(r * 51), uint8_t(g * 51), uint8_t(b * 51), 0 };
    for (int i = 1; i <= 16; ++i) {
        const auto v = uint8_t(i * 15);
        log.palPalEntry[n++] = { v, v, v, 0 };
    }
    log.palNumEntries = uint16_t(n);
    return CreatePalette(&log);
}

bool DeleteObject(HGDIOBJ object)
{
    HandleLock lock(HandleMutex);
    return Handles().Palettes.erase(object) > 0 || Handles().Bitmaps.erase(object) > 0;
}

bool IsGdiObject(HGDIOBJ object)
{
    HandleLock lock(HandleMutex);
    return Handles().Palettes.count(object) > 0 || Handles().Bitmaps.count(object) > 0;
}

int GdiObjectCount()
{
    HandleLock lock(HandleMutex);
    return static_cast<int>(Handles().Palettes.size() + Handles().Bitmaps.size());
}

HPALETTE CopyPalette(HPALETTE palette)
{
    HandleLock lock(HandleMutex);
    const auto found = Handles().Palettes.find(palette);
    if (found == Handles().Palettes.end())
        return 0;
    PaletteObject copy = found->second;
    const HPALETTE handle = Handles().Next++;
    Handles().Palettes.emplace(handle, std::move(copy));
    return handle;
}

HBITMAP CreateBitmapHandle(const QImage& image)
{
    if (image.isNull())
        return 0;
    HandleLock lock(HandleMutex);
    const HBITMAP handle = Handles().Next++;
    Handles().Bitmaps.emplace(handle, image);
    return handle;
}

QImage BitmapHandleImage(HBITMAP bitmap)
{
    HandleLock lock(HandleMutex);
    const auto found = Handles().Bitmaps.find(bitmap);
    return found == Handles().Bitmaps.end() ? QImage() : found->second;
}

HPALETTE PaletteFromColorTable(const QList<QRgb>& colors)
{
    if (colors.isEmpty() || colors.size() > 256)
        return 0;
    LOGPALETTE log {};
    log.palVersion = 0x300;
    log.palNumEntries = uint16_t(colors.size());
    for (qsizetype i = 0; i < colors.size(); ++i)
        log.palPalEntry[i] = { uint8_t(qRed(colors[i])), uint8_t(qGreen(colors[i])), uint8_t(qBlue(colors[i])), 0 };
    return CreatePalette(&log);
}

QList<QRgb> ColorTableFromPalette(HPALETTE palette)
{
    QList<QRgb> colors;
    PALETTEENTRY entries[256];
    const unsigned n = GetPaletteEntries(palette, 0, 256, entries);
    colors.reserve(n);
    for (unsigned i = 0; i < n; ++i)
        colors.append(qRgb(entries[i].peRed, entries[i].peGreen, entries[i].peBlue));
    return colors;
}

HDC GetDC(uintptr_t) { return ScreenDC; }

int ReleaseDC(uintptr_t, HDC dc)
{
    if (dc == ScreenDC)
        return 1;
    HandleLock lock(HandleMutex);
    return Handles().Contexts.erase(dc) > 0 ? 1 : 0;
}

HDC CreateDeviceContext(int width, int height, int bitsPerPixel)
{
    HandleLock lock(HandleMutex);
    const HDC handle = Handles().Next++;
    Handles().Contexts.emplace(handle, DeviceContext { width, height, bitsPerPixel });
    return handle;
}

int GetDeviceCaps(HDC dc, int index)
{
    if (dc == ScreenDC) {
        switch (index) {
        case BITSPIXEL: return ScreenBitsPerPixel();
        case PLANES: return 1;
        case HORZRES:
        case VERTRES: {
            const QScreen* screen = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                ? QGuiApplication::primaryScreen() : nullptr;
            if (!screen)
                return index == HORZRES ? 1024 : 768;
            return index == HORZRES ? screen->size().width() : screen->size().height();
        }
        }
        return 0;
    }
    HandleLock lock(HandleMutex);
    const auto found = Handles().Contexts.find(dc);
    if (found == Handles().Contexts.end())
        return 0;
    switch (index) {
    case BITSPIXEL: return found->second.BitsPerPixel;
    case PLANES: return 1;
    case HORZRES: return found->second.Width;
    case VERTRES: return found->second.Height;
    }
    return 0;
}

int ScreenBitsPerPixel()
{
    if (ScreenOverride > 0)
        return ScreenOverride;
    const QScreen* screen = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
        ? QGuiApplication::primaryScreen() : nullptr;
    return screen ? screen->depth() : 24;
}

int SetScreenBitsPerPixelOverride(int bits) { return ScreenOverride.exchange(bits); }

uint32_t GetTickCount()
{
    {
        std::lock_guard<std::mutex> lock(TickMutex);
        if (TickSource)
            return TickSource();
    }
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    // Start well above 0, since 0 means "no time recorded yet" to callers.
    return static_cast<uint32_t>(timer.elapsed() + 1000);
}

std::function<uint32_t()> SetTickCountSource(std::function<uint32_t()> source)
{
    std::lock_guard<std::mutex> lock(TickMutex);
    return std::exchange(TickSource, std::move(source));
}
