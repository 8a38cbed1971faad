// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/Settings.h"

#include "app/Capability.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace settings {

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

double DoubleOr(const QSettings& store, const char* key, double fallback, double lowest, double highest)
{
    bool ok = false;
    const double value = store.value(QLatin1String(key)).toDouble(&ok);
    return ok && std::isfinite(value) && value >= lowest && value <= highest ? value : fallback;
}

QString FolderOr(const QSettings& store, const char* key)
{
    const QString folder = store.value(QLatin1String(key)).toString();
    return !folder.isEmpty() && QDir::isAbsolutePath(folder) && QFileInfo(folder).isDir() ? QDir::cleanPath(folder) : QString();
}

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

} // namespace settings

TSettingsStore::TSettingsStore() = default;
TSettingsStore::~TSettingsStore() = default;

void TSettingsStore::SetStore(std::unique_ptr<QSettings> store)
{
    FStore = std::move(store);
    FPending.clear();
}

void TSettingsStore::Add(const TCapability& slice)
{
    if (std::find(FSlices.begin(), FSlices.end(), &slice) == FSlices.end())
        FSlices.push_back(&slice);
}

void TSettingsStore::Changed(const TCapability& slice)
{
    if (!FStore)
        return;
    FPending.insert(&slice);
    if (!std::exchange(FFlushQueued, true))
        QTimer::singleShot(0, this, [this] { Flush(); });
}

void TSettingsStore::Flush()
{
    FFlushQueued = false;
    if (!FStore || FPending.empty())
        return;
    // In the order the slices were added, so that the file reads the same way every time.
    for (const TCapability* slice : FSlices)
        if (FPending.count(slice))
            slice->WriteSettings(*FStore);
    FPending.clear();
    FStore->sync();
}

void TSettingsStore::WriteAll()
{
    if (!FStore)
        return;
    for (const TCapability* slice : FSlices)
        FPending.insert(slice);
    Flush();
}

QString DefaultSettingsFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/zarvenko/zarvenko.conf");
}
