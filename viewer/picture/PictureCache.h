// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Decoded pictures kept for showing again: what a decode depends on (the file as it is on disk,
// the decode options, the scale the view chose), the decoded result, and a cache of results
// bounded by memory, least recently used out first. The cache may be used from any thread;
// results are immutable once made, so any thread may read them.

#include "Bitmap.h"
#include "color/ShownImage.h"
#include "picture/Histogram.h"
#include "picture/DecodeOptions.h"
#include "Graphic.h"
#include "JPEGMessages.h"
#include "metadata/Metadata.h"

#include <QDateTime>
#include <QImage>
#include <QString>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>

// Identifies a file's content as far as the file system tells: a file changed on disk since
// has another stamp.
struct TFileStamp {
    qint64 Size = -1;
    qint64 Modified = 0; // milliseconds since the epoch
    quint64 Inode = 0;

    // The stamp of a file as it is now; an invalid stamp when it cannot be read.
    static TFileStamp Of(const QString& path);
    bool IsValid() const { return Size >= 0; }
    bool operator==(const TFileStamp&) const = default;
};

struct TDecodeKey {
    QString Path;
    TFileStamp Stamp;
    TDecodeOptions Options;
    TDisplayOptions Display;

    // Whether the picture may still be shown under the user's choices: decoded with the chosen
    // options at the chosen scale or coarser, and shown with the display options.
    bool Fits(const TDecodeOptions& chosen, const TDisplayOptions& display) const
    {
        return Options.Fits(chosen) && Display == display;
    }
    bool operator==(const TDecodeKey&) const = default;
};

// A picture decoded for showing. For a JPEG, Bitmap is exactly what the image's own decode
// with the same options gives; for another format, Graphic is the picture as loaded.
struct TDecodedPicture {
    std::unique_ptr<TBitmap> Bitmap;
    std::unique_ptr<TGraphic> Graphic;
    QImage Display;        // what the window draws at the decoded resolution, upright and coloured
    TOrientation Orientation = orNormal; // the orientation Display was turned by
    QString ProfileName;   // the colour profile Display was converted from; empty for none
    QImage Reduced;        // Display reduced with area averaging to the shown size asked for, if smaller
    QSize FullSize;        // the picture's size at full scale, as shown (upright)
    int Denominator = 1;   // the DCT scale of Bitmap, as TDecodeOptions has it
    int Eighths = 8;       // the scale of Bitmap in eighths of the full size
    bool PaletteModified = false;
    TJPEGWarnings Warnings; // what the library warned of while decoding Bitmap
    THistogram Histogram;  // of Bitmap's colours, or of Display's for another format
    // The file's EXIF, XMP and IPTC read whole by the decode, where the window's reading of the
    // picture left part of them out (a JPEG's XMP and IPTC); none otherwise.
    std::optional<TMetadata> Facts;

    qint64 Bytes() const;
};

using TDecodedPictureRef = std::shared_ptr<const TDecodedPicture>;

class TPictureCache {
public:
    static constexpr qint64 DefaultBudget = qint64(512) << 20;

    explicit TPictureCache(qint64 budget = DefaultBudget);

    // Bytes the entries may hold together; 0 turns the cache off.
    qint64 Budget() const;
    void SetBudget(qint64 bytes);
    qint64 Bytes() const;
    int Count() const;

    // The entry for the key, made the most recently used; none when absent.
    TDecodedPictureRef Find(const TDecodeKey& key);
    // Keeps the picture, letting the least recently used entries go until the budget holds. A
    // picture larger than the whole budget is not kept.
    void Insert(const TDecodeKey& key, TDecodedPictureRef picture);
    // Lets go of every entry the predicate selects.
    void DropIf(const std::function<bool(const TDecodeKey&)>& predicate);
    // Lets go of what no longer fits the user's choices of decode and display options.
    void DropUnfit(const TDecodeOptions& chosen, const TDisplayOptions& display);

private:
    struct Entry {
        TDecodeKey Key;
        TDecodedPictureRef Picture;
        qint64 Bytes;
    };
    void Trim(qint64 budget);
    void DropLocked(const std::function<bool(const TDecodeKey&)>& predicate);

    mutable std::mutex FMutex;
    std::list<Entry> FEntries; // most recently used first
    qint64 FBudget;
    qint64 FBytes = 0;
};
