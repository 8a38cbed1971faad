// SPDX-License-Identifier: GPL-2.0-or-later
#include "details/DetailsPanel.h"

#include "app/Application.h"
#include "color/ShownImage.h"
#include "JPEGImage.h"
#include "picture/ShownPicture.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QFormLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cmath>

namespace {

QStringList Flattened(const QList<TDetailGroup>& groups)
{
    QStringList lines;
    for (const TDetailGroup& group : groups) {
        lines << group.Title;
        for (const TDetailField& field : group.Fields)
            lines << field.Label << field.Value << field.Link.toString();
    }
    return lines;
}

QLabel* TitleLabel(const QString& title, QWidget* parent)
{
    auto* label = new QLabel(title, parent);
    label->setTextFormat(Qt::PlainText);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

TDetailsPanel* PanelOf(const QWidget* widget)
{
    for (QObject* o = widget ? widget->parent() : nullptr; o; o = o->parent())
        if (auto* panel = qobject_cast<TDetailsPanel*>(o))
            return panel;
    return nullptr;
}

} // namespace

// --- The histogram ---

THistogramView::THistogramView(QWidget* parent)
    : QWidget(parent)
{
    setMinimumSize(128, 80);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void THistogramView::SetHistogram(const THistogram& histogram)
{
    if (histogram == FHistogram)
        return;
    FHistogram = histogram;
    update();
}

void THistogramView::SetLogarithmic(bool on)
{
    FLogarithmic = on;
    update();
}

void THistogramView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.fillRect(rect(), QColor(32, 32, 32));
    if (FHistogram.IsEmpty())
        return;
    const THistogram::TChannel* channels[] = { &FHistogram.Red, &FHistogram.Green, &FHistogram.Blue, &FHistogram.Luma };
    uint32_t highest = 1;
    for (const THistogram::TChannel* channel : channels)
        highest = std::max(highest, *std::max_element(channel->begin(), channel->end()));
    const auto height = [&](uint32_t count) {
        return FLogarithmic ? std::log1p(double(count)) / std::log1p(double(highest)) : double(count) / highest;
    };
    const QColor colours[] = { QColor(255, 60, 60, 110), QColor(60, 220, 60, 110), QColor(70, 110, 255, 130),
        QColor(230, 230, 230, 90) };
    painter.setRenderHint(QPainter::Antialiasing);
    for (size_t c = 0; c < std::size(channels); ++c) {
        QPainterPath path(area.bottomLeft());
        for (int level = 0; level < 256; ++level) {
            const double x = area.left() + area.width() * (level + 0.5) / 256;
            path.lineTo(x, area.bottom() - area.height() * height((*channels[c])[level]));
        }
        path.lineTo(area.bottomRight());
        path.closeSubpath();
        painter.fillPath(path, colours[c]);
    }
}

// --- A value ---

TValueLabel::TValueLabel(const QString& value, QWidget* parent)
    : QLabel(parent)
    , FValue(value)
{
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setContextMenuPolicy(Qt::DefaultContextMenu);
    setText(value);
}

QSize TValueLabel::minimumSizeHint() const { return { 24, QLabel::minimumSizeHint().height() }; }

QSize TValueLabel::sizeHint() const
{
    return { std::min(fontMetrics().horizontalAdvance(FValue) + 4, 240), QLabel::sizeHint().height() };
}

void TValueLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    Elide();
}

void TValueLabel::Elide()
{
    // Lines of a long text show as one line; the tooltip and a copy keep them.
    QString line = FValue;
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QString shown = fontMetrics().elidedText(line, Qt::ElideRight, std::max(contentsRect().width(), 24));
    if (shown != text())
        setText(shown);
    setToolTip(shown != FValue ? FValue : QString());
}

void TValueLabel::CopyValue() const
{
    const QString selected = selectedText();
    QGuiApplication::clipboard()->setText(selected.isEmpty() || Elided() ? FValue : selected);
}

// Copying a value with the keyboard goes before the window's own copy of the picture.
bool TValueLabel::event(QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
        event->accept();
        return true;
    }
    return QLabel::event(event);
}

void TValueLabel::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy)) {
        CopyValue();
        return;
    }
    QLabel::keyPressEvent(event);
}

void TValueLabel::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    menu.addAction(tr("Copy"), this, [this] { CopyValue(); });
    if (TDetailsPanel* panel = PanelOf(this))
        menu.addAction(tr("Copy All"), this, [panel] { QGuiApplication::clipboard()->setText(panel->Text()); });
    menu.exec(event->globalPos());
}

// --- The panel ---

TDetailsPanel::TDetailsPanel(TShownPicture& shown, QWidget* parent)
    : QDockWidget(tr("Details"), parent)
    , FShown(shown)
{
    setObjectName(QStringLiteral("DetailsPanel"));
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(scroll);
    auto* layout = new QVBoxLayout(content);
    FHistogramBox = new QWidget(content);
    auto* histogramLayout = new QVBoxLayout(FHistogramBox);
    histogramLayout->setContentsMargins(0, 0, 0, 6);
    histogramLayout->addWidget(TitleLabel(tr("Histogram"), FHistogramBox));
    FHistogram = new THistogramView(FHistogramBox);
    histogramLayout->addWidget(FHistogram);
    FLogarithmic = new QCheckBox(tr("Logarithmic"), FHistogramBox);
    histogramLayout->addWidget(FLogarithmic);
    connect(FLogarithmic, &QCheckBox::toggled, this, [this](bool on) {
        FHistogram->SetLogarithmic(on);
        emit ChoiceChanged();
    });
    FHistogramBox->hide();
    // The histogram first, where it is seen without scrolling; the facts under it.
    layout->addWidget(FHistogramBox);
    FFields = new QWidget(content);
    FFieldsLayout = new QFormLayout(FFields);
    FFieldsLayout->setContentsMargins(0, 0, 0, 0);
    FFieldsLayout->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    FFieldsLayout->setRowWrapPolicy(QFormLayout::DontWrapRows);
    layout->addWidget(FFields);
    layout->addStretch(1);
    scroll->setWidget(content);
    setWidget(scroll);
    connect(&FShown, &TShownPicture::Changed, this, [this] { Guarded([this] { Refresh(); }); });
}

