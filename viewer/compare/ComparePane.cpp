// SPDX-License-Identifier: GPL-2.0-or-later
#include "compare/ComparePane.h"

#include "Exceptions.h"
#include "JPEGImage.h"
#include "view/ImageWidget.h"

#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// The frame around a pane, in logical pixels: the active pane's is drawn in the highlight colour.
constexpr int FrameWidth = 2;

// Five stars, as many filled as the rating; a rejected picture says so.
QString RatingText(const std::optional<int>& rating)
{
    // No rating and a rating of 0 both give an empty text, which UpdateCaption drops.
    if (!rating || *rating == 0)
        return QString();
    if (*rating < 0)
        return TComparePane::tr("Rejected");
    // Capped, so that the count of empty stars cannot go negative; a rating of 3 gives three
    // filled and two empty.
    const int stars = std::min(*rating, 5);
    return QString(stars, QChar(0x2605)) + QString(5 - stars, QChar(0x2606));
}

} // namespace

TComparePane::TComparePane(TDecodeService& service, const TShownPicture& choices, QWidget* parent)
    : QFrame(parent)
    , FChoices(choices)
    , FCaption(new QLabel(this))
    , FArea(new QScrollArea(this))
{
    // The model gets the service and the choices before any Load, so the first decode already
    // follows them.
    FModel.SetDecodeService(&service);
    FModel.SetChoice(choices.Choice());
    FModel.SetDisplayOptions(choices.DisplayOptions());
    FModel.SetAlwaysDevelop(choices.AlwaysDevelop());
    FImage = new TImage(FArea, FModel);
    FArea->setWidget(FImage);
    FArea->setWidgetResizable(false);
    FArea->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    FArea->setFrameStyle(QFrame::NoFrame);
    // The views pan together by dragging, the wheel and the keys: bars in each would only take
    // room from the pictures.
    FArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FArea->setFocusPolicy(Qt::StrongFocus);
    // The label's width is ignored by the layout, so a long file name cannot force the pane wider.
    FCaption->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    FCaption->setAutoFillBackground(true);
    FCaption->setContentsMargins(4, 1, 4, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(FrameWidth, FrameWidth, FrameWidth, FrameWidth);
    layout->setSpacing(0);
    layout->addWidget(FCaption);
    layout->addWidget(FArea, 1);
    // The hidden bars still hold the scroll position, so the wheel, the keys and a drag all arrive
    // here. FApplying keeps out the moves Apply makes itself.
    for (QScrollBar* bar : { FArea->horizontalScrollBar(), FArea->verticalScrollBar() })
        connect(bar, &QScrollBar::valueChanged, this, [this] {
            if (!FApplying && OnScrolled)
                OnScrolled();
        });
    FImage->OnStateChange = [this] {
        UpdateCaption();
        if (OnChanged)
            OnChanged();
    };
    SetActive(false);
}

// The image control goes before the model it shows.
TComparePane::~TComparePane()
{
    // Members are destroyed before the base class deletes the child widgets, so an image left in
    // the area would outlive FModel, which it refers to. takeWidget hands it over to be deleted
    // here.
    delete FArea->takeWidget();
    FModel.SetDecodeService(nullptr);
}

void TComparePane::Load(const QString& path)
{
    // Set before loading, so that a file that fails is still named in the caption and found by its
    // path.
    FPath = path;
    try {
        FModel.Load(path);
    } catch (const Exception& e) {
        // The picture shown before is another file's: the pane shows none, and why.
        FModel.Clear();
        FModel.ReportError(e.Message());
    }
    // The JPEG object belongs to the file just loaded, so the choice has to be applied to it
    // again.
    ApplyChoices();
    UpdateCaption();
}

// A JPEG decodes with the options of the window's strip, as the picture area's does.
void TComparePane::ApplyChoices()
{
    if (TJPEGImage* jpeg = FModel.Jpeg())
        FModel.Choice().ApplyTo(*jpeg);
}

void TComparePane::FollowChoices()
{
    if (!(FModel.DisplayOptions() == FChoices.DisplayOptions()))
        FModel.SetDisplayOptions(FChoices.DisplayOptions());
    FModel.SetAlwaysDevelop(FChoices.AlwaysDevelop());
    if (!(FModel.Choice() == FChoices.Choice())) {
        // The model's choice is set first, because ApplyChoices reads it from there.
        FModel.SetChoice(FChoices.Choice());
        ApplyChoices();
    }
}

void TComparePane::SetActive(bool on)
{
    FActive = on;
    QPalette palette = FCaption->palette();
    // The colours come from the pane's palette, not the caption's, which an earlier call has
    // overwritten; that is how switching off brings the plain colours back.
    palette.setColor(QPalette::Window, this->palette().color(on ? QPalette::Highlight : QPalette::Window));
    palette.setColor(QPalette::WindowText, this->palette().color(on ? QPalette::HighlightedText : QPalette::WindowText));
    FCaption->setPalette(palette);
    update();
}

TPaneGeometry TComparePane::Geometry() const
{
    return { FModel.FullSize(), FArea->maximumViewportSize(), FImage->devicePixelRatioF() };
}

void TComparePane::Apply(const TSharedView& shared)
{
    // Without the flag, the bars set below would report through OnScrolled as if the user had
    // moved them, and the panes would drive each other.
    FApplying = true;
    FImage->SetScrollBarExtents(QSize(0, 0));
    // The view is set before the scrolling: Target is read from the image afterwards, and a bar
    // clamps a value to the range it has at that moment.
    FImage->SetView(shared.View(Geometry()));
    const QPoint scroll = shared.Fitted() ? QPoint(0, 0) : shared.ScrollFor(Target(), FArea->maximumViewportSize());
    FArea->horizontalScrollBar()->setValue(scroll.x());
    FArea->verticalScrollBar()->setValue(scroll.y());
    FApplying = false;
    UpdateCaption();
}

QPoint TComparePane::Scroll() const { return QPoint(FArea->horizontalScrollBar()->value(), FArea->verticalScrollBar()->value()); }

QRectF TComparePane::Target() const { return FImage->TargetRect(); }

int TComparePane::CaptionHeight() const { return FCaption->sizeHint().height(); }

void TComparePane::UpdateCaption()
{
    QStringList parts { FModel.Name().isEmpty() ? QFileInfo(FPath).fileName() : FModel.Name() };
    if (FModel.Graphic()) {
        parts << RatingText(FModel.Metadata().Facts.Rating);
        const QSize size = FModel.FullSize();
        parts << tr("%1 × %2").arg(size.width()).arg(size.height());
        if (FModel.State() != TPictureState::Cancelled) {
            const double zoom = FModel.ShownScale();
            // One decimal below 10 %, where whole numbers are too coarse: 0.0456 shows as 4.6 %,
            // 0.456 as 46 %.
            parts << tr("%1%").arg(QLocale().toString(zoom * 100, 'f', zoom < 0.1 ? 1 : 0));
        }
    }
    // An error hides a warning.
    parts << (FModel.Error().isEmpty() ? FModel.Warning() : FModel.Error());
    // Empty parts go, so that no separator stands next to another.
    parts.removeAll(QString());
    const QString text = parts.join(QStringLiteral("  ·  "));
    FCaption->setToolTip(text);
    // Cut in the middle, which keeps the start of the name and the zoom at the end; the tooltip
    // has the whole text. The cut depends on the width, so resizeEvent calls this again.
    FCaption->setText(FCaption->fontMetrics().elidedText(text, Qt::ElideMiddle, std::max(0, FCaption->contentsRect().width())));
}

void TComparePane::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    const QColor colour = palette().color(FActive ? QPalette::Highlight : QPalette::Mid);
    painter.setPen(QPen(colour, FrameWidth));
    // The pen is centred on the rectangle's edge, so moving in by half its width, 1 pixel, keeps
    // the whole stroke inside the margin the layout leaves.
    painter.drawRect(QRectF(rect()).adjusted(FrameWidth / 2.0, FrameWidth / 2.0, -FrameWidth / 2.0, -FrameWidth / 2.0));
}

void TComparePane::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    UpdateCaption();
}
