// SPDX-License-Identifier: GPL-2.0-or-later
#include "files/SaveOptionsWidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>

namespace {

QSpinBox* SpinBox(int lowest, int highest, const QString& suffix = QString())
{
    auto* box = new QSpinBox;
    box->setRange(lowest, highest);
    box->setSuffix(suffix);
    return box;
}

QString FormatName(TSaveFormat format)
{
    switch (format) {
    case TSaveFormat::Jpeg: return QStringLiteral("JPEG");
    case TSaveFormat::Png: return QStringLiteral("PNG");
    case TSaveFormat::Bmp: return QStringLiteral("BMP");
    case TSaveFormat::Webp: return QStringLiteral("WebP");
    case TSaveFormat::Avif: return QStringLiteral("AVIF");
    case TSaveFormat::Jxl: return QStringLiteral("JPEG XL");
    case TSaveFormat::Tiff: return QStringLiteral("TIFF");
    }
    return QString();
}

} // namespace

TSaveOptionsWidget::TSaveOptionsWidget(bool chooseFormat, QSize pictureSize, QWidget* parent)
    : QWidget(parent)
    , FPictureSize(pictureSize)
    , FQuality(SpinBox(1, 100))
    , FLossless(new QCheckBox(tr("Lossless")))
    , FProgressive(new QCheckBox(tr("Progressive")))
    , FFullChroma(new QCheckBox(tr("Full colour resolution (4:4:4)")))
    , FGrayscale(new QCheckBox(tr("Grayscale")))
    , FSizeMode(new QComboBox)
    , FLongEdge(SpinBox(1, MaxResizedSide, tr(" px")))
    , FPercent(SpinBox(1, 1000, QStringLiteral(" %")))
    , FWidth(SpinBox(1, MaxResizedSide))
    , FHeight(SpinBox(1, MaxResizedSide))
    , FKeepAspect(new QCheckBox(tr("Keep the aspect")))
    , FKeepExif(new QCheckBox(tr("Keep the EXIF data")))
    , FStripGps(new QCheckBox(tr("Remove the location")))
{
    auto* form = new QFormLayout(this);
    form->setContentsMargins(0, 0, 0, 0);
    if (chooseFormat) {
        FFormatBox = new QComboBox;
        for (const TSaveFormat format : SaveFormats)
            FFormatBox->addItem(FormatName(format), int(format));
        form->addRow(tr("Format:"), FFormatBox);
        connect(FFormatBox, &QComboBox::currentIndexChanged, this, [this] {
            FFormat = TSaveFormat(FFormatBox->currentData().toInt());
            Follow();
        });
    }
    form->addRow(tr("Quality:"), FQuality);
    form->addRow(FLossless);
    form->addRow(FProgressive);
    form->addRow(FFullChroma);
    form->addRow(FGrayscale);
    FSizeMode->addItems({ tr("The picture's own size"), tr("Long edge"), tr("Percentage"), tr("Width × height") });
    form->addRow(tr("Size:"), FSizeMode);
    form->addRow(tr("Long edge:"), FLongEdge);
    form->addRow(tr("Percentage:"), FPercent);
    auto* box = new QHBoxLayout;
    box->addWidget(FWidth);
    box->addWidget(new QLabel(QStringLiteral("×")));
    box->addWidget(FHeight);
    box->addWidget(FKeepAspect);
    form->addRow(tr("Width × height:"), box);
    form->addRow(FKeepExif);
    form->addRow(FStripGps);
    for (QCheckBox* check : { FLossless, FKeepAspect, FKeepExif })
        connect(check, &QCheckBox::toggled, this, [this] { Follow(); });
    for (QCheckBox* check : { FProgressive, FFullChroma, FGrayscale, FStripGps })
        connect(check, &QCheckBox::toggled, this, &TSaveOptionsWidget::Changed);
    for (QSpinBox* spin : { FQuality, FLongEdge, FPercent })
        connect(spin, &QSpinBox::valueChanged, this, &TSaveOptionsWidget::Changed);
    connect(FSizeMode, &QComboBox::currentIndexChanged, this, [this] { Follow(); });
    connect(FWidth, &QSpinBox::valueChanged, this, [this] { WidthChanged(); });
    connect(FHeight, &QSpinBox::valueChanged, this, [this] { HeightChanged(); });
    SetOptions(TSaveAsOptions {});
}

