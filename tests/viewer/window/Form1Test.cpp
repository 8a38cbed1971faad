// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/Application.h"
#include "app/Settings.h"
#include "FormatFixtures.h"
#include "Gdi.h"
#include "JPEGImage.h"
#include "ViewerFixtures.h"
#include "browse/BrowseController.h"
#include "browse/FakeFolders.h"
#include "picture/DecodeService.h"
#include "view/ViewCommands.h"
#include "view/ViewController.h"
#include "window/Form1.h"
#include "window/StatusLine.h"

#include <QMenuBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The program's own formats first, in the order they always had, then the formats read beyond,
// the camera RAW formats last.
const QString Mask = QStringLiteral("*.jpg;*.jpeg;*.bmp;*.ico;*.emf;*.wmf;"
                                    "*.png;*.gif;*.webp;*.tif;*.tiff;*.svg;*.svgz;*.heic;*.heif;*.hif;*.avif;*.jxl;*.tga;*.icns;*.wbmp;"
                                    "*.dng;*.cr2;*.cr3;*.crw;*.nef;*.nrw;*.arw;*.sr2;*.srf;*.orf;*.rw2;*.raw;*.raf;*.pef;*.srw;*.3fr;*.fff;*.iiq;*.erf;*.kdc;*.dcr;*.k25;*.mrw;*.mos;*.x3f;*.mef;*.rwl;*.mdc;*.dcs");
// Qt's name filters separate patterns with spaces, while Mask separates them with semicolons.
// QString::replace works in place, so it runs on a copy of the const Mask. This must stay below
// Mask, since objects of one source file are initialised in the order they are defined.
const QString AllFilter = "All (" + QString(Mask).replace(';', ' ') + ")";

} // namespace

// The first run opened with a photo: most of the screen, centred, the photo fitted in it. (Without
// a photo the first run keeps the designed layout, as the test after this one checks.)
TEST_F(WindowTest, AFirstRunWithAPhotoOpensSuitedToTheScreenWithThePhotoFitted)
{
    Form->SuitFirstRunToPicture();
    Form->OpenFile(Folder.filePath("PHOTO.JPG"));
    Settle();
    const QRect available = Form->screen()->availableGeometry();
    // Integer arithmetic: on a screen with 1920 available pixels the window must be at least 1440
    // wide. The lower bounds use the inner size, the upper bound the frame, so that the window's
    // borders have to fit on the screen too.
    EXPECT_GE(Form->width(), available.width() * 3 / 4);
    EXPECT_GE(Form->height(), available.height() * 3 / 4);
    EXPECT_LE(Form->frameGeometry().width(), available.width());
    // QRect::center() rounds to whole pixels, so an exactly centred window can still be one pixel
    // off when one width is odd and the other even.
    EXPECT_LE(std::abs(Form->frameGeometry().center().x() - available.center().x()), 1);
    EXPECT_EQ(Form->View()->Mode(), vmFit);
    // TargetRect is relative to Image1. Adding Image1's position brings it into the coordinates
    // the viewport's rectangle is compared in.
    const QRectF shown = Form->Image1->TargetRect().translated(Form->Image1->pos());
    EXPECT_TRUE(QRectF(Form->ScrollBox1->viewport()->rect()).contains(shown)) << "the whole photo shows";
    EXPECT_GT(shown.width(), 64) << "larger than the designed window would show it";
}

