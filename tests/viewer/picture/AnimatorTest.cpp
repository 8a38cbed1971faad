// SPDX-License-Identifier: GPL-2.0-or-later
// The animation player on GIF files made here, with a clock of the test's own: frames in their
// order and for their delays, as often as the file says; pausing, playing again, and a frame that
// cannot be read.

#include "FormatFixtures.h"
#include "QtImages.h"
#include "color/ColorManagement.h"
#include "picture/Animator.h"
#include "ViewerFixtures.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// Three frames of one colour each, red for 20 cs, green for 0 (as fast as can be), blue for 50,
// played `plays` times.
QString ThreeFrames(const QString& name, int plays)
{
    const QString path = FixtureFolder() + u'/' + name;
    WriteText(path, SolidGif({ 16, 8 }, { Qt::red, Qt::green, Qt::blue }, { 20, 0, 50 }, plays));
    return path;
}

class AnimatorTest : public testing::Test {
protected:
    void Start(const QString& file)
    {
        ASSERT_FALSE(file.isEmpty());
        TGifImage gif;
        gif.ReadFromFile(file);
        Animator = std::make_unique<TAnimator>(gif.NewFrameReader(), gif.Info(), TPictureMetadata {}, TDisplayOptions {}, Colors,
            [this](int milliseconds, std::function<void()> done) {
                Delays.append(milliseconds);
                Pending = std::move(done);
            });
        ASSERT_TRUE(WaitFor([this] { return !Animator->Image().isNull(); }));
    }
    // The delay runs out; the frame after shows, at once when it is ready.
    void TimePasses()
    {
        ASSERT_TRUE(Pending) << "no delay running";
        std::function<void()> done = std::exchange(Pending, nullptr);
        const int shown = Animator->Frame();
        done();
        WaitFor([&] { return Animator->Frame() != shown || !Animator->Playing(); });
    }
    QRgb Colour() const { return Animator->Image().pixel(4, 4) | 0xff000000u; }

    TColorManager Colors;
    std::unique_ptr<TAnimator> Animator;
    QList<int> Delays;
    std::function<void()> Pending;
};

} // namespace

TEST_F(AnimatorTest, PlaysEachFrameForItsDelayAsOftenAsTheFileSays)
{
    Start(ThreeFrames("twice.gif", 2));
    const QRgb red = qRgb(255, 0, 0), green = qRgb(0, 255, 0), blue = qRgb(0, 0, 255);
    QList<int> frames { Animator->Frame() };
    QList<QRgb> colours { Colour() };
    for (;;) {
        TimePasses();
        if (!Animator->Playing())
            break;
        frames << Animator->Frame();
        colours << Colour();
    }
    EXPECT_EQ(frames, QList<int>({ 0, 1, 2, 0, 1, 2 }));
    EXPECT_EQ(colours, QList<QRgb>({ red, green, blue, red, green, blue }));
    EXPECT_EQ(Delays, QList<int>({ 200, 100, 500, 200, 100, 500 })) << "no delay is shorter than 100 ms";
    EXPECT_EQ(Animator->Frame(), 2) << "played out, the last frame stays";
    EXPECT_FALSE(Pending);

    // Played again: from the first frame.
    Animator->SetPlaying(true);
    ASSERT_TRUE(WaitFor([this] { return Animator->Frame() == 0; }));
    EXPECT_TRUE(Animator->Playing());
}

TEST_F(AnimatorTest, PausesAndGoesOnWhereItWas)
{
    Start(ThreeFrames("forever.gif", 0));
    TimePasses();
    ASSERT_EQ(Animator->Frame(), 1);
    QSignalSpy changed(Animator.get(), &TAnimator::Changed);
    Animator->SetPlaying(false);
    EXPECT_FALSE(Animator->Playing());
    // A delay that ran out after the pause changes nothing.
    Pending();
    QCoreApplication::processEvents();
    EXPECT_EQ(Animator->Frame(), 1);
    Animator->SetPlaying(true);
    EXPECT_EQ(Delays.last(), 100) << "the frame shown gets its whole delay again";
    for (int i = 0; i < 7; ++i)
        TimePasses();
    EXPECT_EQ(Animator->Frame(), 2) << "a file that loops for ever goes round";
    EXPECT_TRUE(Animator->Playing());
    EXPECT_GT(changed.count(), 0);
}

TEST_F(AnimatorTest, AFrameThatCannotBeReadStopsItWithTheReason)
{
    const QByteArray whole = FixtureBytes(ThreeFrames("whole.gif", 0));
    const QString cut = FixtureFolder() + QStringLiteral("/cut.gif");
    // The file ends after the last frame's image descriptor (10 bytes): the first two read.
    const qsizetype last = whole.lastIndexOf(QByteArray(",\0\0\0\0", 5));
    ASSERT_GT(last, 0);
    WriteText(cut, whole.left(last + 10));
    Start(cut);
    TimePasses();
    EXPECT_EQ(Animator->Frame(), 1);
    TimePasses();
    EXPECT_FALSE(Animator->Playing());
    EXPECT_EQ(Animator->Frame(), 1);
    EXPECT_EQ(Animator->Error(), "GIF image is not valid");
}
