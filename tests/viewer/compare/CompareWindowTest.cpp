// SPDX-License-Identifier: GPL-2.0-or-later
// Comparing pictures in the window: what is compared, the active view as the picture the
// commands act on, zoom and pan kept together, files that go and come back, and the way back to
// the picture alone.

#include "browse/BrowseController.h"
#include "compare/CompareCommands.h"
#include "compare/ComparePane.h"
#include "compare/CompareView.h"
#include "files/FileFixtures.h"
#include "FormatFixtures.h"
#include "thumbnails/ThumbnailView.h"
#include "view/ImageWidget.h"
#include "ViewerFixtures.h"
#include "window/Form1.h"
#include "window/StatusLine.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Drives the viewer's window as a user would, through keys, commands and the mouse, and checks the
// comparison by the state it leaves in the panes, the file list and the window. Each test starts
// from the base fixture's folder with two large pictures added, and opens a comparison from the
// shown picture, from the grid's selection or by a direct call. The helpers that act on the window
// settle it before they return, so the expectations after them read a finished state. Panes are
// addressed by index, in the order of the compared paths.
class CompareWindowTest : public WindowTest {
protected:
    void SetUp() override
    {
        // GoogleTest calls only the override, so the base's set-up has to be called by hand, ahead
        // of the lines that use Folder and Form.
        WindowTest::SetUp();
        // Larger than the panes in both directions at 100 %, whatever their arrangement.
        WriteJpeg(Folder.filePath(QStringLiteral("wide.jpg")), TestPattern(1600, 900), TJpegKind::Baseline);
        WriteJpeg(Folder.filePath(QStringLiteral("tall.jpg")), TestPattern(1200, 1600), TJpegKind::Baseline);
        // The two pictures were written after the base's set-up, so the list reads the folder
        // again before a test selects from it.
        Form->FileListBox1->Update();
        Form->resize(1000, 700);
        Settle();
    }

    TCompareCommands& Compare() const { return Form->Compare(); }
    TCompareView& View() const { return Compare().View(); }
    TComparePane& Pane(int index) const { return View().Pane(index); }
    QString Path(const char* name) const { return Folder.filePath(QString::fromLatin1(name)); }
    static QString NameOf(const QString& path) { return QFileInfo(path).fileName(); }
    QStringList Names() const
    {
        QStringList names;
        for (const QString& path : View().Paths())
            names << NameOf(path);
        return names;
    }
    // The file after the one named, in the list's order.
    QString After(const char* name) const
    {
        // QList::value gives an empty string past the end, so the last file yields an empty name.
        // A name not in the list has index -1 and yields the first file.
        const QStringList files = Form->Browse().Files();
        return NameOf(files.value(files.indexOf(Path(name)) + 1));
    }
    void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Keys go to the widget that has the focus, as they would from a keyboard; the form takes
        // them only when nothing has it.
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : Form.get(), Qt::Key(key), modifiers);
        Settle();
    }
    void Trigger(const char* id)
    {
        QAction* action = Form->Command(QString::fromLatin1(id));
        // A disabled QAction ignores trigger() silently, so it is caught here. The assertion
        // leaves only this helper: the calling test records the failure and goes on.
        ASSERT_TRUE(action->isEnabled()) << id;
        action->trigger();
        Settle();
    }
    // The point of the pane's picture at the middle of its view, in fractions of the picture.
    static QPointF Middle(const TComparePane& pane)
    {
        // Target is in the coordinates of the scrolled widget, so the scroll offset is added to
        // half the view. A picture 1600 wide with its left edge at 0, scrolled by 500 in a view
        // 600 wide, has (500 + 300) / 1600 = 0.5 at the middle.
        const QRectF target = pane.Target();
        const QSize room = pane.Area().maximumViewportSize();
        const QPointF at = QPointF(pane.Scroll()) + QPointF(room.width() / 2.0, room.height() / 2.0);
        return QPointF((at.x() - target.left()) / target.width(), (at.y() - target.top()) / target.height());
    }
    QString StatusName() const { return Form->StatusLine1->Texts().Name; }
};

} // namespace

