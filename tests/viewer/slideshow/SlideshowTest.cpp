// SPDX-License-Identifier: GPL-2.0-or-later
// The slideshow's course with a clock moved by hand and a host that prepares files when the test
// says: the order (as listed, shuffled with the shown picture first), the interval, waiting for a
// preparation that is late or asked for again, skipping files that fail, pausing, stepping, the
// end without looping, and Esc's stop where it stands.

#include "ManualClock.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

class SlideshowTest : public testing::Test {
protected:
    SlideshowTest()
        : Show({ [this](const QString& path) { Asked << path; }, [this](const QString& path) { Shown << path; } }, Clock)
    {
    }
    // Answers the last preparation asked for.
    void Ready(const QString& reason = {}) { Show.Prepared(Asked.last(), reason); }

    const QStringList Files { "/p/a.jpg", "/p/b.jpg", "/p/c.jpg", "/p/d.jpg" };
    TManualClock Clock;
    QStringList Asked;
    QStringList Shown;
    TSlideshow Show;
};

} // namespace

TEST_F(SlideshowTest, ShowsTheFilesInOrderAtTheIntervalEachPreparedBeforeItsTurn)
{
    Show.Start(Files, 1, { 5, true, false }, 0);
    EXPECT_EQ(Asked, QStringList({ "/p/c.jpg" })) << "the next is prepared at once";
    EXPECT_EQ(Clock.Remaining(), 5000);
    Ready();
    Clock.Advance(4999);
    EXPECT_TRUE(Shown.isEmpty());
    Clock.Advance(1);
    EXPECT_EQ(Shown, QStringList({ "/p/c.jpg" }));
    EXPECT_EQ(Asked.last(), "/p/d.jpg");
    Ready();
    Clock.Advance(5000);
    Ready();
    Clock.Advance(5000);
    EXPECT_EQ(Shown, QStringList({ "/p/c.jpg", "/p/d.jpg", "/p/a.jpg" })) << "looping";

    // A preparation later than the interval: the change comes with it, and the next interval
    // starts from there.
    Clock.Advance(5000);
    EXPECT_EQ(Shown.size(), 3);
    Ready();
    EXPECT_EQ(Shown.last(), "/p/b.jpg");
    EXPECT_EQ(Clock.Remaining(), 5000);

    // Prepared for a view that has changed since: prepared again, and its turn waits for that.
    Ready();
    Show.PrepareAgain();
    EXPECT_EQ(Asked.mid(Asked.size() - 2), QStringList({ "/p/c.jpg", "/p/c.jpg" }));
    Clock.Advance(5000);
    EXPECT_EQ(Shown.last(), "/p/b.jpg");
    Ready();
    EXPECT_EQ(Shown.last(), "/p/c.jpg");
}

TEST_F(SlideshowTest, FilesThatFailAreSkippedWithTheirReason)
{
    QSignalSpy ended(&Show, &TSlideshow::Ended);
    Show.Start(Files, 0, { 4, false, false }, 0);
    Ready(QStringLiteral("Not a JPEG file"));
    EXPECT_EQ(Asked, QStringList({ "/p/b.jpg", "/p/c.jpg" }));
    Ready();
    Clock.Advance(4000);
    EXPECT_EQ(Shown, QStringList({ "/p/c.jpg" }));
    Ready(QStringLiteral("Premature end of JPEG file"));
    EXPECT_EQ(Show.Skipped(), QStringList({ "b.jpg: Not a JPEG file", "d.jpg: Premature end of JPEG file" }));
    EXPECT_TRUE(Show.Upcoming().isEmpty());
    EXPECT_EQ(ended.count(), 0) << "the last picture has its whole turn";
    Clock.Advance(4000);
    EXPECT_EQ(ended.count(), 1) << "without looping, the show ends after the last";
    EXPECT_FALSE(Show.IsRunning());

    // When every other file fails while looping, the show ends once the turn has passed.
    Asked.clear();
    Show.Start(Files, 0, { 4, true, false }, 0);
    for (int i = 0; i < 3; ++i)
        Ready(QStringLiteral("broken"));
    Clock.Advance(4000);
    EXPECT_EQ(ended.count(), 2);
}

TEST_F(SlideshowTest, PauseStepAndStopWhereItStands)
{
    QSignalSpy ended(&Show, &TSlideshow::Ended);
    Show.Start(Files, 0, { 3, true, false }, 0);
    Ready();
    Show.SetPaused(true);
    Clock.Advance(60000);
    EXPECT_TRUE(Shown.isEmpty()) << "paused";
    Show.Step(1);
    EXPECT_EQ(Shown, QStringList({ "/p/b.jpg" })) << "stepping while paused";
    EXPECT_FALSE(Clock.Running());
    Show.SetPaused(false);
    EXPECT_EQ(Clock.Remaining(), 3000) << "resumed with a whole interval";
    Show.Step(-1);
    EXPECT_EQ(Shown.last(), "/p/a.jpg");
    Show.Step(-1);
    EXPECT_EQ(Shown.last(), "/p/d.jpg") << "back past the first while looping";
    EXPECT_EQ(Asked.last(), "/p/a.jpg");
    // Right before the next is ready: it comes as soon as it is.
    Show.Step(1);
    EXPECT_EQ(Shown.last(), "/p/d.jpg");
    Ready();
    EXPECT_EQ(Shown.last(), "/p/a.jpg");
    Show.Stop();
    EXPECT_EQ(ended.count(), 1);
    EXPECT_EQ(Show.Current(), "/p/a.jpg");
    Clock.Advance(60000);
    Ready();
    EXPECT_EQ(Shown.last(), "/p/a.jpg") << "nothing moves after the end";
}

TEST_F(SlideshowTest, ShuffledOrderBeginsWithTheShownPictureAndFollowsTheSeed)
{
    Show.Start(Files, 2, { 1, true, true }, 7);
    const QStringList first = Show.Order();
    EXPECT_EQ(first.first(), "/p/c.jpg");
    QStringList sorted = first;
    sorted.sort();
    EXPECT_EQ(sorted, Files);
    Show.Start(Files, 2, { 1, true, true }, 7);
    EXPECT_EQ(Show.Order(), first);
    bool another = false;
    for (quint32 seed = 8; seed < 20 && !another; ++seed) {
        Show.Start(Files, 2, { 1, true, true }, seed);
        another = Show.Order() != first;
    }
    EXPECT_TRUE(another);
}