void TSaveOptionsWidget::SetOptions(const TSaveAsOptions& o)
{
    {
        const QSignalBlocker blockers[] = { QSignalBlocker(FWidth), QSignalBlocker(FHeight) };
        FFormat = o.Format;
        if (FFormatBox)
            FFormatBox->setCurrentIndex(FFormatBox->findData(int(o.Format)));
        FQuality->setValue(o.Quality);
        FLossless->setChecked(o.Lossless);
        FProgressive->setChecked(o.Progressive);
        FFullChroma->setChecked(o.FullChroma);
        FGrayscale->setChecked(o.Grayscale);
        FSizeMode->setCurrentIndex(int(o.Size.Mode));
        FLongEdge->setValue(o.Size.LongEdge);
        FPercent->setValue(o.Size.Percent);
        FKeepAspect->setChecked(o.Size.KeepAspect);
        // A single picture's box starts at its own size.
        const QSize box = !FPictureSize.isEmpty() && o.Size.Mode != TSizeMode::Box ? FPictureSize : o.Size.Box;
        FWidth->setValue(box.width());
        FHeight->setValue(box.height());
        FKeepExif->setChecked(o.KeepExif);
        FStripGps->setChecked(o.StripGps);
    }
    Follow();
}

TSaveAsOptions TSaveOptionsWidget::Options() const
{
    TSaveAsOptions o;
    o.Format = FFormat;
    o.Quality = FQuality->value();
    o.Lossless = HasLossless(FFormat) && FLossless->isChecked();
    o.Progressive = FProgressive->isChecked();
    o.FullChroma = FFullChroma->isChecked();
    o.Grayscale = FGrayscale->isChecked();
    o.Size.Mode = TSizeMode(FSizeMode->currentIndex());
    o.Size.LongEdge = FLongEdge->value();
    o.Size.Percent = FPercent->value();
    o.Size.Box = QSize(FWidth->value(), FHeight->value());
    o.Size.KeepAspect = FKeepAspect->isChecked();
    o.KeepExif = FKeepExif->isChecked();
    o.StripGps = o.KeepExif && FStripGps->isChecked();
    return o;
}

void TSaveOptionsWidget::SetFieldsEnabled(bool on)
{
    FFieldsEnabled = on;
    Follow();
}

// Only the fields that count for the format and the size mode are enabled.
void TSaveOptionsWidget::Follow()
{
    const bool on = FFieldsEnabled;
    const bool jpeg = FFormat == TSaveFormat::Jpeg;
    const TSizeMode mode = TSizeMode(FSizeMode->currentIndex());
    FLossless->setEnabled(on && HasLossless(FFormat));
    FQuality->setEnabled(on && HasQuality(FFormat) && !(HasLossless(FFormat) && FLossless->isChecked()));
    for (QCheckBox* check : { FProgressive, FFullChroma, FGrayscale })
        check->setEnabled(on && jpeg);
    FSizeMode->setEnabled(on);
    FLongEdge->setEnabled(on && mode == TSizeMode::LongEdge);
    FPercent->setEnabled(on && mode == TSizeMode::Percent);
    for (QWidget* field : { static_cast<QWidget*>(FWidth), static_cast<QWidget*>(FHeight), static_cast<QWidget*>(FKeepAspect) })
        field->setEnabled(on && mode == TSizeMode::Box);
    FKeepExif->setEnabled(on && FFormat != TSaveFormat::Bmp);
    FStripGps->setEnabled(on && FFormat != TSaveFormat::Bmp && FKeepExif->isChecked());
    emit Changed();
}

// With the aspect locked on a picture of a known size, either side follows the other.
void TSaveOptionsWidget::WidthChanged()
{
    if (FKeepAspect->isChecked() && !FPictureSize.isEmpty()) {
        const QSignalBlocker blocker(FHeight);
        FHeight->setValue(std::max(1, int(std::lround(double(FWidth->value()) * FPictureSize.height() / FPictureSize.width()))));
    }
    emit Changed();
}

void TSaveOptionsWidget::HeightChanged()
{
    if (FKeepAspect->isChecked() && !FPictureSize.isEmpty()) {
        const QSignalBlocker blocker(FWidth);
        FWidth->setValue(std::max(1, int(std::lround(double(FHeight->value()) * FPictureSize.width() / FPictureSize.height()))));
    }
    emit Changed();
}
