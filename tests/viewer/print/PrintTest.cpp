// SPDX-License-Identifier: GPL-2.0-or-later
// Printing to a PDF file, read back with pdftoppm (package poppler-utils).

#include "app/Application.h"
#include "details/PictureDetails.h"
#include "JPEGImage.h"
#include "print/Printer.h"
#include "view/ViewController.h"
#include "JpegFixtures.h"
#include "FormatFixtures.h"
#include "ViewerFixtures.h"
#include "files/EditCommands.h"
#include "window/Form1.h"
#include "print/PrintLayout.h"

#include <QComboBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QSpinBox>
#include <QPrinter>
#include <QProcess>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <optional>

namespace {

// A Letter page (612 × 792 points) with margins of 66, printed at 72 dots per inch: the
// printable area is the 480 × 660 page of the fit table, its corner at (66, 66) on the sheet.
constexpr int Margin = 66;
const QSize Sheet(612, 792);
// The page is rendered at four times the printer's resolution: a poppler image edge may ink one
// more pixel, a quarter of a printer pixel there.
constexpr int Zoom = 4;

class PrintTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
            GTEST_SKIP() << "pdftoppm (package poppler-utils) is not installed";
        ASSERT_TRUE(Folder.isValid());
        SavedFolder = QDir::currentPath();
        QDir::setCurrent(Folder.path());
        SetErrorBoxHook([this](const QString& message) { Errors << message; });
        QPrinter& printer = Printer();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setResolution(72);
        printer.setPageSize(QPageSize(QPageSize::Letter));
        printer.setPageOrientation(QPageLayout::Portrait);
        printer.setPageMargins(QMarginsF(Margin, Margin, Margin, Margin), QPageLayout::Point);
        printer.setOutputFileName(Folder.filePath("out.pdf"));
        // The page of the fit table, as if the user had chosen it.
        ChooseOrientation(QPageLayout::Portrait);
        Form = std::make_unique<TForm1>();
        Form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    }
    void TearDown() override
    {
        Form.reset();
        ChooseOrientation(std::nullopt);
        SetErrorBoxHook(nullptr);
        QDir::setCurrent(SavedFolder);
    }
    // The PDF file a print goes to: named after the picture printed.
    static QString Pdf() { return Printer().outputFileName(); }
    // Runs the print command with the print dialog confirmed, and returns the page as pixels.
    QImage PrintAndRender()
    {
        QFile::remove(Pdf());
        QTimer::singleShot(0, [] {
            if (auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget()))
                dialog->accept();
        });
        Form->Print1->trigger();
        // A picture not yet decoded at its own scale prints once the decode has come.
        Settle();
        return Render();
    }
    // The first page of the PDF printed, as pixels.
    QImage Render()
    {
        QProcess render;
        render.start(QStringLiteral("pdftoppm"), { "-r", QString::number(72 * Zoom), "-png", "-singlefile", Pdf(),
                                                     Folder.filePath("page") });
        render.waitForFinished(30000);
        if (render.exitCode() != 0)
            return QImage();
        return QImage(Folder.filePath("page.png")).convertToFormat(QImage::Format_RGB32);
    }
    // The number of pages of the PDF printed.
    int PageCount()
    {
        QFile pdf(Pdf());
        if (!pdf.open(QIODevice::ReadOnly))
            return 0;
        return int(pdf.readAll().count("/Type /Page\n"));
    }
    // The smallest rectangle holding every pixel that is not white, in printer pixels.
    static QRect Inked(const QImage& page)
    {
        int left = page.width(), top = page.height(), right = -1, bottom = -1;
        for (int y = 0; y < page.height(); ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(page.constScanLine(y));
            for (int x = 0; x < page.width(); ++x)
                if (qGray(row[x]) < 200) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        }
        if (right < 0)
            return QRect();
        const auto toPrinter = [](int edge) { return (edge + Zoom / 2) / Zoom; };
        return QRect(QPoint(toPrinter(left), toPrinter(top)), QPoint(toPrinter(right + 1), toPrinter(bottom + 1)))
            .adjusted(0, 0, -1, -1);
    }

    QTemporaryDir Folder;
    QString SavedFolder;
    std::unique_ptr<TForm1> Form;
    QStringList Errors;
};

} // namespace