TEST_F(CompareWindowTest, ComparesTheShownPictureWithTheNextAndEscShowsTheActiveOneAlone)
{
    // Rated by another program: its caption shows the stars.
    ASSERT_TRUE(RunTool(QStringLiteral("exiftool"), { "-q", "-overwrite_original", "-XMP-xmp:Rating=3", Path("tall.jpg") }));
    // The last picture of the list: compared with the one before it.
    Select("wide.jpg");
    // Guards the premise: with another file after wide.jpg, the neighbour compared would not be
    // tall.jpg.
    ASSERT_EQ(Form->Browse().Files().last(), Path("wide.jpg"));
    Press(Qt::Key_K, Qt::ControlModifier);
    ASSERT_TRUE(Compare().Comparing());
    EXPECT_TRUE(View().isVisible());
    EXPECT_FALSE(Form->ScrollBox1->isVisible()) << "the views take the picture area's place";
    EXPECT_TRUE(Form->Command("compare.compare")->isChecked());
    EXPECT_EQ(Names(), QStringList({ QStringLiteral("tall.jpg"), QStringLiteral("wide.jpg") }));
    // The panes follow the list's order, so the picture the comparison started from is the second
    // and still the active one.
    EXPECT_EQ(View().ActiveIndex(), 1);
    EXPECT_EQ(&Form->Shown(), &Pane(1).Model()) << "the commands act on the active view's picture";
    EXPECT_EQ(StatusName(), QStringLiteral("wide.jpg"));
    const QString caption = Pane(1).findChild<QLabel*>()->toolTip();
    EXPECT_TRUE(caption.contains(QStringLiteral("wide.jpg")) && caption.contains(QStringLiteral("1600 × 900")))
        << caption.toStdString();
    const QString rated = Pane(0).findChild<QLabel*>()->toolTip();
    EXPECT_TRUE(rated.contains(QStringLiteral("tall.jpg  ·  ★★★☆☆  ·  1200 × 1600"))) << rated.toStdString();
    // U+2606 is the outlined star, two of which end the caption of the picture rated 3. An unrated
    // picture drawn as zero stars would contain it.
    EXPECT_FALSE(caption.contains(QChar(0x2606))) << "no stars for a picture not rated";
    // Fitted into its pane, the picture decodes at the scale that pane needs.
    const QSize decoded = Pane(1).Model().DecodedSize();
    // Two bounds: smaller than the whole picture, yet not so small that it is drawn enlarged. For
    // a target 480 wide, 800 passes, while 1600 and 400 fail.
    EXPECT_LT(decoded.width(), 1600);
    EXPECT_GE(decoded.width(), Pane(1).Target().width());

    // From the last pane Tab wraps round to the first, and Shift+Tab wraps back.
    Press(Qt::Key_Tab);
    EXPECT_EQ(View().ActiveIndex(), 0);
    EXPECT_EQ(NameOf(Form->FileListBox1->FileName()), QStringLiteral("tall.jpg")) << "the lists select the active view's file";
    EXPECT_EQ(StatusName(), QStringLiteral("tall.jpg"));
    EXPECT_EQ(&Form->Shown(), &Pane(0).Model());
    Press(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(View().ActiveIndex(), 1);
    // Leaves tall.jpg active, so that Esc has to show a picture other than the one the comparison
    // started from.
    Press(Qt::Key_Tab);

    Press(Qt::Key_Escape);
    EXPECT_FALSE(Compare().Comparing());
    EXPECT_FALSE(View().isVisible());
    EXPECT_TRUE(Form->ScrollBox1->isVisible());
    EXPECT_EQ(View().Count(), 0) << "the compared pictures are let go";
    EXPECT_EQ(&Form->Shown(), &Form->Image1->Model());
    EXPECT_EQ(NameOf(Form->Shown().Path()), QStringLiteral("tall.jpg")) << "the picture that was active, alone";
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join(u'\n').toStdString();
}

TEST_F(CompareWindowTest, ComparesTheGridsSelectionAndItsCommandsActOnTheActiveView)
{
    // The trash lies under the user's data directory, so both variables point into the test's
    // folder. The guards are named objects because they have to last until the undo further down.
    EnvironmentGuard home("HOME", QFile::encodeName(Folder.filePath(QStringLiteral("home"))));
    EnvironmentGuard data("XDG_DATA_HOME", QFile::encodeName(Folder.filePath(QStringLiteral("home/data"))));
    Trigger("edit.confirmTrash");
    Select("wide.jpg");
    Press(Qt::Key_T, Qt::ControlModifier);
    TThumbnailView& grid = Form->Browse().Grid();
    const QStringList files = Form->Browse().Files();
    // Clicked out of the list's order: compared in it, the current cell active.
    for (const char* name : { "wide.jpg", "baseline.jpg", "PHOTO.JPG" })
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::ControlModifier,
            grid.CellRect(int(files.indexOf(Path(name)))).center());
    // Counted before comparing, so that a missed click fails here and not as a wrong list of
    // names.
    ASSERT_EQ(grid.Selection().size(), 3);
    // Filtered from the list itself, so that the expected order does not depend on how upper and
    // lower case are sorted.
    QStringList inOrder;
    for (const QString& path : files)
        if (QStringList { "wide.jpg", "baseline.jpg", "PHOTO.JPG" }.contains(NameOf(path)))
            inOrder << NameOf(path);
    Trigger("compare.compare");
    ASSERT_TRUE(Compare().Comparing());
    EXPECT_FALSE(Form->Browse().GridShown());
    EXPECT_EQ(Names(), inOrder);
    EXPECT_EQ(NameOf(Form->Shown().Path()), QStringLiteral("PHOTO.JPG"));

    Trigger("edit.copyPath");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QDir::toNativeSeparators(Path("PHOTO.JPG")));

    // The active one to the trash: it leaves the comparison; taken back, it comes back.
    Trigger("edit.trash");
    EXPECT_FALSE(QFileInfo::exists(Path("PHOTO.JPG")));
    ASSERT_TRUE(Compare().Comparing());
    QStringList left = inOrder;
    left.removeAll(QStringLiteral("PHOTO.JPG"));
    EXPECT_EQ(Names(), left);
    // Which neighbour becomes active is left open; the list and the active pane only have to agree
    // on it.
    EXPECT_EQ(Form->FileListBox1->FileName(), View().ActivePane().Path());
    Trigger("edit.undo");
    EXPECT_TRUE(QFileInfo::exists(Path("PHOTO.JPG")));
    EXPECT_EQ(Names(), inOrder);
    EXPECT_EQ(NameOf(Form->Shown().Path()), QStringLiteral("PHOTO.JPG"));

    // Space brings the file after the active one into its view.
    const QString next = After("PHOTO.JPG");
    if (!inOrder.contains(next)) {
        Press(Qt::Key_Space);
        EXPECT_EQ(NameOf(View().ActivePane().Path()), next);
        // Space replaces the file in the active view and adds no view.
        EXPECT_EQ(View().Count(), 3);
    }
    // The grid shown again ends the comparison.
    Press(Qt::Key_T, Qt::ControlModifier);
    EXPECT_TRUE(Form->Browse().GridShown());
    EXPECT_FALSE(Compare().Comparing());
    EXPECT_FALSE(View().isVisible());
    EXPECT_FALSE(Form->ScrollBox1->isVisible());
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join(u'\n').toStdString();
}

