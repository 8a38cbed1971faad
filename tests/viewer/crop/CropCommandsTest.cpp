// SPDX-License-Identifier: GPL-2.0-or-later
// The crop in the window: opened by its key over the picture shown, typed into its bar (the x
// field first, Tab to the next, Enter applies, Esc leaves), the lossless snap of a JPEG, the
// picture shown cropped at once, saved by Kaydet and taken back.

#include "crop/CropBar.h"
#include "crop/CropCommands.h"
#include "crop/CropOverlay.h"
#include "files/EditCommands.h"
#include "files/FileFixtures.h"
#include "JPEGImage.h"
#include "picture/ShownPicture.h"
#include "ViewerFixtures.h"
#include "view/ImageWidget.h"
#include "window/Form1.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class CropCommandsTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // 4:2:0: blocks of 16 pixels.
        WriteJpeg(Folder.filePath(QStringLiteral("crop.jpg")), TestPattern(64, 48), TJpegKind::Baseline);
        Form->FileListBox1->Update();
        Select(QStringLiteral("crop.jpg"));
        Path = Folder.filePath(QStringLiteral("crop.jpg"));
        Original = ReadAll(Path);
    }

    TCropOverlay* Overlay() const { return Form->Crop().Overlay(); }
    void Open()
    {
        QTest::keyClick(Form->Image1, Qt::Key_C, Qt::ShiftModifier);
        Settle();
        ASSERT_NE(Overlay(), nullptr) << "Shift+C opens the crop";
    }
    // Types the values into the bar's fields from the x field on, Tab between them.
    void Type(const QStringList& values)
    {
        for (const QString& value : values) {
            QWidget* focus = QApplication::focusWidget();
            ASSERT_NE(focus, nullptr);
            auto* field = qobject_cast<QSpinBox*>(focus) ? qobject_cast<QSpinBox*>(focus) : qobject_cast<QSpinBox*>(focus->parentWidget());
            ASSERT_NE(field, nullptr) << "a field of the bar has the focus";
            field->selectAll();
            QTest::keyClicks(focus, value);
            QTest::keyClick(focus, Qt::Key_Tab);
        }
    }

    QString Path;
    QByteArray Original;
};

} // namespace

TEST_F(CropCommandsTest, ACropTypedIsSnappedShownAtOnceSavedAndTakenBack)
{
    Open();
    EXPECT_TRUE(Overlay()->Bar().Field(0).hasFocus()) << "the x field has the focus";
    EXPECT_EQ(Overlay()->Frame().Rect(), QRect(0, 0, 64, 48)) << "the whole picture at first";
    Type({ QStringLiteral("21"), QStringLiteral("19") });
    // The left and top edges on the blocks of 16, the right and bottom edges where they were:
    // the bar shows what will be cut.
    EXPECT_EQ(Overlay()->Frame().Rect(), QRect(16, 16, 48, 32));
    EXPECT_EQ(Overlay()->Bar().Field(0).value(), 16);
    EXPECT_EQ(Overlay()->Bar().Field(2).value(), 48);
    Type({ QStringLiteral("35"), QStringLiteral("23") });
    EXPECT_EQ(Overlay()->Frame().Rect(), QRect(16, 16, 35, 23));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    Settle();
    EXPECT_EQ(Overlay(), nullptr) << "Enter applies and closes";
    EXPECT_EQ(Form->Shown().FullSize(), QSize(35, 23)) << "shown cropped at once";
    EXPECT_TRUE(WaitFor([&] { return Form->Shown().Drawing().Image.size() == QSize(35, 23); }));
    EXPECT_EQ(ReadAll(Path), Original);

    Form->Command(QStringLiteral("edit.save"))->trigger();
    Settle();
    TJPEGImage saved;
    saved.ReadFromFile(Path);
    EXPECT_EQ(QSize(saved.Width(), saved.Height()), QSize(35, 23));
    EXPECT_EQ(Form->Shown().FullSize(), QSize(35, 23));

    Form->Command(QStringLiteral("edit.undo"))->trigger();
    Settle();
    EXPECT_EQ(ReadAll(Path), Original);
    EXPECT_EQ(Form->Shown().FullSize(), QSize(64, 48));
    EXPECT_FALSE(Form->Edits().Editor().IsModified());

    // The thumbnail grid crops nothing.
    QAction* crop = Form->Command(QStringLiteral("crop.crop"));
    EXPECT_TRUE(crop->isEnabled());
    Form->Command(QStringLiteral("browse.grid"))->trigger();
    Settle();
    EXPECT_FALSE(crop->isEnabled());
    // Nor do photos compared, which stand in for the picture area.
    Form->Command(QStringLiteral("browse.grid"))->trigger();
    Select(QStringLiteral("crop.jpg"));
    Form->Command(QStringLiteral("compare.compare"))->trigger();
    Settle();
    ASSERT_NE(&Form->Shown(), &Form->Image1->Model()) << "the commands act on a compared photo";
    EXPECT_FALSE(crop->isEnabled());
}

