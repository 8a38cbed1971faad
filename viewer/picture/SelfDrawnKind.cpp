// SPDX-License-Identifier: GPL-2.0-or-later
#include "picture/SelfDrawnKind.h"

// Takes pixels straight from the loaded graphic, reporting Decoded even without any.
TDecodeResult TSelfDrawnKind::Decode(TDecodeWork&, TDecodedPicture& picture)
{
    picture.Display = RasterImageOf(Graphic());
    return TDecodeResult::Decoded;
}
