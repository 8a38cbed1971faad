// SPDX-License-Identifier: GPL-2.0-or-later
#include "culling/MarksService.h"

#include "Exceptions.h"
#include "picture/Wakeup.h"

#include <algorithm>

TMarksService::TMarksService()
    : FWakeup(std::make_unique<TWakeup>([this] { Deliver(); }))
{
    // The reader yields to the window's thread and the decodes the user waits for.
    FReader = TWorkerThread("marks reader", [this] { ReadLoop(); }, tpLow);
    FWriter = TWorkerThread("marks writer", [this] { WriteLoop(); });
}

TMarksService::~TMarksService()
{
    {
        std::lock_guard lock(FMutex);
        FStopping = true;
        FReads.clear();
    }
    FWork.notify_all();
    FReader.Join();
    FWriter.Join();
}

void TMarksService::SetPlace(const TMarksPlace& place)
{
    if (place == FPlace)
        return;
    const bool naming = place.Naming != FPlace.Naming;
    FPlace = place;
    if (!naming)
        return;
    // Another sidecar may come first now.
    for (TEntry& entry : FEntries)
        entry.Stamp = {};
    Read(FAsked);
}

std::optional<TMarks> TMarksService::Marks(const QString& path) const
{
    const auto found = FEntries.constFind(path);
    return found == FEntries.cend() ? std::nullopt : found->Marks;
}

void TMarksService::Read(const QStringList& paths)
{
    FAsked = paths;
    QHash<QString, TEntry> kept;
    kept.reserve(paths.size());
    std::deque<TReadJob> jobs;
    for (const QString& path : paths) {
        TEntry entry = FEntries.value(path);
        jobs.push_back({ path, entry.Stamp, entry.Generation });
        kept.insert(path, std::move(entry));
    }
    FEntries = std::move(kept);
    {
        std::lock_guard lock(FMutex);
        FReads = std::move(jobs);
    }
    FWork.notify_all();
}

void TMarksService::ReadFirst(const QString& path)
{
    std::lock_guard lock(FMutex);
    const auto job = std::find_if(FReads.begin(), FReads.end(), [&](const TReadJob& read) { return read.Path == path; });
    if (job != FReads.end() && job != FReads.begin())
        std::rotate(FReads.begin(), job, job + 1);
}

bool TMarksService::AllKnown() const
{
    return std::all_of(FAsked.begin(), FAsked.end(), [this](const QString& path) { return Marks(path).has_value(); });
}

int TMarksService::Write(const QList<QStringList>& items, const TMarksChange& change)
{
    TWriteJob job { ++FSerial, false, items, change, FPlace, {} };
    QStringList changed;
    QStringList& written = FFilesOf[FSerial];
    for (const QStringList& files : items) {
        written += files;
        for (const QString& path : files) {
            TEntry& entry = FEntries[path];
            ++entry.Generation;
            job.Generations.insert(path, entry.Generation);
            if (entry.Marks) {
                entry.Marks = change.AppliedTo(*entry.Marks);
                changed.append(path);
            }
        }
    }
    {
        std::lock_guard lock(FMutex);
        FWrites.push_back(std::move(job));
    }
    FWork.notify_all();
    if (!changed.isEmpty())
        emit Changed(changed);
    return FSerial;
}

void TMarksService::Undo(int serial)
{
    TWriteJob job { serial, true, {}, {}, FPlace, {} };
    // The files' marks come back from the writer; what was read of them meanwhile is dropped.
    for (const QString& path : FFilesOf.take(serial)) {
        TEntry& entry = FEntries[path];
        job.Generations.insert(path, ++entry.Generation);
    }
    {
        std::lock_guard lock(FMutex);
        FWrites.push_back(std::move(job));
    }
    FWork.notify_all();
}

bool TMarksService::IsIdle() const
{
    std::lock_guard lock(FMutex);
    return FReads.empty() && FWrites.empty() && FReadResults.empty() && FWriteResults.empty() && !FReading && !FWriting;
}

// --- The reader thread ---

void TMarksService::ReadLoop()
{
    for (;;) {
        TReadJob job;
        TSidecarNaming naming;
        {
            std::unique_lock lock(FMutex);
            FReading = false;
            FWork.wait(lock, [this] { return FStopping || !FReads.empty(); });
            if (FStopping)
                return;
            job = std::move(FReads.front());
            FReads.pop_front();
            FReading = true;
            naming = FPlace.Naming;
        }
        TResult result { job.Path, std::nullopt, MarksStampOf(job.Path), job.Generation };
        if (result.Stamp != job.Known || !result.Stamp.File.IsValid())
            result.Marks = ReadMarks(job.Path, naming);
        {
            std::lock_guard lock(FMutex);
            FReadResults.push_back(std::move(result));
        }
        FWakeup->Wake();
    }
}

// --- The writer thread ---

void TMarksService::WriteLoop()
{
    for (;;) {
        TWriteJob job;
        {
            std::unique_lock lock(FMutex);
            FWriting = false;
            FWork.wait(lock, [this] { return FStopping || !FWrites.empty(); });
            if (FWrites.empty())
                return;
            job = std::move(FWrites.front());
            FWrites.pop_front();
            FWriting = true;
        }
        TWriteResult result;
        result.Serial = job.Serial;
        result.Files = DoWrite(job, result.Error);
        {
            std::lock_guard lock(FMutex);
            FWriteResults.push_back(std::move(result));
        }
        FWakeup->Wake();
    }
}

// Writes (or takes back) the job on the writer thread; the marks of its files after it, as
// written or, after a failure, as read.
std::vector<TMarksService::TResult> TMarksService::DoWrite(TWriteJob& job, QString& error)
{
    QStringList files;
    try {
        if (job.Undo) {
            const auto done = FDone.find(job.Serial);
            if (done == FDone.end())
                return {};
            const QList<TMarksWrite> writes = done->second;
            FDone.erase(done);
            for (const TMarksWrite& write : writes)
                files.append(write.File);
            UndoMarks(writes, job.Place);
        } else {
            QList<TMarksWrite>& done = FDone[job.Serial];
            for (const QStringList& item : job.Items) {
                files += item;
                done += WriteMarks(item, job.Change, job.Place);
            }
        }
    } catch (const Exception& e) {
        error = e.Message();
    }
    std::vector<TResult> results;
    for (const QString& path : files)
        results.push_back({ path, ReadMarks(path, job.Place.Naming), MarksStampOf(path), job.Generations.value(path) });
    return results;
}

// --- Back on the window's thread ---

void TMarksService::Accept(const TResult& result, QStringList& changed)
{
    const auto found = FEntries.find(result.Path);
    if (found == FEntries.end() || found->Generation != result.Generation)
        return;
    found->Stamp = result.Stamp;
    if (result.Marks && result.Marks != found->Marks) {
        found->Marks = result.Marks;
        changed.append(result.Path);
    }
}

void TMarksService::Deliver()
{
    std::vector<TResult> reads;
    std::vector<TWriteResult> writes;
    {
        std::lock_guard lock(FMutex);
        reads.swap(FReadResults);
        writes.swap(FWriteResults);
    }
    QStringList changed;
    for (const TResult& result : reads)
        Accept(result, changed);
    for (const TWriteResult& write : writes)
        for (const TResult& result : write.Files)
            Accept(result, changed);
    if (!changed.isEmpty())
        emit Changed(changed);
    for (const TWriteResult& write : writes) {
        if (!write.Error.isEmpty())
            emit Failed(write.Error);
        emit Written(write.Serial);
    }
}
