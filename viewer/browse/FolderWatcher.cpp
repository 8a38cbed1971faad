// SPDX-License-Identifier: GPL-2.0-or-later
#include "browse/FolderWatcher.h"

#include <QFile>
#include <QSocketNotifier>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

constexpr uint32_t ListingEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
constexpr uint32_t ContentEvents = IN_CLOSE_WRITE | IN_ATTRIB;
constexpr uint32_t SelfEvents = IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT | IN_IGNORED;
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
    FEverything = false;
    FFolder = folder;
    if (FHandle >= 0 && !folder.isEmpty()) {
        const uint32_t mask = ListingEvents | ContentEvents | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_EXCL_UNLINK;
        FWatch = inotify_add_watch(FHandle, QFile::encodeName(folder).constData(), mask);
    }
    return Watching();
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
            // An overflow belongs to no watch; any other event only counts for the current one.
            if (event->mask & IN_Q_OVERFLOW || (FWatch >= 0 && event->wd == FWatch)) {
                Note(event->mask, event->len > 0 ? QFile::decodeName(event->name) : QString());
                noted = true;
            }
            at += size;
        }
    }
    if (!noted)
        return;
    if (!FTimer.isActive())
        FFirstEvent.start();
    FTimer.start(int(std::clamp<qint64>(LongestDelay - FFirstEvent.elapsed(), 0, QuietTime)));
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
    if (mask & ListingEvents)
        FListing.insert(name);
    if (mask & ContentEvents)
        FContents.insert(name);
    if (FListing.size() + FContents.size() > MaxNames)
        FEverything = true;
}

void TFolderWatcher::Report()
{
    TFolderChanges changes;
    changes.Everything = FEverything;
    if (!FEverything) {
        changes.Listing = Sorted(FListing);
        changes.Contents = Sorted(FContents);
    }
    FListing.clear();
    FContents.clear();
    FEverything = false;
    emit Changed(changes);
}
