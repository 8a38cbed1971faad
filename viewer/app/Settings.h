// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The user's choices kept between runs: the window's place and size, the widths of its panels,
// the folder last browsed, the strip's options and the view's. Read once at start, each value
// checked; a missing, unreadable or damaged file, or a value out of range, gives the default,
// which is the window as it first starts.

#include "view/ViewGeometry.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

class QSettings;

struct TViewerSettings {
    QByteArray Geometry;         // QWidget::saveGeometry; empty for the designed size
    bool FullScreen = false;
    int LeftPanelWidth = 129;
    int FolderListHeight = 120;
    QString Folder;              // empty for the folder the program starts in
    int Scale = 0;               // the strip's item indexes
    int PixelFormat = 0;
    int ColorSpace = 0;
    int Performance = 0;
    bool ProgressiveDisplay = false;
    bool IncrementalDisplay = false;
    TViewMode ViewMode = vmNatural;
    double Zoom = 1;
    bool Orientation = true;     // turn pictures upright by their EXIF orientation
    bool ColorManagement = true; // convert embedded colour profiles for the display
    int CacheMiB = 512;          // memory for pictures decoded ahead; 0 turns it off
    bool ThumbnailGrid = false;  // the picture area shows the folder as thumbnails
    bool ThumbnailStrip = false; // a strip of thumbnails under the picture
    int ThumbnailCellSize = 192; // the grid's cells, in device pixels
    int SortKey = 0;             // the file list's order: TSortKey's values
    bool SortDescending = false;
    bool SaveWithoutAsking = false; // a changed picture left is saved without the question
    bool ConfirmTrash = true;    // moving files to the trash asks first
    QStringList RecentFolders;   // folders files were copied or moved to, the last first
    int SaveQuality = 90;        // the JPEG options of the last picture saved as a new file
    bool SaveProgressive = false;
    bool DetailsPanel = false;   // the details dock beside the picture
    int DetailsWidth = 280;
    bool HistogramLogarithmic = false;
    int SlideInterval = 4;       // seconds, 1 to 60
    bool SlideLoop = true;
    bool SlideShuffle = false;
    int Backdrop = 0;            // behind transparent pictures: TBackdrop's values

    static constexpr int MaxCacheMiB = 16 << 10;
    static constexpr int MaxRecentFolders = 8;

    // The settings in the store, each checked; defaults for what is missing or wrong.
    static TViewerSettings Read(QSettings& store);
    void Write(QSettings& store) const;
    bool operator==(const TViewerSettings&) const = default;
};

// The user's own store, in the configuration folder of the desktop (~/.config/zarvenko/).
QString DefaultSettingsFile();
