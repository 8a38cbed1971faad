// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The user's choices kept between runs, in one store of slices: each capability reads and writes
// its own part (TCapability), with the readers here, which check each value: a missing,
// unreadable or damaged value, or one out of range, gives the default, which is the window as it
// first starts. Writes are gathered: a slice said to have changed is written on the next turn of
// the event loop, once, with every other slice changed in that turn, and the store is synced then.
// The window's thread.

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <set>
#include <vector>

class QSettings;
class TCapability;

namespace settings {

// A whole number within its range, or the default.
int IntOr(const QSettings& store, const char* key, int fallback, int lowest, int highest);
bool BoolOr(const QSettings& store, const char* key, bool fallback);
// A finite number within its range, or the default.
double DoubleOr(const QSettings& store, const char* key, double fallback, double lowest, double highest);
// A folder that exists now; empty otherwise, so that the program starts where it was started.
QString FolderOr(const QSettings& store, const char* key);
// The folders that exist now, each once, as many as `most`.
QStringList FoldersOr(const QSettings& store, const char* key, qsizetype most);

} // namespace settings

class TSettingsStore : public QObject {
public:
    TSettingsStore();
    ~TSettingsStore() override;

    // The store written to; without one nothing is kept.
    void SetStore(std::unique_ptr<QSettings> store);
    QSettings* Store() const { return FStore.get(); }
    // The slices the store writes: each capability once.
    void Add(const TCapability& slice);
    // Writes the slice on the next turn of the event loop.
    void Changed(const TCapability& slice);
    // Writes what is pending now.
    void Flush();
    // Writes every slice now (when the window closes).
    void WriteAll();

private:
    std::unique_ptr<QSettings> FStore;
    std::vector<const TCapability*> FSlices;
    std::set<const TCapability*> FPending;
    bool FFlushQueued = false;
};

// The user's own store, in the configuration folder of the desktop (~/.config/zarvenko/).
QString DefaultSettingsFile();
