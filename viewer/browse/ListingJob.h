// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// One listing of a folder, on two threads: a reader of its own ("listing read") takes the
// folder's entries record by record (browse/FolderReader), leaves out the hidden ones and those
// the mask refuses, and with a recursive listing goes through every sub-folder, breadth first; it
// reads each file's keys where the order needs them: its stamp (one fstatat) for the orders by
// size and time, and its date taken (the picture's EXIF block) for that order, taken over from
// the previous listing for a file whose stamp stayed the same. Given a watch handle, it watches
// each folder before it reads it, so that no change after the reading is missed. The thread that
// runs the job sorts
// what was read and posts it in batches; it never waits for the file system, so that what was
// read before a file system hung still comes, and a stop is answered at once.
//
// The batches: the first after FirstBatchTime or once FirstBatchFiles were read, whichever comes
// first, so that a small folder comes whole in one and a large one fills the first screen of the
// lists and the grid at once; then one every BatchTime at least, or twice as long as sorting the
// last took. Each carries the files
// new since the one before and the order of all read so far, so that the lists fill in as a slow
// file system gives its entries. The last says how the listing ended.
//
// Bounds: at most MaxFiles files in at most MaxFolders folders (the folder listed among them),
// names of at most 255 UTF-16 units. Past MaxFiles the listing ends; past MaxFolders no more
// sub-folders are taken, the ones taken are read; either way the last batch says so.
//
// The job belongs to the thread that runs it; its reader shares with it only the inbox, under a
// mutex.

#include "browse/FileOrder.h"
#include "browse/FileTable.h"
#include "browse/FolderReader.h"
#include "browse/WatchHandle.h"

#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TWorkerThread;

// What a listing takes: the files that match the mask (in the sub-folders too, recursively), or
// the sub-folders themselves, for the folder list.
enum class TListed : uint8_t { Files, SubFolders };

struct TListingRequest {
    QString Folder;           // absolute and clean
    TListed Listed = TListed::Files;
    QString Mask = QStringLiteral("*.*");
    TFileOrder Order;
    bool Recursive = false;
    // A RAW file and the JPEG beside it as one entry (browse/PhotoPairs): RAW files are read
    // whatever the mask, and those listed with a JPEG, or alone where the mask leaves them out,
    // are in no order.
    bool Pairing = false;
    int MaxFiles = 1'000'000;
    int MaxFolders = 10'000;
    // The listing before, whose dates taken serve again for the files whose stamps stayed.
    TFileTable Previous;
    // With a handle, each folder is watched (TFolderWatcher::AddWatch) before it is read.
    TWatchHandle Watch;
};

struct TListingBatch {
    enum TEnd : uint8_t {
        eRunning,  // more batches follow
        eComplete, // everything was read
        eBounded,  // a bound was reached: the files read so far
        eStopped,  // stopped: the files read so far
        eFailed,   // the folder could not be read: Error says why
    };
    uint64_t Job = 0;
    TFileTable Files;            // the files new since the batch before; all sub-folders named so far
    std::vector<uint32_t> Order; // every file read so far, by its number in the listing, in the order
    // With pairing, every pair read so far: the entry's file and its RAW file, by their numbers.
    std::vector<std::pair<uint32_t, uint32_t>> Pairs;
    TEnd End = eRunning;
    QString Error;
    // The watches added since the batch before, each with its folder's number in the listing.
    std::vector<std::pair<int, int>> Watches;
};

class TListingJob {
public:
    static constexpr int FirstBatchTime = 50; // milliseconds
    static constexpr int FirstBatchFiles = 2048;
    static constexpr int BatchTime = 250;

    TListingJob(uint64_t job, TListingRequest request, TDirectoryOpener opener = OpenDirectory);
    // Waits for the job's reader, unless a file system holds it: then it is left to end alone.
    ~TListingJob();
    TListingJob(const TListingJob&) = delete;
    TListingJob& operator=(const TListingJob&) = delete;

    // Reads, handing each batch to `post`, until the listing ends or `stop` is set; returns
    // within a few milliseconds of `stop`, whatever the file system does.
    void Run(const std::function<void(TListingBatch)>& post, const std::atomic<bool>& stop);

    // What the reader hands over (ListingJob.cpp).
    struct TInbox;

private:
    void Post(TListingBatch::TEnd end, const QString& error = QString());
    void Pair(TListingBatch& batch) const;

    uint64_t FJob;
    std::shared_ptr<TInbox> FInbox;
    std::unique_ptr<TWorkerThread> FReader;
    TFileOrder FOrder;
    bool FPairing;
    TFileSorter FSorter;
    TFileTable FFiles; // every file taken from the reader
    int FPosted = 0;   // of which the batches carried so many
    std::vector<std::pair<int, int>> FWatches; // taken from the reader, not posted yet
    qint64 FLastSort = 0;
    const std::function<void(TListingBatch)>* FPost = nullptr;
};
