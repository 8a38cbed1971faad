// SPDX-License-Identifier: GPL-2.0-or-later
#include "browse/ListingJob.h"

#include "browse/FileMask.h"
#include "browse/FolderWatcher.h"
#include "browse/PhotoPairs.h"
#include "Exceptions.h"
#include "WorkerThread.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>

// What the reader read and the job did not take yet, and how the reading ended; under Mutex.
struct TListingJob::TInbox {
    std::mutex Mutex;
    std::condition_variable Done; // told when the reading ends, and when it hands files over
    TFileTable Fresh; // the files read since the job took them last; every sub-folder named
    std::vector<std::pair<int, int>> Watches; // added since, with their folders' numbers
    bool Ended = false;
    TListingBatch::TEnd End = TListingBatch::eComplete;
    QString Error;
    std::atomic<bool> Stop { false };

    bool HasEnded()
    {
        std::lock_guard lock(Mutex);
        return Ended;
    }
    // Whether the reading ended by then.
    bool EndsBy(std::chrono::steady_clock::time_point until)
    {
        std::unique_lock lock(Mutex);
        return Done.wait_until(lock, until, [this] { return Ended; });
    }
};

namespace {

// How often the job looks at its stop flag while it waits for its reader.
constexpr std::chrono::milliseconds StopLook(10);
// How long a job that stops gives its reader to see it, before leaving it to end alone.
constexpr std::chrono::milliseconds ReaderGrace(50);
// How long the program's end waits for readers left behind, all together.
constexpr std::chrono::milliseconds ExitGrace(250);

QByteArray Joined(const QByteArray& folder, QByteArrayView name)
{
    QByteArray path = folder;
    if (!path.endsWith('/'))
        path += '/';
    return path.append(name);
}

// Readers left to a file system that does not answer, with their inboxes, so that nothing
// destroys a thread that runs; joined once they are done.
class TAbandonedReaders {
public:
    void Leave(std::unique_ptr<TWorkerThread> thread, std::shared_ptr<TListingJob::TInbox> inbox)
    {
        std::lock_guard lock(FMutex);
        std::erase_if(FReaders, [](TLeft& left) {
            if (!left.Inbox->HasEnded())
                return false;
            left.Thread->Join();
            return true;
        });
        FReaders.push_back({ std::move(thread), std::move(inbox) });
    }
    // At the program's end, those done are joined, and those that end within a moment (a file
    // system that just let go); the others, held by a file system still, end with the process.
    void JoinEnded()
    {
        std::lock_guard lock(FMutex);
        const auto until = std::chrono::steady_clock::now() + ExitGrace;
        for (TLeft& left : FReaders)
            if (left.Inbox->EndsBy(until))
                left.Thread->Join();
    }
    static TAbandonedReaders& Instance()
    {
        // Never destroyed: a thread that runs may not be.
        static auto* readers = [] {
            std::atexit([] { Instance().JoinEnded(); });
            return new TAbandonedReaders;
        }();
        return *readers;
    }

private:
    struct TLeft {
        std::unique_ptr<TWorkerThread> Thread;
        std::shared_ptr<TListingJob::TInbox> Inbox;
    };
    std::mutex FMutex;
    std::vector<TLeft> FReaders;
};

// The reading of a listing, on the reader's thread: everything it needs is its own but the inbox.
class TReader {
public:
    TReader(TListingRequest request, TDirectoryOpener opener, std::shared_ptr<TListingJob::TInbox> inbox)
        : FRequest(std::move(request))
        , FOpener(std::move(opener))
        , FInbox(std::move(inbox))
    {
    }
    void Read();

private:
    struct TFolder {
        int Number;
        QByteArray Path;
    };
    bool ReadFolder(const TFolder& folder);
    void AddFolder(const TFolder& parent, const QString& name, QByteArrayView bytes);
    void AddFile(const TFolder& folder, const QString& name, QByteArrayView bytes, TDirectoryReader& reader, bool unmasked = false);
    QString RelativePath(int folder, const QString& name) const;
    void Hand();
    void End(TListingBatch::TEnd end, const QString& error = QString());