TEST_F(CropCommandsTest, EscLeavesAndACropOfPixelsIsNotSnapped)
{
    Open();
    Type({ QStringLiteral("5") });
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    Settle();
    EXPECT_EQ(Overlay(), nullptr);
    EXPECT_FALSE(Form->Edits().Editor().IsModified()) << "nothing cropped";

    Open();
    const QList<QCheckBox*> boxes = Overlay()->Bar().findChildren<QCheckBox*>();
    ASSERT_EQ(boxes.size(), 2); // turned, lossless
    QCheckBox* lossless = boxes.last();
    EXPECT_TRUE(lossless->isChecked()) << "on by default for a JPEG";
    lossless->setChecked(false);
    Overlay()->Bar().Field(0).setFocus();
    Type({ QStringLiteral("21"), QStringLiteral("19"), QStringLiteral("30"), QStringLiteral("20") });
    EXPECT_EQ(Overlay()->Frame().Rect(), QRect(21, 19, 30, 20));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    Settle();
    EXPECT_EQ(Form->Shown().Crop(), QRect(21, 19, 30, 20));
    EXPECT_FALSE(Form->Edits().Editor().CanSave()) << "saved as a new file, re-encoded";
    EXPECT_EQ(Form->Edits().Editor().WholePicture().size(), QSize(30, 20));

    // Opened again, the crop shows the whole picture with its rectangle; the arrows move it.
    Open();
    EXPECT_EQ(Form->Shown().FullSize(), QSize(64, 48));
    EXPECT_EQ(Overlay()->Frame().Rect(), QRect(21, 19, 30, 20));
    Overlay()->setFocus();
    QTest::keyClick(Overlay(), Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(Overlay(), Qt::Key_Up);
    EXPECT_EQ(Overlay()->Frame().Rect(), QRect(31, 18, 30, 20));
    QTest::keyClick(Overlay(), Qt::Key_Escape);
    Settle();
    EXPECT_EQ(Form->Shown().Crop(), QRect(21, 19, 30, 20)) << "the crop of before";
    EXPECT_EQ(Form->Shown().FullSize(), QSize(30, 20));

    // A turn while the crop is open turns the crop with the picture.
    Open();
    Form->Command(QStringLiteral("edit.rotateRight"))->trigger();
    Settle();
    ASSERT_NE(Overlay(), nullptr);
    EXPECT_EQ(Overlay()->Frame().Picture(), QSize(48, 64));
    EXPECT_EQ(Overlay()->Frame().Rect(), QRect(48 - 19 - 20, 21, 20, 30));
}

TEST_F(CropCommandsTest, TheMouseDrawsARectangleAndSizesItByItsHandles)
{
    Open();
    TCropOverlay& overlay = *Overlay();
    const QRectF target = Form->Image1->TargetRect();
    const double scale = target.width() / 64;
    const auto at = [&](double x, double y) { return (target.topLeft() + QPointF(x, y) * scale).toPoint(); };
    // Inside the rectangle of the whole picture, a drag draws a new one; on the grid, snapped.
    QTest::mousePress(&overlay, Qt::LeftButton, Qt::NoModifier, at(20, 10));
    QTest::mouseMove(&overlay, at(50, 40));
    QTest::mouseRelease(&overlay, Qt::LeftButton, Qt::NoModifier, at(50, 40));
    EXPECT_EQ(overlay.Frame().Rect(), QRect(QPoint(16, 0), QPoint(50, 40)));
    // Its bottom right corner dragged back; the top left one stays.
    QTest::mousePress(&overlay, Qt::LeftButton, Qt::NoModifier, at(51, 41));
    QTest::mouseMove(&overlay, at(41, 31));
    QTest::mouseRelease(&overlay, Qt::LeftButton, Qt::NoModifier, at(41, 31));
    EXPECT_EQ(overlay.Frame().Rect(), QRect(QPoint(16, 0), QPoint(40, 30)));
    EXPECT_EQ(overlay.Bar().Field(2).value(), 25) << "the bar follows";
}
