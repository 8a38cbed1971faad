// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// How the picture is shown: at its natural size at the top-left corner (as the window starts),
// fitted to the picture area, or at a zoom factor. A value type that answers two questions for a
// picture and a picture area: the rectangle to draw into, and the DCT scale the decode needs for
// it. Pure arithmetic, usable on any thread.

#include <QRect>
#include <QSize>
#include <cstdint>

enum TViewMode : uint8_t {
    vmNatural, // the decoded picture, one pixel per device pixel, at the top-left corner
    vmFit,     // the whole picture in the area, centred, never beyond its decoded size
    vmZoom,    // the picture at a zoom factor, centred when smaller than the area
};

// The zoom factors the zoom commands step through: device pixels per picture pixel.
inline constexpr double ZoomSteps[] = { 1.0 / 8, 1.0 / 6, 1.0 / 4, 1.0 / 3, 1.0 / 2, 2.0 / 3, 1, 1.5, 2, 3, 4, 6, 8 };
inline constexpr double MinZoom = ZoomSteps[0];
inline constexpr double MaxZoom = ZoomSteps[std::size(ZoomSteps) - 1];

// The next step above (direction > 0) or below the factor; the factor itself at either end.
double NextZoomStep(double zoom, int direction);

// The coarsest DCT scale denominator (1, 2, 4 or 8) whose output of a picture of the given
// full size still covers the shown size in both directions.
int CoarsestCoveringDenominator(QSize fullSize, QSize shownSize);
// The fewest eighths M (1 to 8) of a picture of the given full size whose DCT-scaled output
// (each side times M / 8, rounded up) still covers the shown size in both directions; 8 when
// even the whole size does not.
int FewestCoveringEighths(QSize fullSize, QSize shownSize);
// The eighths to decode at for showing at least `eighths` eighths, by what is faster on
// libjpeg-turbo: its inverse DCTs of 6 and 7 eighths are plain C and slower than the full-size
// SIMD one and a reduction (bench_decode, BM_Eighths); the others decode as asked.
int FasterEighths(int eighths);

struct TViewGeometry {
    TViewMode Mode = vmNatural;
    double Zoom = 1;          // for vmZoom
    QSize Area;               // the picture area, in logical pixels (scroll bars not subtracted)
    double DevicePixelRatio = 1;
    int FinestDenominator = 1; // the decode scale the user chose: the view never decodes finer

    // Device pixels per picture pixel (of the full-size picture) for a picture of this size.
    double Scale(QSize fullSize) const;
    // The picture's size on the screen, in device pixels (at least 1 x 1 for a picture).
    QSize ShownDeviceSize(QSize fullSize) const;
    // The size of the widget that shows the picture, in logical pixels: the area in fit mode,
    // the shown size in natural mode, and at least the area (less the scroll bars the shown
    // size needs) in zoom mode.
    QSize WidgetSize(QSize fullSize, QSize scrollBarExtents) const;
    // Where the picture goes in that widget, in logical pixels.
    QRectF TargetRect(QSize fullSize, QSize widgetSize) const;
    // The DCT scale denominator to decode at: the coarsest that covers the shown size, never
    // finer than the one the user chose.
    int Denominator(QSize fullSize) const;
    // The DCT scale to decode at for this view, in eighths of the full size (1 to 8): fitted,
    // the fewest whose output covers the shown size, or the next faster scale; zoomed, the
    // coarsest of the image's own scales (1, 2, 4, 8) that covers it; never finer than the one
    // the user chose (8 / FinestDenominator), and that one in natural mode.
    int Eighths(QSize fullSize) const;

    bool operator==(const TViewGeometry&) const = default;
};