    TListingRequest FRequest;
    TDirectoryOpener FOpener;
    std::shared_ptr<TListingJob::TInbox> FInbox;
    TFileMask FMask;
    QHash<QString, int> FPrevious; // the files of the listing before, by their paths under the folder
    QStringList FFolderNames { QString() };
    std::vector<TFolder> FFolders; // to read, breadth first
    TFileTable FRead;              // read and not handed to the job yet; every sub-folder named
    std::vector<std::pair<int, int>> FWatches; // added and not handed yet
    int FHandedFolders = 1;
    QString FName;                 // the entry's name, in a buffer of its own
    int FFiles = 0;
    bool FFilesFull = false;   // MaxFiles read: the listing ends
    bool FFoldersFull = false; // MaxFolders named: no more are read
};

void TReader::Read()
{
    // The mask's expressions are made on the thread that matches with them.
    FMask = TFileMask(FRequest.Mask);
    if (FRequest.Order.Key == TSortKey::DateTaken)
        for (int i = 0; i < FRequest.Previous.Count(); ++i)
            if (FRequest.Previous.Record(i).Known & TFileRecord::kDateTaken)
                FPrevious.insert(FRequest.Previous.RelativePath(i), i);
    FFolders.push_back({ 0, QFile::encodeName(FRequest.Folder) });
    for (size_t next = 0; next < FFolders.size() && !FFilesFull; ++next) {
        const TFolder folder = FFolders[next];
        try {
            if (!ReadFolder(folder))
                return End(TListingBatch::eStopped);
        } catch (const Exception& e) {
            // The folder listed must be read; a sub-folder that cannot be is passed over.
            if (folder.Number == 0)
                return End(TListingBatch::eFailed, e.Message());
        }
    }
    End(FFilesFull || FFoldersFull ? TListingBatch::eBounded : TListingBatch::eComplete);
}

// Reads one folder's entries; false when told to stop.
bool TReader::ReadFolder(const TFolder& folder)
{
    if (const int watch = TFolderWatcher::AddWatch(FRequest.Watch.Get(), folder.Path); watch >= 0)
        FWatches.emplace_back(watch, folder.Number);
    const std::unique_ptr<TDirectoryReader> reader = FOpener(folder.Path);
    TFolderEntry entry;
    for (;;) {
        // What was read goes to the job before the file system is asked again.
        if (!reader->Buffered())
            Hand();
        if (FFilesFull || !reader->Next(entry))
            break;
        if (FInbox->Stop.load(std::memory_order_relaxed))
            return false;
        // Hidden entries are left out, as file managers leave them.
        if (entry.Name.startsWith('.'))
            continue;
        const bool ascii = std::all_of(entry.Name.begin(), entry.Name.end(), [](char c) { return uchar(c) < 0x80; });
        if (ascii) {
            FName.resize(entry.Name.size());
            for (qsizetype i = 0; i < entry.Name.size(); ++i)
                FName[i] = QChar(char16_t(uchar(entry.Name[i])));
        } else {
            FName = QString::fromLocal8Bit(entry.Name);
        }
        const QString& name = FName;
        if (FRequest.Listed == TListed::SubFolders) {
            if (entry.Kind == TEntryKind::Folder || entry.Kind == TEntryKind::FolderLink)
                AddFile(folder, name, entry.Name, *reader);
        } else if (entry.Kind == TEntryKind::Folder && FRequest.Recursive)
            AddFolder(folder, name, entry.Name);
        else if (entry.Kind == TEntryKind::File) {
            // A RAW file is read whatever the mask, as the companion of a JPEG.
            const bool masked = FMask.Matches(name);
            if (masked || (FRequest.Pairing && IsRawName(name)))
                AddFile(folder, name, entry.Name, *reader, !masked);
        }
    }
    return true;
}

QString TReader::RelativePath(int folder, const QString& name) const
{
    const QString& above = FFolderNames[folder];
    return above.isEmpty() ? name : above + u'/' + name;
}

void TReader::AddFolder(const TFolder& parent, const QString& name, QByteArrayView bytes)
{
    if (FFolderNames.size() >= std::min(FRequest.MaxFolders, TFileTable::MaxFolders)) {
        FFoldersFull = true; // the folders named are still read
        return;
    }
    const QString path = RelativePath(parent.Number, name);
    FRead.AddFolder(path);
    FFolders.push_back({ int(FFolderNames.size()), Joined(parent.Path, bytes) });
    FFolderNames.append(path);
}

void TReader::AddFile(const TFolder& folder, const QString& name, QByteArrayView bytes, TDirectoryReader& reader, bool unmasked)
{
    if (FFiles >= FRequest.MaxFiles) {
        FFilesFull = true;
        return;
    }
    TFileRecord record;
    record.Folder = uint16_t(folder.Number);
    if (unmasked)
        record.Known |= TFileRecord::kUnmasked;
    if (FRequest.Order.Key != TSortKey::Name && reader.Stamp(bytes, record.Size, record.Modified))
        record.Known |= TFileRecord::kStamp;
    if (FRequest.Order.Key == TSortKey::DateTaken) {
        const int before = FPrevious.value(RelativePath(folder.Number, name), -1);
        const TFileRecord* old = before >= 0 ? &FRequest.Previous.Record(before) : nullptr;
        const bool same = old && (record.Known & TFileRecord::kStamp) && old->Size == record.Size && old->Modified == record.Modified;
        if (same) {
            record.Taken = old->Taken;
        } else {
            // A file without a date taken counts by its modification time.
            const QDateTime taken = ReadDateTaken(QFile::decodeName(Joined(folder.Path, bytes)));
            record.Taken = taken.isValid() ? taken.toMSecsSinceEpoch() : record.Modified;
        }
        record.Known |= TFileRecord::kDateTaken;
    }
    FRead.Add(name, record);
    ++FFiles;
}

void TReader::Hand()
{
    if (FRead.IsEmpty() && FRead.FolderCount() == FHandedFolders && FWatches.empty())
        return;
    FHandedFolders = FRead.FolderCount();
    TFileTable next = FRead.Tail(FRead.Count());
    {
        std::lock_guard lock(FInbox->Mutex);
        FInbox->Fresh.Append(std::move(FRead));
        FInbox->Watches.insert(FInbox->Watches.end(), FWatches.begin(), FWatches.end());
    }
    // The job waits for the first batch's files as well as for the end.
    FInbox->Done.notify_all();
    FWatches.clear();
    FRead = std::move(next);
}

void TReader::End(TListingBatch::TEnd end, const QString& error)
{
    Hand();
    {
        std::lock_guard lock(FInbox->Mutex);
        FInbox->Ended = true;
        FInbox->End = end;
        FInbox->Error = error;
    }
    FInbox->Done.notify_all();
}

} // namespace

