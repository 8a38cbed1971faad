// SPDX-License-Identifier: GPL-2.0-or-later
// Camera RAW files in the shown picture's model, with the real decode service and LibRaw: the
// embedded preview decoded at the scale the view needs and turned by the RAW's orientation, the
// development when the view needs more or the user asks for it, the preview staying meanwhile and
// after a cancel, the half-size development first for a file without a preview, and the setting
// that always develops.

#include "DngWriter.h"
#include "JpegFixtures.h"
#include "ViewerFixtures.h"
#include "color/Orientation.h"
#include "picture/ShownPicture.h"
#include "window/StatusLine.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The sensor's picture is 256 x 192 as stored, turned a quarter clockwise to show (192 x 256);
// its preview is a quarter of that across (64 x 48), in Adobe RGB.
const QSize Sensor(256, 192);
const QSize PreviewStored(64, 48);
constexpr int TurnedRight = 6;

QByteArray AdobeProfile() { return FileBytes(QStringLiteral("/usr/share/color/icc/compatibleWithAdobeRGB1998.icc")); }

class RawKindTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Folder.isValid());
        TDngFile file;
        file.RawSize = Sensor;
        file.Orientation = TurnedRight;
        const QByteArray profile = AdobeProfile();
        ASSERT_FALSE(profile.isEmpty()) << "package icc-profiles-free";
        file.Preview = WithSegments(CameraJpeg(QuarterPicture(PreviewStored)), { IccChunk(1, 1, profile) });
        Write("preview.dng", DngBytes(file));
        file.Preview.clear();
        Write("bare.dng", DngBytes(file));
        Shown.SetDecodeService(&Service);
        Shown.Picture().OnProgress = [this](TObject*, TProgressStage stage, uint8_t, bool, const TRect&, const QString&) {
            ++Stages[stage];
        };
        QObject::connect(&Shown, &TShownPicture::Changed, [this] {
            if (!Shown.DecodedSize().isEmpty() && (Seen.isEmpty() || Seen.back().first != Shown.DecodedSize()))
                Seen.append({ Shown.DecodedSize(), !Shown.StandInSize().isEmpty() });
        });
    }
    void TearDown() override { WaitFor([this] { return Service.IsIdle(); }); }
    void Write(const char* name, const QByteArray& bytes)
    {
        QFile out(Folder.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }
    void Show(const char* name, const TViewGeometry& view)
    {
        Shown.SetView(view);
        Seen.clear();
        Shown.Load(Folder.filePath(QString::fromLatin1(name)));
        Settle();
    }
    void Settle()
    {
        ASSERT_TRUE(WaitFor([this] { return Service.IsIdle() && Shown.IsReady(); }));
        QCoreApplication::processEvents();
    }
    static TViewGeometry Fitted(QSize area)
    {
        TViewGeometry view;
        view.Mode = vmFit;
        view.Area = area;
        return view;
    }
    // Keeps the service's worker busy for a while, so that what is asked next waits in its queue.
    void Occupy() { Service.Reduce(QImage(6000, 6000, QImage::Format_RGB32), QSize(8, 8), [](const QImage&) {}); }

    QTemporaryDir Folder;
    TDecodeService Service { 1 }; // one worker, which Occupy keeps busy
    TShownPicture Shown;
    int Stages[3] = {};
    QList<std::pair<QSize, bool>> Seen; // the decoded sizes shown in turn, and whether each was the preview
};

} // namespace

