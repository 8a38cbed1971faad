// SPDX-License-Identifier: GPL-2.0-or-later
// The user's turns of a picture: what a save writes into the file for each kind of picture and
// turn, that a save which fails anywhere leaves the file as it was, and that the history takes
// back turns and saves.

#include "files/PictureEditor.h"
#include "Bitmap.h"
#include "DngWriter.h"
#include "RawImage.h"
#include "Streams.h"
#include "color/Orientation.h"
#include "Exceptions.h"
#include "FileFixtures.h"
#include "files/SafeWrite.h"
#include "JpegFixtures.h"
#include "JPEGMetadata.h"
#include "picture/ShownPicture.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// 4:4:4 at quality 100 in flat 8 x 8 blocks: turned coefficients decode to exactly the turned
// pixels, and trimmed ones to exactly the pixels kept.
QByteArray BlockPhoto(int width, int height)
{
    QImage blocks(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            blocks.setPixel(x, y, qRgb(x / 8 * 31 % 256, y / 8 * 43 % 256, (x / 8 * 7 + y / 8 * 19) * 5 % 256));
    return Cjpeg(blocks, { QStringLiteral("-quality"), QStringLiteral("100"), QStringLiteral("-sample"), QStringLiteral("1x1") });
}

// The photo with its EXIF orientation tag set, written in process.
QByteArray Tagged(const QByteArray& jpeg, TOrientation orientation)
{
    return TransformJpeg(jpeg, orientation, TEdgePolicy::TagOnly).Jpeg;
}

TOrientation TagOf(const QByteArray& jpeg)
{
    return OrientationOf(ReadPictureMetadata(reinterpret_cast<const uint8_t*>(jpeg.constData()), size_t(jpeg.size())).Orientation);
}

QImage Stored(const QByteArray& jpeg)
{
    const DecodedBmp bmp = Djpeg(jpeg, {});
    QImage image(bmp.Width, bmp.Height, QImage::Format_RGB32);
    for (int y = 0; y < bmp.Height; ++y)
        for (int x = 0; x < bmp.Width; ++x) {
            const auto* p = reinterpret_cast<const uchar*>(bmp.Rows[y].constData()) + 3 * x;
            image.setPixel(x, y, qRgb(p[2], p[1], p[0]));
        }
    return image;
}

// What a viewer that honours the EXIF orientation shows of the file.
QImage Shows(const QByteArray& jpeg) { return OrientedImage(Stored(jpeg), TagOf(jpeg)); }

} // namespace

TEST(PictureEditor, ATurnIsWrittenWithoutLossAsFarAsTheBlocksAllow)
{
    const QByteArray whole = BlockPhoto(64, 48);
    const QByteArray partial = BlockPhoto(61, 45); // neither side whole blocks
    const struct {
        const char* Name;
        QByteArray Photo;
        TOrientation Tag;  // the file's orientation now
        TOrientation Turn; // the user's turn of what it shows
        bool Pixels;       // the orientation is to be carried into the pixels
        TEdgePolicy Policy;
        TOrientation TagAfter;
        bool PixelsKept;   // the stored pixels are those of before
    } cases[] = {
        { "whole blocks turn", whole, orNormal, orRotate90, false, TEdgePolicy::TagOnly, orNormal, false },
        { "whole blocks, tagged", whole, orRotate90, orRotate90, false, TEdgePolicy::TagOnly, orNormal, false },
        { "whole blocks, orientation applied", whole, orRotate270, orNormal, true, TEdgePolicy::Perfect, orNormal, false },
        { "partial blocks, the tag alone", partial, orNormal, orRotate90, false, TEdgePolicy::TagOnly, orRotate90, true },
        { "partial blocks, a mirror by the tag", partial, orNormal, orMirrorHorizontal, false, TEdgePolicy::TagOnly,
            orMirrorHorizontal, true },
        { "partial blocks, transposed whole", partial, orNormal, orTranspose, false, TEdgePolicy::TagOnly, orNormal, false },
        { "partial blocks turned back upright", partial, orRotate90, orRotate270, false, TEdgePolicy::TagOnly, orNormal, true },
        { "partial blocks trimmed", partial, orRotate90, orNormal, true, TEdgePolicy::Trim, orNormal, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QByteArray photo = c.Tag == orNormal ? c.Photo : Tagged(c.Photo, c.Tag);
        const TOrientation target = TOrientation(c.Tag).Then(c.Turn);
        const TLosslessResult result = TurnedJpeg(photo, c.Tag, target, c.Pixels, c.Policy);
        ASSERT_TRUE(result.Done());
        EXPECT_EQ(TagOf(result.Jpeg), c.TagAfter);
        if (c.PixelsKept) {
            EXPECT_EQ(Stored(result.Jpeg), Stored(photo));
            EXPECT_EQ(Shows(result.Jpeg), OrientedImage(Stored(photo), target));
        } else {
            // Trimming keeps the whole blocks at the top and left of the stored picture.
            const QImage stored = Stored(photo);
            const QImage kept = stored.copy(0, 0, stored.width() - result.Loss.Columns, stored.height() - result.Loss.Rows);
            EXPECT_EQ(Shows(result.Jpeg), OrientedImage(kept, target));
        }
    }

    // Pixels that must carry the turn refuse to lose their edges unless trimming is asked for.
    const QByteArray tagged = Tagged(partial, orRotate90);
    const TLosslessResult refused = TurnedJpeg(tagged, orRotate90, orRotate90, true, TEdgePolicy::TagOnly);
    EXPECT_FALSE(refused.Done());
    EXPECT_EQ(refused.Loss, TrimLoss(tagged, orRotate90));
    EXPECT_NE(refused.Loss, TEdgeLoss());
    // Nothing to change: the bytes as they were.
    EXPECT_EQ(TurnedJpeg(whole, orNormal, orNormal, false, TEdgePolicy::TagOnly).Jpeg, whole);
}

class PictureEditorTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Folder.isValid());
        Original = Tagged(BlockPhoto(64, 48), orRotate90);
        WriteFile(Path, Original);
        Shown.Load(Path);
    }

    QTemporaryDir Folder;
    const QString Path = Folder.filePath(QStringLiteral("photo.jpg"));
    QByteArray Original;
    TShownPicture Shown;
    TPictureEditor Editor { Shown };
};

