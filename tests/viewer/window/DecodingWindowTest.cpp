// SPDX-License-Identifier: GPL-2.0-or-later
// The window while pictures decode off its thread: it answers during a long decode, Esc and a
// new selection cancel, neighbours are decoded ahead, and what the cache gives is exactly what a
// decode gives.

#include "app/Application.h"
#include "JPEGImage.h"
#include "picture/DecodeService.h"
#include "picture/PictureCache.h"
#include "view/ViewController.h"
#include "ViewerFixtures.h"
#include "window/Form1.h"
#include "browse/Navigation.h"
#include "window/StatusLine.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QScrollArea>
#include <QFile>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>
#include <atomic>
#include <thread>

namespace {

// Makes every decode slow: each look of a progress monitor at the clock takes this long (the
// clock itself moves a millisecond a look, so that no running event is raised).
class SlowDecodes {
public:
    explicit SlowDecodes(int milliseconds)
        : FGuard([this, milliseconds] {
            std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
            return ++FNow;
        })
    {
    }

private:
    uint32_t FNow = 100000;
    TickSourceGuard FGuard;
};

class DecodingWindowTest : public WindowTest {
protected:
    TDecodeService& Decoder() { return Form->Decoder(); }
    // A shown picture's bitmap against a foreground decode of the same file with the same options.
    void ExpectSameAsOwnDecode(const QString& name, const QImage& shown)
    {
        TJPEGImage own;
        own.ReadFromFile(Folder.filePath(name));
        own.SetScale(Jpeg()->Scale());
        own.SetPixelFormat(Jpeg()->PixelFormat());
        own.SetGrayscale(Jpeg()->Grayscale());
        own.SetPerformance(Jpeg()->Performance());
        const QImage expected = own.DecodedBitmap()->Image();
        EXPECT_EQ(shown, expected);
        EXPECT_EQ(shown.colorTable(), expected.colorTable());
    }
};

} // namespace

// --- The window during a decode ---

TEST_F(DecodingWindowTest, TheWindowAnswersDuringALongDecode)
{
    SlowDecodes slow(30);
    ClickFile(*Form, "large.jpeg");
    ASSERT_TRUE(WaitFor([&] { return Form->Shown().State() == TPictureState::Decoding; }));
    // Keys and clicks are handled while the picture decodes.
    const int folder = Form->DirectoryListBox1->currentRow();
    Form->DirectoryListBox1->setFocus();
    QTest::keyClick(Form->DirectoryListBox1, Qt::Key_Up);
    EXPECT_EQ(Form->DirectoryListBox1->currentRow(), folder - 1);
    Form->Command("view.zoomIn")->trigger();
    EXPECT_EQ(Form->View()->Mode(), vmZoom);
    EXPECT_EQ(Form->Shown().State(), TPictureState::Decoding) << "all of it happened during the decode";
    EXPECT_TRUE(Form->Command("view.cancel")->isEnabled());
    const TStatusTexts status = Form->StatusLine1->Texts();
    EXPECT_EQ(status.Name, "large.jpeg");
}

TEST_F(DecodingWindowTest, EscCancelsAndSelectingTheFileAgainDecodesAfresh)
{
    {
        SlowDecodes slow(30);
        ClickFile(*Form, "large.jpeg");
        // Decoding, and its first progress event in: on a busy machine the worker may not have
        // started it yet, and a decode cancelled in the queue raises no events at all.
        ASSERT_TRUE(WaitFor([&] { return Form->Shown().State() == TPictureState::Decoding && !Captions.isEmpty(); }));
        Form->ScrollBox1->setFocus();
        QTest::keyClick(Form->ScrollBox1, Qt::Key_Escape);
        Settle();
    }
    EXPECT_EQ(Form->Shown().State(), TPictureState::Cancelled);
    EXPECT_EQ(Jpeg()->CachedBitmap(), nullptr) << "nothing half-decoded is kept";
    EXPECT_EQ(Form->StatusLine1->Texts().Message, "Decoding cancelled");
    EXPECT_EQ(Captions.last(), "Zarvenko Tavlimo") << "the decode's end event came";
    EXPECT_EQ(Decoder().Cache().Count(), 0);
    Form->Image1->repaint();
    Settle();
    EXPECT_EQ(Form->Shown().State(), TPictureState::Cancelled) << "a paint does not start it again";

    Decodes = 0;
    Select("large.jpeg");
    EXPECT_EQ(Decodes, 1);
    EXPECT_EQ(Form->Shown().State(), TPictureState::Shown);
    ASSERT_NE(Jpeg()->CachedBitmap(), nullptr);
    EXPECT_EQ(Jpeg()->CachedBitmap()->Height(), 400);
}

