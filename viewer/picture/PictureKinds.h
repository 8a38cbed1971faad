// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The kinds of picture and the one place that chooses among them: a new kind is one more strategy
// (PictureKind.h) and one more line here. Any thread.

#include "picture/PictureKind.h"

#include <QByteArray>
#include <QString>
#include <memory>

// The kind of the graphic, bound to it.
std::unique_ptr<TPictureKind> PictureKindOf(TGraphic& graphic);
// Whether decoding the file ahead can save the window work: a picture of a registered format that
// has pixels to keep (a metafile or an SVG drawing draws itself at any size, so none is kept of it).
bool WorthDecodingAhead(const QString& path);
// Whether the window leaves the opening of a file of the path's format to the decode service's
// worker: a picture of the paged raster kind, whose header a decoder helper reads (a round trip
// the window must never wait for). The window reads the file's bytes; the worker reads the
// graphic from them (OpenedFromBytes) and decodes its first page with it.
bool OpensOnWorker(const QString& path);
// The graphic of such a file, read from its bytes; raises what reading the file raises.
std::unique_ptr<TGraphic> OpenedFromBytes(const QString& path, const QByteArray& bytes);
