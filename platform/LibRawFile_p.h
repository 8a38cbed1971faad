// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Not API: LibRaw over a RAW file's bytes, for TRawImage (in the process that decodes: a
// decoder helper while they run). Each function opens the bytes anew with a LibRaw object of
// its own, checks the sizes the file declares before LibRaw allocates for them, and turns
// LibRaw's error codes into the platform's exceptions. LibRaw's headers stay in the .cpp.
//
// Threads: any; nothing is shared between calls.

#include "RawImage.h"

namespace rawfile {

// Does once what LibRaw's first development would do lazily (a decoder helper calls it before
// it seals itself, after which opening a path is refused).
void Prepare();
TRawFacts ReadFacts(const QByteArray& data);
TRawPreview ReadPreview(const QByteArray& data);
QImage Develop(const QByteArray& data, TRawDevelopment how, const TRawProgress& progress);

} // namespace rawfile
