// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Colour management for what the window shows and prints: a picture's embedded ICC profile
// converted to the display's with LittleCMS 2. The converted pixels go into a new image; the
// image given is never changed.
//
// One TColorManager serves every thread: conversions are cached by the bytes of the two
// profiles (so a series of photos with the same profile builds its conversion once), the cache
// is behind a mutex, and a cached conversion is never changed after it is made, so that
// several threads may convert with it at once.

#include "Libraries.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <memory>

// Profiles larger than this are ignored (the largest a JPEG can carry is under 16.7 MB).
constexpr qsizetype MaxProfileBytes = qsizetype(16) << 20;

// LittleCMS, which converts the colours, by the version that runs.
TLibraryVersion ColorLibrary();

class TColorManager {
public:
    // threads: how many threads one conversion of a large image may use, the caller's included.
    // cachedConversions: how many profile pairs keep their conversion.
    explicit TColorManager(int threads = 2, int cachedConversions = 8);
    ~TColorManager();
    TColorManager(const TColorManager&) = delete;
    TColorManager& operator=(const TColorManager&) = delete;

    // The shown image converted from the picture's profile to the display's (an empty display
    // profile is sRGB). Takes Format_BGR888, Format_RGB888, Format_RGB32, Format_ARGB32 and
    // Format_RGBA8888 (alpha not premultiplied, kept as it is), Format_Indexed8 (only the colour
    // table is converted) and Format_Grayscale8 (given back as Indexed8 with the converted levels
    // as its colour table). Gives back the image itself, without a copy, when the picture has no
    // profile or the display's own, when its profile is broken or does not fit the pixels (a
    // CMYK, Lab or device-link profile, a gray profile on 24-bit pixels), for other formats, and
    // when there is no memory for the result. A display profile that is broken or not an RGB
    // one counts as sRGB.
    QImage ToDisplay(const QImage& image, const QByteArray& pictureProfile, const QByteArray& displayProfile) const;
    // CMYK samples (see DecodeCmykSamples) converted through the picture's CMYK profile to the
    // display's, as a Format_BGR888 image; a null image when the profile is missing, broken or
    // not a CMYK one.
    QImage CmykToDisplay(const QImage& samples, const QByteArray& pictureProfile, const QByteArray& displayProfile) const;
    // The profile's description, for the status bar; empty when it has none or is broken.
    static QString ProfileName(const QByteArray& profile);

    // Test hooks: how many conversions have been built, and whether the last one built takes
    // the fast matrix-shaper path.
    int ConversionsBuilt() const;
    bool LastBuiltIsMatrixShaper() const;

private:
    struct TCache;
    std::unique_ptr<TCache> FCache;
    int FThreads;
};