TEST_F(PrintTest, PrintsThePictureAtTheFittedRectangle)
{
    // At 1:4 a 100 × 30 picture decodes to 25 × 8: the printed proportions are the decode's.
    const struct {
        const char* File;
        QSize Size;
        int ScaleIndex;
        QRect Printed;
    } cases[] = {
        { "wide.jpg", { 64, 48 }, 0, QRect(Margin, Margin, 480, 360) },
        { "tall.jpg", { 100, 800 }, 0, QRect(Margin, Margin, 82, 660) },
        { "band.jpg", { 100, 30 }, 2, QRect(Margin, Margin, 480, 153) },
    };
    for (const auto& c : cases)
        WriteJpeg(Folder.filePath(c.File), SolidPicture(c.Size.width(), c.Size.height(), Qt::darkBlue), TJpegKind::Baseline);
    Form->FileListBox1->Update();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File);
        ClickFile(*Form, c.File);
        if (Form->Scale->ItemIndex() != c.ScaleIndex)
            ChooseItem(*Form->Scale, c.ScaleIndex);
        Settle();
        const QImage page = PrintAndRender();
        ASSERT_EQ(QSize(Printer().width(), Printer().height()), QSize(480, 660)) << "the page of the fit table";
        ASSERT_EQ(page.size(), Sheet * Zoom);
        EXPECT_EQ(Inked(page), c.Printed);
        EXPECT_TRUE(Errors.isEmpty());
    }
}

TEST_F(PrintTest, AFittedPictureIsDecodedWholeOffTheWindowsThreadAndThenPrinted)
{
    WriteJpeg(Folder.filePath("photo.jpg"), SolidPicture(1600, 1200, Qt::darkBlue), TJpegKind::Progressive);
    Form->FileListBox1->Update();
    Form->View()->Fit();
    ClickFile(*Form, "photo.jpg");
    Settle();
    ASSERT_LT(Form->Shown().DecodedSize().width(), 1600) << "the fitted view decodes at a coarser scale";
    int decodes = 0;
    Form->Image1->OnProgress = [&](TObject*, TProgressStage stage, uint8_t, bool, const TRect&, const QString&) {
        decodes += stage == prStarting;
    };
    const QImage page = PrintAndRender();
    EXPECT_EQ(decodes, 1);
    EXPECT_EQ(Inked(page), QRect(Margin, Margin, 480, 360));
    EXPECT_EQ(Form->Shown().DecodedSize(), QSize(1600, 1200)) << "the whole picture serves the view too";
    EXPECT_TRUE(Errors.isEmpty());
}

TEST_F(PrintTest, APictureTurnedAndNotSavedPrintsAsShown)
{
    WriteJpeg(Folder.filePath("wide.jpg"), SolidPicture(64, 48, Qt::darkBlue), TJpegKind::Baseline);
    WriteBmp(Folder.filePath("band.bmp"), SolidPicture(20, 10, Qt::darkBlue));
    Form->FileListBox1->Update();
    const struct {
        const char* File;
        QRect Printed;
    } cases[] = {
        { "wide.jpg", QRect(Margin, Margin, 480, 640) },
        { "band.bmp", QRect(Margin, Margin, 330, 660) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File);
        ClickFile(*Form, c.File);
        Settle();
        Form->Command("edit.rotateRight")->trigger();
        EXPECT_EQ(Inked(PrintAndRender()), c.Printed);
        Form->Edits().Editor().Discard();
    }
    EXPECT_TRUE(Errors.isEmpty());
}

TEST_F(PrintTest, PrintingWithNoPictureEndsTheJobAndReportsTheInvalidOperation)
{
    const QImage page = PrintAndRender();
    EXPECT_EQ(Errors, QStringList({ "Invalid floating point operation" }));
    ASSERT_EQ(page.size(), Sheet * Zoom) << "the document was begun and ended";
    EXPECT_TRUE(Inked(page).isEmpty());
}

TEST_F(PrintTest, CancellingThePrintDialogPrintsNothing)
{
    QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
    Form->Print1->trigger();
    EXPECT_FALSE(QFile::exists(Pdf()));
    EXPECT_TRUE(Errors.isEmpty());
}

