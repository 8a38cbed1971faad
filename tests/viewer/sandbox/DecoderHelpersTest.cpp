// SPDX-License-Identifier: GPL-2.0-or-later
// The decoder helpers under the shown picture and its decode service: a decoder that crashes or
// hangs, over the pixels or over the header, leaves the window's thread answering, the picture
// failed with the reason, and the next picture shown; the picture shown through the helpers is
// the picture shown without them.

#include "FormatFixtures.h"
#include "HostileFormat.h"
#include "TestSetup.h"
#include "ViewerFixtures.h"
#include "picture/ShownPicture.h"
#include "sandbox/DecoderHelpers.h"
#include "window/Form1.h"
#include "window/StatusLine.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

class DecoderHelpersTest : public testing::Test {
protected:
    DecoderHelpersTest()
        : Helpers(TDecoderHelpers::dhPool, Settings())
    {
        THostileImage::Register();
    }
    ~DecoderHelpersTest() override
    {
        WaitFor([this] { return Service.IsIdle(); });
        THostileImage::Unregister();
    }
    static TDecoderPoolSettings Settings()
    {
        TDecoderPoolSettings settings;
        settings.Program = QStringLiteral(TEST_DECODER_PROGRAM);
        settings.Timeout = 2s;
        settings.HeaderTimeout = 1s;
        return settings;
    }
    void SetUp() override
    {
        Shown.SetDecodeService(&Service);
        TViewGeometry view;
        view.Mode = vmFit;
        view.Area = QSize(160, 120);
        Shown.SetView(view);
    }
    QString Picture(const char* name, const QByteArray& command)
    {
        const QString path = Folder.filePath(QString::fromLatin1(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("ZHOSTILE " + command);
        return path;
    }

    QTemporaryDir Folder;
    TDecoderHelpers Helpers;
    TDecodeService Service;
    TShownPicture Shown;
};

// Counts the turns of the window's loop while it lives: a timer of 10 ms keeps firing.
class TLoopTicks {
public:
    TLoopTicks()
    {
        QObject::connect(&FTicker, &QTimer::timeout, [this] { ++FTicks; });
        FTicker.start(10);
        FClock.start();
    }
    // Whether the loop turned at least a quarter of the times it could have.
    testing::AssertionResult Answered() const
    {
        if (FTicks >= FClock.elapsed() / 10 / 4)
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << "the loop was held for " << FClock.elapsed() << " ms";
    }

private:
    QTimer FTicker;
    QElapsedTimer FClock;
    qint64 FTicks = 0;
};

TEST_F(DecoderHelpersTest, AHostileDecoderLeavesTheWindowAnsweringAndTheNextPictureShows)
{
    const QString next = Picture("next.zhostile", "solid");
    for (const char* command : { "crash", "hang" }) {
        SCOPED_TRACE(command);
        Shown.Load(Picture("hostile.zhostile", command));
        {
            const TLoopTicks ticks;
            WaitFor([this] { return Shown.State() == TPictureState::Failed; });
            EXPECT_TRUE(ticks.Answered());
        }
        EXPECT_EQ(Shown.State(), TPictureState::Failed);
        EXPECT_TRUE(Shown.Error().startsWith(QStringLiteral("The picture could not be decoded safely: "))) << Shown.Error().toStdString();

        Shown.Load(next);
        WaitFor([this] { return Shown.State() == TPictureState::Shown && Service.IsIdle(); });
        ASSERT_EQ(Shown.State(), TPictureState::Shown);
        EXPECT_EQ(Shown.Drawing().Image.pixel(1, 1), QColor(Qt::red).rgb());
    }
}

TEST_F(DecoderHelpersTest, AHeaderIsReadOffTheWindowsThread)
{
    // Another decode can be shown at once: none waits for this header on the window's thread.
    Shown.Load(Picture("header.zhostile", "hang in the header"));
    EXPECT_EQ(Shown.State(), TPictureState::Loading);
    EXPECT_EQ(Shown.Graphic(), nullptr);
    EXPECT_FALSE(Shown.IsReady());
    TLoopTicks ticks;
    WaitFor([this] { return Shown.State() == TPictureState::Failed; });
    EXPECT_TRUE(ticks.Answered());
    EXPECT_TRUE(Shown.Error().startsWith(QStringLiteral("The picture could not be decoded safely: "))) << Shown.Error().toStdString();
    EXPECT_EQ(Shown.Graphic(), nullptr);

    // A picture loaded over one being opened takes its place; the opening's outcome is dropped.
    Shown.Load(Picture("slow.zhostile", "hang in the header"));
    const QString next = Picture("next.zhostile", "solid");
    Shown.Load(next);
    WaitFor([this] { return Shown.State() == TPictureState::Shown && Service.IsIdle(); });
    EXPECT_EQ(Shown.Path(), next);
    ASSERT_EQ(Shown.State(), TPictureState::Shown);
    EXPECT_EQ(Shown.FullSize(), QSize(4, 4));
    EXPECT_EQ(Shown.Drawing().Image.pixel(1, 1), QColor(Qt::red).rgb());
}

// The window with the helpers started: a helper that hangs over the header of the picture the
// user selects leaves the window answering, the status bar says why, and the next file shows.
class DecoderHelpersWindowTest : public WindowTest {
protected:
    DecoderHelpersWindowTest()
        : Helpers(TDecoderHelpers::dhPool, Settings())
    {
        THostileImage::Register();
    }
    ~DecoderHelpersWindowTest() override { THostileImage::Unregister(); }
    static TDecoderPoolSettings Settings()
    {
        TDecoderPoolSettings settings;
        settings.Program = QStringLiteral(TEST_DECODER_PROGRAM);
        settings.HeaderTimeout = 1s;
        return settings;
    }
    void SetUp() override
    {
        WriteText(Folder.filePath("header.zhostile"), "ZHOSTILE hang in the header");
        WindowTest::SetUp();
    }

    TDecoderHelpers Helpers;
};

TEST_F(DecoderHelpersWindowTest, AHelperThatHangsOverAHeaderLeavesTheWindowAnswering)
{
    TShownPicture& shown = Form->Shown();
    ClickFile(*Form, "header.zhostile");
    EXPECT_EQ(shown.State(), TPictureState::Loading);
    TLoopTicks ticks;
    WaitFor([&] { return shown.State() == TPictureState::Failed; });
    EXPECT_TRUE(ticks.Answered());
    Settle();
    EXPECT_TRUE(Form->StatusLine1->Texts().Message.startsWith(QStringLiteral("The picture could not be decoded safely: ")))
        << Form->StatusLine1->Texts().Message.toStdString();

    Select("baseline.jpg");
    EXPECT_EQ(shown.State(), TPictureState::Shown);
    EXPECT_EQ(shown.FullSize(), QSize(64, 48));
}

TEST_F(DecoderHelpersTest, APictureShowsAsWithoutThem)
{
    const QString photo = PhotoPng();
    if (photo.isEmpty())
        GTEST_SKIP() << "the shared photos are not there";
    Shown.Load(photo);
    WaitFor([this] { return Shown.State() == TPictureState::Shown && Service.IsIdle() && Shown.IsReady(); });
    const QImage sandboxed = Shown.Drawing().Image;

    const std::shared_ptr<TDecoderPool> pool = TDecoderPool::Exchange(nullptr);
    TDecodeService service;
    TShownPicture shown;
    shown.SetDecodeService(&service);
    shown.SetView(Shown.View());
    shown.Load(photo);
    WaitFor([&] { return shown.State() == TPictureState::Shown && service.IsIdle() && shown.IsReady(); });
    TDecoderPool::Exchange(pool);
    EXPECT_FALSE(sandboxed.isNull());
    EXPECT_EQ(sandboxed, shown.Drawing().Image);
}

} // namespace
