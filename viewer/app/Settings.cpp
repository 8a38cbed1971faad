// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/Settings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <cmath>

namespace {

// A whole number within its range, or the default.
int IntOr(const QSettings& store, const char* key, int fallback, int lowest, int highest)
{
    bool ok = false;
    const int value = store.value(QLatin1String(key)).toInt(&ok);
    return ok && value >= lowest && value <= highest ? value : fallback;
}

bool BoolOr(const QSettings& store, const char* key, bool fallback)
{
    const QVariant value = store.value(QLatin1String(key));
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    const QString text = value.toString();
    if (text == QLatin1String("true"))
        return true;
    if (text == QLatin1String("false"))
        return false;
    return fallback;
}

double ZoomOr(const QSettings& store, const char* key, double fallback)
{
    bool ok = false;
    const double value = store.value(QLatin1String(key)).toDouble(&ok);
    return ok && std::isfinite(value) && value >= MinZoom / 8 && value <= MaxZoom ? value : fallback;
}

// A folder that exists now; empty otherwise, so that the program starts where it was started.
QString FolderOr(const QSettings& store, const char* key)
{
    const QString folder = store.value(QLatin1String(key)).toString();
    return !folder.isEmpty() && QDir::isAbsolutePath(folder) && QFileInfo(folder).isDir() ? QDir::cleanPath(folder) : QString();
}

// The folders that exist now, each once, as many as the list keeps.
QStringList FoldersOr(const QSettings& store, const char* key, qsizetype most)
{
    QStringList folders;
    for (const QString& folder : store.value(QLatin1String(key)).toStringList()) {
        const QString clean = QDir::cleanPath(folder);
        if (folders.size() < most && !folder.isEmpty() && QDir::isAbsolutePath(folder) && QFileInfo(folder).isDir()
            && !folders.contains(clean))
            folders.append(clean);
    }
    return folders;
}

} // namespace

TViewerSettings TViewerSettings::Read(QSettings& store)
{
    TViewerSettings s;
    if (store.status() != QSettings::NoError)
        return s;
    const QVariant geometry = store.value(QStringLiteral("window/geometry"));
    if (geometry.typeId() == QMetaType::QByteArray && geometry.toByteArray().size() < 4096)
        s.Geometry = geometry.toByteArray();
    s.FullScreen = BoolOr(store, "window/fullScreen", false);
    s.LeftPanelWidth = IntOr(store, "window/leftPanelWidth", s.LeftPanelWidth, 60, 4000);
    s.FolderListHeight = IntOr(store, "window/folderListHeight", s.FolderListHeight, 30, 4000);
    s.Folder = FolderOr(store, "browse/folder");
    s.Scale = IntOr(store, "decode/scale", 0, 0, 3);
    s.PixelFormat = IntOr(store, "decode/pixelFormat", 0, 0, 1);
    s.ColorSpace = IntOr(store, "decode/colorSpace", 0, 0, 1);
    s.Performance = IntOr(store, "decode/performance", 0, 0, 1);
    s.ProgressiveDisplay = BoolOr(store, "decode/progressiveDisplay", false);
    s.IncrementalDisplay = BoolOr(store, "decode/incrementalDisplay", false);
    s.ViewMode = static_cast<TViewMode>(IntOr(store, "view/mode", vmNatural, vmNatural, vmZoom));
    s.Zoom = ZoomOr(store, "view/zoom", 1);
    s.Orientation = BoolOr(store, "view/orientation", true);
    s.ColorManagement = BoolOr(store, "view/colorManagement", true);
    s.CacheMiB = IntOr(store, "view/cacheMiB", s.CacheMiB, 0, MaxCacheMiB);
    s.ThumbnailGrid = BoolOr(store, "browse/thumbnailGrid", false);
    s.ThumbnailStrip = BoolOr(store, "browse/thumbnailStrip", false);
    s.ThumbnailCellSize = IntOr(store, "browse/thumbnailCellSize", s.ThumbnailCellSize, 96, 512);
    s.SortKey = IntOr(store, "browse/sortKey", 0, 0, 3);
    s.SortDescending = BoolOr(store, "browse/sortDescending", false);
    s.SaveWithoutAsking = BoolOr(store, "edit/saveWithoutAsking", false);
    s.ConfirmTrash = BoolOr(store, "edit/confirmTrash", true);
    s.RecentFolders = FoldersOr(store, "edit/recentFolders", MaxRecentFolders);
    s.SaveQuality = IntOr(store, "edit/saveQuality", s.SaveQuality, 1, 100);
    s.SaveProgressive = BoolOr(store, "edit/saveProgressive", false);
    s.DetailsPanel = BoolOr(store, "details/panel", false);
    s.DetailsWidth = IntOr(store, "details/width", s.DetailsWidth, 120, 2000);
    s.HistogramLogarithmic = BoolOr(store, "details/histogramLogarithmic", false);
    s.SlideInterval = IntOr(store, "slideshow/interval", s.SlideInterval, 1, 60);
    s.SlideLoop = BoolOr(store, "slideshow/loop", s.SlideLoop);
    s.SlideShuffle = BoolOr(store, "slideshow/shuffle", false);
    s.Backdrop = IntOr(store, "view/backdrop", 0, 0, 2);
    return s;
}

