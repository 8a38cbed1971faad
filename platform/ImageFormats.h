// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The start-up of the picture formats read beyond the platform's own and JPEG: PNG, GIF, WebP,
// TIFF, SVG, HEIF, AVIF, JPEG XL, TGA, Apple icons, WBMP and the camera RAW formats (LibRaw)
// join the registry of file formats behind every other registration, so that the filter and
// the mask keep the order they had and list these after it. The program calls it once at start, before any file is read; the
// shutdown takes them out again.

void ImageFormatsStartup();
void ImageFormatsShutdown();