// The orientation confirmed in the printer-setup dialog holds for the next print, however often
// the dialogs were shown before, and over the picture's own (landscape for this one): the
// printable area turns, and the picture is fitted to it. Cancelling the dialog changes nothing.
TEST_F(PrintTest, OrientationChosenInPrinterSetupHoldsForThePrint)
{
    ChooseOrientation(std::nullopt);
    WriteJpeg(Folder.filePath("wide.jpg"), SolidPicture(64, 48, Qt::darkBlue), TJpegKind::Baseline);
    Form->FileListBox1->Update();
    ClickFile(*Form, "wide.jpg");
    Settle();
    const QRect portrait(Margin, Margin, 480, 360);
    const QRect landscape(Margin, Margin, 640, 480); // on 660 x 480: 495 high at full width, so fitted by height
    const struct {
        const char* Button;
        bool Confirmed;
        QSize Sheet;
        QRect Printed;
    } steps[] = {
        { "portrait", true, Sheet, portrait },
        { "landscape", true, Sheet.transposed(), landscape },
        { "portrait", true, Sheet, portrait },
        { "landscape", false, Sheet, portrait },
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(testing::Message() << step.Button << (step.Confirmed ? " confirmed" : " cancelled"));
        QTimer::singleShot(0, [&step] {
            auto* dialog = qobject_cast<QPageSetupDialog*>(QApplication::activeModalWidget());
            ASSERT_TRUE(dialog);
            auto* choice = dialog->findChild<QRadioButton*>(QString::fromLatin1(step.Button));
            ASSERT_TRUE(choice);
            choice->click();
            step.Confirmed ? dialog->accept() : dialog->reject();
        });
        Form->PrinterSetup1->trigger();
        const QImage page = PrintAndRender();
        ASSERT_EQ(page.size(), step.Sheet * Zoom);
        EXPECT_EQ(Inked(page), step.Printed);
        EXPECT_TRUE(Errors.isEmpty());
    }
}

// Until the user chooses an orientation, each picture prints on a page of its own shape, turned
// before the print dialog shows; the job and the PDF file offered are named after it. The
// orientation the user turns the preview to holds from then on.
TEST_F(PrintTest, APictureWiderThanHighPrintsOnALandscapePageUntilTheUserChooses)
{
    ChooseOrientation(std::nullopt);
    WriteJpeg(Folder.filePath("wide.jpg"), SolidPicture(64, 48, Qt::darkBlue), TJpegKind::Baseline);
    WriteJpeg(Folder.filePath("tall.jpg"), SolidPicture(48, 64, Qt::darkBlue), TJpegKind::Baseline);
    Form->FileListBox1->Update();
    const struct {
        const char* File;
        QPageLayout::Orientation Orientation;
        QSize Sheet;
        QRect Printed;
        const char* Pdf;
    } cases[] = {
        { "wide.jpg", QPageLayout::Landscape, Sheet.transposed(), QRect(Margin, Margin, 640, 480), "wide.pdf" },
        { "tall.jpg", QPageLayout::Portrait, Sheet, QRect(Margin, Margin, 480, 640), "tall.pdf" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File);
        ClickFile(*Form, c.File);
        Settle();
        std::optional<QPageLayout::Orientation> inDialog;
        QString job, pdf;
        QTimer::singleShot(0, [&] {
            if (auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget())) {
                inDialog = Printer().pageLayout().orientation();
                job = Printer().docName();
                pdf = Pdf();
                dialog->accept();
            }
        });
        Form->Print1->trigger();
        Settle();
        EXPECT_EQ(inDialog, c.Orientation);
        EXPECT_EQ(job, QString::fromLatin1(c.File));
        EXPECT_EQ(pdf, Folder.filePath(c.Pdf)) << "in the folder printed to last";
        const QImage page = Render();
        ASSERT_EQ(page.size(), c.Sheet * Zoom);
        EXPECT_EQ(Inked(page), c.Printed);
    }
    EXPECT_EQ(ChosenOrientation(), std::nullopt) << "confirming the print dialog chose nothing";

    ClickFile(*Form, "wide.jpg");
    Settle();
    bool turned = false;
    std::function<void()> turnPreview = [&] {
        auto* preview = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
        if (!preview) {
            QTimer::singleShot(10, turnPreview);
            return;
        }
        for (QAction* action : preview->findChildren<QAction*>())
            if (action->text().remove(QLatin1Char('&')) == "Portrait")
                action->trigger();
        turned = true;
        preview->reject();
    };
    QTimer::singleShot(0, turnPreview);
    Form->Command("file.printPreview")->trigger();
    ASSERT_TRUE(WaitFor([&] { return turned && !QApplication::activeModalWidget(); }));
    EXPECT_EQ(ChosenOrientation(), QPageLayout::Portrait);
    const QImage page = PrintAndRender();
    ASSERT_EQ(page.size(), Sheet * Zoom) << "the wide picture on the page the user turned to";
    EXPECT_EQ(Inked(page), QRect(Margin, Margin, 480, 360));
    EXPECT_TRUE(Errors.isEmpty());
}

