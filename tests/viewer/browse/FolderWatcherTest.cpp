// SPDX-License-Identifier: GPL-2.0-or-later
// The folder watcher on a real folder with the real inotify: each kind of change reported once,
// within a second, under the right name; bursts and endless writing gathered; the kernel's
// overflow, the folder's going away, and no inotify at all.

#include "browse/FolderWatcher.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void Write(const QString& path, const QByteArray& bytes, QIODevice::OpenMode mode = QIODevice::WriteOnly | QIODevice::Truncate)
{
    QFile file(path);
    ASSERT_TRUE(file.open(mode));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// A folder with a.jpg and the watcher on it, recording each batch and when it came.
class FolderWatcherTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Folder.isValid());
        Write(Path("a.jpg"), "a");
        ASSERT_TRUE(Watcher.SetFolder(Folder.path()));
        QObject::connect(&Watcher, &TFolderWatcher::Changed, [this](const TFolderChanges& changes) {
            Batches.append(changes);
            Times.append(Clock.elapsed());
        });
        Clock.start();
    }
    QString Path(const char* name) const { return Folder.filePath(QString::fromLatin1(name)); }
    bool WaitForBatches(int count, int timeout = 2000)
    {
        return QTest::qWaitFor([&] { return Batches.size() >= count; }, timeout);
    }
    // Waits past the longest a batch can be held, so that a second batch would have come.
    void WaitPastOneBatch() { QTest::qWait(TFolderWatcher::LongestDelay + 300); }

    QTemporaryDir Folder;
    TFolderWatcher Watcher;
    QList<TFolderChanges> Batches;
    QList<qint64> Times;
    QElapsedTimer Clock;
};

// Raises the soft limit of open files back, whatever a test lowered it to.
class TFileLimitGuard {
public:
    TFileLimitGuard() { getrlimit(RLIMIT_NOFILE, &FSaved); }
    ~TFileLimitGuard() { setrlimit(RLIMIT_NOFILE, &FSaved); }

private:
    rlimit FSaved {};
};

} // namespace