TEST_F(PictureEditorTest, TurnsShowAtOnceAndTheHistoryTakesBackTurnsAndSaves)
{
    EXPECT_FALSE(Editor.IsModified());
    EXPECT_EQ(Shown.FullSize(), QSize(48, 64)) << "upright by its tag";
    Editor.Turn(orRotate90);
    Editor.Turn(orRotate90);
    Editor.Turn(orRotate270);
    EXPECT_EQ(Shown.FullSize(), QSize(64, 48)) << "shown turned, before any save";
    EXPECT_EQ(Shown.Orientation(), orRotate180);
    EXPECT_TRUE(Editor.IsModified());
    EXPECT_EQ(ReadAll(Path), Original) << "the file changes when saved";

    Editor.Save();
    EXPECT_FALSE(Editor.IsModified());
    const QByteArray saved = ReadAll(Path);
    EXPECT_EQ(TagOf(saved), orNormal);
    EXPECT_EQ(Shows(saved), OrientedImage(Stored(Original), orRotate180));
    EXPECT_EQ(Shown.FullSize(), QSize(64, 48)) << "the saved file is shown";
    EXPECT_EQ(Shown.Turn(), orNormal);

    // Back over the save: the file's old bytes, and the turns of before the last one.
    Editor.Undo();
    EXPECT_EQ(ReadAll(Path), Original);
    EXPECT_EQ(Shown.Orientation(), TOrientation(orRotate90).Then(orRotate180));
    EXPECT_TRUE(Editor.IsModified());
    Editor.Undo();
    Editor.Undo();
    EXPECT_FALSE(Editor.IsModified());
    EXPECT_FALSE(Editor.CanUndo());

    // A command on files stays in the history when another picture is shown; turns do not.
    bool undone = false;
    Editor.Record(QStringLiteral("a command"), [&] { undone = true; });
    Editor.Turn(orMirrorHorizontal);
    const QString other = Folder.filePath(QStringLiteral("other.jpg"));
    WriteFile(other, BlockPhoto(16, 16));
    Shown.Load(other);
    EXPECT_FALSE(Editor.IsModified());
    ASSERT_TRUE(Editor.CanUndo());
    EXPECT_EQ(Editor.UndoText(), QStringLiteral("a command"));
    Editor.Undo();
    EXPECT_TRUE(undone);
    EXPECT_FALSE(Editor.CanUndo());
}

