// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The kinds of picture and the one place that chooses among them: a new kind is one more strategy
// (PictureKind.h) and one more line here. Any thread.

#include "picture/PictureKind.h"

#include <QString>
#include <memory>

// The kind of the graphic, bound to it.
std::unique_ptr<TPictureKind> PictureKindOf(TGraphic& graphic);
// Whether decoding the file ahead can save the window work: a picture of a registered format that
// has pixels to keep (a metafile or an SVG drawing draws itself at any size, so none is kept of it).
bool WorthDecodingAhead(const QString& path);
