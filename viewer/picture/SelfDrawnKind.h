// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// TSelfDrawnKind: a picture shown as it was loaded, drawn by its graphic: a metafile or an SVG
// drawing at the size it is shown, so that it stays sharp at every zoom; a bitmap or an icon as
// its own pixels, which a decode ahead only loads and keeps.
//
// Threads: as TPictureKind.

#include "picture/PictureKind.h"

class TSelfDrawnKind final : public TPictureKind {
public:
    using TPictureKind::TPictureKind;

    // The graphic's pixels, none for a drawing.
    TDecodeResult Decode(TDecodeWork& work, TDecodedPicture& picture) override;
};