TEST_F(WindowTest, StartsWithTheDesignedLayoutAndNoPicture)
{
    // The leading space belongs to the title at the start. After a decode the tests below expect
    // the title without it.
    EXPECT_EQ(Form->windowTitle(), " Zarvenko Tavlimo");
    EXPECT_EQ(Form->centralWidget()->size(), QSize(508, 376));
    // Positions are relative to the control's parent, and the numbers must add up. Panel3's height
    // of 27 plus 349 gives the 376 of the central widget, and 129 + 379 gives its 508. Inside
    // Panel1 the folder list ends at 121, the splitter at 124 and the file list at 348, one pixel
    // short of the panel's 349.
    const struct {
        QWidget* Control;
        QRect Geometry;
    } layout[] = {
        { Form->Panel3, QRect(0, 0, 508, 27) },
        { Form->Panel1, QRect(0, 27, 129, 349) },
        { Form->ScrollBox1, QRect(129, 27, 379, 349) },
        { Form->DirectoryListBox1, QRect(1, 1, 127, 120) },
        { Form->Splitter1, QRect(1, 121, 127, 3) },
        { Form->FileListBox1, QRect(1, 124, 127, 224) },
        { Form->DriveComboBox1, QRect(7, 3, 117, 19) },
        { Form->Scale, QRect(127, 3, 36, 21) },
        { Form->PixelFormat, QRect(166, 3, 49, 21) },
        { Form->ColorSpace, QRect(218, 3, 62, 21) },
        { Form->Performance, QRect(283, 3, 75, 21) },
        { Form->ProgressiveDisplay, QRect(364, 1, 133, 14) },
        { Form->IncrementalDisplay, QRect(364, 12, 133, 14) },
        { Form->Image1, QRect(0, 0, 85, 85) },
    };
    for (const auto& c : layout) {
        SCOPED_TRACE(c.Control->metaObject()->className());
        EXPECT_EQ(c.Control->geometry(), c.Geometry);
    }

    const struct {
        TComboBox* Box;
        QStringList Items;
        const char* Hint;
    } boxes[] = {
        { Form->Scale, { "1:1", "1:2", "1:4", "1:8" }, "Scale" },
        { Form->PixelFormat, { "24 bit", "8 bit" }, "Pixel Format" },
        { Form->ColorSpace, { "RGB", "Grayscale" }, "Color space" },
        { Form->Performance, { "Quality", "Speed" }, "Performance" },
    };
    for (const auto& b : boxes) {
        SCOPED_TRACE(b.Hint);
        // Gathered into a list first, so that one comparison covers the number of items, their
        // texts and their order.
        QStringList items;
        for (int i = 0; i < b.Box->count(); ++i)
            items << b.Box->itemText(i);
        EXPECT_EQ(items, b.Items);
        EXPECT_EQ(b.Box->ItemIndex(), 0);
        // Without a picture the combo boxes already have their first item selected but cannot be
        // used.
        EXPECT_FALSE(b.Box->isEnabled());
        EXPECT_EQ(b.Box->toolTip(), b.Hint);
    }
    EXPECT_FALSE(Form->ProgressiveDisplay->isEnabled());
    EXPECT_FALSE(Form->ProgressiveDisplay->Checked());
    // Unlike "Progressive JPEG", this option does not depend on the picture shown, so it can be
    // set before the first load.
    EXPECT_TRUE(Form->IncrementalDisplay->isEnabled());
    EXPECT_FALSE(Form->IncrementalDisplay->Checked());
    EXPECT_EQ(Form->Image1->Picture().Graphic(), nullptr);
    EXPECT_TRUE(Form->Image1->AutoSize());

    EXPECT_EQ(Form->FileListBox1->Mask(), Mask);
    EXPECT_EQ(Form->FileListBox1->Directory(), QDir::cleanPath(Folder.path()));
    // The order ignores case: PHOTO.JPG stands between large.jpeg and picture.bmp, where a
    // comparison by character code would put it first. fake.jpg is listed too, because the list
    // goes by the file name and not by the content.
    QStringList files;
    for (int i = 0; i < Form->FileListBox1->Count(); ++i)
        files << Form->FileListBox1->NameOf(i);
    EXPECT_EQ(files, QStringList({ "baseline.jpg", "fake.jpg", "gone.jpg", "large.jpeg", "PHOTO.JPG", "picture.bmp",
                         "progressive.jpg" }));

    // Filter() gives caption and pattern in pairs separated by "|". Here the first caption keeps
    // the semicolons of Mask; the filters handed to Qt have spaces instead, as AllFilter does. A
    // format added to Mask needs its own pair here, at the same place in the order.
    EXPECT_EQ(Form->OpenDialog1->Filter(),
        "All (" + Mask + ")|" + Mask + "|JPEG Image File (*.jpg)|*.jpg|"
        "JPEG Image File (*.jpeg)|*.jpeg|Bitmaps (*.bmp)|*.bmp|Icons (*.ico)|*.ico|Enhanced Metafiles (*.emf)|*.emf|"
        "Metafiles (*.wmf)|*.wmf|PNG Images (*.png)|*.png|GIF Images (*.gif)|*.gif|WebP Images (*.webp)|*.webp|"
        "TIFF Images (*.tif)|*.tif|TIFF Images (*.tiff)|*.tiff|SVG Drawings (*.svg)|*.svg|"
        "Compressed SVG Drawings (*.svgz)|*.svgz|HEIF Images (*.heic)|*.heic|HEIF Images (*.heif)|*.heif|"
        "HEIF Images (*.hif)|*.hif|AVIF Images (*.avif)|*.avif|JPEG XL Images (*.jxl)|*.jxl|TGA Images (*.tga)|*.tga|"
        "Apple Icon Images (*.icns)|*.icns|WBMP Images (*.wbmp)|*.wbmp"
        "|Adobe DNG Images (*.dng)|*.dng|Canon RAW Images (*.cr2)|*.cr2|Canon RAW Images (*.cr3)|*.cr3"
        "|Canon RAW Images (*.crw)|*.crw|Nikon RAW Images (*.nef)|*.nef|Nikon RAW Images (*.nrw)|*.nrw"
        "|Sony RAW Images (*.arw)|*.arw|Sony RAW Images (*.sr2)|*.sr2|Sony RAW Images (*.srf)|*.srf"
        "|Olympus RAW Images (*.orf)|*.orf|Panasonic RAW Images (*.rw2)|*.rw2"
        "|Panasonic RAW Images (*.raw)|*.raw|Fujifilm RAW Images (*.raf)|*.raf"
        "|Pentax RAW Images (*.pef)|*.pef|Samsung RAW Images (*.srw)|*.srw"
        "|Hasselblad RAW Images (*.3fr)|*.3fr|Hasselblad RAW Images (*.fff)|*.fff"
        "|Phase One RAW Images (*.iiq)|*.iiq|Epson RAW Images (*.erf)|*.erf|Kodak RAW Images (*.kdc)|*.kdc"
        "|Kodak RAW Images (*.dcr)|*.dcr|Kodak RAW Images (*.k25)|*.k25|Minolta RAW Images (*.mrw)|*.mrw"
        "|Leaf RAW Images (*.mos)|*.mos|Sigma RAW Images (*.x3f)|*.x3f|Mamiya RAW Images (*.mef)|*.mef"
        "|Leica RAW Images (*.rwl)|*.rwl|Minolta RAW Images (*.mdc)|*.mdc|Kodak RAW Images (*.dcs)|*.dcs");
    // Mask has 50 patterns, 21 up to *.wbmp and 29 camera RAW ones. Each has its own filter, and
    // the "All" entry makes 51.
    EXPECT_EQ(Form->OpenDialog1->nameFilters().size(), 51);
    EXPECT_EQ(Form->OpenDialog1->selectedNameFilter(), AllFilter);
    EXPECT_EQ(Form->OpenDialog1->fileMode(), QFileDialog::ExistingFile);
}

