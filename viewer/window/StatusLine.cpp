// SPDX-License-Identifier: GPL-2.0-or-later
#include "window/StatusLine.h"

#include "picture/ShownPicture.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QStatusBar>

namespace {

// A notice stays in the status bar this long.
constexpr int NoticeMilliseconds = 6000;

} // namespace

// Fills in only what the picture itself knows; the companion, the marks, the place in the list and
// the unsaved flag keep their defaults for the caller to set. Without a graphic the sizes stay
// empty, the zoom 0 and the file size -1, and Show turns each of these into an empty field.
TStatusInfo PictureStatus(const TShownPicture& shown)
{
    const TPictureState state = shown.State();
    TStatusInfo info;
    info.Path = shown.Path();
    info.FileName = shown.Name();
    if (shown.Graphic()) {
        info.Orientation = shown.Orientation();
        info.Profile = shown.ProfileName();
        info.FullSize = shown.FullSize();
        info.DecodedSize = shown.DecodedSize();
        info.PreviewSize = shown.StandInSize();
        // A cancelled decode shows nothing, so there is no zoom to tell.
        info.Zoom = state == TPictureState::Cancelled ? 0 : shown.ShownScale();
        info.FileBytes = shown.FileBytes();
        info.Pages = shown.PageCount();
        info.Page = shown.Page() + 1;
        info.Frames = shown.FrameCount();
        info.Frame = shown.Frame() + 1;
    }
    info.Decoding = state == TPictureState::Decoding;
    info.Percent = shown.Percent();
    // A cancelled decode wins over an error, and an error over a warning. This free function has
    // no tr of its own, so it borrows the class's translation context.
    if (state == TPictureState::Cancelled)
        info.Message = TStatusLine::tr("Decoding cancelled");
    else
        info.Message = shown.Error().isEmpty() ? shown.Warning() : shown.Error();
    return info;
}

QString TStatusLine::SizeText(QSize size) { return tr("%1 × %2").arg(size.width()).arg(size.height()); }

// The fields are children of the bar, which deletes them; the destructor only has to end the
// listening.
TStatusLine::TStatusLine(QStatusBar& bar)
    : FBar(bar)
    , FName(new QLabel(&bar))
    , FPair(new QLabel(&bar))
    , FMarks(new QLabel(&bar))
    , FPosition(new QLabel(&bar))
    , FSize(new QLabel(&bar))
    , FZoom(new QLabel(&bar))
    , FColour(new QLabel(&bar))
    , FFileSize(new QLabel(&bar))
    , FSequence(new QLabel(&bar))
    , FProgress(new QProgressBar(&bar))
    , FMessage(new QLabel(&bar))
{
    FName->setTextInteractionFlags(Qt::TextSelectableByMouse);
    FProgress->setRange(0, 100);
    FProgress->setMaximumWidth(120);
    FProgress->setTextVisible(true);
    // Where the language puts the percent sign ("%45" in Turkish).
    FProgress->setFormat(tr("%p%"));
    FProgress->hide();
    // The stretch factors give the message twice the name's share of the spare width.
    FBar.addWidget(FName, 1);
    FBar.addWidget(FPair);
    FPair->hide();
    FBar.addWidget(FMessage, 2);
    // The casts give the list one element type, which labels and a progress bar together would
    // not. The order here is the order on the bar.
    for (QWidget* field : { static_cast<QWidget*>(FMarks), static_cast<QWidget*>(FProgress), static_cast<QWidget*>(FColour),
             static_cast<QWidget*>(FPosition), static_cast<QWidget*>(FSize), static_cast<QWidget*>(FSequence),
             static_cast<QWidget*>(FZoom),
             static_cast<QWidget*>(FFileSize) })
        FBar.addPermanentWidget(field);
    FNotice.setSingleShot(true);
    QObject::connect(&FNotice, &QTimer::timeout, &bar, [this] {
        if (OnToldChanged)
            OnToldChanged();
    });
    FListener = AddMessageListener([this](const TMessage& message) { Told(message); });
}

// The listener captured this, so it must be gone before the object is.
TStatusLine::~TStatusLine() { RemoveMessageListener(FListener); }