TEST_F(FolderWatcherTest, EachChangeComesOnceWithinASecondUnderItsName)
{
    const struct {
        const char* Case;
        std::function<void()> Change;
        QStringList Listing;
        QStringList Contents;
    } cases[] = {
        { "added", [&] { Write(Path("b.jpg"), "b"); }, { "b.jpg" }, { "b.jpg" } },
        { "rewritten in place", [&] { Write(Path("a.jpg"), "new"); }, {}, { "a.jpg" } },
        { "appended to", [&] { Write(Path("a.jpg"), "more", QIODevice::Append); }, {}, { "a.jpg" } },
        { "touched", [&] {
             QFile file(Path("a.jpg"));
             ASSERT_TRUE(file.open(QIODevice::ReadWrite));
             file.setFileTime(QDateTime::currentDateTime().addDays(-1), QFileDevice::FileModificationTime);
         }, {}, { "a.jpg" } },
        { "renamed", [&] { ASSERT_TRUE(QFile::rename(Path("a.jpg"), Path("c.jpg"))); }, { "a.jpg", "c.jpg" }, {} },
        { "replaced by a rename", [&] {
             Write(Path(".tmp"), "replacement");
             ASSERT_TRUE(::rename(QFile::encodeName(Path(".tmp")).constData(), QFile::encodeName(Path("c.jpg")).constData()) == 0);
         }, { ".tmp", "c.jpg" }, { ".tmp" } },
        { "removed", [&] { ASSERT_TRUE(QFile::remove(Path("c.jpg"))); }, { "c.jpg" }, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        Batches.clear();
        Times.clear();
        Clock.restart();
        c.Change();
        ASSERT_TRUE(WaitForBatches(1));
        EXPECT_LT(Times[0], 1000);
        EXPECT_EQ(Batches[0].Listing, c.Listing);
        EXPECT_EQ(Batches[0].Contents, c.Contents);
        EXPECT_FALSE(Batches[0].Everything);
        WaitPastOneBatch();
        EXPECT_EQ(Batches.size(), 1);
    }
}

TEST_F(FolderWatcherTest, ABurstOfChangesComesAsOneBatch)
{
    for (int i = 0; i < 8; ++i) {
        Write(Path("a.jpg"), QByteArray::number(i));
        Write(Folder.filePath(QStringLiteral("new%1.jpg").arg(i)), "x");
        QTest::qWait(20);
    }
    ASSERT_TRUE(WaitForBatches(1));
    WaitPastOneBatch();
    ASSERT_EQ(Batches.size(), 1);
    EXPECT_EQ(Batches[0].Listing.size(), 8);
    EXPECT_TRUE(Batches[0].Contents.contains("a.jpg"));
}

TEST_F(FolderWatcherTest, AFileWrittenOnAndOnIsReportedWithinASecond)
{
    // Written every 50 ms: the folder is never quiet for long, yet a batch comes by the longest
    // delay after the first write, and the next one after that.
    QTimer writer;
    QObject::connect(&writer, &QTimer::timeout, [&] { Write(Path("a.jpg"), "more", QIODevice::Append); });
    writer.start(50);
    ASSERT_TRUE(WaitForBatches(2, 3000));
    writer.stop();
    EXPECT_LT(Times[0], 1000);
    EXPECT_LT(Times[1] - Times[0], 1000);
    EXPECT_EQ(Batches[0].Contents, QStringList({ "a.jpg" }));
}

TEST_F(FolderWatcherTest, AnOverflowedQueueSaysEverythingMayHaveChanged)
{
    QFile limit(QStringLiteral("/proc/sys/fs/inotify/max_queued_events"));
    ASSERT_TRUE(limit.open(QIODevice::ReadOnly));
    const int queued = limit.readAll().trimmed().toInt();
    if (queued <= 0 || queued > 1000000)
        GTEST_SKIP() << "the kernel queues " << queued << " events";
    // Two files in turn, so that the kernel cannot merge an event into the one before it; the
    // event loop does not run meanwhile, so the queue fills.
    Write(Path("b.jpg"), "b");
    const QByteArray a = QFile::encodeName(Path("a.jpg")), b = QFile::encodeName(Path("b.jpg"));
    for (int i = 0; i <= queued / 2 + 100; ++i) {
        ASSERT_EQ(::chmod(a.constData(), i % 2 ? 0600 : 0644), 0);
        ASSERT_EQ(::chmod(b.constData(), i % 2 ? 0600 : 0644), 0);
    }
    ASSERT_TRUE(WaitForBatches(1));
    EXPECT_TRUE(Batches[0].Everything);
    EXPECT_TRUE(Batches[0].Listing.isEmpty() && Batches[0].Contents.isEmpty());
    EXPECT_TRUE(Watcher.Watching());
}

TEST_F(FolderWatcherTest, TheFolderGoingAwayEndsTheWatch)
{
    ASSERT_TRUE(Folder.remove());
    ASSERT_TRUE(WaitForBatches(1));
    EXPECT_TRUE(Batches.last().Everything);
    EXPECT_FALSE(Watcher.Watching());
    EXPECT_FALSE(Watcher.SetFolder(Folder.path())) << "it is gone";
}

TEST_F(FolderWatcherTest, AnotherFolderReplacesTheFirst)
{
    QTemporaryDir other;
    Write(Path("b.jpg"), "b"); // not reported: the watch moves before the event loop runs
    ASSERT_TRUE(Watcher.SetFolder(other.path()));
    EXPECT_EQ(Watcher.Folder(), other.path());
    Write(other.filePath(QStringLiteral("c.jpg")), "c");
    Write(Path("d.jpg"), "d");
    ASSERT_TRUE(WaitForBatches(1));
    WaitPastOneBatch();
    ASSERT_EQ(Batches.size(), 1);
    EXPECT_EQ(Batches[0].Listing, QStringList({ "c.jpg" }));
}

// A watch added by another thread (the listing's) reports what happened before it was adopted.
TEST_F(FolderWatcherTest, AWatchAddedElsewhereKeepsItsEventsTillAdopted)
{
    Watcher.Expect(Folder.path());
    const TWatchHandle handle = Watcher.Handle();
    const int watch = TFolderWatcher::AddWatch(handle.Get(), QFile::encodeName(Folder.path()));
    ASSERT_GE(watch, 0);
    Write(Path("early.jpg"), "x");
    WaitPastOneBatch();
    EXPECT_TRUE(Batches.isEmpty()) << "not adopted yet";
    Watcher.Adopt(watch, QString());
    ASSERT_TRUE(QTest::qWaitFor([this] { return !Batches.isEmpty(); }, 2000));
    EXPECT_EQ(Batches[0].Listing, QStringList({ "early.jpg" }));
    EXPECT_TRUE(Watcher.Watching());
}

TEST(FolderWatcher, WithoutInotifyNothingIsWatched)
{
#ifdef __SANITIZE_ADDRESS__
    // UndefinedBehaviorSanitizer checks an object's type through a pipe it opens: with no file
    // handle left, every member call looks like one on a broken object.
    GTEST_SKIP() << "the sanitizers need file handles of their own";
#endif
    QTemporaryDir folder;
    std::unique_ptr<TFolderWatcher> watcher;
    {
        // No file handle left: the lowest free one becomes the limit.
        const TFileLimitGuard guard;
        const int lowestFree = fcntl(0, F_DUPFD_CLOEXEC, 0);
        ASSERT_GE(lowestFree, 0);
        close(lowestFree);
        rlimit limit {};
        getrlimit(RLIMIT_NOFILE, &limit);
        limit.rlim_cur = rlim_t(lowestFree);
        ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
        watcher = std::make_unique<TFolderWatcher>();
    }
    int batches = 0;
    QObject::connect(watcher.get(), &TFolderWatcher::Changed, [&] { ++batches; });
    EXPECT_FALSE(watcher->SetFolder(folder.path()));
    EXPECT_FALSE(watcher->Watching());
    Write(folder.filePath(QStringLiteral("a.jpg")), "a");
    QTest::qWait(TFolderWatcher::LongestDelay + 300);
    EXPECT_EQ(batches, 0);
}

TEST(FolderWatcher, AFolderThatIsNotThereCannotBeWatched)
{
    TFolderWatcher watcher;
    EXPECT_FALSE(watcher.SetFolder(QStringLiteral("/no/such/folder")));
    EXPECT_FALSE(watcher.SetFolder(QString()));
    EXPECT_FALSE(watcher.Watching());
}