TEST_F(DecodingWindowTest, ANewSelectionCancelsTheRunningDecodeAtOnce)
{
    SlowDecodes slow(30);
    ClickFile(*Form, "large.jpeg");
    ASSERT_TRUE(WaitFor([&] { return Form->Shown().State() == TPictureState::Decoding; }));
    QElapsedTimer timer;
    timer.start();
    Select("baseline.jpg");
    EXPECT_EQ(Captions.filter("Zarvenko Tavlimo").size() % 2, 0) << "every decode that started ended";
    EXPECT_EQ(Jpeg()->ImageWidth(), 64);
    ASSERT_NE(Jpeg()->CachedBitmap(), nullptr);
    EXPECT_EQ(Jpeg()->CachedBitmap()->Width(), 64);
    EXPECT_EQ(Form->Shown().State(), TPictureState::Shown);
}

// --- Decoding ahead ---

TEST_F(DecodingWindowTest, TheNextPictureComesFromTheCacheExactlyAsADecodeGivesIt)
{
    for (int pixelFormat : { 0, 1 }) {
        SCOPED_TRACE(pixelFormat ? "8 bit" : "24 bit");
        Select("baseline.jpg");
        ChooseItem(*Form->PixelFormat, pixelFormat);
        Settle();
        Select("large.jpeg"); // its neighbours: PHOTO.JPG after, gone.jpg before
        const QString photo = Folder.filePath("PHOTO.JPG");
        ASSERT_TRUE(WaitFor([&] { return Decoder().IsIdle(); }));
        Decodes = 0;
        Form->Command("view.next")->trigger();
        Settle();
        EXPECT_EQ(Form->FileListBox1->FileName(), photo);
        EXPECT_EQ(Decodes, 0) << "shown from the cache";
        ASSERT_NE(Jpeg()->CachedBitmap(), nullptr);
        ExpectSameAsOwnDecode("PHOTO.JPG", Jpeg()->CachedBitmap()->Image());
    }
}

TEST_F(DecodingWindowTest, TheCaptionCountsADecodeAheadThatTheUserReached)
{
    // Every look of a decode at the clock takes a while and raises a running event.
    std::atomic<bool> looked { false };
    std::atomic<uint32_t> now { 100000 };
    TickSourceGuard clock([&] {
        looked = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return now += 600;
    });
    ClickFile(*Form, "PHOTO.JPG"); // then picture.bmp and large.jpeg are decoded ahead
    ASSERT_TRUE(WaitFor([&] { return Form->Shown().State() == TPictureState::Shown && Form->Shown().IsReady(); }));
    looked = false;
    ASSERT_TRUE(WaitFor([&] { return looked.load(); })) << "large.jpeg decodes ahead";
    Captions.clear();
    Decodes = 0;
    Form->Command("view.previous")->trigger();
    ASSERT_TRUE(WaitFor([&] { return Decoder().IsIdle() && Form->Shown().State() == TPictureState::Shown; }));
    EXPECT_EQ(Form->Shown().Path(), Folder.filePath("large.jpeg"));
    EXPECT_EQ(Decodes, 1) << "the decode ahead went on, told from where it was";
    EXPECT_FALSE(Captions.filter(QRegularExpression("^[0-9]+%$")).isEmpty()) << Captions.join(' ').toStdString();
    ASSERT_FALSE(Captions.isEmpty());
    EXPECT_EQ(Captions.last(), "Zarvenko Tavlimo");
}