TEST_F(PictureEditorTest, ASaveThatFailsLeavesTheFileAndTheChange)
{
    for (const TWriteStep step : { TWriteStep::CreateTemporary, TWriteStep::Write, TWriteStep::SetAttributes, TWriteStep::Flush,
             TWriteStep::Close, TWriteStep::Rename }) {
        SCOPED_TRACE(int(step));
        Editor.Turn(orRotate90);
        const TWriteFaultGuard full(step, ENOSPC);
        try {
            Editor.Save();
            ADD_FAILURE() << "the save did not fail";
        } catch (const EFileError& e) {
            EXPECT_TRUE(e.Message().contains(QLatin1String("the disk is full"))) << e.what();
        }
        EXPECT_EQ(ReadAll(Path), Original);
        EXPECT_EQ(Entries(Folder.path()), QStringList { QStringLiteral("photo.jpg") }) << "no temporary file left";
        EXPECT_TRUE(Editor.IsModified()) << "the change is still there to be saved";
        Editor.Discard();
    }

    // Another program wrote the file since it was shown: neither the save nor taking back a save
    // writes over that.
    Editor.Turn(orRotate90);
    Editor.Save();
    const QByteArray theirs = Tagged(BlockPhoto(32, 32), orRotate180);
    WriteFile(Path, theirs);
    EXPECT_THROW(Editor.Undo(), EFileChanged);
    EXPECT_EQ(ReadAll(Path), theirs);
    EXPECT_TRUE(Editor.CanUndo()) << "still there to be taken back";
    Shown.Load(Path);
    Editor.Turn(orRotate90);
    WriteFile(Path, Original);
    EXPECT_THROW(Editor.Save(), EFileChanged);
    EXPECT_EQ(ReadAll(Path), Original);
}

TEST_F(PictureEditorTest, BitmapsAreSavedWithTheirPixelsTurnedOthersNot)
{
    QImage picture(5, 3, QImage::Format_RGB888);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            picture.setPixelColor(x, y, QColor(x * 50, y * 80, 7));
    const QString bmp = Folder.filePath(QStringLiteral("picture.bmp"));
    ASSERT_TRUE(picture.save(bmp, "BMP"));
    Shown.Load(bmp);
    ASSERT_TRUE(Editor.CanTurn());
    Editor.Turn(orRotate270);
    EXPECT_TRUE(Editor.CanSave());
    EXPECT_FALSE(Editor.EdgeLoss().has_value());
    Editor.Save();
    EXPECT_EQ(QImage(bmp).convertToFormat(QImage::Format_RGB888), OrientedImage(picture, orRotate270));

    // Transparent pixels would be lost in the bitmap file: only Save As can keep them.
    QImage clear(4, 4, QImage::Format_ARGB32);
    clear.fill(QColor(10, 20, 30, 40));
    const QString alpha = Folder.filePath(QStringLiteral("alpha.bmp"));
    ASSERT_TRUE(clear.save(alpha, "BMP"));
    Shown.Load(alpha);
    if (Shown.Graphic() && RasterImageOf(*Shown.Graphic()).hasAlphaChannel()) {
        Editor.Turn(orRotate90);
        EXPECT_FALSE(Editor.CanSave());
    }
}

// Save As is given the picture in all its levels: a gray JPEG in the 256 grays djpeg decodes, not
// the 236 of the window's palette with their dithering; a colour one as djpeg decodes it too. In
// every display mode, turned as shown.
TEST_F(PictureEditorTest, TheWholePictureIsTheExactDecodeAsDjpegMakesIt)
{
    QImage ramp(256, 16, QImage::Format_RGB32);
    for (int y = 0; y < ramp.height(); ++y)
        for (int x = 0; x < ramp.width(); ++x)
            ramp.setPixel(x, y, qRgb(x, (x + 64 * y) % 256, 255 - x));
    const struct {
        const char* Name;
        QStringList Options;
    } cases[] = {
        { "gray", { QStringLiteral("-grayscale"), QStringLiteral("-quality"), QStringLiteral("100") } },
        { "colour", { QStringLiteral("-quality"), QStringLiteral("100") } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QByteArray jpeg = Cjpeg(ramp, c.Options);
        const DecodedBmp decoded = Djpeg(jpeg, {});
        QImage exact(decoded.Width, decoded.Height, QImage::Format_RGB32);
        for (int y = 0; y < decoded.Height; ++y)
            for (int x = 0; x < decoded.Width; ++x) {
                const auto* row = reinterpret_cast<const uchar*>(decoded.Rows[y].constData());
                exact.setPixel(x, y, decoded.Bits == 8 ? decoded.Palette[row[x]] : qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]));
            }
        const QString path = Folder.filePath(QStringLiteral("%1.jpg").arg(QLatin1String(c.Name)));
        WriteFile(path, jpeg);
        for (const TJPEGPixelFormat format : { Format24Bit, Format8Bit }) {
            SCOPED_TRACE(format == Format8Bit ? "shown in 8 bits" : "shown in 24 bits");
            Shown.Load(path);
            Shown.Jpeg()->SetPixelFormat(format);
            Editor.Turn(orRotate90);
            EXPECT_EQ(Editor.WholePicture().convertToFormat(QImage::Format_RGB32), OrientedImage(exact, orRotate90));
        }
    }
}

