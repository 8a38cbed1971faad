// SPDX-License-Identifier: GPL-2.0-or-later
#include "thumbnails/ThumbnailService.h"

#include "app/Errors.h"
#include "Exceptions.h"
#include "RegularFile.h"
#include "thumbnails/PathList.h"

#include <QFile>
#include <QSet>
#include <QThread>
#include <algorithm>
#include <sys/stat.h>

namespace {

// The files of a service given none yet.
const TPathList NoFiles;

// The bytes a thumbnail of the size holds at most.
qint64 BytesOf(TThumbnailSize size) { return qint64(PixelsOf(size)) * PixelsOf(size) * 4; }

} // namespace

TThumbnailService::TThumbnailService(const TColorManager& colors, TThumbnailCache cache, int workers)
    : FCache(std::move(cache))
    , FMaker(colors)
    , FFiles(&NoFiles)
{
    const int count = workers > 0 ? workers : std::max(1, QThread::idealThreadCount());
    // Below the window's thread and the shown picture's decode, which the user waits for.
    for (int i = 0; i < count; ++i)
        FWorkers.emplace_back("thumbnail " + std::to_string(i + 1), [this] { WorkerLoop(); }, tpLow);
}

TThumbnailService::~TThumbnailService()
{
    {
        std::lock_guard lock(FMutex);
        FStopping = true;
        FQueue.clear();
    }
    FWork.notify_all();
    for (TWorkerThread& worker : FWorkers)
        worker.Join();
}

void TThumbnailService::SetFiles(const TFileSequence& files)
{
    FFiles = &files;
    for (auto item = FItems.begin(); item != FItems.end();)
        if (FFiles->IndexOf(item.key()) < 0) {
            FMemoryUsed -= item->Entry.Image.sizeInBytes();
            item = FItems.erase(item);
        } else {
            ++item;
        }
    // The view tells its new range soon; until then the old one stays, within the new list.
    FLastVisible = std::min(FLastVisible, Count() - 1);
    FFirstVisible = std::min(FFirstVisible, std::max(FLastVisible, 0));
    Reorder();
}

void TThumbnailService::SetSize(TThumbnailSize size)
{
    if (size == FSize)
        return;
    FSize = size;
    const QList<QString> had = FItems.keys();
    FItems.clear();
    FMemoryUsed = 0;
    Reorder();
    for (const QString& path : had)
        if (const int index = FFiles->IndexOf(path); index >= 0)
            emit Changed(index);
}

void TThumbnailService::SetVisible(int first, int last)
{
    first = std::max(first, 0);
    last = std::min(last, Count() - 1);
    if (first == FFirstVisible && last == FLastVisible)
        return;
    FFirstVisible = first;
    FLastVisible = last;
    Reorder();
}

void TThumbnailService::Refresh(const QStringList& paths)
{
    std::vector<int> changed;
    for (const QString& path : paths)
        if (const int index = FFiles->IndexOf(path); index >= 0) {
            Forget(path);
            changed.push_back(index);
        }
    Reorder();
    for (int index : changed)
        emit Changed(index);
}

const TThumbnailEntry& TThumbnailService::Entry(int index) const
{
    static const TThumbnailEntry none;
    if (index < 0 || index >= Count() || FItems.isEmpty())
        return none;
    const auto item = FItems.constFind(FFiles->PathOf(index));
    return item == FItems.cend() ? none : item->Entry;
}

void TThumbnailService::SetBudget(qint64 bytes)
{
    FBudget = bytes;
    Reorder();
}

bool TThumbnailService::IsIdle() const
{
    {
        std::lock_guard lock(FMutex);
        if (!FQueue.empty() || FRunning != 0)
            return false;
    }
    // Read after the count: a worker posts its result before it counts itself done.
    return FMailbox.IsEmpty();
}

// Drops the file's thumbnail, and the task asked for it: the entry waits to be made again.
void TThumbnailService::Forget(const QString& path)
{
    if (const auto item = FItems.constFind(path); item != FItems.cend()) {
        FMemoryUsed -= item->Entry.Image.sizeInBytes();
        FItems.erase(item);
    }
}

// How many thumbnails of the size the budget holds; never fewer than the entries in view.
int TThumbnailService::Capacity() const
{
    const qint64 fit = FBudget / BytesOf(FSize);
    const int visible = std::max(0, FLastVisible - FFirstVisible + 1);
    return int(std::clamp<qint64>(fit, visible, Count()));
}

