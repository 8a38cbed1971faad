// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What shows through the transparent parts of a picture: a checkerboard of two grays, black or
// white, as the user chooses in the view menu. Painting only; any thread that paints.

#include <QPainter>
#include <QRectF>
#include <cstdint>

enum TBackdrop : uint8_t { bdCheckerboard, bdBlack, bdWhite };

// The checkerboard's squares lie on the painter's origin, so that they stay in place under a
// picture that moves by a part of a square.
void PaintBackdrop(QPainter& painter, const QRectF& rect, TBackdrop backdrop);
