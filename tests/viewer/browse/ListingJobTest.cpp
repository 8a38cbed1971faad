// SPDX-License-Identifier: GPL-2.0-or-later
// One listing as its thread runs it: the files the mask takes, in the order, keys read only where
// the order needs them; batches that add up while a slow file system gives its entries; a stop
// answered at once with what was read while the file system hangs; a recursive listing of a tree; the bounds; a folder that
// cannot be read.

#include "FakeFolders.h"
#include "browse/ListingJob.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <thread>

namespace {

std::vector<TListingBatch> RunJob(TListingRequest request, TDirectoryOpener opener = OpenDirectory,
    const std::atomic<bool>* stop = nullptr)
{
    const std::atomic<bool> never { false };
    std::vector<TListingBatch> batches;
    TListingJob job(7, std::move(request), std::move(opener));
    job.Run([&](TListingBatch batch) { batches.push_back(std::move(batch)); }, stop ? *stop : never);
    return batches;
}

// Every file of the batches, by its path under the folder, in the last batch's order.
QStringList Listed(std::vector<TListingBatch>& batches)
{
    TFileTable all;
    for (TListingBatch& batch : batches)
        all.Append(std::move(batch.Files));
    QStringList paths;
    for (uint32_t file : batches.back().Order)
        paths << all.RelativePath(int(file));
    return paths;
}

void Touch(const QString& path, const QByteArray& bytes = "x")
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Entries named f199.jpg down to f000.jpg, a millisecond each.
class TSlowReader : public TDirectoryReader {
public:
    bool Next(TFolderEntry& entry) override
    {
        if (FNext == Count)
            return false;
        QThread::msleep(1);
        FName = QStringLiteral("f%1.jpg").arg(Count - 1 - FNext++, 3, 10, QChar(u'0')).toLatin1();
        entry = { FName, TEntryKind::File };
        return true;
    }
    bool Buffered() const override { return false; }
    bool Stamp(QByteArrayView, int64_t&, int64_t&) override { return false; }
    static constexpr int Count = 200;

private:
    int FNext = 0;
    QByteArray FName;
};

} // namespace

TEST(ListingJob, TakesTheFilesTheMaskTakesInTheOrderReadingStampsOnlyWhereItNeedsThem)
{
    QTemporaryDir folder;
    for (const char* name : { "img10.jpg", "img2.jpg", "Img1.JPG", ".hidden.jpg", "notes.txt" })
        Touch(folder.filePath(QString::fromLatin1(name)), QByteArray(int(strlen(name)), 'x'));
    ASSERT_TRUE(QDir(folder.path()).mkdir("sub.jpg"));
    ASSERT_TRUE(QFile::link(folder.filePath("img2.jpg"), folder.filePath("link.jpg")));
    const struct {
        TSortKey Key;
        QStringList Expected;
        bool Stamped;
    } cases[] = {
        { TSortKey::Name, { "Img1.JPG", "img2.jpg", "img10.jpg", "link.jpg" }, false },
        // Sizes 8, 8 (the link's target), 9, 8: ties in name order.
        { TSortKey::Size, { "Img1.JPG", "img2.jpg", "link.jpg", "img10.jpg" }, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.Key));
        TListingRequest request;
        request.Folder = folder.path();
        request.Mask = QStringLiteral("*.jpg");
        request.Order = { c.Key, false };
        std::vector<TListingBatch> batches = RunJob(std::move(request));
        ASSERT_EQ(batches.size(), 1u) << "a small folder comes whole";
        EXPECT_EQ(batches[0].End, TListingBatch::eComplete);
        EXPECT_EQ(batches[0].Job, 7u);
        for (int i = 0; i < batches[0].Files.Count(); ++i)
            EXPECT_EQ((batches[0].Files.Record(i).Known & TFileRecord::kStamp) != 0, c.Stamped);
        EXPECT_EQ(Listed(batches), c.Expected);
    }
}

TEST(ListingJob, ASlowFileSystemsEntriesComeInBatchesThatAddUp)
{
    TListingRequest request;
    request.Folder = QStringLiteral("/slow");
    std::vector<TListingBatch> batches = RunJob(std::move(request), [](const QByteArray&) { return std::make_unique<TSlowReader>(); });
    ASSERT_GE(batches.size(), 2u) << "200 ms of entries";
    int files = 0;
    for (size_t b = 0; b < batches.size(); ++b) {
        SCOPED_TRACE(b);
        EXPECT_EQ(batches[b].End, b + 1 < batches.size() ? TListingBatch::eRunning : TListingBatch::eComplete);
        files += batches[b].Files.Count();
        EXPECT_EQ(int(batches[b].Order.size()), files) << "the order of every file read so far";
    }
    EXPECT_EQ(files, TSlowReader::Count);
    const QStringList listed = Listed(batches);
    EXPECT_EQ(listed.first(), "f000.jpg");
    EXPECT_EQ(listed.last(), "f199.jpg");
    EXPECT_TRUE(std::is_sorted(listed.begin(), listed.end()));
}

TEST(ListingJob, AStopIsAnsweredAtOnceWithTheFilesReadThoughTheFileSystemHangs)
{
    TFakeFolders folders;
    QList<QByteArray> names;
    for (int i = 0; i < 20; ++i)
        names << QStringLiteral("%1.jpg").arg(i, 2, 10, QChar(u'0')).toLatin1();
    folders.AddFiles("/hangs", names);
    folders.Allow(10);
    std::atomic<bool> stop { false };
    // Stops once the reader waits for the eleventh entry, which never comes.
    std::thread stopper([&] {
        while (folders.Given() < 10)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        stop = true;
    });
    TListingRequest request;
    request.Folder = QStringLiteral("/hangs");
    std::vector<TListingBatch> batches = RunJob(std::move(request), folders.Opener(), &stop);
    stopper.join();
    EXPECT_EQ(batches.back().End, TListingBatch::eStopped);
    EXPECT_EQ(Listed(batches).size(), 10);
    EXPECT_EQ(folders.Given(), 10) << "the reader still waits";
}

