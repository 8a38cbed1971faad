// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Where a print puts the picture on the printable area: fitted to it (the program's fit, exact,
// from the top-left corner), at its actual size from its density, or at a percentage of that;
// anchored at the top-left corner or centred. A pure function; any thread.

#include "Types.h"

#include <QSize>

enum class TPrintSizing : uint8_t { Fit, ActualSize, Percent };

struct TPrintOptions {
    static constexpr int MinPercent = 1, MaxPercent = 1000;
    TPrintSizing Sizing = TPrintSizing::Fit;
    int Percent = 100; // of the actual size, for TPrintSizing::Percent
    bool Centred = false;
    bool operator==(const TPrintOptions&) const = default;
};

struct TPrintGeometry {
    QSize Page;            // the printable area, in device pixels
    double PrinterDpiX = 72;
    double PrinterDpiY = 72;
    QSize Picture;         // what is drawn, in its pixels (a JPEG at its decoded scale)
    QSize FullSize;        // the picture's size at full scale, upright
    double PictureDpiX = 96; // the picture's density, upright
    double PictureDpiY = 96;
};

// The rectangle to draw the picture into, in device pixels of the printable area (it may reach
// beyond the area at actual size; the page clips it). Fitting raises as PrintFitRect does.
TRect PrintLayoutRect(const TPrintOptions& options, const TPrintGeometry& geometry);
