// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The browsing's slice of the settings: the folder last browsed, the thumbnails shown and their
// size, the file list's order, whether it lists the sub-folders too and whether RAW+JPEG pairs
// are one item. Plain values; any thread.

#include <QString>

class QSettings;

struct TBrowseSettings {
    QString Folder;              // empty for the folder the program starts in
    bool ThumbnailGrid = false;  // the picture area shows the folder as thumbnails
    bool ThumbnailStrip = false; // a strip of thumbnails under the picture
    int ThumbnailCellSize = 192; // the grid's cells, in device pixels
    int SortKey = 0;             // the file list's order: TSortKey's values
    bool SortDescending = false;
    bool Recursive = false;      // the sub-folders' files listed too
    bool PairRawJpeg = true;     // a RAW file and the JPEG beside it are one item of the lists

    static TBrowseSettings Read(const QSettings& store);
    void Write(QSettings& store) const;
    bool operator==(const TBrowseSettings&) const = default;
};
