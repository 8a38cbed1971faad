// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The view's slice of the settings: how the picture is fitted or zoomed, turned and coloured,
// what shows through transparency, whether camera RAW files are always developed, and the memory for pictures decoded ahead. Plain values; any
// thread.

#include "view/Backdrop.h"
#include "view/ViewGeometry.h"

class QSettings;

struct TViewSettings {
    TViewMode ViewMode = vmNatural;
    double Zoom = 1;
    bool Orientation = true;     // turn pictures upright by their EXIF orientation
    bool ColorManagement = true; // convert embedded colour profiles for the display
    int CacheMiB = 512;          // memory for pictures decoded ahead; 0 turns it off
    TBackdrop Backdrop = bdCheckerboard;
    bool AlwaysDevelop = false;  // camera RAW files developed, not shown from their embedded preview

    static constexpr int MaxCacheMiB = 16 << 10;

    static TViewSettings Read(const QSettings& store);
    void Write(QSettings& store) const;
    bool operator==(const TViewSettings&) const = default;
};
