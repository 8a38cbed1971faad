// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Not API: AVIF image sequences (the frames of an AVIF file's tracks), read with libavif for the
// AVIF class. libheif 1.15 reads only the images (items) of a file, and refuses one that holds
// a sequence alone ("Unsupported file-type"). A sequence plays for ever: libavif 0.11 does not
// give the number of plays a file may ask for. Its frames, each on the whole canvas, are
// converted to 8 bits a sample by libavif. Any thread; a reader belongs to one.

#include "RasterImage.h"

#include <optional>

// What the header of the bytes' image sequence says; none when they hold no sequence that
// libavif can read.
std::optional<TImageInfo> ReadAvifSequenceInfo(const QByteArray& data);
// A reader of the sequence's frames; none when the bytes hold no sequence. Its frames raise
// EInvalidGraphic with `format`'s message and libavif's words when they cannot be decoded.
std::unique_ptr<TFrameReader> NewAvifSequenceReader(const QByteArray& data, const QString& format);