void TViewerSettings::Write(QSettings& store) const
{
    store.setValue(QStringLiteral("window/geometry"), Geometry);
    store.setValue(QStringLiteral("window/fullScreen"), FullScreen);
    store.setValue(QStringLiteral("window/leftPanelWidth"), LeftPanelWidth);
    store.setValue(QStringLiteral("window/folderListHeight"), FolderListHeight);
    store.setValue(QStringLiteral("browse/folder"), Folder);
    store.setValue(QStringLiteral("decode/scale"), Scale);
    store.setValue(QStringLiteral("decode/pixelFormat"), PixelFormat);
    store.setValue(QStringLiteral("decode/colorSpace"), ColorSpace);
    store.setValue(QStringLiteral("decode/performance"), Performance);
    store.setValue(QStringLiteral("decode/progressiveDisplay"), ProgressiveDisplay);
    store.setValue(QStringLiteral("decode/incrementalDisplay"), IncrementalDisplay);
    store.setValue(QStringLiteral("view/mode"), int(ViewMode));
    store.setValue(QStringLiteral("view/zoom"), Zoom);
    store.setValue(QStringLiteral("view/orientation"), Orientation);
    store.setValue(QStringLiteral("view/colorManagement"), ColorManagement);
    store.setValue(QStringLiteral("view/cacheMiB"), CacheMiB);
    store.setValue(QStringLiteral("browse/thumbnailGrid"), ThumbnailGrid);
    store.setValue(QStringLiteral("browse/thumbnailStrip"), ThumbnailStrip);
    store.setValue(QStringLiteral("browse/thumbnailCellSize"), ThumbnailCellSize);
    store.setValue(QStringLiteral("browse/sortKey"), SortKey);
    store.setValue(QStringLiteral("browse/sortDescending"), SortDescending);
    store.setValue(QStringLiteral("edit/saveWithoutAsking"), SaveWithoutAsking);
    store.setValue(QStringLiteral("edit/confirmTrash"), ConfirmTrash);
    store.setValue(QStringLiteral("edit/recentFolders"), RecentFolders);
    store.setValue(QStringLiteral("edit/saveQuality"), SaveQuality);
    store.setValue(QStringLiteral("edit/saveProgressive"), SaveProgressive);
    store.setValue(QStringLiteral("details/panel"), DetailsPanel);
    store.setValue(QStringLiteral("details/width"), DetailsWidth);
    store.setValue(QStringLiteral("details/histogramLogarithmic"), HistogramLogarithmic);
    store.setValue(QStringLiteral("slideshow/interval"), SlideInterval);
    store.setValue(QStringLiteral("slideshow/loop"), SlideLoop);
    store.setValue(QStringLiteral("slideshow/shuffle"), SlideShuffle);
    store.setValue(QStringLiteral("view/backdrop"), Backdrop);
    store.sync();
}

QString DefaultSettingsFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/zarvenko/zarvenko.conf");
}