TEST_F(RawKindTest, ShowsThePreviewAtTheScaleTheViewNeedsAndDevelopsPastIt)
{
    const struct {
        const char* Name;
        TViewGeometry View;
        QSize Decoded;  // upright
        bool Preview;   // shown from the preview (else developed)
    } cases[] = {
        // A quarter of the preview's size covers 12 x 16: its DCT scale of 2/8.
        { "fitted small", Fitted({ 12, 16 }), { 12, 16 }, true },
        { "fitted to the preview", Fitted({ 48, 64 }), { 48, 64 }, true },
        // Twice the preview's size: the half-size development covers it.
        { "fitted to half", Fitted({ 96, 128 }), { 96, 128 }, false },
        { "actual size", TViewGeometry {}, { 192, 256 }, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Show("preview.dng", c.View);
        EXPECT_EQ(Shown.State(), TPictureState::Shown);
        EXPECT_EQ(Shown.FullSize(), QSize(192, 256));
        EXPECT_EQ(Shown.DecodedSize(), c.Decoded);
        EXPECT_EQ(Shown.StandInSize(), c.Preview ? QSize(48, 64) : QSize());
        EXPECT_EQ(Shown.ProfileName().isEmpty(), !c.Preview) << "the preview's own profile; a development is sRGB";
        ASSERT_FALSE(Seen.isEmpty());
        EXPECT_TRUE(Seen.front().second) << "the preview is shown first";
        const TStatusInfo status = PictureStatus(Shown);
        EXPECT_EQ(status.PreviewSize, Shown.StandInSize());
    }
}

TEST_F(RawKindTest, ThePreviewStandsAsTheRawSays)
{
    Show("preview.dng", Fitted({ 48, 64 }));
    const QImage shown = Shown.Drawing().Image;
    ASSERT_EQ(shown.size(), QSize(48, 64));
    const QImage expected = OrientedImage(QuarterPicture(PreviewStored), OrientationOf(TurnedRight));
    // The quarters' strongest channel: the profile's conversion moves the colours, not the quarters.
    const auto strongest = [](QRgb c) {
        const int r = qRed(c), g = qGreen(c), b = qBlue(c);
        return r > 180 && g > 180 && b > 180 ? 3 : r >= g && r >= b ? 0 : g >= b ? 1 : 2;
    };
    for (const QPoint at : { QPoint(12, 16), QPoint(36, 16), QPoint(12, 48), QPoint(36, 48) }) {
        SCOPED_TRACE(at.x() * 100 + at.y());
        EXPECT_EQ(strongest(shown.pixel(at)), strongest(expected.pixel(at)));
    }
}

TEST_F(RawKindTest, DevelopingKeepsThePreviewUntilDoneAndACancelKeepsIt)
{
    Show("preview.dng", Fitted({ 48, 64 }));
    ASSERT_TRUE(Shown.CanDevelop());
    const int starts = Stages[prStarting];

    // Cancelled while it waits for the worker: the preview stays, and nothing more is asked for.
    Occupy();
    Shown.Develop();
    ASSERT_TRUE(WaitFor([this] { return Shown.State() == TPictureState::Decoding; }));
    EXPECT_EQ(Shown.StandInSize(), QSize(48, 64)) << "the preview stays while the development runs";
    EXPECT_FALSE(Shown.Drawing().Image.isNull());
    Shown.Cancel();
    Settle();
    EXPECT_EQ(Shown.State(), TPictureState::Shown);
    EXPECT_EQ(Shown.StandInSize(), QSize(48, 64));
    EXPECT_FALSE(Shown.Drawing().Image.isNull());
    EXPECT_TRUE(Shown.CanDevelop());
    EXPECT_TRUE(Shown.Error().isEmpty());
    // Shown anew for other display options, it still waits to be asked.
    TDisplayOptions display = Shown.DisplayOptions();
    display.ColorManagement = false;
    Shown.SetDisplayOptions(display);
    Settle();
    EXPECT_EQ(Shown.StandInSize(), QSize(48, 64));
    EXPECT_EQ(Shown.ProfileName(), QString()) << "the new options hold";

    Shown.Develop();
    Settle();
    EXPECT_EQ(Shown.StandInSize(), QSize());
    EXPECT_EQ(Shown.DecodedSize(), QSize(96, 128)) << "the half-size development covers the view";
    EXPECT_FALSE(Shown.CanDevelop());
    EXPECT_GT(Stages[prStarting], starts);
    EXPECT_EQ(Stages[prStarting], Stages[prEnding]) << "every start the caption saw ended";
    EXPECT_GT(Stages[prRunning], 0) << "the development's progress reaches the caption";

    // Shown again, the development comes from the cache.
    const int decodes = Stages[prStarting];
    Show("preview.dng", Fitted({ 96, 128 }));
    EXPECT_EQ(Shown.DecodedSize(), QSize(96, 128));
    EXPECT_EQ(Stages[prStarting], decodes);
}

TEST_F(RawKindTest, AFileWithoutAPreviewIsDevelopedAtHalfSizeFirst)
{
    Show("bare.dng", TViewGeometry {});
    EXPECT_EQ(Shown.State(), TPictureState::Shown);
    EXPECT_EQ(Shown.StandInSize(), QSize());
    const QList<std::pair<QSize, bool>> expected { { QSize(96, 128), false }, { QSize(192, 256), false } };
    EXPECT_EQ(Seen, expected);
    EXPECT_FALSE(Shown.CanDevelop());
}

TEST_F(RawKindTest, TheSettingDevelopsEveryRawAfterItsPreview)
{
    Shown.SetAlwaysDevelop(true);
    Show("preview.dng", Fitted({ 48, 64 }));
    EXPECT_EQ(Shown.StandInSize(), QSize());
    EXPECT_EQ(Shown.DecodedSize(), QSize(96, 128));
    ASSERT_FALSE(Seen.isEmpty());
    EXPECT_TRUE(Seen.front().second) << "the preview is shown first";
    EXPECT_FALSE(Shown.CanDevelop());

    // Turned on while a preview is shown, it develops that one too.
    Shown.SetAlwaysDevelop(false);
    Show("preview.dng", Fitted({ 12, 16 }));
    EXPECT_EQ(Shown.StandInSize(), QSize(48, 64));
    Shown.SetAlwaysDevelop(true);
    Settle();
    EXPECT_EQ(Shown.StandInSize(), QSize());
}