// The entries to hold, most wanted first: those in view from the first, then those around them,
// alternately after and before, until the budget is full. None while nothing is in view: no
// thumbnail is made that nobody looks at.
std::vector<int> TThumbnailService::PriorityOrder() const
{
    const int first = FFirstVisible, last = FLastVisible;
    if (last < first)
        return {};
    const int capacity = Capacity();
    std::vector<int> order;
    order.reserve(capacity);
    for (int i = first; i <= last; ++i)
        order.push_back(i);
    for (int step = 1; int(order.size()) < capacity; ++step) {
        if (last + step < Count())
            order.push_back(last + step);
        if (int(order.size()) < capacity && first - step >= 0)
            order.push_back(first - step);
    }
    return order;
}

// Queues the entries to make in the order of priority, in place of the queue before, and drops
// the thumbnails and failures that are no longer among the entries to hold.
void TThumbnailService::Reorder()
{
    const std::vector<int> order = PriorityOrder();
    QSet<QString> held;
    held.reserve(qsizetype(order.size()));
    {
        std::lock_guard lock(FMutex);
        // Tasks not started go back to their entries, which wait again.
        for (const TTask& task : FQueue)
            if (const auto item = FItems.find(task.Path); item != FItems.end() && item->Serial == task.Serial)
                FItems.erase(item);
        FQueue.clear();
        for (int index : order) {
            const QString path = FFiles->PathOf(index);
            held.insert(path);
            TItem& item = FItems[path];
            if (item.Entry.State == TThumbnailEntry::Waiting && item.Serial == 0) {
                item.Serial = FNextSerial++;
                FQueue.push_back({ path, FSize, item.Serial });
            }
        }
    }
    FWork.notify_all();
    std::vector<int> dropped;
    for (auto item = FItems.begin(); item != FItems.end();) {
        if (held.contains(item.key()) || item->Serial != 0) {
            ++item;
            continue;
        }
        if (item->Entry.State == TThumbnailEntry::Ready)
            dropped.push_back(FFiles->IndexOf(item.key()));
        FMemoryUsed -= item->Entry.Image.sizeInBytes();
        item = FItems.erase(item);
    }
    for (int index : dropped)
        emit Changed(index);
}

void TThumbnailService::WorkerLoop()
{
    std::unique_lock lock(FMutex);
    for (;;) {
        FWork.wait(lock, [this] { return FStopping || !FQueue.empty(); });
        if (FStopping)
            return;
        const TTask task = std::move(FQueue.front());
        FQueue.pop_front();
        ++FRunning;
        lock.unlock();
        FMailbox.Post({ task, Make(task) });
        lock.lock();
        --FRunning;
    }
}

// Any worker: the thumbnail from the cache, or made and stored there; the failure recorded when
// the file holds no picture, so that it is not tried again until it changes.
TThumbnailEntry TThumbnailService::Make(const TTask& task) const
{
    TThumbnailEntry entry;
    const std::optional<TThumbnailSource> source = TThumbnailSource::Of(task.Path);
    if (!source) {
        entry.State = TThumbnailEntry::Failed;
        entry.Error = tr("The file cannot be read");
        // A named pipe or a device is never opened; the user is told what it is.
        if (struct stat status {}; ::stat(QFile::encodeName(task.Path).constData(), &status) == 0 && !S_ISREG(status.st_mode))
            entry.Error += QStringLiteral(": ") + TRegularFile::Refusal(status.st_mode);
        return entry;
    }
    if (QImage cached = FCache.Find(*source, task.Size); !cached.isNull()) {
        entry.State = TThumbnailEntry::Ready;
        entry.Image = cached.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        return entry;
    }
    if (const std::optional<QString> reason = FCache.FailureOf(*source)) {
        entry.State = TThumbnailEntry::Failed;
        entry.Error = reason->isEmpty() ? tr("The file holds no picture that can be shown") : *reason;
        return entry;
    }
    try {
        const TThumbnail made = FMaker.Make(task.Path, PixelsOf(task.Size));
        FCache.Store(*source, task.Size, made.Image, { made.PictureSize, made.MimeType });
        entry.State = TThumbnailEntry::Ready;
        entry.Image = made.Image;
    } catch (const EOutOfMemory&) {
        // Not the file's fault: it is tried again at the next visit.
        entry.State = TThumbnailEntry::Failed;
        entry.Error = ExceptionMessage(std::current_exception());
    } catch (...) {
        entry.State = TThumbnailEntry::Failed;
        entry.Error = DescribedMessage(std::current_exception());
        FCache.RecordFailure(*source, entry.Error);
    }
    return entry;
}

void TThumbnailService::Receive(TResult result)
{
    const auto item = FItems.find(result.Task.Path);
    if (item == FItems.end() || item->Serial != result.Task.Serial)
        return;
    item->Serial = 0;
    item->Entry = std::move(result.Entry);
    FMemoryUsed += item->Entry.Image.sizeInBytes();
    emit Changed(FFiles->IndexOf(result.Task.Path));
}
