// SPDX-License-Identifier: GPL-2.0-or-later
// The decoder helpers under the shown picture and its decode service: a decoder that crashes or
// hangs leaves the window's thread answering, the picture failed with the reason, and the next
// picture shown; the picture shown through the helpers is the picture shown without them.

#include "FormatFixtures.h"
#include "HostileFormat.h"
#include "TestSetup.h"
#include "ViewerFixtures.h"
#include "picture/ShownPicture.h"
#include "sandbox/DecoderHelpers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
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

TEST_F(DecoderHelpersTest, AHostileDecoderLeavesTheWindowAnsweringAndTheNextPictureShows)
{
    const QString next = Picture("next.zhostile", "solid");
    for (const char* command : { "crash", "hang" }) {
        SCOPED_TRACE(command);
        Shown.Load(Picture("hostile.zhostile", command));
        // The window's loop turns all the while: a timer of 10 ms keeps firing.
        int ticks = 0;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
        ticker.start(10);
        QElapsedTimer clock;
        clock.start();
        WaitFor([this] { return Shown.State() == TPictureState::Failed; });
        ticker.stop();
        EXPECT_EQ(Shown.State(), TPictureState::Failed);
        EXPECT_TRUE(Shown.Error().startsWith(QStringLiteral("The picture could not be decoded safely: "))) << Shown.Error().toStdString();
        EXPECT_GE(ticks, clock.elapsed() / 10 / 4) << "the loop was held for " << clock.elapsed() << " ms";

        Shown.Load(next);
        WaitFor([this] { return Shown.State() == TPictureState::Shown && Service.IsIdle(); });
        ASSERT_EQ(Shown.State(), TPictureState::Shown);
        EXPECT_EQ(Shown.Drawing().Image.pixel(1, 1), QColor(Qt::red).rgb());
    }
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
