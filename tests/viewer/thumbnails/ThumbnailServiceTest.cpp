// SPDX-License-Identifier: GPL-2.0-or-later
// The thumbnails of a folder made on worker threads: in view first, from the desktop's cache when
// it holds them, within a memory budget, made again when a file changes.

#include "color/ColorManagement.h"
#include "thumbnails/PathList.h"
#include "thumbnails/ThumbnailService.h"
#include "TestSetup.h"
#include "ViewerFixtures.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

class ThumbnailServiceTest : public testing::Test {
protected:
    // Solid JPEGs picture00.jpg ... in the folder, each of its colour.
    QStringList WritePictures(int count, QColor color = Qt::red, QSize size = QSize(320, 240))
    {
        QStringList paths;
        for (int i = 0; i < count; ++i) {
            paths << Pictures.filePath(QStringLiteral("picture%1.jpg").arg(i, 2, 10, QLatin1Char('0')));
            WriteJpeg(paths.back(), SolidPicture(size.width(), size.height(), color), TJpegKind::Baseline);
        }
        return paths;
    }
    std::unique_ptr<TThumbnailService> Service(int workers)
    {
        return std::make_unique<TThumbnailService>(Colors, TThumbnailCache(Cache.path()), workers);
    }
    static bool Idle(const TThumbnailService& service)
    {
        return WaitFor([&] { return service.IsIdle(); });
    }
    static QRgb Centre(const TThumbnailEntry& entry)
    {
        return entry.Image.pixel(entry.Image.width() / 2, entry.Image.height() / 2);
    }

    QTemporaryDir Pictures;
    QTemporaryDir Cache;
    TColorManager Colors;
};

} // namespace

TEST_F(ThumbnailServiceTest, MakesTheEntriesInViewFirstThenTheirNeighboursAndNothingUnseen)
{
    const QStringList paths = WritePictures(30);
    auto service = Service(1);
    QSignalSpy changed(service.get(), &TThumbnailService::Changed);
    const TPathList files(paths);
    service->SetFiles(files);
    QCoreApplication::processEvents();
    EXPECT_TRUE(service->IsIdle()) << "nothing in view, nothing made";

    service->SetVisible(20, 24);
    ASSERT_TRUE(Idle(*service));
    QList<int> order;
    for (const QList<QVariant>& call : changed)
        order << call[0].toInt();
    ASSERT_EQ(order.size(), 30);
    EXPECT_EQ(order.mid(0, 7), QList<int>({ 20, 21, 22, 23, 24, 25, 19 }));
    for (int i = 0; i < 30; ++i) {
        const TThumbnailEntry& entry = service->Entry(i);
        ASSERT_EQ(entry.State, TThumbnailEntry::Ready) << i;
        EXPECT_EQ(entry.Image.size(), QSize(256, 192)) << "the large size fits the 320 x 240 picture";
        EXPECT_GT(qRed(Centre(entry)), 200);
    }
    // Stored in the desktop's cache, where the next visit finds them.
    EXPECT_EQ(QDir(Cache.filePath("large")).entryList(QDir::Files).size(), 30);
}

TEST_F(ThumbnailServiceTest, AThumbnailInTheCacheIsTakenWithoutDecodingAndAChangedFileIsMadeAgain)
{
    const QStringList paths = WritePictures(1, Qt::red);
    // A valid thumbnail of another colour, as another program might have made it: taken as it is.
    const TThumbnailCache cache(Cache.path());
    const auto source = TThumbnailSource::Of(paths[0]);
    ASSERT_TRUE(source);
    ASSERT_TRUE(cache.Store(*source, tsLarge, SolidPicture(64, 48, Qt::green), {}));
    auto service = Service(2);
    const TPathList files(paths);
    service->SetFiles(files);
    service->SetVisible(0, 0);
    ASSERT_TRUE(Idle(*service));
    ASSERT_EQ(service->Entry(0).State, TThumbnailEntry::Ready);
    EXPECT_EQ(service->Entry(0).Image.size(), QSize(64, 48));
    EXPECT_GT(qGreen(Centre(service->Entry(0))), 200);

    // The file rewritten a second later: its thumbnail is stale and made from the new picture.
    WriteJpeg(paths[0], SolidPicture(320, 240, Qt::blue), TJpegKind::Baseline);
    QFile file(paths[0]);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime));
    file.close();
    service->Refresh({ paths[0] });
    EXPECT_EQ(service->Entry(0).State, TThumbnailEntry::Waiting);
    ASSERT_TRUE(Idle(*service));
    ASSERT_EQ(service->Entry(0).State, TThumbnailEntry::Ready);
    EXPECT_GT(qBlue(Centre(service->Entry(0))), 200);
    EXPECT_EQ(service->Entry(0).Image.size(), QSize(256, 192));
}