TEST_F(WindowTest, MenuHasTheTurkishCaptionsAndShortcuts)
{
    EXPECT_EQ(Form->MainMenu1->actions().first(), Form->File1->menuAction());
    EXPECT_EQ(Form->File1->title(), "&Dosya");
    // The comparison is by pointer, so it covers the order and the separators as well. A submenu
    // appears in its parent's list as its menuAction(), hence the call on "file/openWith".
    const QList<QAction*> items = Form->File1->actions();
    // The designed menu, with the hand-off to the desktop after the open item and the print
    // preview after the print item.
    EXPECT_EQ(items, QList<QAction*>({ Form->Open1, Form->Menu("file/openWith")->menuAction(), Form->Command("desktop.showInFolder"),
                         Form->Command("desktop.setWallpaper"), Form->N1, Form->Print1, Form->Command("file.printPreview"),
                         Form->PrinterSetup1, Form->N2, Form->Exit1 }));
    EXPECT_EQ(Form->Open1->text(), QString::fromUtf8("&Aç..."));
    EXPECT_EQ(Form->Open1->shortcut(), QKeySequence(Qt::Key_F3));
    EXPECT_TRUE(Form->N1->isSeparator());
    EXPECT_EQ(Form->Print1->text(), QString::fromUtf8("&Yazdır"));
    EXPECT_EQ(Form->Command("file.printPreview")->text(), QString::fromUtf8("Baskı Ö&nizleme"));
    // PortableText gives the same spelling on every platform, where the native text may use other
    // names or symbols for the modifier keys.
    EXPECT_EQ(Form->Command("file.printPreview")->shortcut().toString(QKeySequence::PortableText), "Ctrl+Shift+P");
    EXPECT_EQ(Form->PrinterSetup1->text(), QString::fromUtf8("Yazıcı &Ayarları"));
    EXPECT_TRUE(Form->N2->isSeparator());
    EXPECT_EQ(Form->Exit1->text(), QString::fromUtf8("Çı&kış"));
    EXPECT_EQ(Form->Exit1->shortcut().toString(QKeySequence::PortableText), "Alt+X");
}

// Runs one table of files through the same form, in order. A row's expectations can depend on the
// row before it, so rows cannot be moved or removed on their own.
TEST_F(WindowTest, SelectingFilesLoadsThemAndSetsTheStrip)
{
    struct Step {
        const char* File;
        bool Jpeg;            // the picture shown is a TJPEGImage
        bool Strip;           // the four combo boxes are enabled
        bool Progressive;     // "Progressive JPEG" is enabled
        QSize ImageSize;      // Image1's size afterwards
        const char* Error;    // the error box's text, or nothing
    };
    // Built once because it serves twice: as the file to delete and as the name that replaces %1
    // in the expected error text.
    const QString gone = Folder.filePath("gone.jpg");
    // Two rows rest on what came before. fake.jpg expects the 640 x 480 left by PHOTO.JPG, and
    // gone.jpg expects the JPEG, the enabled strip and the 64 x 48 of the baseline.jpg selected
    // just before it.
    const Step steps[] = {
        { "baseline.jpg", true, true, false, { 64, 48 }, nullptr },
        { "progressive.jpg", true, true, true, { 40, 30 }, nullptr },
        { "picture.bmp", false, false, false, { 20, 10 }, nullptr },
        { "PHOTO.JPG", true, true, false, { 640, 480 }, nullptr },
        // Not a JPEG inside: cleared without a word, Image1 keeps its last size.
        { "fake.jpg", false, false, false, { 640, 480 }, nullptr },
        { "baseline.jpg", true, true, false, { 64, 48 }, nullptr },
        // Deleted after listing: the error box, and the old picture stays.
        { "gone.jpg", true, true, false, { 64, 48 }, "Cannot open file %1" },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.File);
        // Cleared for each step, so that the comparison below sees the errors of this file alone
        // and an unexpected one fails the step that caused it.
        Errors.clear();
        // The file has to exist until now, or it would not be in the list to be selected.
        if (QString::fromLatin1(step.File) == "gone.jpg")
            QFile::remove(gone);
        Select(QString::fromLatin1(step.File));
        EXPECT_EQ(Jpeg() != nullptr, step.Jpeg);
        EXPECT_EQ(StripEnabled(), step.Strip);
        EXPECT_EQ(Form->ProgressiveDisplay->isEnabled(), step.Progressive);
        EXPECT_EQ(Form->Image1->size(), step.ImageSize);
        EXPECT_EQ(Errors, step.Error ? QStringList { QString::fromLatin1(step.Error).arg(gone) } : QStringList());
        // Jpeg() is null for a bitmap as well, so this step checks separately that no graphic of
        // any kind is left. The conversion to std::string makes == compare the characters; on two
        // char pointers it would compare addresses.
        if (std::string(step.File) == "fake.jpg") {
            EXPECT_EQ(Form->Image1->Picture().Graphic(), nullptr);
        }
    }
    EXPECT_EQ(Jpeg()->Width(), 64) << "the picture of before the failed load is still shown";
}

