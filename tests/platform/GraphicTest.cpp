// SPDX-License-Identifier: GPL-2.0-or-later
#include "Bitmap.h"
#include "Exceptions.h"
#include "Icon.h"
#include "Streams.h"
#include "TestGraphic.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(Graphic, CopyFromAnUnsupportedSourceNamesBothClasses)
{
    TBitmap bitmap;
    TIcon icon;
    TTestGraphic test;
    struct Case {
        TGraphic* Target;
        const TPersistent* Source;
        const char* Expected;
    };
    const Case cases[] = {
        { &bitmap, &icon, "Cannot assign a TIcon to a TBitmap" },
        { &bitmap, nullptr, "Cannot assign a nil to a TBitmap" },
        { &bitmap, &test, "Cannot assign a TTestGraphic to a TBitmap" },
        { &icon, &bitmap, "Cannot assign a TBitmap to a TIcon" },
        { &icon, nullptr, "Cannot assign a nil to a TIcon" },
        { &test, &bitmap, "Cannot assign a TBitmap to a TTestGraphic" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Expected);
        try {
            c.Target->CopyFrom(c.Source);
            ADD_FAILURE() << "no exception";
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.Expected));
        }
    }
}

TEST(Graphic, FilesGoThroughTheStreamOperations)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("out.tg"));
    TTestGraphic written;
    written.Payload = "payload";
    written.WriteToFile(name);
    EXPECT_EQ(written.StreamWrites, 1);
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("TGpayload"));

    TTestGraphic read;
    read.ReadFromFile(name);
    EXPECT_EQ(read.StreamReads, 1);
    EXPECT_EQ(read.Payload, QByteArray("payload"));

    const QString missing = dir.filePath(QStringLiteral("missing.tg"));
    try {
        read.ReadFromFile(missing);
        FAIL();
    } catch (const EFOpenError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Cannot open file ") + missing);
    }
    EXPECT_EQ(read.StreamReads, 1) << "no stream, no read";
}

TEST(Graphic, ProgressRaisesOnProgressWithItsArguments)
{
    TTestGraphic graphic;
    graphic.Progress(&graphic, prStarting, 0, false, Rect(0, 0, 0, 0), QString()); // no handler: nothing happens

    struct Event {
        TObject* Sender;
        TProgressStage Stage;
        uint8_t Percent;
        bool Redraw;
        TRect R;
        QString Msg;
    };
    std::vector<Event> events;
    graphic.OnProgress = [&](TObject* sender, TProgressStage stage, uint8_t percent, bool redraw, const TRect& r,
                             const QString& msg) { events.push_back({ sender, stage, percent, redraw, r, msg }); };
    TObject other;
    graphic.Progress(&other, prRunning, 42, true, Rect(1, 2, 3, 4), QStringLiteral("half"));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].Sender, &other);
    EXPECT_EQ(events[0].Stage, prRunning);
    EXPECT_EQ(events[0].Percent, 42);
    EXPECT_TRUE(events[0].Redraw);
    EXPECT_EQ(events[0].R, Rect(1, 2, 3, 4));
    EXPECT_EQ(events[0].Msg, QStringLiteral("half"));
}

TEST(Graphic, ChangesAreAnnouncedAndMarkTheGraphicModified)
{
    TTestGraphic graphic;
    int changes = 0;
    graphic.OnChange = [&](TObject* sender) {
        EXPECT_EQ(sender, &graphic);
        ++changes;
    };
    EXPECT_FALSE(graphic.Modified());
    graphic.SetTransparent(true);
    graphic.SetTransparent(true);
    EXPECT_EQ(changes, 1) << "setting the same value again is no change";
    EXPECT_TRUE(graphic.Modified());
    graphic.SetModified(false);
    EXPECT_FALSE(graphic.Modified());
    EXPECT_EQ(changes, 1);
}
