// SPDX-License-Identifier: GPL-2.0-or-later
#include "Libraries.h"

#include <avif/avif.h>
#include <jxl/decode.h>
#include <libheif/heif.h>
#include <png.h>
#include <tiffio.h>
#include <zlib.h>

#include <QtGlobal>

QList<TLibraryVersion> PlatformLibraries()
{
    // libjxl packs its version as major * 1000000 + minor * 1000 + patch.
    const uint32_t jxl = JxlDecoderVersion();
    return {
        { QStringLiteral("Qt"), QString::fromLatin1(qVersion()) },
        { QStringLiteral("libheif"), QString::fromLatin1(heif_get_version()) },
        { QStringLiteral("libavif"), QString::fromLatin1(avifVersion()) },
        { QStringLiteral("libjxl"), QStringLiteral("%1.%2.%3").arg(jxl / 1000000).arg(jxl / 1000 % 1000).arg(jxl % 1000) },
        { QStringLiteral("libpng"), QString::fromLatin1(png_get_libpng_ver(nullptr)) },
        // "LIBTIFF, Version 4.5.0" and a copyright line.
        { QStringLiteral("libtiff"), QString::fromLatin1(TIFFGetVersion()).section(u'\n', 0, 0).section(QStringLiteral("Version "), 1) },
        { QStringLiteral("zlib"), QString::fromLatin1(zlibVersion()) },
    };
}