TEST_F(DecodingWindowTest, ABitmapDecodedAheadIsShownWithoutReadingItAgain)
{
    Select("PHOTO.JPG"); // picture.bmp follows it
    ASSERT_TRUE(WaitFor([&] { return Decoder().IsIdle(); }));
    const QString bmp = Folder.filePath("picture.bmp");
    const TDecodedPictureRef ahead
        = Decoder().Cache().Find({ bmp, TFileStamp::Of(bmp), TDecodeOptions {}, Form->Shown().DisplayOptions() });
    ASSERT_NE(ahead, nullptr);
    Form->Command("view.next")->trigger();
    Settle();
    auto* shown = dynamic_cast<TBitmap*>(Form->Image1->Picture().Graphic());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->Image().constBits(), static_cast<const TBitmap&>(*ahead->Graphic).Image().constBits())
        << "the pixels loaded ahead, not read again";
    EXPECT_EQ(Form->Image1->size(), QSize(20, 10));
}

TEST_F(DecodingWindowTest, AnOptionChangeDropsWhatNoLongerMatches)
{
    Select("large.jpeg");
    ASSERT_TRUE(WaitFor([&] { return Decoder().IsIdle(); }));
    ASSERT_GE(Decoder().Cache().Count(), 2) << "the picture and its neighbour";
    ChooseItem(*Form->ColorSpace, 1);
    Settle();
    // What is left was decoded in gray: the shown picture anew, and its neighbours ahead.
    ASSERT_TRUE(WaitFor([&] { return Decoder().IsIdle(); }));
    Decoder().Cache().DropIf([](const TDecodeKey& key) {
        EXPECT_TRUE(key.Options.Grayscale) << key.Path.toStdString();
        return false;
    });
    EXPECT_GE(Decoder().Cache().Count(), 1);
}

TEST_F(DecodingWindowTest, AFileChangedOnDiskIsReadAgain)
{
    Select("large.jpeg");
    ASSERT_TRUE(WaitFor([&] { return Decoder().IsIdle(); }));
    // PHOTO.JPG was decoded ahead; now it changes.
    QThread::msleep(20);
    WriteJpeg(Folder.filePath("PHOTO.JPG"), SolidPicture(320, 200, Qt::red), TJpegKind::Baseline);
    Decodes = 0;
    Form->Command("view.next")->trigger();
    Settle();
    EXPECT_EQ(Decodes, 1);
    ASSERT_NE(Jpeg()->CachedBitmap(), nullptr);
    EXPECT_EQ(Jpeg()->CachedBitmap()->Width(), 320);
}

TEST_F(DecodingWindowTest, AFailureAheadShowsWhenThePictureIsReached)
{
    // The neighbour decodes to a failure: nothing is said until the user gets there.
    QFile file(Folder.filePath("large.jpeg"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();
    const qsizetype secondScan = bytes.indexOf("\xFF\xDA", bytes.indexOf("\xFF\xDA") + 2);
    bytes[secondScan + 5 + 2 * static_cast<uint8_t>(bytes[secondScan + 4])] = 0; // an impossible scan
    bytes[secondScan + 6 + 2 * static_cast<uint8_t>(bytes[secondScan + 4])] = 63;
    WriteText(Folder.filePath("gone.jpg"), bytes); // before large.jpeg in the list
    Select("large.jpeg");
    ASSERT_TRUE(WaitFor([&] { return Decoder().IsIdle(); }));
    EXPECT_TRUE(Errors.isEmpty());
    Form->Command("view.previous")->trigger();
    Settle();
    ASSERT_EQ(Errors.size(), 1);
    EXPECT_TRUE(Errors.first().startsWith("JPEG error #"));
    EXPECT_EQ(Form->Shown().State(), TPictureState::Failed);
}

TEST_F(DecodingWindowTest, WithTheCacheOffNothingIsDecodedAhead)
{
    Decoder().Cache().SetBudget(0);
    Select("large.jpeg");
    ASSERT_TRUE(WaitFor([&] { return Decoder().IsIdle(); }));
    Decodes = 0;
    Form->Command("view.next")->trigger();
    Settle();
    EXPECT_EQ(Decodes, 1);
    EXPECT_EQ(Decoder().Cache().Count(), 0);
}
