// SPDX-License-Identifier: GPL-2.0-or-later
#include "browse/FolderWatcher.h"

#include <QFile>
#include <QSocketNotifier>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <climits>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

constexpr uint32_t ListingEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
constexpr uint32_t ContentEvents = IN_CLOSE_WRITE | IN_ATTRIB;
constexpr uint32_t SelfEvents = IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT | IN_IGNORED;
constexpr uint32_t WatchMask = ListingEvents | ContentEvents | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_EXCL_UNLINK;
// A batch naming more files than this says "everything" instead, so that a storm of changes
// costs no more memory than one folder re-read.
constexpr qsizetype MaxNames = 10000;

QStringList Sorted(const QSet<QString>& names)
{
    QStringList list(names.begin(), names.end());
    list.sort();
    return list;
}

} // namespace

TFolderWatcher::TFolderWatcher(QObject* parent)
    : QObject(parent)
{
    FTimer.setSingleShot(true);
    connect(&FTimer, &QTimer::timeout, this, &TFolderWatcher::Report);
    FHandle = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (FHandle < 0)
        return;
    FNotifier = std::make_unique<QSocketNotifier>(FHandle, QSocketNotifier::Read);
    connect(FNotifier.get(), &QSocketNotifier::activated, this, &TFolderWatcher::ReadEvents);
}

TFolderWatcher::~TFolderWatcher()
{
    FNotifier.reset();
    if (FHandle >= 0)
        close(FHandle);
}

bool TFolderWatcher::SetFolder(const QString& folder)
{
    StopWatch();
    StopSubWatches();
    // Events still queued for the folder before belong to no watch now; drop them, and what
    // was gathered of them.
    if (FHandle >= 0) {
        alignas(inotify_event) char buffer[4096];
        while (read(FHandle, buffer, sizeof buffer) > 0) {
        }
    }
    FTimer.stop();
    FListing.clear();
    FContents.clear();
    FFolders.clear();
    FEverything = false;
    FExpecting = false;
    FEarly.clear();
    FFolder = folder;
    if (FHandle >= 0 && !folder.isEmpty()) {
        FWatch = inotify_add_watch(FHandle, QFile::encodeName(folder).constData(), WatchMask);
    }
    return Watching();
}

// Events still queued for the watches before are not dropped: they wait with the early ones, and
// go when no more watches are expected (a watch once removed is never given again).
void TFolderWatcher::Expect(const QString& folder)
{
    StopWatch();
    StopSubWatches();
    FTimer.stop();
    FListing.clear();
    FContents.clear();
    FFolders.clear();
    FEverything = false;
    FEarly.clear();
    FFolder = folder;
    FExpecting = true;
}

TWatchHandle TFolderWatcher::Handle() const { return TWatchHandle(FHandle >= 0 ? fcntl(FHandle, F_DUPFD_CLOEXEC, 0) : -1); }

TWatchHandle TFolderWatcher::NewHandle() { return TWatchHandle(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)); }

void TFolderWatcher::UseHandle(TWatchHandle handle)
{
    if (handle.Get() < 0)
        return;
    SetFolder(QString());
    FNotifier.reset();
    if (FHandle >= 0)
        close(FHandle);
    FHandle = handle.Release();
    FNotifier = std::make_unique<QSocketNotifier>(FHandle, QSocketNotifier::Read);
    connect(FNotifier.get(), &QSocketNotifier::activated, this, &TFolderWatcher::ReadEvents);
}

int TFolderWatcher::AddWatch(int handle, const QByteArray& path)
{
    return handle >= 0 ? inotify_add_watch(handle, path.constData(), WatchMask) : -1;
}

void TFolderWatcher::Adopt(int watch, const QString& relativePath)
{
    if (watch < 0 || !FExpecting)
        return;
    if (relativePath.isEmpty())
        FWatch = watch;
    // The same folder twice (through a bind mount) gives the same watch.
    else if (watch != FWatch)
        FSubWatches.insert(watch, relativePath);
    std::vector<TEarly> early;
    std::swap(early, FEarly);
    bool noted = false;
    for (TEarly& event : early)
        if (event.Watch == watch)
            noted |= NoteEvent(event.Watch, event.Mask, event.Name);
        else
            FEarly.push_back(std::move(event));
    if (noted)
        StartReport();
}

