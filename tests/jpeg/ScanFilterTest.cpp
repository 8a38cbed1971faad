// SPDX-License-Identifier: GPL-2.0-or-later
// A progressive JPEG without the scans a decode at 1/8 does not read decodes to the same pixels,
// and a file whose scans cannot be told apart is refused, never read past its end.

#include "JPEGImage.h"
#include "JpegFixtures.h"
#include "ScanFilter.h"
#include "TestSetup.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

QImage DecodedAtOneEighth(const QByteArray& bytes, bool smoothing)
{
    const auto stream = StreamOf(bytes);
    TJPEGImage jpeg;
    jpeg.ReadFromStream(*stream);
    jpeg.SetScale(ScaleEighth);
    jpeg.SetBlockSmoothing(smoothing);
    EXPECT_EQ(jpeg.DecodeWarnings().Count, 0);
    return jpeg.DecodedBitmap()->Image();
}

std::optional<QByteArray> Filtered(const QByteArray& bytes)
{
    return WithoutScansUnreadAtOneEighth(bytes.constData(), size_t(bytes.size()));
}

} // namespace

TEST(ScanFilter, LeavesOutTheFullResolutionAcScansAndDecodesToTheSamePixels)
{
    const QImage picture = TestPicture(517, 389);
    const struct {
        const char* Case;
        QStringList Args;
    } cases[] = {
        { "4:2:0", { "-progressive", "-sample", "2x2" } },
        { "4:2:2", { "-progressive", "-sample", "2x1" } },
        { "4:4:4", { "-progressive", "-sample", "1x1" } },
        { "gray", { "-progressive", "-grayscale" } },
        { "restart intervals", { "-progressive", "-restart", "1" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        const QByteArray jpeg = Cjpeg(picture, c.Args);
        const std::optional<QByteArray> fewer = Filtered(jpeg);
        ASSERT_TRUE(fewer.has_value());
        EXPECT_LT(fewer->size(), jpeg.size() * 3 / 4) << "the luminance's AC scans are most of the file";
        const QImage whole = DecodedAtOneEighth(jpeg, true);
        EXPECT_EQ(whole.size(), QSize(65, 49));
        EXPECT_EQ(DecodedAtOneEighth(*fewer, false), whole);
    }
}

TEST(ScanFilter, PhotosDecodeToTheSamePixels)
{
    const QString photos = SharedFolder(QStringLiteral("photos"));
    if (photos.isEmpty())
        GTEST_SKIP() << "no shared photos";
    for (const char* name : { "cups-2560x1600-progressive-422.jpg", "flow-5120x2880-progressive.jpg" }) {
        SCOPED_TRACE(name);
        const QByteArray jpeg = FileBytes(QDir(photos).filePath(QLatin1String(name)));
        const std::optional<QByteArray> fewer = Filtered(jpeg);
        ASSERT_TRUE(fewer.has_value());
        EXPECT_EQ(DecodedAtOneEighth(*fewer, false), DecodedAtOneEighth(jpeg, true));
    }
}

TEST(ScanFilter, RefusesWhatItCannotFollowWithoutReadingPastTheEnd)
{
    const QImage picture = TestPicture(64, 48);
    const QByteArray progressive = Cjpeg(picture, { "-progressive" });
    EXPECT_FALSE(Filtered(Cjpeg(picture)).has_value()) << "baseline: one scan of every coefficient";
    EXPECT_FALSE(Filtered(Cjpeg(picture, { "-progressive", "-arithmetic" })).has_value()) << "arithmetic coding";
    EXPECT_FALSE(Filtered(QByteArray("not a JPEG at all")).has_value());
    // Every part of the file, cut anywhere before its end marker (the sanitizers see any read
    // beyond the bytes given, which are copied to a block of their own size).
    for (qsizetype size = 0; size < progressive.size() - 1; ++size) {
        const QByteArray cut(progressive.constData(), size);
        EXPECT_FALSE(Filtered(cut).has_value()) << size;
    }
    // A segment that claims more bytes than there are.
    QByteArray longSegment = progressive;
    const qsizetype frame = longSegment.indexOf("\xff\xc2");
    ASSERT_GT(frame, 0);
    longSegment[frame + 2] = char(0x7f);
    EXPECT_FALSE(Filtered(longSegment).has_value());
}