TEST(ListingJob, ARecursiveListingTakesTheTreeFolderByFolder)
{
    QTemporaryDir tree;
    QDir root(tree.path());
    for (const char* folder : { "sub1/deeper", "sub10", "sub2", ".hidden" })
        ASSERT_TRUE(root.mkpath(QString::fromLatin1(folder)));
    for (const char* file : { "a.jpg", "sub1/b.jpg", "sub1/deeper/c.jpg", "sub2/d.jpg", "sub10/e.jpg", ".hidden/f.jpg" })
        Touch(root.filePath(QString::fromLatin1(file)));
    ASSERT_TRUE(QFile::link(tree.path(), root.filePath("sub2/loop")));
    TListingRequest request;
    request.Folder = tree.path();
    request.Recursive = true;
    std::vector<TListingBatch> batches = RunJob(std::move(request));
    EXPECT_EQ(batches.back().End, TListingBatch::eComplete);
    EXPECT_EQ(batches.back().Files.FolderCount(), 5) << "the folder and four sub-folders";
    // The folder's own files, then each sub-folder's in natural order, a sub-folder's own right
    // after it; hidden folders and links to folders are not gone into.
    EXPECT_EQ(Listed(batches), QStringList({ "a.jpg", "sub1/b.jpg", "sub1/deeper/c.jpg", "sub2/d.jpg", "sub10/e.jpg" }));
}

// A RAW file and the JPEG of its name are one entry at the JPEG's place, whichever comes first;
// a RAW file alone stays where the mask takes it and is left out where it does not; stems pair
// only within one folder.
TEST(ListingJob, PairingLeavesOutTheRawFilesOfPairsAndThoseTheMaskRefuses)
{
    QTemporaryDir tree;
    QDir root(tree.path());
    ASSERT_TRUE(root.mkdir("sub"));
    for (const char* file : { "b.CR2", "a.jpg", "b.jpg", "c.NEF", "d.cr2", "sub/a.CR2" })
        Touch(root.filePath(QString::fromLatin1(file)));
    TListingRequest request;
    request.Folder = tree.path();
    request.Mask = QStringLiteral("*.jpg;*.cr2");
    request.Recursive = true;
    request.Pairing = true;
    std::vector<TListingBatch> batches = RunJob(std::move(request));
    ASSERT_EQ(batches.size(), 1u);
    TFileTable all = batches.back().Files;
    EXPECT_EQ(Listed(batches), QStringList({ "a.jpg", "b.jpg", "d.cr2", "sub/a.CR2" }));
    ASSERT_EQ(batches.back().Pairs.size(), 1u);
    const auto [entry, raw] = batches.back().Pairs[0];
    EXPECT_EQ(all.RelativePath(int(entry)), "b.jpg");
    EXPECT_EQ(all.RelativePath(int(raw)), "b.CR2");
}

TEST(ListingJob, ASubFolderThatCannotBeReadIsPassedOverTheFolderListedFails)
{
    TFakeFolders folders;
    folders.Open();
    folders.Add("/top", { { "locked", TEntryKind::Folder }, { "open", TEntryKind::Folder }, { "a.jpg", TEntryKind::File } });
    folders.AddFiles("/top/open", { "b.jpg" });
    TListingRequest request;
    request.Folder = QStringLiteral("/top");
    request.Recursive = true;
    std::vector<TListingBatch> batches = RunJob(std::move(request), folders.Opener());
    EXPECT_EQ(batches.back().End, TListingBatch::eComplete);
    EXPECT_EQ(Listed(batches), QStringList({ "a.jpg", "open/b.jpg" }));

    TListingRequest missing;
    missing.Folder = QStringLiteral("/missing");
    batches = RunJob(std::move(missing), folders.Opener());
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(batches[0].End, TListingBatch::eFailed);
    EXPECT_TRUE(batches[0].Error.contains("/missing")) << batches[0].Error.toStdString();
    EXPECT_EQ(batches[0].Files.Count(), 0);
}

TEST(ListingJob, ABoundEndsTheListingWithTheFilesWithinIt)
{
    TFakeFolders folders;
    folders.Open();
    folders.AddFiles("/many", { "1.jpg", "2.jpg", "3.jpg", "4.jpg", "5.jpg", "6.jpg", "7.jpg", "8.jpg" });
    folders.Add("/tree", { { "a", TEntryKind::Folder }, { "b", TEntryKind::Folder }, { "c", TEntryKind::Folder } });
    for (const char* sub : { "/tree/a", "/tree/b", "/tree/c" })
        folders.AddFiles(sub, { "x.jpg" });
    const struct {
        const char* Folder;
        int MaxFiles;
        int MaxFolders;
        int Listed;
    } cases[] = {
        { "/many", 5, 10, 5 },
        { "/tree", 10, 3, 2 }, // the folder and two sub-folders
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Folder);
        TListingRequest request;
        request.Folder = QString::fromLatin1(c.Folder);
        request.Recursive = true;
        request.MaxFiles = c.MaxFiles;
        request.MaxFolders = c.MaxFolders;
        std::vector<TListingBatch> batches = RunJob(std::move(request), folders.Opener());
        EXPECT_EQ(batches.back().End, TListingBatch::eBounded);
        EXPECT_EQ(Listed(batches).size(), c.Listed);
        EXPECT_LE(batches.back().Files.FolderCount(), c.MaxFolders);
    }
}
