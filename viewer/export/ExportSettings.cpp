// SPDX-License-Identifier: GPL-2.0-or-later
#include "export/ExportSettings.h"

#include "app/Settings.h"

#include <QSettings>

using namespace settings;

// Carries the choices of the last export and the last rename pattern between TExportSettings and
// the "export/" keys of the store. Read begins with a default-built value and offers its fields as
// the fallbacks, so the defaults are written down in one place; DefaultOptions makes scaling by
// the long edge the first mode. Write uses the same keys, and a new field has to be added to both.
TSaveAsOptions TExportSettings::DefaultOptions()
{
    TSaveAsOptions options;
    options.Size.Mode = TSizeMode::LongEdge;
    return options;
}

TExportSettings TExportSettings::Read(const QSettings& store)
{
    TExportSettings s;
    // A store that reports an error gives the defaults as a whole, not a mix of read and default
    // values.
    if (store.status() != QSettings::NoError)
        return s;
    TSaveAsOptions& o = s.Options;
    // The format is kept as its position in SaveFormats, so reordering that array changes what
    // stored settings mean. The upper bound is the size less one, the last valid index.
    o.Format = SaveFormats[IntOr(store, "export/format", 0, 0, int(std::size(SaveFormats)) - 1)];
    o.Quality = IntOr(store, "export/quality", o.Quality, 1, 100);
    o.Progressive = BoolOr(store, "export/progressive", o.Progressive);
    o.FullChroma = BoolOr(store, "export/fullChroma", o.FullChroma);
    o.Lossless = BoolOr(store, "export/lossless", o.Lossless);
    o.KeepExif = BoolOr(store, "export/keepExif", o.KeepExif);
    o.StripGps = BoolOr(store, "export/stripGps", o.StripGps);
    // The number is cast to the enum, so the bounds matter: Box is the highest mode accepted, and
    // one added after it needs the bound moved.
    o.Size.Mode = TSizeMode(IntOr(store, "export/sizeMode", int(o.Size.Mode), 0, int(TSizeMode::Box)));
    o.Size.LongEdge = IntOr(store, "export/longEdge", o.Size.LongEdge, 1, MaxResizedSide);
    o.Size.Percent = IntOr(store, "export/percent", o.Size.Percent, 1, 1000);
    o.Size.Box = QSize(IntOr(store, "export/width", o.Size.Box.width(), 1, MaxResizedSide),
        IntOr(store, "export/height", o.Size.Box.height(), 1, MaxResizedSide));
    o.Size.KeepAspect = BoolOr(store, "export/keepAspect", o.Size.KeepAspect);
    s.Folder = FolderOr(store, "export/folder");
    // Patterns are read unchecked, since PlanNames tests them before use. The default stands in
    // for a missing key alone; a stored empty pattern stays empty.
    s.Pattern = store.value(QStringLiteral("export/pattern"), s.Pattern).toString();
    s.RenamePattern = store.value(QStringLiteral("export/renamePattern"), s.RenamePattern).toString();
    return s;
}

void TExportSettings::Write(QSettings& store) const
{
    const TSaveAsOptions& o = Options;
    // The inverse of the lookup in Read: the third format in the array is stored as 2.
    const auto index = std::find(std::begin(SaveFormats), std::end(SaveFormats), o.Format) - std::begin(SaveFormats);
    store.setValue(QStringLiteral("export/format"), int(index));
    store.setValue(QStringLiteral("export/quality"), o.Quality);
    store.setValue(QStringLiteral("export/progressive"), o.Progressive);
    store.setValue(QStringLiteral("export/fullChroma"), o.FullChroma);
    store.setValue(QStringLiteral("export/lossless"), o.Lossless);
    store.setValue(QStringLiteral("export/keepExif"), o.KeepExif);
    store.setValue(QStringLiteral("export/stripGps"), o.StripGps);
    store.setValue(QStringLiteral("export/sizeMode"), int(o.Size.Mode));
    store.setValue(QStringLiteral("export/longEdge"), o.Size.LongEdge);
    store.setValue(QStringLiteral("export/percent"), o.Size.Percent);
    store.setValue(QStringLiteral("export/width"), o.Size.Box.width());
    store.setValue(QStringLiteral("export/height"), o.Size.Box.height());
    store.setValue(QStringLiteral("export/keepAspect"), o.Size.KeepAspect);
    store.setValue(QStringLiteral("export/folder"), Folder);
    store.setValue(QStringLiteral("export/pattern"), Pattern);
    store.setValue(QStringLiteral("export/renamePattern"), RenamePattern);
}