TEST_F(WindowTest, DecodesOnceWithTheStripsOptionsAndOnlyWhenAnOptionChanges)
{
    // Chosen before the load: the first decode is already at half size, and Image1 has that
    // size before the first paint.
    Select("baseline.jpg");
    // Index 1 is "1:2", so the 640 x 480 photo is expected at 320 x 240.
    ChooseItem(*Form->Scale, 1);
    Decodes = 0;
    // ClickFile and a separate Settle, so that the count can be read between the load and the
    // first paint. The size is already right then, although nothing has been decoded.
    ClickFile(*Form, "PHOTO.JPG");
    EXPECT_EQ(Form->Image1->size(), QSize(320, 240));
    EXPECT_EQ(Decodes, 0) << "loading reads the header only";
    Settle();
    EXPECT_EQ(Decodes, 1);
    ASSERT_NE(Jpeg()->CachedBitmap(), nullptr);
    EXPECT_EQ(Jpeg()->CachedBitmap()->Width(), 320);

    // The choices add up: a row leaves its option set for the rows after it, and the checks after
    // the loop look at the sum of them. Decodes is the number of decodes that one choice may
    // cause.
    const struct {
        TComboBox* Box;
        int Index;
        int Decodes;
    } choices[] = {
        { Form->ColorSpace, 1, 1 },
        { Form->ColorSpace, 1, 0 }, // the item already selected
        { Form->Scale, 2, 1 },
        { Form->PixelFormat, 1, 1 },
        { Form->Performance, 1, 1 },
    };
    for (const auto& c : choices) {
        SCOPED_TRACE(testing::Message() << c.Box->toolTip().toStdString() << " " << c.Index);
        Decodes = 0;
        // A Qt combo box sends activated() when the user picks an item, even the one already
        // selected. The signal is sent by hand here to put exactly that case to the form, which
        // must not decode again.
        if (c.Box->currentIndex() == c.Index)
            emit c.Box->activated(c.Index);
        else
            ChooseItem(*c.Box, c.Index);
        // The decode comes with the painting, so the count is only meaningful once the pending
        // events have been handled.
        Settle();
        EXPECT_EQ(Decodes, c.Decodes);
    }
    EXPECT_EQ(Jpeg()->Scale(), ScaleQuarter);
    EXPECT_EQ(Jpeg()->PixelFormat(), Format8Bit);
    EXPECT_TRUE(Jpeg()->Grayscale());
    EXPECT_EQ(Jpeg()->Performance(), PreferSpeed);
    // At 1:4 the 640 x 480 photo becomes 160 x 120.
    EXPECT_EQ(Form->Image1->size(), QSize(160, 120));

    // A BMP disables the strip, which keeps its selections for the next JPEG.
    Select("picture.bmp");
    EXPECT_FALSE(StripEnabled());
    EXPECT_EQ(Form->Scale->currentText(), "1:4");
    // The new JPEG takes over the strip's selections although a bitmap was shown in between: 64 x
    // 48 at 1:4 gives 16 x 12.
    Select("baseline.jpg");
    EXPECT_EQ(Jpeg()->Scale(), ScaleQuarter);
    EXPECT_EQ(Form->Image1->size(), QSize(16, 12));
}

// The two options travel differently. The click on "Progressive JPEG" sets the flag on the loaded
// image at once but starts no decode, while the incremental one reaches Image1 only with the next
// choice in the strip.
TEST_F(WindowTest, ProgressiveAndIncrementalDisplayTakeEffectOnlyAtTheNextLoadOrStripClick)
{
    Select("large.jpeg");
    ASSERT_TRUE(Form->ProgressiveDisplay->isEnabled());
    Decodes = 0;
    QTest::mouseClick(Form->ProgressiveDisplay, Qt::LeftButton);
    Settle();
    EXPECT_TRUE(Jpeg()->ProgressiveDisplay);
    EXPECT_EQ(Decodes, 0) << "toggling Progressive JPEG alone does not redraw";

    QTest::mouseClick(Form->IncrementalDisplay, Qt::LeftButton);
    EXPECT_FALSE(Form->Image1->IncrementalDisplay());
    // Any strip choice would do here; it hands the incremental option on to Image1.
    ChooseItem(*Form->Scale, 1);
    EXPECT_TRUE(Form->Image1->IncrementalDisplay());
}