TEST_F(CompareWindowTest, ZoomAndPanStayTogetherAtTheSameSizeOrAtTheSameScale)
{
    const struct {
        const char* Name;
        const char* Command;
        TCompareZoom Zoom;
    } cases[] = {
        { "at the same size on the screen", "compare.sameSize", czSameSize },
        { "at the same scale", "compare.sameScale", czSameScale },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Trigger(c.Command);
        EXPECT_EQ(Written<TCompareSettings>(Compare()).Zoom, c.Zoom);
        Compare().Compare({ Path("tall.jpg"), Path("wide.jpg") });
        Settle();
        ASSERT_EQ(View().Count(), 2);
        TComparePane& tall = Pane(0);
        TComparePane& wide = Pane(1);

        // Z at a point of the wide picture: it becomes active, shown at 100 % with that point
        // where it was, and the other at 100 % too, whatever the mode.
        const QPoint pointer = wide.Area().viewport()->rect().center() + QPoint(40, -20);
        // A key press carries no position, so the real cursor is placed over the point that Z is
        // to keep.
        QCursor::setPos(wide.Area().viewport()->mapToGlobal(pointer));
        const QRectF fitted = wide.Target();
        // Taken before the zoom, and without a scroll offset because a fitted picture is not
        // scrolled. The check after the zoom adds the offset.
        const QPointF under((pointer.x() - fitted.left()) / fitted.width(), (pointer.y() - fitted.top()) / fitted.height());
        Press(Qt::Key_Z);
        EXPECT_EQ(View().ActiveIndex(), 1);
        EXPECT_TRUE(Form->Command("compare.actualSize")->isChecked());
        EXPECT_DOUBLE_EQ(wide.Model().ShownScale(), 1.0);
        const QRectF zoomed = wide.Target();
        const QPointF at = QPointF(pointer + wide.Scroll());
        // Scrolling goes in whole pixels, so the point may be off by one: 1 / 1600 = 0.000625 of
        // the width.
        EXPECT_NEAR((at.x() - zoomed.left()) / zoomed.width(), under.x(), 1.0 / zoomed.width());
        EXPECT_NEAR((at.y() - zoomed.top()) / zoomed.height(), under.y(), 1.0 / zoomed.height());
        EXPECT_DOUBLE_EQ(tall.Model().ShownScale(), 1.0);
        EXPECT_NEAR(Middle(tall).x(), Middle(wide).x(), 1.0 / tall.Target().width());
        EXPECT_NEAR(Middle(tall).y(), Middle(wide).y(), 1.0 / tall.Target().height());
        EXPECT_EQ(wide.Model().DecodedSize(), QSize(1600, 900)) << "decoded whole for 100 %";

        // Dragged in one view, the other follows to the same part of its picture.
        const QPointF before = Middle(wide);
        QWidget& image = wide.Image();
        // The image widget moves as it is scrolled, so the viewport's point is mapped into it: at
        // a scroll of (500, 100), the point (200, 150) becomes (700, 250).
        const QPoint from = image.mapFrom(wide.Area().viewport(), pointer);
        QTest::mousePress(&image, Qt::LeftButton, {}, from);
        QTest::mouseMove(&image, from + QPoint(-30, 25));
        QTest::mouseRelease(&image, Qt::LeftButton, {}, from + QPoint(-30, 25));
        Settle();
        const QPointF moved = Middle(wide);
        // The view moves against the drag: 30 pixels to the left show a part 30 / 1600 = 0.01875
        // further right, and 25 down a part 25 / 900, about 0.028, further up.
        EXPECT_NEAR(moved.x() - before.x(), 30.0 / 1600, 1e-3);
        EXPECT_NEAR(moved.y() - before.y(), -25.0 / 900, 1e-3);
        EXPECT_NEAR(Middle(tall).x(), moved.x(), 1.0 / tall.Target().width());
        EXPECT_NEAR(Middle(tall).y(), moved.y(), 1.0 / tall.Target().height());

        // Z again: both fitted.
        Press(Qt::Key_Z);
        EXPECT_TRUE(View().Shared().Fitted());
        EXPECT_TRUE(Form->Command("view.fit")->isChecked());
        // boundedTo takes the smaller of each side, so the sizes are equal only if the picture
        // fits both ways. In a view of 490 x 600, 450 x 600 stays as it is, but 500 x 600 becomes
        // 490 x 600 and fails.
        EXPECT_EQ(tall.Target().size().toSize().boundedTo(tall.Area().maximumViewportSize()), tall.Target().size().toSize());

        // Zoomed in from fitted, the other picture follows at the mode's scale.
        Press(Qt::Key_Plus, Qt::ControlModifier);
        // Fitting ended the common 100 %, so the mode decides again. At the same size the scales
        // stand in the ratio of the fill scales: with 0.4 for tall and 0.3 for wide, wide at 0.6
        // puts tall at 0.6 * 0.4 / 0.3 = 0.8.
        const double tallScale = c.Zoom == czSameScale
            ? wide.Model().ShownScale()
            : wide.Model().ShownScale() * TSharedView::FillScale(tall.Geometry()) / TSharedView::FillScale(wide.Geometry());
        EXPECT_FALSE(View().Shared().Fitted());
        EXPECT_NEAR(tall.Model().ShownScale(), tallScale, 1e-9);
        // Both passes share one window, and the next one expects its first Z to zoom in from
        // fitted.
        Press(Qt::Key_F);
    }
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join(u'\n').toStdString();
    // The window closes while it compares.
}