// The grid turns files as they stand: at once, losslessly, and back from what it kept.
TEST_F(PictureEditorTest, FilesTurnedInPlaceAreWrittenBackWhole)
{
    const QString partial = Folder.filePath(QStringLiteral("partial.jpg"));
    const QByteArray before = BlockPhoto(61, 45);
    WriteFile(partial, before);
    const TFileBackup backup = TurnFile(partial, orRotate90);
    EXPECT_EQ(backup.Bytes, before);
    EXPECT_EQ(TagOf(ReadAll(partial)), orRotate90) << "the tag, since the blocks cannot move whole";
    EXPECT_EQ(Stored(ReadAll(partial)), Stored(before));
    RestoreFile(backup);
    EXPECT_EQ(ReadAll(partial), before);

    const QString text = Folder.filePath(QStringLiteral("notes.txt"));
    WriteFile(text, "words");
    EXPECT_THROW(TurnFile(text, orRotate90), EInvalidGraphicOperation);
    EXPECT_EQ(ReadAll(text), "words");
}

// Crops, lossless on the JPEG's block grid, composed with turns before and after them: what is
// shown at once is what the save writes, and the history takes each step back.
TEST_F(PictureEditorTest, CropsComposeWithTurnsAndSaveTheBlocksShown)
{
    struct TStep {
        TOrientation Turn = orNormal; // a turn, or else a crop
        QRect Rect {};
        QRect Snapped {}; // the crop after the lossless snap
    };
    const struct {
        const char* Name;
        std::vector<TStep> Steps;
    } cases[] = {
        { "a crop on the grid", { { .Rect = QRect(8, 16, 24, 32), .Snapped = QRect(8, 16, 24, 32) } } },
        { "a crop snapped up and left", { { .Rect = QRect(13, 21, 20, 30), .Snapped = QRect(8, 16, 25, 35) } } },
        { "a turn, then a crop", { { .Turn = orRotate90 }, { .Rect = QRect(3, 9, 40, 20), .Snapped = QRect(0, 8, 43, 21) } } },
        { "a crop, then a turn", { { .Rect = QRect(8, 16, 24, 32), .Snapped = QRect(8, 16, 24, 32) }, { .Turn = orRotate270 } } },
        { "a mirror, a crop, a turn", { { .Turn = orMirrorHorizontal }, { .Rect = QRect(16, 8, 24, 40), .Snapped = QRect(16, 8, 24, 40) },
                                          { .Turn = orRotate180 } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        QImage expected = Shows(Original);
        for (const TStep& step : c.Steps) {
            if (step.Rect.isNull()) {
                Editor.Turn(step.Turn);
                expected = OrientedImage(expected, step.Turn);
            } else {
                Editor.Crop(step.Rect, true);
                EXPECT_EQ(Shown.Crop(), step.Snapped);
                expected = expected.copy(step.Snapped);
            }
            EXPECT_EQ(Shown.FullSize(), expected.size()) << "shown at once";
        }
        EXPECT_TRUE(Editor.CanSave());
        EXPECT_TRUE(Editor.CropIsLossless());
        Editor.Save();
        const QByteArray saved = ReadAll(Path);
        EXPECT_EQ(TagOf(saved), orNormal);
        EXPECT_EQ(Shows(saved), expected);
        EXPECT_EQ(Shown.FullSize(), expected.size()) << "the saved file is shown";
        EXPECT_FALSE(Editor.IsModified());

        // Back over the save and each step.
        while (Editor.CanUndo())
            Editor.Undo();
        EXPECT_EQ(ReadAll(Path), Original);
        EXPECT_FALSE(Editor.IsModified());
        EXPECT_EQ(Shown.FullSize(), QSize(48, 64));
    }
}

TEST_F(PictureEditorTest, ACropOffTheGridIsOfPixelsAndSavedAsANewFile)
{
    Editor.Crop(QRect(13, 21, 20, 30), false);
    EXPECT_EQ(Shown.Crop(), QRect(13, 21, 20, 30));
    EXPECT_FALSE(Editor.CropIsLossless());
    EXPECT_TRUE(Editor.IsModified());
    EXPECT_FALSE(Editor.CanSave());
    EXPECT_FALSE(Editor.CanKeepCompressed());
    EXPECT_THROW(Editor.ChangedBytes(TEdgePolicy::TagOnly), EInvalidGraphicOperation);
    EXPECT_EQ(Editor.WholePicture().convertToFormat(QImage::Format_RGB32), Shows(Original).copy(13, 21, 20, 30));
    // A rectangle outside the picture keeps nothing, and changes nothing.
    EXPECT_THROW(Editor.Crop(QRect(100, 100, 5, 5), true), EInvalidGraphicOperation);
    EXPECT_EQ(Shown.Crop(), QRect(13, 21, 20, 30));
    Editor.Discard();
    EXPECT_TRUE(Shown.Crop().isNull());
    EXPECT_FALSE(Editor.IsModified());
}

TEST_F(PictureEditorTest, ACropThatFailsToSaveLeavesTheFileAndTheCrop)
{
    Editor.Crop(QRect(8, 8, 16, 16), true);
    for (const TWriteStep step : { TWriteStep::Write, TWriteStep::Flush, TWriteStep::Rename }) {
        SCOPED_TRACE(int(step));
        const TWriteFaultGuard full(step, ENOSPC);
        EXPECT_THROW(Editor.Save(), EFileError);
        EXPECT_EQ(ReadAll(Path), Original);
        EXPECT_EQ(Entries(Folder.path()), QStringList { QStringLiteral("photo.jpg") });
        EXPECT_EQ(Shown.Crop(), QRect(8, 8, 16, 16));
    }
}

TEST_F(PictureEditorTest, ABitmapIsSavedWithItsPixelsCropped)
{
    QImage picture(7, 5, QImage::Format_RGB888);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixelColor(x, y, QColor(x * 30, y * 50, 7));
    const QString bmp = Folder.filePath(QStringLiteral("picture.bmp"));
    ASSERT_TRUE(picture.save(bmp, "BMP"));
    Shown.Load(bmp);
    ASSERT_TRUE(Editor.CanCrop());
    EXPECT_FALSE(Editor.CropGrid().has_value());
    Editor.Turn(orRotate90);
    Editor.Crop(QRect(1, 2, 3, 4), true); // no grid to snap to
    EXPECT_FALSE(Editor.CropIsLossless());
    EXPECT_TRUE(Editor.CanSave());
    Editor.Save();
    EXPECT_EQ(QImage(bmp).convertToFormat(QImage::Format_RGB888), OrientedImage(picture, orRotate90).copy(1, 2, 3, 4));
}

// A RAW is turned by the orientation tag of its container, never its sensor's data.
TEST_F(PictureEditorTest, ARawIsTurnedByItsOrientationTag)
{
    TDngFile dng;
    dng.Preview = CameraJpeg(QuarterPicture(QSize(32, 24)));
    const QByteArray before = DngBytes(dng);
    const auto facts = [](const QByteArray& bytes) {
        TDngImage raw;
        TMemoryStream stream;
        stream.WriteBuffer(bytes.constData(), bytes.size());
        stream.SetPosition(0);
        raw.ReadFromStream(stream);
        return std::pair { raw.Facts().Orientation, raw.Develop(rdFull) };
    };
    const QImage developed = facts(before).second;

    const QString path = Folder.filePath(QStringLiteral("camera.dng"));
    WriteFile(path, before);
    Shown.Load(path);
    ASSERT_TRUE(Editor.CanTurn());
    Editor.Turn(orRotate90);
    ASSERT_TRUE(Editor.CanSave());
    Editor.Save();
    EXPECT_EQ(facts(ReadAll(path)).first, int(orRotate90));
    EXPECT_EQ(facts(ReadAll(path)).second, developed) << "the sensor's data as it was";
    EXPECT_EQ(Shown.Metadata().Orientation, int(orRotate90)) << "shown anew from the saved file";
    Editor.Undo();
    EXPECT_EQ(ReadAll(path), before);

    // The grid's turn of a file, twice, and the last taken back.
    TurnFile(path, orRotate90);
    const QByteArray once = ReadAll(path);
    const TFileBackup second = TurnFile(path, orRotate90);
    EXPECT_EQ(facts(ReadAll(path)).first, int(orRotate180));
    RestoreFile(second);
    EXPECT_EQ(ReadAll(path), once);
}
