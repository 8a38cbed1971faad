// SPDX-License-Identifier: GPL-2.0-or-later
#include "browse/BrowseSettings.h"

#include "app/Settings.h"
#include "browse/FileOrder.h"

#include <QSettings>

using namespace settings;

// Keeps the browsing settings in a QSettings store: Read builds a fresh value from the "browse/"
// keys and Write puts each field back under the same key. A key renamed on one side only would
// lose its setting at the next start.
TBrowseSettings TBrowseSettings::Read(const QSettings& store)
{
    TBrowseSettings s;
    // A store in an error state is not read at all; the caller gets the defaults of the struct.
    if (store.status() != QSettings::NoError)
        return s;
    s.Folder = FolderOr(store, "browse/folder");
    s.ThumbnailGrid = BoolOr(store, "browse/thumbnailGrid", false);
    s.ThumbnailStrip = BoolOr(store, "browse/thumbnailStrip", false);
    s.ThumbnailCellSize = IntOr(store, "browse/thumbnailCellSize", s.ThumbnailCellSize, 96, 512);
    // The order is stored as a number, so renumbering TSortKey changes what a stored value means,
    // and a key placed after Rating needs this upper bound moved.
    s.SortKey = IntOr(store, "browse/sortKey", 0, 0, int(TSortKey::Rating));
    s.SortDescending = BoolOr(store, "browse/sortDescending", false);
    s.Recursive = BoolOr(store, "browse/recursive", false);
    s.PairRawJpeg = BoolOr(store, "browse/pairRawJpeg", true);
    return s;
}

void TBrowseSettings::Write(QSettings& store) const
{
    store.setValue(QStringLiteral("browse/folder"), Folder);
    store.setValue(QStringLiteral("browse/thumbnailGrid"), ThumbnailGrid);
    store.setValue(QStringLiteral("browse/thumbnailStrip"), ThumbnailStrip);
    store.setValue(QStringLiteral("browse/thumbnailCellSize"), ThumbnailCellSize);
    store.setValue(QStringLiteral("browse/sortKey"), SortKey);
    store.setValue(QStringLiteral("browse/sortDescending"), SortDescending);
    store.setValue(QStringLiteral("browse/recursive"), Recursive);
    store.setValue(QStringLiteral("browse/pairRawJpeg"), PairRawJpeg);
}