// Keeps only the latest message, with the file shown at that moment. Starting a running timer
// restarts it, so a notice told 4 seconds after another gets its full 6 seconds; a warning or an
// error stops the timer, so that no old timeout fires for it.
void TStatusLine::Told(const TMessage& message)
{
    FTold = message;
    FToldWith = FPath;
    if (message.Kind == TMessageKind::Notice)
        FNotice.start(NoticeMilliseconds);
    else
        FNotice.stop();
    if (OnToldChanged)
        OnToldChanged();
}

QString TStatusLine::ToldText(const QString& path) const
{
    // A notice holds for any file while its timer runs. A warning or an error is tied to its file:
    // told with one picture, it hides when another is shown and comes back with the first, unless
    // something else was told in between.
    const bool current = FTold.Kind == TMessageKind::Notice ? FNotice.isActive() : !FTold.Text.isEmpty() && FToldWith == path;
    return current ? FTold.Long() : QString();
}

void TStatusLine::Show(const TStatusInfo& info)
{
    FName->setText(info.Modified ? tr("%1 (not saved)").arg(info.FileName) : info.FileName);
    FMarks->setText(info.Marks);
    FMarks->setVisible(!info.Marks.isEmpty());
    FPair->setText(info.Companion.isEmpty() ? QString() : QStringLiteral("RAW"));
    FPair->setToolTip(info.Companion.isEmpty() ? QString() : tr("One photo with %1").arg(info.Companion));
    FPair->setVisible(!info.Companion.isEmpty());
    FPosition->setText(info.Position > 0 ? tr("%1 / %2").arg(info.Position).arg(info.Count) : QString());
    QString size;
    if (!info.FullSize.isEmpty()) {
        size = SizeText(info.FullSize);
        // An embedded preview is named before a reduced decode. A 6000 × 4000 picture decoded at
        // 3000 × 2000 reads "6000 × 4000 (decoded 3000 × 2000)"; at equal sizes only the first
        // part shows.
        if (!info.PreviewSize.isEmpty())
            size = tr("%1 (embedded preview %2)").arg(size, SizeText(info.PreviewSize));
        else if (!info.DecodedSize.isEmpty() && info.DecodedSize != info.FullSize)
            size = tr("%1 (decoded %2)").arg(size, SizeText(info.DecodedSize));
    }
    FSize->setText(size);
    // Below 10% one decimal is kept: 0.083 shows as 8.3%, while 0.5 shows as 50%.
    FZoom->setText(info.Zoom > 0 ? tr("%1%").arg(QLocale().toString(info.Zoom * 100, 'f', info.Zoom < 0.1 ? 1 : 0)) : QString());
    QStringList colour { info.Orientation == orNormal ? QString() : info.Orientation.Text(), info.Profile };
    // Empty parts are dropped before joining, so no separator stands beside nothing.
    colour.removeAll(QString());
    FColour->setText(colour.join(QStringLiteral(" · ")));
    // -1 means not known; an empty file still shows its size of 0.
    FFileSize->setText(info.FileBytes >= 0 ? QLocale().formattedDataSize(info.FileBytes) : QString());
    FSequence->setText(info.Pages > 1 ? tr("page %1 / %2").arg(info.Page).arg(info.Pages)
            : info.Frames > 1         ? tr("frame %1 / %2").arg(info.Frame).arg(info.Frames)
                                      : QString());
    // An empty field would still take its room between its neighbours.
    FSequence->setVisible(!FSequence->text().isEmpty());
    FProgress->setVisible(info.Decoding);
    FProgress->setValue(info.Percent);
    // Told reads this path to tie the next message to the file now shown.
    FPath = info.Path;
    const QString told = ToldText(info.Path);
    FMessage->setText(told.isEmpty() ? info.Message : told);
}

TStatusTexts TStatusLine::Texts() const
{
    // Filled by position, and every member is a QString, so the order must follow TStatusTexts:
    // the compiler would not notice two swapped fields.
    return { FName->text(), FPosition->text(), FSize->text(), FZoom->text(), FFileSize->text(), FColour->text(),
        FMessage->text(), FSequence->text(), FPair->text(), FMarks->text() };
}