void TDetailsPanel::SetLogarithmic(bool on)
{
    const QSignalBlocker quiet(FLogarithmic);
    FLogarithmic->setChecked(on);
    FHistogram->SetLogarithmic(on);
}

void TDetailsPanel::showEvent(QShowEvent* event)
{
    QDockWidget::showEvent(event);
    Refresh();
}

void TDetailsPanel::closeEvent(QCloseEvent* event)
{
    QDockWidget::closeEvent(event);
    emit Closed();
}

void TDetailsPanel::Refresh()
{
    if (!isVisible())
        return;
    const QString path = FShown.Path();
    const TFileStamp& stamp = FShown.Stamp();
    if (path != FPath || stamp.Modified != FStampModified || stamp.Size != FStampSize) {
        FPath = path;
        FStampModified = stamp.Modified;
        FStampSize = stamp.Size;
        FDetails = path.isEmpty() ? TPictureDetails {} : ReadPictureDetails(path);
        FOwnHistogramPath.clear();
    }
    QList<TDetailGroup> groups;
    if (!path.isEmpty()) {
        TShownFacts facts;
        if (FShown.Graphic()) {
            facts.FullSize = FShown.FullSize();
            facts.DecodedSize = FShown.DecodedSize();
            facts.Zoom = FShown.State() == TPictureState::Cancelled || facts.DecodedSize.isEmpty() ? 0 : FShown.ShownScale();
            facts.OrientationKnown = FShown.Jpeg() != nullptr;
            facts.Orientation = OrientationOf(FShown.Metadata().Orientation);
        }
        groups = DetailGroups(FDetails, facts);
        if (FMoreGroups)
            groups += FMoreGroups(path);
    }
    if (Flattened(groups) != Flattened(FGroups)) {
        FGroups = std::move(groups);
        Rebuild();
    }
    UpdateHistogram();
}

void TDetailsPanel::Rebuild()
{
    while (FFieldsLayout->rowCount() > 0)
        FFieldsLayout->removeRow(0);
    // One form for all groups: a title row spans both columns, a gap goes between groups.
    for (const TDetailGroup& group : FGroups) {
        if (FFieldsLayout->rowCount() > 0)
            FFieldsLayout->addItem(new QSpacerItem(0, 8, QSizePolicy::Minimum, QSizePolicy::Fixed));
        FFieldsLayout->addRow(TitleLabel(group.Title, FFields));
        for (const TDetailField& field : group.Fields) {
            auto* label = new QLabel(field.Label, FFields);
            label->setTextFormat(Qt::PlainText);
            QWidget* value = nullptr;
            if (field.Link.isValid()) {
                auto* link = new QLabel(FFields);
                link->setTextFormat(Qt::RichText);
                link->setText(QStringLiteral("<a href=\"%1\">%2</a>")
                                  .arg(field.Link.toString(QUrl::FullyEncoded).toHtmlEscaped(), field.Value.toHtmlEscaped()));
                link->setTextInteractionFlags(Qt::TextBrowserInteraction);
                link->setWordWrap(true);
                link->setToolTip(field.Link.toString());
                connect(link, &QLabel::linkActivated, this, [](const QString& url) { QDesktopServices::openUrl(QUrl(url)); });
                value = link;
            } else {
                value = new TValueLabel(field.Value, FFields);
            }
            value->setObjectName(field.Label);
            FFieldsLayout->addRow(label, value);
        }
    }
}

void TDetailsPanel::UpdateHistogram()
{
    THistogram histogram;
    const TDecodedPictureRef decoded = FShown.Decoded();
    if (decoded && !decoded->Histogram.IsEmpty() && FShown.State() != TPictureState::Cancelled) {
        histogram = decoded->Histogram;
    } else if (const TGraphic* graphic = FShown.Graphic(); graphic && !FShown.Jpeg()) {
        // A bitmap or an icon is shown as loaded, without the decode service: its few pixels are
        // counted here, once for each file.
        if (FOwnHistogramPath != FShown.Path()) {
            FOwnHistogramPath = FShown.Path();
            FOwnHistogram = THistogram::Of(RasterImageOf(*graphic));
        }
        histogram = FOwnHistogram;
    }
    FHistogram->SetHistogram(histogram);
    FHistogramBox->setVisible(!histogram.IsEmpty());
}

QString TDetailsPanel::Text() const
{
    QStringList lines;
    for (const TDetailGroup& group : FGroups) {
        lines << group.Title;
        for (const TDetailField& field : group.Fields)
            lines << QStringLiteral("    %1: %2").arg(field.Label, field.Value);
    }
    return lines.join(QLatin1Char('\n'));
}