TEST_F(CompareWindowTest, AComparedFileGoneFromTheFolderLeavesAndTheLastOneIsShownAlone)
{
    // The 1 makes PHOTO.JPG active, so the first file removed is the active one and another view
    // has to take over.
    Compare().Compare({ Path("baseline.jpg"), Path("PHOTO.JPG"), Path("wide.jpg") }, 1);
    Settle();
    ASSERT_TRUE(QFile::remove(Path("PHOTO.JPG")));
    // The file is removed behind the program's back, and the notice of it arrives through the
    // event loop some time later, hence the wait.
    ASSERT_TRUE(WaitFor([&] { return View().Count() == 2; })) << "the folder is watched";
    EXPECT_EQ(Names(), QStringList({ QStringLiteral("baseline.jpg"), QStringLiteral("wide.jpg") }));
    EXPECT_EQ(Form->FileListBox1->FileName(), View().ActivePane().Path());
    ASSERT_TRUE(QFile::remove(Path("baseline.jpg")));
    // One picture left is no comparison: it ends by itself instead of keeping a single view.
    ASSERT_TRUE(WaitFor([&] { return !Compare().Comparing(); }));
    Settle();
    EXPECT_TRUE(Form->ScrollBox1->isVisible());
    EXPECT_EQ(NameOf(Form->Shown().Path()), QStringLiteral("wide.jpg"));
}

// R in the active view shows the other file of its RAW+JPEG pair there, and back.
TEST_F(CompareWindowTest, ThePairKeyShowsTheOtherFileOfThePairInTheActiveView)
{
    WriteJpeg(Path("IMG_1.JPG"), TestPattern(48, 32), TJpegKind::Baseline);
    // Plain text, not a picture that decodes; the test looks at paths only and does not check
    // Errors.
    WriteText(Path("IMG_1.CR2"), "the camera's RAW file");
    Form->FileListBox1->Update();
    Compare().Compare({ Path("wide.jpg"), Path("IMG_1.JPG") }, 1);
    Settle();
    for (const char* name : { "IMG_1.CR2", "IMG_1.JPG" }) {
        SCOPED_TRACE(name);
        Press(Qt::Key_R);
        EXPECT_EQ(Names(), QStringList({ QStringLiteral("wide.jpg"), QString::fromLatin1(name) }));
        EXPECT_EQ(View().ActiveIndex(), 1);
        // While the RAW file is shown, the active pane's path and the list's file differ, unlike
        // in the other tests here.
        EXPECT_EQ(NameOf(Form->FileListBox1->FileName()), QStringLiteral("IMG_1.JPG")) << "the list keeps the pair's entry";
    }
}