TEST_F(WindowTest, CaptionShowsThePercentagesOfADecode)
{
    Select("baseline.jpg");
    // The two entries are the plain titles set around the decode, with no percentage between them.
    EXPECT_EQ(Captions, QStringList({ "Zarvenko Tavlimo", "Zarvenko Tavlimo" })) << "a short decode shows no percentage";

    // Must exist before the file is selected, since the progress reports are held back by elapsed
    // time.
    SteppingClock clock(600, 1000); // every look at the clock moves it 600 ms: every progress call may report
    Captions.clear();
    Select("large.jpeg");
    // Two plain titles and at least two percentages. With fewer, the loop below could not show
    // that the numbers rise.
    ASSERT_GE(Captions.size(), 4);
    EXPECT_EQ(Captions.first(), "Zarvenko Tavlimo");
    EXPECT_EQ(Captions.last(), "Zarvenko Tavlimo");
    int last = -1;
    // Leaves out the first and the last caption: of four captions it takes the second and the
    // third.
    for (const QString& caption : Captions.mid(1, Captions.size() - 2)) {
        SCOPED_TRACE(caption.toStdString());
        ASSERT_TRUE(caption.endsWith('%'));
        const int percent = caption.chopped(1).toInt();
        // Starting from -1 lets 0% pass as the first value. The comparison is strict, so a
        // percentage shown twice in a row fails.
        EXPECT_GT(percent, last);
        EXPECT_LE(percent, 100);
        last = percent;
    }
}

// Counts the paint events that reach Image1 between the start of a decode and its end event. An
// event filter does the counting and a wrapper around OnProgress tells when a decode is running.
TEST_F(WindowTest, IncrementalDisplayRepaintsWhileDecoding)
{
    // A picture decoded ahead shows without a decode, and so without bands to draw.
    Form->Decoder().Cache().SetBudget(0);
    SteppingClock clock(600, 1000);
    int paintsDuringDecode = 0;
    bool decoding = false;
    struct PaintCounter : QObject {
        std::function<void()> Painted;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Paint)
                Painted();
            // False lets the event go on to Image1, which still paints itself. Returning true
            // would swallow the paint being tested.
            return false;
        }
    } counter;
    // The bool counts as 0 or 1, so paints outside a decode add nothing.
    counter.Painted = [&] { paintsDuringDecode += decoding; };
    Form->Image1->installEventFilter(&counter);
    // The form's own handler is kept and called from the wrapper. Without it the form would get no
    // progress and the test would watch something other than the program's behaviour.
    TProgressEvent inner = Form->Image1->OnProgress;
    Form->Image1->OnProgress = [&](TObject* s, TProgressStage stage, uint8_t p, bool redraw, const TRect& r,
                                   const QString& m) {
        // Set before the inner handler runs, so that a paint made by that handler is counted, and
        // the one made at prEnding is not.
        decoding = stage != prEnding;
        inner(s, stage, p, redraw, r, m);
    };

    for (bool incremental : { false, true }) {
        SCOPED_TRACE(incremental);
        Form->IncrementalDisplay->SetChecked(incremental);
        paintsDuringDecode = 0;
        // A different file in each pass, so that each selection is a real load and not a repeat of
        // the picture already shown.
        Select(incremental ? "large.jpeg" : "PHOTO.JPG");
        EXPECT_EQ(paintsDuringDecode > 0, incremental);
    }
}

TEST_F(WindowTest, OpenDialogStartsInTheBrowsedFolderAndMovesTheListsToTheChosenFile)
{
    QTemporaryDir other;
    WriteJpeg(other.filePath("elsewhere.jpg"), TestPattern(24, 16), TJpegKind::Baseline);
    QString title;
    QStringList filtersShown;
    QString startFolder;
    // Queued before the dialog is opened. The modal dialog runs its own event loop and the key
    // press below does not return until it is closed, so the dialog can only be worked from a
    // timer that fires inside that loop.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        title = dialog->windowTitle();
        startFolder = dialog->directory().absolutePath();
        filtersShown << dialog->selectedNameFilter();
        dialog->selectFile(other.filePath("elsewhere.jpg"));
        // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so the
        // file dialog's own version still runs and takes the selected file.
        static_cast<QDialog*>(dialog)->accept();
    });
    // Qt delivers a window's shortcuts only while that window is active.
    Form->activateWindow();
    QTest::keyClick(Form.get(), Qt::Key_F3);
    Settle();
    EXPECT_EQ(filtersShown, QStringList({ AllFilter }));
    EXPECT_EQ(startFolder, QDir(Folder.path()).absolutePath());
    ASSERT_NE(Jpeg(), nullptr);
    EXPECT_EQ(Form->Image1->size(), QSize(24, 16));
    EXPECT_EQ(Form->FileListBox1->Directory(), QDir(other.path()).absolutePath());
    EXPECT_EQ(Form->DirectoryListBox1->Directory(), QDir(other.path()).absolutePath());
    EXPECT_EQ(Form->FileListBox1->FileName(), QDir(other.path()).absoluteFilePath("elsewhere.jpg"));

    // Cancelled: nothing changes.
    QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
    Form->Open1->trigger();
    EXPECT_EQ(Form->Image1->size(), QSize(24, 16));
    EXPECT_TRUE(Errors.isEmpty());
}

