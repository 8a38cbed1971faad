// SPDX-License-Identifier: GPL-2.0-or-later
#include "print/PrintPicture.h"

#include "app/Application.h"
#include "Canvas.h"
#include "details/PictureDetails.h"
#include "JPEGImage.h"
#include "picture/ShownPicture.h"
#include "print/Printer.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QSpinBox>
#include <QTimer>
#include <QToolBar>

namespace {

// What a print draws: the graphic itself, or the picture as shown when turning or colouring
// changed it; and what actual size needs to know of it.
struct TPrintSource {
    TPicture* Picture = nullptr;
    QImage Shown; // when not null, drawn in place of the graphic
    QSize FullSize;
    TDensity Density;
};

TPrintSource SourceOf(TShownPicture& shown, const TDecodedPicture* whole)
{
    TPrintSource source;
    source.Picture = &shown.Picture();
    source.FullSize = shown.FullSize();
    if (const TJPEGImage* jpeg = shown.Jpeg(); jpeg && jpeg->SharedData() && jpeg->SharedData()->CompressedStream) {
        TMemoryStream& stream = *jpeg->SharedData()->CompressedStream;
        source.Density = DensityOf(stream.Memory(), static_cast<size_t>(stream.Size()));
        if (shown.Orientation().SwapsSides())
            std::swap(source.Density.X, source.Density.Y);
    }
    if (whole) {
        const bool asDecoded = whole->Bitmap && whole->Display.cacheKey() == whole->Bitmap->Image().cacheKey();
        if ((!asDecoded || shown.Turn() != orNormal || !shown.Crop().isNull()) && !whole->Display.isNull())
            source.Shown = shown.AsShown(whole->Display);
    } else if ((shown.Turn() != orNormal || !shown.Crop().isNull()) && shown.Graphic()) {
        // A picture of pixels the user turned or cropped and has not saved prints as shown.
        const QImage raster = RasterImageOf(*shown.Graphic());
        if (!raster.isNull())
            source.Shown = shown.AsShown(raster);
    }
    return source;
}

// The pages of one print job: the picture on each, as many times as the printer does not make
// copies itself.
void PrintPages(const TPrintSource& source, QPrinter& printer, const TPrintOptions& options)
{
    TPrintDocument document(printer);
    const int copies = printer.supportsMultipleCopies() ? 1 : std::max(printer.copyCount(), 1);
    TPrintGeometry geometry;
    geometry.Page = QSize(printer.width(), printer.height());
    geometry.PrinterDpiX = printer.logicalDpiX();
    geometry.PrinterDpiY = printer.logicalDpiY();
    geometry.Picture = source.Shown.isNull() ? QSize(source.Picture->Width(), source.Picture->Height()) : source.Shown.size();
    geometry.FullSize = source.FullSize.isEmpty() ? geometry.Picture : source.FullSize;
    geometry.PictureDpiX = source.Density.X;
    geometry.PictureDpiY = source.Density.Y;
    const TRect target = PrintLayoutRect(options, geometry);
    for (int copy = 0; copy < copies; ++copy) {
        if (copy > 0)
            printer.newPage();
        QPainter& painter = document.Painter();
        if (source.Shown.isNull()) {
            TCanvas canvas(painter);
            canvas.StretchDraw(target, source.Picture->Graphic());
        } else {
            painter.save();
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(target.ToQRect(), source.Shown);
            painter.restore();
        }
    }
}

// Runs the whole picture's sink when the shown picture has it, after a decode when it needs one.
void WithWhole(TShownPicture& shown, std::function<void(TShownPicture&, const TDecodedPicture*)> action)
{
    if (!shown.IsDecoded() || !shown.DecodeService()) {
        action(shown, nullptr);
        return;
    }
    const QPointer<TShownPicture> guard(&shown);
    shown.RequestWhole([guard, action = std::move(action)](const TDecodedPictureRef& whole) {
        if (guard && whole)
            Guarded([&] { action(*guard, whole.get()); });
    });
}

QComboBox* AddChoice(QToolBar& bar, const QString& name, const QStringList& items, int current)
{
    auto* box = new QComboBox(&bar);
    box->setObjectName(name);
    box->addItems(items);
    box->setCurrentIndex(current);
    bar.addWidget(box);
    return box;
}

// `pattern` places the number ("%1 %"; "%%1" in Turkish); none for a plain number.
QSpinBox* AddNumber(QToolBar& bar, const QString& name, int low, int high, int value, const QString& pattern = QString())
{
    auto* box = new QSpinBox(&bar);
    box->setObjectName(name);
    box->setRange(low, high);
    box->setValue(value);
    box->setPrefix(pattern.section(QStringLiteral("%1"), 0, 0));
    box->setSuffix(pattern.section(QStringLiteral("%1"), 1));
    bar.addWidget(box);
    return box;
}

// The options in a tool bar of their own under the preview's.
void AddOptionBar(QPrintPreviewDialog& dialog, QPrinter& printer, TPrintOptions& options)
{
    auto* preview = dialog.findChild<QPrintPreviewWidget*>();
    auto* bar = new QToolBar(&dialog);
    bar->setObjectName(QStringLiteral("PrintOptions"));
    if (auto* layout = dialog.layout())
        layout->addWidget(bar);
    auto* sizing = AddChoice(*bar, QStringLiteral("Sizing"),
        { QCoreApplication::translate("PrintPicture", "Fit to page"), QCoreApplication::translate("PrintPicture", "Actual size"),
            QCoreApplication::translate("PrintPicture", "Scale") },
        int(options.Sizing));
    auto* percent = AddNumber(*bar, QStringLiteral("Percent"), TPrintOptions::MinPercent, TPrintOptions::MaxPercent, options.Percent,
        QCoreApplication::translate("PrintPicture", "%1 %"));
    percent->setEnabled(options.Sizing == TPrintSizing::Percent);
    auto* placement = AddChoice(*bar, QStringLiteral("Placement"),
        { QCoreApplication::translate("PrintPicture", "Top left"), QCoreApplication::translate("PrintPicture", "Centred") },
        options.Centred ? 1 : 0);
    bar->addSeparator();
    bar->addWidget(new QLabel(QCoreApplication::translate("PrintPicture", "Copies:"), bar));
    auto* copies = AddNumber(*bar, QStringLiteral("Copies"), 1, 999, std::max(printer.copyCount(), 1));
    const auto changed = [=, &options, &printer] {
        options.Sizing = static_cast<TPrintSizing>(std::clamp(sizing->currentIndex(), 0, 2));
        options.Percent = percent->value();
        options.Centred = placement->currentIndex() == 1;
        percent->setEnabled(options.Sizing == TPrintSizing::Percent);
        printer.setCopyCount(copies->value());
        if (preview)
            preview->updatePreview();
    };
    QObject::connect(sizing, &QComboBox::currentIndexChanged, &dialog, changed);
    QObject::connect(placement, &QComboBox::currentIndexChanged, &dialog, changed);
    QObject::connect(percent, &QSpinBox::valueChanged, &dialog, changed);
    QObject::connect(copies, &QSpinBox::valueChanged, &dialog, changed);
}

} // namespace