TListingJob::TListingJob(uint64_t job, TListingRequest request, TDirectoryOpener opener)
    : FJob(job)
    , FInbox(std::make_shared<TInbox>())
    , FOrder(request.Order)
    , FPairing(request.Pairing)
{
    auto reader = std::make_shared<TReader>(std::move(request), std::move(opener), FInbox);
    FReader = std::make_unique<TWorkerThread>("listing read", [reader] { reader->Read(); });
}

TListingJob::~TListingJob()
{
    FInbox->Stop = true;
    std::unique_lock lock(FInbox->Mutex);
    const bool ended = FInbox->Done.wait_for(lock, ReaderGrace, [this] { return FInbox->Ended; });
    lock.unlock();
    if (ended)
        FReader->Join();
    else
        TAbandonedReaders::Instance().Leave(std::move(FReader), FInbox);
}

void TListingJob::Run(const std::function<void(TListingBatch)>& post, const std::atomic<bool>& stop)
{
    FPost = &post;
    // The sorter's collator is made on the thread that uses it.
    FSorter = TFileSorter();
    QElapsedTimer clock;
    clock.start();
    qint64 due = FirstBatchTime;
    for (;;) {
        std::unique_lock lock(FInbox->Mutex);
        const auto wait = std::min(StopLook, std::chrono::milliseconds(std::max<qint64>(due - clock.elapsed(), 0)));
        const auto firstFull = [this] { return FPosted == 0 && FFiles.Count() + FInbox->Fresh.Count() >= FirstBatchFiles; };
        FInbox->Done.wait_for(lock, wait, [&] { return FInbox->Ended || firstFull(); });
        const bool ended = FInbox->Ended;
        const bool stopped = stop.load();
        const bool taking = ended || stopped || clock.elapsed() >= due || firstFull();
        if (!taking)
            continue;
        TFileTable taken = std::move(FInbox->Fresh);
        FInbox->Fresh = taken.Tail(taken.Count());
        FWatches.insert(FWatches.end(), FInbox->Watches.begin(), FInbox->Watches.end());
        FInbox->Watches.clear();
        const TListingBatch::TEnd end = FInbox->End;
        const QString error = FInbox->Error;
        lock.unlock();
        const bool fresh = !taken.IsEmpty() || !FWatches.empty();
        FFiles.Append(std::move(taken));
        if (stopped)
            return Post(TListingBatch::eStopped);
        if (ended)
            return Post(end, error);
        if (fresh)
            Post(TListingBatch::eRunning);
        due = clock.elapsed() + std::max<qint64>(BatchTime, 2 * FLastSort);
    }
}