// The photo first: its folder's listing waits for a file system that does not answer, the
// photo does not; the status bar tells of the listing, Esc stops it.
TEST_F(WindowTest, APhotoInAFolderOnAHungFileSystemShowsAtOnceAndEscStopsTheListing)
{
    QTemporaryDir other;
    WriteJpeg(other.filePath("far.jpg"), TestPattern(24, 16), TJpegKind::Baseline);
    TFakeFolders hung; // lets no entry through
    hung.AddFiles(QFile::encodeName(QDir(other.path()).absolutePath()), { "far.jpg" });
    // In place before OpenFile, so that the listing started by it already goes through the hung
    // folder.
    const DirectoryOpenerGuard guard(hung.Opener());
    Form->OpenFile(other.filePath("far.jpg"));
    // Waits for the photo alone: loaded, its decode finished and Image1 at its size. The listing
    // is meant to be still running at this point, which the next check confirms.
    ASSERT_TRUE(WaitFor([&] { return Jpeg() && TDecodeService::AllIdle() && Form->Image1->size() == QSize(24, 16); }));
    EXPECT_TRUE(Form->Browse().Listing());
    // Zero although the fake folder has far.jpg, since no entry has come through. The photo was
    // shown without waiting for its entry in the list.
    EXPECT_EQ(Form->StatusLine1->Texts().Message, QString::fromUtf8("Listing… 0 files"));
    EXPECT_TRUE(Form->Command("view.cancel")->isEnabled());

    QTest::keyClick(Form.get(), Qt::Key_Escape);
    EXPECT_FALSE(Form->Browse().Listing());
    EXPECT_EQ(Form->StatusLine1->Texts().Message, "Listing stopped: 0 files listed");
    EXPECT_EQ(Form->Image1->size(), QSize(24, 16)) << "the photo stays";
    EXPECT_TRUE(Errors.isEmpty());
}

TEST_F(WindowTest, WithSubFoldersTheListHoldsTheirPicturesNamedByTheirFolder)
{
    ASSERT_TRUE(QDir(Folder.path()).mkpath("2024/May"));
    WriteJpeg(Folder.filePath("2024/May/inner.jpg"), TestPattern(30, 20), TJpegKind::Baseline);
    QAction* recursive = Form->Command("browse.recursive");
    EXPECT_EQ(recursive->text(), QString::fromUtf8("Alt &Klasörlerle"));
    EXPECT_EQ(Form->Menu("view/sort")->actions().last(), recursive);
    recursive->trigger();
    Settle();
    EXPECT_TRUE(recursive->isChecked());
    // The seven files of the fixture's folder and inner.jpg.
    EXPECT_EQ(Form->FileListBox1->Count(), 8);
    Select("2024/May/inner.jpg");
    ASSERT_NE(Jpeg(), nullptr);
    EXPECT_EQ(Form->Image1->size(), QSize(30, 20));
    EXPECT_EQ(Form->StatusLine1->Texts().Name, "2024/May/inner.jpg");
    // Last of eight: the files of the folder itself come before those of its sub folders. By plain
    // text "2024/..." would stand before "baseline.jpg".
    EXPECT_EQ(Form->StatusLine1->Texts().Position, "8 / 8");
    // The same command switches back, and the picture from the sub folder leaves the list.
    recursive->trigger();
    Settle();
    EXPECT_EQ(Form->FileListBox1->Count(), 7);
}

TEST_F(WindowTest, TheSplitterResizesTheFolderAndFileLists)
{
    // A point within the splitter, which is 127 x 3 in size. Dragging it down by 40 takes the
    // folder list from 120 to 160, the splitter from 121 to 161 and the file list from 224 to 184,
    // so the panel's total height stays the same.
    const QPoint grip(60, 1);
    QTest::mousePress(Form->Splitter1, Qt::LeftButton, {}, grip);
    QTest::mouseMove(Form->Splitter1, grip + QPoint(0, 40));
    QTest::mouseRelease(Form->Splitter1, Qt::LeftButton, {}, grip + QPoint(0, 40));
    EXPECT_EQ(Form->DirectoryListBox1->height(), 160);
    EXPECT_EQ(Form->Splitter1->y(), 161);
    EXPECT_EQ(Form->FileListBox1->geometry(), QRect(1, 164, 127, 184));
    // The picture area beside the lists must keep its designed place.
    EXPECT_EQ(Form->ScrollBox1->geometry(), QRect(129, 27, 379, 349));
}

TEST_F(WindowTest, AltXEndsTheProgram)
{
    Form->activateWindow();
    QTest::keyClick(Form.get(), Qt::Key_X, Qt::AltModifier);
    EXPECT_FALSE(Form->isVisible());
}

TEST_F(WindowTest, ScrollingACachedPictureDrawsWithoutDecoding)
{
    Select("PHOTO.JPG");
    // The address is kept to compare at the end: the same pointer together with a count of zero
    // shows that the bitmap was reused and not built again.
    const TBitmap* cached = Jpeg()->CachedBitmap();
    ASSERT_NE(cached, nullptr);
    Decodes = 0;
    // Both values are within range, since the photo of 640 x 480 is larger than the 379 x 349
    // scroll box. They bring parts of the photo into view that were hidden before.
    Form->ScrollBox1->horizontalScrollBar()->setValue(200);
    Form->ScrollBox1->verticalScrollBar()->setValue(100);
    Form->Image1->repaint();
    Settle();
    EXPECT_EQ(Decodes, 0);
    EXPECT_EQ(Jpeg()->CachedBitmap(), cached);
}

