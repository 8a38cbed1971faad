// SPDX-License-Identifier: GPL-2.0-or-later
#include "RawExtensions.h"

#include <QString>
#include <array>

namespace {

// The MIME types are shared-mime-info's where it has one; the others are those file managers
// and other programs commonly give such files.
constexpr std::array Formats {
    TRawFormat { "dng", "image/x-adobe-dng", rfAdobe },
    TRawFormat { "cr2", "image/x-canon-cr2", rfCanon },
    TRawFormat { "cr3", "image/x-canon-cr3", rfCanon },
    TRawFormat { "crw", "image/x-canon-crw", rfCanon },
    TRawFormat { "nef", "image/x-nikon-nef", rfNikon },
    TRawFormat { "nrw", "image/x-nikon-nrw", rfNikon },
    TRawFormat { "arw", "image/x-sony-arw", rfSony },
    TRawFormat { "sr2", "image/x-sony-sr2", rfSony },
    TRawFormat { "srf", "image/x-sony-srf", rfSony },
    TRawFormat { "orf", "image/x-olympus-orf", rfOlympus },
    TRawFormat { "rw2", "image/x-panasonic-rw2", rfPanasonic },
    TRawFormat { "raw", "image/x-panasonic-rw", rfPanasonic },
    TRawFormat { "raf", "image/x-fuji-raf", rfFujifilm },
    TRawFormat { "pef", "image/x-pentax-pef", rfPentax },
    TRawFormat { "srw", "image/x-samsung-srw", rfSamsung },
    TRawFormat { "3fr", "image/x-hasselblad-3fr", rfHasselblad },
    TRawFormat { "fff", "image/x-hasselblad-fff", rfHasselblad },
    TRawFormat { "iiq", "image/x-phaseone-iiq", rfPhaseOne },
    TRawFormat { "erf", "image/x-epson-erf", rfEpson },
    TRawFormat { "kdc", "image/x-kodak-kdc", rfKodak },
    TRawFormat { "dcr", "image/x-kodak-dcr", rfKodak },
    TRawFormat { "k25", "image/x-kodak-k25", rfKodak },
    TRawFormat { "mrw", "image/x-minolta-mrw", rfMinolta },
    TRawFormat { "mos", "image/x-leaf-mos", rfLeaf },
    TRawFormat { "x3f", "image/x-sigma-x3f", rfSigma },
    TRawFormat { "mef", "image/x-mamiya-mef", rfMamiya },
    TRawFormat { "rwl", "image/x-leica-rwl", rfLeica },
    TRawFormat { "mdc", "image/x-minolta-mdc", rfMinolta },
    TRawFormat { "dcs", "image/x-kodak-dcs", rfKodak },
};

} // namespace

std::span<const TRawFormat> RawFormats() { return Formats; }

bool IsRawExtension(QStringView extension)
{
    for (const TRawFormat& format : Formats)
        if (extension.compare(QLatin1StringView(format.Extension), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}
