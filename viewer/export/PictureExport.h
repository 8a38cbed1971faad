// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// One file exported: its picture read as it shows upright, in its file's own colours (a JPEG
// decoded at the coarsest DCT scale that still covers the size asked for, which is both fast and
// a good filter; other formats through the registry, the foreign ones in the decoder helpers),
// then resized and encoded by files/SaveAs.h with the file's EXIF block and RGB colour profile.
// A picture whose profile is not RGB (CMYK, gray) is converted to sRGB and carries none. Any
// thread: each call loads its own graphic; the colour manager serves every thread.

#include "files/SaveAs.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

class TColorManager;

// The bytes a picture of another format may decode into for an export: several export at once,
// each with its own.
constexpr int64_t MaxExportDecodeBytes = int64_t(1) << 30;

// The exported file's bytes. Raises the platform's exceptions for a file that cannot be read or
// holds no picture of pixels or one that would decode past MaxExportDecodeBytes (EFOpenError,
// EInvalidGraphic, EJPEG), those of EncodePicture, and EOutOfMemory.
QByteArray ExportedBytes(const QString& path, const TSaveAsOptions& options, const TColorManager& colors);