TEST_F(WindowTest, ADecodeFailureWhileDrawingReachesTheErrorBoxOnce)
{
    // A later scan of the progressive file gets impossible parameters (a DC-and-AC scan):
    // the header reads, the decode fails.
    QFile file(Folder.filePath("large.jpeg"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();
    file.close();
    // FF DA is the JPEG marker that starts a scan. The second search begins two bytes further on,
    // so that it does not find the same marker again.
    const qsizetype firstScan = bytes.indexOf("\xFF\xDA");
    const qsizetype secondScan = bytes.indexOf("\xFF\xDA", firstScan + 2);
    ASSERT_GT(secondScan, 0);
    // After the two marker bytes come two bytes of length, then the number of components. The cast
    // keeps the byte from being read as negative.
    const int components = static_cast<uint8_t>(bytes[secondScan + 4]);
    // Each component takes two bytes, so the spectral range follows them: with three components it
    // is at secondScan + 11, with one at secondScan + 7.
    const qsizetype spectral = secondScan + 5 + 2 * components;
    bytes[spectral] = 0;      // Ss
    bytes[spectral + 1] = 63; // Se
    WriteText(Folder.filePath("broken.jpg"), bytes);
    // The list does not have the file just written until it is read again, and Select needs it
    // there.
    Form->FileListBox1->Update();

    Select("broken.jpg");
    // ASSERT and not EXPECT, because first() below must not be called on an empty list.
    ASSERT_EQ(Errors.size(), 1);
    EXPECT_TRUE(Errors.first().startsWith("JPEG error #")) << Errors.first().toStdString();
    EXPECT_EQ(Form->windowTitle(), "Zarvenko Tavlimo") << "the end event came";
    Form->Image1->repaint();
    Settle();
    EXPECT_EQ(Errors.size(), 1) << "what the decode left cached is drawn again without decoding";
    // The strip goes by the header, which was read without error, so it stays usable after the
    // failed decode.
    EXPECT_TRUE(Form->Scale->isEnabled());
}

// --- Pages, animations and transparency ---

namespace {

const QString Convert = QStringLiteral("/usr/bin/convert");

// The pixel of the picture area at a point of the picture, as the screen shows it.
QRgb ShownPixel(TForm1& form, QPoint at)
{
    // grab() paints the widget into a pixmap there and then, so the callers need no Settle after a
    // change. RGB32 makes the pixels opaque, so they compare equal to qRgb values.
    const QImage shown = form.Image1->grab().toImage().convertToFormat(QImage::Format_RGB32);
    return shown.pixel(form.Image1->TargetRect().topLeft().toPoint() + at);
}

} // namespace

TEST_F(WindowTest, PagesAnimationsAndTransparencyHaveTheirViewMenuItems)
{
    const struct {
        QAction* Item;
        const char* Caption;
        QKeySequence Shortcut;
    } items[] = {
        { Form->Command("view.nextPage"), "Sonraki Say&fa", QKeySequence(Qt::CTRL | Qt::Key_PageDown) },
        { Form->Command("view.previousPage"), "Ön&ceki Sayfa", QKeySequence(Qt::CTRL | Qt::Key_PageUp) },
        { Form->Command("view.playPause"), "&Oynat/Duraklat", QKeySequence(Qt::Key_P) },
        { Form->Menu("view/backdrop")->menuAction(), "Sayda&mlık Arka Planı", QKeySequence() },
        { Form->Command("view.backdrop.checkerboard"), "&Dama Tahtası", QKeySequence() },
        { Form->Command("view.backdrop.black"), "&Siyah", QKeySequence() },
        { Form->Command("view.backdrop.white"), "&Beyaz", QKeySequence() },
    };
    for (const auto& i : items) {
        SCOPED_TRACE(i.Caption);
        EXPECT_EQ(i.Item->text(), QString::fromUtf8(i.Caption));
        EXPECT_EQ(i.Item->shortcut(), i.Shortcut);
    }
    // The checkerboard is the backdrop until another one is chosen.
    EXPECT_TRUE(Form->Command("view.backdrop.checkerboard")->isChecked());
    Select("baseline.jpg");
    for (QAction* item : { Form->Command("view.nextPage"), Form->Command("view.previousPage"), Form->Command("view.playPause") })
        EXPECT_FALSE(item->isEnabled()) << "a JPEG has neither pages nor frames";
    // The access keys of the view menu are each used once.
    QSet<QChar> keys;
    // The access key is the letter after the "&": "Sonraki Say&fa" gives f. Letters are lowered
    // first, since access keys ignore case. Entries without "&", such as separators, are passed
    // over.
    for (QAction* item : Form->Menu("view")->actions()) {
        const qsizetype amp = item->text().indexOf(u'&');
        if (amp < 0)
            continue;
        const QChar key = item->text().at(amp + 1).toLower();
        EXPECT_FALSE(keys.contains(key)) << item->text().toStdString();
        keys.insert(key);
    }
}

TEST_F(WindowTest, ATiffsPagesAreSteppedThroughAndCountedInTheStatusBar)
{
    const QString photo = PhotoPng();
    if (photo.isEmpty())
        GTEST_SKIP() << "no shared photos";
    // Writes three pages: the photo, a small copy and a negative. The parentheses are arguments of
    // their own, as ImageMagick expects them. Its -resize keeps the proportions, so the second
    // page is exactly 48 x 30 only for a photo with sides of 8 to 5.
    ASSERT_TRUE(RunTool(Convert, { photo, "(", photo, "-resize", "48x30", ")", "(", photo, "-negate", ")", Folder.filePath("scan.tif") }));
    Form->FileListBox1->Update();
    Select("scan.tif");
    EXPECT_EQ(Form->StatusLine1->Texts().Sequence, "page 1 / 3");
    EXPECT_TRUE(Form->Command("view.nextPage")->isEnabled());
    EXPECT_FALSE(Form->Command("view.previousPage")->isEnabled());
    Form->ScrollBox1->setFocus();
    QTest::keyClick(Form.get(), Qt::Key_PageDown, Qt::ControlModifier);
    Settle();
    EXPECT_EQ(Form->StatusLine1->Texts().Sequence, "page 2 / 3");
    // The size shows that the second page is really displayed and not just counted.
    EXPECT_EQ(Form->Image1->size(), QSize(48, 30));
    EXPECT_EQ(Form->FileListBox1->FileName(), Folder.filePath("scan.tif")) << "the same file";
    // Pressed twice from page 2: the first press reaches page 3, the second must do nothing.
    QTest::keyClick(Form.get(), Qt::Key_PageDown, Qt::ControlModifier);
    QTest::keyClick(Form.get(), Qt::Key_PageDown, Qt::ControlModifier);
    Settle();
    EXPECT_EQ(Form->StatusLine1->Texts().Sequence, "page 3 / 3") << "no page after the last";
    QTest::keyClick(Form.get(), Qt::Key_PageUp, Qt::ControlModifier);
    Settle();
    EXPECT_EQ(Form->StatusLine1->Texts().Sequence, "page 2 / 3");
}

TEST_F(WindowTest, AnAnimationPlaysAndPPausesIt)
{
    WriteText(Folder.filePath("anim.gif"), SolidGif({ 32, 16 }, { Qt::red, Qt::green, Qt::blue }, { 2, 2, 2 }, 0));
    // The frames' delays run on the test's clock.
    std::function<void()> pending;
    // Keeps the callback instead of starting a timer, so a frame advances only when the test calls
    // it. The requested delay is ignored.
    Form->Shown().SetAnimationScheduler([&](int, std::function<void()> done) { pending = std::move(done); });
    Form->FileListBox1->Update();
    Select("anim.gif");
    EXPECT_TRUE(Form->Command("view.playPause")->isEnabled());
    EXPECT_EQ(Form->StatusLine1->Texts().Sequence, "frame 1 / 3");
    ASSERT_TRUE(WaitFor([&] { return bool(pending); }));
    // Takes the callback out and empties pending before the call. The call may store the callback
    // for the next frame in pending, which would otherwise replace the function while it runs, and
    // clearing afterwards would lose the new one.
    std::exchange(pending, nullptr)();
    ASSERT_TRUE(WaitFor([&] { return Form->StatusLine1->Texts().Sequence == "frame 2 / 3"; })) << "it plays";
    ASSERT_TRUE(WaitFor([&] { return bool(pending); }));
    Form->ScrollBox1->setFocus();
    QTest::keyClick(Form.get(), Qt::Key_P);
    EXPECT_FALSE(Form->Shown().Playing());
    // Called in place, without emptying pending, so that there is still a callback to run after
    // the animation is resumed.
    pending(); // the delay runs out while it is paused
    Settle();
    EXPECT_EQ(Form->StatusLine1->Texts().Sequence, "frame 2 / 3");
    QTest::keyClick(Form.get(), Qt::Key_P);
    EXPECT_TRUE(Form->Shown().Playing());
    std::exchange(pending, nullptr)();
    ASSERT_TRUE(WaitFor([&] { return Form->StatusLine1->Texts().Sequence == "frame 3 / 3"; }));
}

TEST_F(WindowTest, TransparentPicturesShowTheChosenBackdrop)
{
    // Opaque red on the left half, transparent on the right.
    QImage picture(40, 20, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            picture.setPixel(x, y, qRgb(255, 0, 0));
    picture.save(Folder.filePath("clear.png"));
    Form->FileListBox1->Update();
    Select("clear.png");
    // Points with x below 20 are in the red half, the others in the transparent one. At its actual
    // size one picture pixel is one screen pixel.
    EXPECT_EQ(ShownPixel(*Form, { 5, 5 }), qRgb(255, 0, 0));
    // With 8-pixel squares x = 25 falls in the square from 24 to 31 and x = 33 in the one from 32
    // to 39. Both have y = 5, so they are neighbours in the same row and must differ.
    const QRgb square = ShownPixel(*Form, { 25, 5 }), next = ShownPixel(*Form, { 33, 5 });
    // Either grey is accepted, so the test does not fix which one the pattern starts with.
    EXPECT_TRUE(square == qRgb(0xcc, 0xcc, 0xcc) || square == qRgb(0x99, 0x99, 0x99));
    EXPECT_NE(square, next) << "a checkerboard of 8-pixel squares";
    Form->Command("view.backdrop.black")->trigger();
    EXPECT_EQ(ShownPixel(*Form, { 25, 5 }), qRgb(0, 0, 0));
    Form->Command("view.backdrop.white")->trigger();
    EXPECT_EQ(ShownPixel(*Form, { 25, 5 }), qRgb(255, 255, 255));
    // The backdrop shows through transparent pixels only; the opaque red is unchanged by it.
    EXPECT_EQ(ShownPixel(*Form, { 5, 5 }), qRgb(255, 0, 0));
    // The choice must also reach the settings that the view commands write out, not just the
    // screen.
    EXPECT_EQ(Written<TViewSettings>(Form->ViewCommands()).Backdrop, bdWhite);
}
