// SPDX-License-Identifier: GPL-2.0-or-later
#include "slideshow/SlideshowControl.h"

#include "app/Application.h"
#include "app/Errors.h"
#include "picture/DecodeService.h"
#include "window/FileCtrls.h"
#include "window/Form1.h"

#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QRandomGenerator>
#include <QTimer>

TSlideshowControl::TSlideshowControl(TForm1& form)
    : QObject(&form)
    , FForm(form)
    , FDecoder(&form.Decoder())
{
}

TSlideshowControl::~TSlideshowControl()
{
    qApp->removeEventFilter(this);
    if (FTicket && FDecoder)
        FDecoder->Abandon(FTicket);
}

void TSlideshowControl::SetClock(std::unique_ptr<TSlideClock> clock)
{
    if (!IsRunning())
        FClock = std::move(clock);
}

void TSlideshowControl::Start()
{
    if (IsRunning())
        return;
    TFileListBox& list = *FForm.FileListBox1;
    QStringList files;
    for (int row = 0; row < list.count(); ++row)
        files << list.PathOf(row);
    if (files.isEmpty())
        return;
    int current = files.indexOf(FForm.Shown().Path());
    if (current < 0) {
        // No picture of the list is shown: the show begins with the selected one, or the first.
        current = std::max(list.SelectedRow(), 0);
        FForm.OpenFile(files[current]);
    }
    if (!FClock)
        FClock = std::make_unique<TTimerClock>();
    FShow = std::make_unique<TSlideshow>(
        TSlideshow::THost { [this](const QString& path) { Prepare(path); }, [this](const QString& path) {
                               Guarded([&] { FForm.OpenFile(path); });
                           } },
        *FClock);
    connect(FShow.get(), &TSlideshow::Ended, this, [this] { Ended(); });
    // Full screen comes a moment after it is asked for: a picture prepared for the window as it
    // was is prepared again for the view it will be shown in.
    connect(&FForm.Shown(), &TShownPicture::Changed, FShow.get(), [this] {
        if (FShow->IsRunning() && !(FForm.Shown().View() == FPreparedFor))
            FShow->PrepareAgain();
    });
    FWasFullScreen = FForm.isFullScreen();
    FForm.SetFullScreen(true);
    qApp->installEventFilter(this);
    FShow->Start(files, current, FOptions, FSeed.value_or(QRandomGenerator::global()->generate()));
    emit RunningChanged();
}

void TSlideshowControl::Stop()
{
    if (FShow)
        FShow->Stop();
}

// The next picture decoded as the view will show it, into the cache; one that fails is skipped.
void TSlideshowControl::Prepare(const QString& path)
{
    if (FTicket)
        FDecoder->Abandon(std::exchange(FTicket, 0));
    FPreparedFor = FForm.Shown().View();
    std::optional<TDecodeRequest> request = FForm.Shown().RequestFor(path);
    if (!request) {
        // A metafile draws itself at its size: there is nothing to decode ahead.
        const QString reason = QFileInfo(path).isReadable() ? QString() : tr("The file cannot be read");
        QTimer::singleShot(0, this, [this, path, reason] {
            if (FShow)
                FShow->Prepared(path, reason);
        });
        return;
    }
    FTicket = FDecoder->Decode(std::move(*request), nullptr, [this, path](TDecodeOutcome& outcome) {
        FTicket = 0;
        const QString reason = outcome.Result == TDecodeResult::Failed ? DescribedMessage(outcome.Error) : QString();
        FShow->Prepared(path, reason);
    });
}

void TSlideshowControl::Ended()
{
    qApp->removeEventFilter(this);
    if (FTicket)
        FDecoder->Abandon(std::exchange(FTicket, 0));
    if (!FWasFullScreen)
        FForm.SetFullScreen(false);
    const QStringList skipped = FShow->Skipped();
    if (!skipped.isEmpty())
        FForm.Shown().ReportError(tr("Skipped by the slideshow: %1").arg(skipped.join(QStringLiteral("; "))));
    emit RunningChanged();
}

// Space, Left, Right and Esc are the show's while it runs, whichever control has the focus.
bool TSlideshowControl::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    static const int keys[] = { Qt::Key_Space, Qt::Key_Left, Qt::Key_Right, Qt::Key_Escape };
    if (!IsRunning() || key->modifiers() != Qt::NoModifier || std::find(std::begin(keys), std::end(keys), key->key()) == std::end(keys)
        || !watched->isWidgetType() || static_cast<QWidget*>(watched)->window() != &FForm)
        return QObject::eventFilter(watched, event);
    event->accept();
    if (event->type() == QEvent::KeyPress && watched == QApplication::focusWidget()) {
        switch (key->key()) {
        case Qt::Key_Space: FShow->SetPaused(!FShow->IsPaused()); break;
        case Qt::Key_Left: FShow->Step(-1); break;
        case Qt::Key_Right: FShow->Step(1); break;
        case Qt::Key_Escape: FShow->Stop(); break;
        }
    }
    return true;
}
