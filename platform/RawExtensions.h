// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The camera RAW formats the program reads through LibRaw: each file extension with the
// desktop's MIME type for it and the maker whose cameras write it. One list, for the format
// registry, the desktop entry, the thumbnailer and whatever else must tell a RAW file by its
// name (a RAW and a JPEG of the same photo side by side, say).
//
// Threads: constant data, any thread.

#include <QStringView>
#include <span>

// The makers (or families of formats) whose RAW files share a graphic class.
enum TRawFamily : uint8_t {
    rfAdobe, rfCanon, rfNikon, rfSony, rfOlympus, rfPanasonic, rfFujifilm, rfPentax, rfSamsung,
    rfHasselblad, rfPhaseOne, rfEpson, rfKodak, rfMinolta, rfLeaf, rfSigma, rfMamiya, rfLeica,
    rfOther,
};

struct TRawFormat {
    const char* Extension; // lower case, without the dot
    const char* MimeType;
    TRawFamily Family;
};

// Every RAW extension, in the order the open dialog lists them.
std::span<const TRawFormat> RawFormats();

// Whether a file with this extension (without the dot, any case) is a camera RAW file.
bool IsRawExtension(QStringView extension);