TEST_F(ThumbnailServiceTest, ABrokenFileFailsWithItsReasonOnceAndIsNotTriedAgainUntilItChanges)
{
    QStringList paths = WritePictures(1);
    paths << Pictures.filePath("broken.jpg") << Pictures.filePath("gone.jpg");
    WriteText(paths[1], QByteArray("\xff\xd8\xff\xe0 not a JPEG after all", 26));
    auto service = Service(2);
    const TPathList files(paths);
    service->SetFiles(files);
    service->SetVisible(0, 2);
    ASSERT_TRUE(Idle(*service));
    EXPECT_EQ(service->Entry(0).State, TThumbnailEntry::Ready);
    for (int i : { 1, 2 }) {
        EXPECT_EQ(service->Entry(i).State, TThumbnailEntry::Failed) << i;
        EXPECT_FALSE(service->Entry(i).Error.isEmpty()) << i;
    }
    const QString reason = service->Entry(1).Error;
    const auto source = TThumbnailSource::Of(paths[1]);
    ASSERT_TRUE(source);
    EXPECT_EQ(TThumbnailCache(Cache.path()).FailureOf(*source), reason) << "recorded with its reason";

    // A second visit reads the record: the same reason, without trying the file again.
    auto again = Service(1);
    again->SetFiles(files);
    again->SetVisible(0, 2);
    ASSERT_TRUE(Idle(*again));
    EXPECT_EQ(again->Entry(1).State, TThumbnailEntry::Failed);
    EXPECT_EQ(again->Entry(1).Error, reason);
}

// A named pipe among the files fails with what it is, and a drawing whose image names it is made
// without it: no worker waits for the pipe's writer.
TEST_F(ThumbnailServiceTest, NoWorkerWaitsForANamedPipe)
{
    const NamedPipe pipe(Pictures.filePath(QStringLiteral("pipe.jpg")));
    const QString drawing = Pictures.filePath(QStringLiteral("drawing.svg"));
    WriteText(drawing, R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="8" height="8">)"
                       R"(<rect width="8" height="8" fill="blue"/><image width="8" height="8" xlink:href=")"
            + pipe.Path().toUtf8() + R"("/></svg>)");
    auto service = Service(2);
    const TPathList files({ pipe.Path(), drawing });
    service->SetFiles(files);
    service->SetVisible(0, 1);
    ASSERT_TRUE(Idle(*service));
    EXPECT_EQ(service->Entry(0).State, TThumbnailEntry::Failed);
    EXPECT_EQ(service->Entry(0).Error.toStdString(), "The file cannot be read: it is a named pipe, not a file");
    ASSERT_EQ(service->Entry(1).State, TThumbnailEntry::Ready);
    EXPECT_EQ(QColor(Centre(service->Entry(1))), QColor(Qt::blue));
    EXPECT_FALSE(pipe.Waited());
}

TEST_F(ThumbnailServiceTest, MemoryStaysWithinTheBudgetWhereverTheViewIs)
{
    const QStringList paths = WritePictures(24);
    auto service = Service(2);
    // Room for eight thumbnails of the normal size (128 x 96 of these pictures, 128 x 128 at most).
    const qint64 budget = 8 * 128 * 128 * 4;
    service->SetBudget(budget);
    service->SetSize(tsNormal);
    const TPathList files(paths);
    service->SetFiles(files);
    const struct {
        int First, Last;
    } views[] = { { 0, 3 }, { 20, 23 }, { 10, 11 } };
    for (const auto& view : views) {
        SCOPED_TRACE(view.First);
        service->SetVisible(view.First, view.Last);
        ASSERT_TRUE(Idle(*service));
        EXPECT_LE(service->MemoryUsed(), budget);
        int ready = 0;
        for (int i = 0; i < service->Count(); ++i)
            ready += service->Entry(i).State == TThumbnailEntry::Ready;
        EXPECT_EQ(ready, 8);
        for (int i = view.First; i <= view.Last; ++i)
            EXPECT_EQ(service->Entry(i).State, TThumbnailEntry::Ready) << i;
    }
}

TEST_F(ThumbnailServiceTest, AnotherListKeepsTheThumbnailsOfFilesStillListedAndDropsTheRest)
{
    const QStringList paths = WritePictures(6);
    auto service = Service(2);
    const TPathList files(paths);
    service->SetFiles(files);
    service->SetVisible(0, 5);
    ASSERT_TRUE(Idle(*service));
    const qint64 each = service->Entry(0).Image.sizeInBytes();

    // The list sorted the other way, with two files gone and a new one.
    QStringList other { paths[5], paths[3], Pictures.filePath("new.jpg"), paths[0] };
    WriteJpeg(other[2], SolidPicture(32, 24, Qt::blue), TJpegKind::Baseline);
    const TPathList reordered(other);
    service->SetFiles(reordered);
    EXPECT_EQ(service->Count(), 4);
    EXPECT_EQ(service->Entry(0).State, TThumbnailEntry::Ready);
    EXPECT_EQ(service->Entry(2).State, TThumbnailEntry::Waiting);
    EXPECT_EQ(service->MemoryUsed(), 3 * each);
    service->SetVisible(0, 3);
    ASSERT_TRUE(Idle(*service));
    EXPECT_EQ(service->Entry(2).Image.size(), QSize(32, 24)) << "a small picture is not enlarged";
}