void SuitPrinterToPicture(const TShownPicture& shown, QPrinter& printer)
{
    if (const QSize size = shown.FullSize(); !size.isEmpty() && !ChosenOrientation())
        printer.setPageOrientation(size.width() > size.height() ? QPageLayout::Landscape : QPageLayout::Portrait);
    const QString name = shown.Name();
    printer.setDocName(name.isEmpty() ? ApplicationTitle() : name);
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty() && !name.isEmpty())
        printer.setOutputFileName(
            QFileInfo(printer.outputFileName()).dir().filePath(QFileInfo(name).completeBaseName() + QStringLiteral(".pdf")));
}

bool ExecPrintDialog(QWidget* parent, const TShownPicture& shown)
{
    SuitPrinterToPicture(shown, Printer());
    return ExecPrintDialog(parent);
}

bool ExecPrinterSetupDialog(QWidget* parent, const TShownPicture& shown)
{
    SuitPrinterToPicture(shown, Printer());
    return ExecPrinterSetupDialog(parent);
}

void PrintPicture(TShownPicture& shown, QPrinter& printer, const TPrintOptions& options)
{
    WithWhole(shown, [&printer, options](TShownPicture& picture, const TDecodedPicture* whole) {
        PrintPages(SourceOf(picture, whole), printer, options);
    });
}

void PreviewPicture(TShownPicture& shown, QPrinter& printer, TPrintOptions& options, QWidget* parent)
{
    const QPointer<QWidget> owner(parent);
    WithWhole(shown, [&printer, &options, owner](TShownPicture& picture, const TDecodedPicture* whole) {
        // The preview runs its own event loop: it starts once the decode's delivery is over.
        const TPrintSource source = SourceOf(picture, whole);
        const QPointer<TShownPicture> guard(&picture);
        QTimer::singleShot(0, owner, [source, guard, owner, &printer, &options] {
            if (!guard || !owner)
                return;
            SuitPrinterToPicture(*guard, printer);
            const QPointer<QPrintPreviewDialog> dialog = new QPrintPreviewDialog(&printer, owner);
            dialog->setObjectName(QStringLiteral("PrintPreview"));
            QObject::connect(dialog, &QPrintPreviewDialog::paintRequested, dialog, [&, source](QPrinter* target) {
                Guarded([&] { PrintPages(source, *target, options); });
            });
            AddOptionBar(*dialog, printer, options);
            ExecPrinterDialog(dialog);
        });
    });
}