void TFolderWatcher::EndExpecting()
{
    FExpecting = false;
    FEarly.clear();
}

void TFolderWatcher::StopSubWatches()
{
    for (auto watch = FSubWatches.cbegin(); watch != FSubWatches.cend(); ++watch)
        inotify_rm_watch(FHandle, watch.key());
    FSubWatches.clear();
}

void TFolderWatcher::StopWatch()
{
    if (FWatch >= 0)
        inotify_rm_watch(FHandle, FWatch);
    FWatch = -1;
}

// Reads every queued event, then (re)starts the wait for the folder to be quiet.
void TFolderWatcher::ReadEvents()
{
    // Room for at least one event with the longest name, aligned as the kernel writes them.
    alignas(inotify_event) char buffer[16 * (sizeof(inotify_event) + NAME_MAX + 1)];
    bool noted = false;
    for (;;) {
        const ssize_t length = read(FHandle, buffer, sizeof buffer);
        if (length < 0 && errno == EINTR)
            continue;
        if (length <= 0)
            break;
        for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            const ssize_t size = ssize_t(sizeof(inotify_event) + event->len);
            if (at + size > length)
                break;
            noted |= NoteEvent(event->wd, event->mask, event->len > 0 ? QFile::decodeName(event->name) : QString());
            at += size;
        }
    }
    if (!noted)
        return;
    StartReport();
}

// (Re)starts the wait for the folder to be quiet.
void TFolderWatcher::StartReport()
{
    if (!FTimer.isActive())
        FFirstEvent.start();
    FTimer.start(int(std::clamp<qint64>(LongestDelay - FFirstEvent.elapsed(), 0, QuietTime)));
}

// An overflow belongs to no watch; any other event only counts for the current ones, or waits for
// its watch to be adopted; whether it counts now.
bool TFolderWatcher::NoteEvent(int watch, uint32_t mask, const QString& name)
{
    if (mask & IN_Q_OVERFLOW || (FWatch >= 0 && watch == FWatch)) {
        Note(mask, name);
        return true;
    }
    if (const auto sub = FSubWatches.constFind(watch); sub != FSubWatches.cend()) {
        NoteInSubFolder(watch, *sub, mask, name);
        return true;
    }
    if (FExpecting && FEarly.size() < size_t(MaxNames))
        FEarly.push_back({ watch, mask, name });
    else if (FExpecting)
        FEverything = true;
    else if (!(mask & IN_IGNORED))
        inotify_rm_watch(FHandle, watch);
    return FEverything;
}

// A sub-folder that goes away is reported by its parent; its own watch ends with it.
void TFolderWatcher::NoteInSubFolder(int watch, const QString& folder, uint32_t mask, const QString& name)
{
    if (mask & SelfEvents) {
        if (mask & IN_IGNORED)
            FSubWatches.remove(watch);
        return;
    }
    if (!name.isEmpty())
        Note(mask, folder + u'/' + name);
}

void TFolderWatcher::Note(uint32_t mask, const QString& name)
{
    if (mask & (IN_Q_OVERFLOW | SelfEvents))
        FEverything = true;
    // The folder was deleted, moved away or unmounted: its watch is gone, or would report on the
    // folder at its new place.
    if (mask & SelfEvents)
        StopWatch();
    if (FEverything || name.isEmpty())
        return;
    if (mask & IN_ISDIR) {
        if (mask & ListingEvents)
            FFolders.insert(name);
    } else if (mask & ListingEvents) {
        FListing.insert(name);
    }
    if (mask & ContentEvents)
        FContents.insert(name);
    if (FListing.size() + FContents.size() + FFolders.size() > MaxNames)
        FEverything = true;
}

void TFolderWatcher::Report()
{
    TFolderChanges changes;
    changes.Everything = FEverything;
    if (!FEverything) {
        changes.Listing = Sorted(FListing);
        changes.Contents = Sorted(FContents);
        changes.Folders = Sorted(FFolders);
    }
    FListing.clear();
    FContents.clear();
    FFolders.clear();
    FEverything = false;
    emit Changed(changes);
}