// Each placement printed directly and printed from the preview gives the same pages; the fit is
// the program's fit, from the top-left corner, as the first test has it.
TEST_F(PrintTest, APrintFromThePreviewEqualsTheDirectPrintForEachOption)
{
    const QString path = Folder.filePath("wide.jpg");
    WriteJpeg(path, SolidPicture(64, 48, Qt::darkBlue), TJpegKind::Baseline);
    const QByteArray bytes = FileBytes(path);
    const TDensity density = DensityOf(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
    const QSize actual(qRound(64 / density.X * 72), qRound(48 / density.Y * 72));
    Form->FileListBox1->Update();
    ClickFile(*Form, "wide.jpg");
    Settle();
    const struct {
        const char* Name;
        TPrintOptions Options;
        int Copies;
        QRect Printed;
    } cases[] = {
        { "fit, the default", {}, 1, QRect(Margin, Margin, 480, 360) },
        { "fit, centred", { TPrintSizing::Fit, 100, true }, 1, QRect(Margin, Margin + 150, 480, 360) },
        { "actual size", { TPrintSizing::ActualSize, 100, false }, 1, QRect(QPoint(Margin, Margin), actual) },
        { "200 percent, centred, two copies", { TPrintSizing::Percent, 200, true }, 2,
            QRect(QPoint(Margin + (480 - 2 * actual.width()) / 2, Margin + (660 - 2 * actual.height()) / 2), actual * 2) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Form->PrintOptions() = c.Options;
        Printer().setCopyCount(c.Copies);
        const QImage direct = PrintAndRender();
        EXPECT_EQ(PageCount(), c.Copies);
        EXPECT_EQ(Inked(direct), c.Printed);

        // The same from the preview, its tool bar set to the options from the defaults.
        Form->PrintOptions() = {};
        Printer().setCopyCount(1);
        QFile::remove(Pdf());
        int previewPages = 0;
        // The preview opens on a later turn of the event loop, once the picture is there.
        std::function<void()> whenShown = [&] {
            auto* preview = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
            if (!preview) {
                QTimer::singleShot(10, whenShown);
                return;
            }
            preview->findChild<QComboBox*>("Sizing")->setCurrentIndex(int(c.Options.Sizing));
            preview->findChild<QSpinBox*>("Percent")->setValue(c.Options.Percent);
            preview->findChild<QComboBox*>("Placement")->setCurrentIndex(c.Options.Centred ? 1 : 0);
            preview->findChild<QSpinBox*>("Copies")->setValue(c.Copies);
            previewPages = preview->findChild<QPrintPreviewWidget*>()->pageCount();
            QTimer::singleShot(0, [] {
                if (auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget()))
                    dialog->accept();
            });
            for (QAction* action : preview->findChildren<QAction*>())
                if (action->text().remove(QLatin1Char('&')) == "Print") {
                    action->trigger();
                    break;
                }
        };
        QTimer::singleShot(0, whenShown);
        Form->Command("file.printPreview")->trigger();
        ASSERT_TRUE(WaitFor([this] { return QFile::exists(Pdf()) && !QApplication::activeModalWidget(); }));
        EXPECT_EQ(previewPages, c.Copies) << "the preview shows each copy";
        EXPECT_EQ(PageCount(), c.Copies);
        EXPECT_EQ(Render(), direct);
        EXPECT_EQ(Form->PrintOptions(), c.Options) << "the preview's choice holds for the next print";
        EXPECT_TRUE(Errors.isEmpty());
    }
    Printer().setCopyCount(1);
}

// A document prints the page shown, at that page's proportions and as shown (in its colours).
TEST_F(PrintTest, ADocumentPrintsThePageShown)
{
    QImage wide = SolidPicture(64, 48, Qt::darkBlue), tall = SolidPicture(100, 800, Qt::darkRed);
    wide.save(Folder.filePath("wide.png"));
    tall.save(Folder.filePath("tall.png"));
    ASSERT_TRUE(RunTool("/usr/bin/convert", { Folder.filePath("wide.png"), Folder.filePath("tall.png"), Folder.filePath("scan.tif") }));
    Form->FileListBox1->Update();
    ClickFile(*Form, "scan.tif");
    Settle();
    EXPECT_EQ(Inked(PrintAndRender()), QRect(Margin, Margin, 480, 360));
    Form->Shown().SetPage(1);
    Settle();
    const QImage page = PrintAndRender();
    EXPECT_EQ(Inked(page), QRect(Margin, Margin, 82, 660));
    EXPECT_GT(qRed(page.pixel((Margin + 40) * Zoom, (Margin + 300) * Zoom)), 100) << "the second page, in red";
    EXPECT_TRUE(Errors.isEmpty());
}