void TListingJob::Post(TListingBatch::TEnd end, const QString& error)
{
    QElapsedTimer sorting;
    sorting.start();
    TListingBatch batch;
    batch.Job = FJob;
    batch.Order = FSorter.Sort(FFiles, FOrder);
    if (FPairing)
        Pair(batch);
    // The last batch takes what it carries; one before leaves the job its files to sort again.
    const int count = FFiles.Count();
    if (end != TListingBatch::eRunning && FPosted == 0)
        batch.Files = std::move(FFiles);
    else
        batch.Files = FFiles.Tail(FPosted);
    batch.End = end;
    batch.Error = error;
    batch.Watches = std::move(FWatches);
    FWatches.clear();
    FPosted = count;
    FLastSort = sorting.elapsed();
    (*FPost)(std::move(batch));
}

// The pairs among the files read so far, each at its JPEG's place: the order leaves out the RAW
// files listed with a JPEG and those the mask leaves out. Stems are compared by the paths under
// the folder, so that only files of one folder pair. Only the RAW files and the files of their
// stems are looked at: a folder of JPEGs alone costs a look at each name.
void TListingJob::Pair(TListingBatch& batch) const
{
    const auto stemOf = [](const QString& path) { return StemOf(path); };
    std::vector<uint32_t> raws;
    QSet<QString> rawStems;
    for (int i = 0; i < FFiles.Count(); ++i)
        if (IsRawName(FFiles.Name(i).toString())) {
            raws.push_back(uint32_t(i));
            rawStems.insert(stemOf(FFiles.RelativePath(i)));
        }
    if (raws.empty())
        return;
    std::vector<bool> left(size_t(FFiles.Count()), false);
    QStringList names;
    std::vector<uint32_t> files; // of the names
    QHash<QString, uint32_t> rawOf;
    for (int i = 0; i < FFiles.Count(); ++i) {
        left[size_t(i)] = (FFiles.Record(i).Known & TFileRecord::kUnmasked) != 0;
        const QString path = FFiles.RelativePath(i);
        if (!rawStems.contains(stemOf(path)))
            continue;
        names.append(path);
        files.push_back(uint32_t(i));
        if (IsRawName(path))
            rawOf.insert(path, uint32_t(i));
    }
    // The items keep the names' order, the pairs' RAW files left out.
    qsizetype n = 0;
    for (const TPhotoItem& item : PairPhotos(names)) {
        while (names[n] != item.Name)
            ++n;
        if (!item.Raw.isEmpty()) {
            const uint32_t raw = rawOf.value(item.Raw);
            batch.Pairs.emplace_back(files[size_t(n)], raw);
            left[raw] = true;
        }
        ++n;
    }
    std::erase_if(batch.Order, [&](uint32_t file) { return left[file]; });
}
