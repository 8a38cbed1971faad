// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// JPEG XL pictures, read with libjxl. The decoder keeps the pixels as stored, and the picture's
// orientation from the codestream's header is applied by whoever shows it, as an EXIF
// orientation is; an animation's frames are composed on its canvas by libjxl. Samples of more
// than 8 bits, and floating-point ones, are rounded to 8 bits by the library.
//
// Threads: as TRasterImage; a decode may use a pool of libjxl's threads of its own.

#include "RasterImage.h"

class TJxlImage : public TRasterImage {
    DECLARE_CLASS_INFO()
protected:
    TImageInfo ReadInfo(const QByteArray& data) const override;
    std::unique_ptr<TFrameReader> NewReader(const QByteArray& data, const TImageInfo& info) const override;
    QString InvalidText() const override;
};
