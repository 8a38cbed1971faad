// SPDX-License-Identifier: GPL-2.0-or-later
#include "slideshow/SlideshowControl.h"

#include "app/Errors.h"
#include "app/Host.h"
#include "app/Messages.h"
#include "app/PictureStandIn.h"
#include "browse/Browsing.h"
#include "picture/DecodeService.h"
#include "picture/ShownPicture.h"

#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMainWindow>
#include <QRandomGenerator>
#include <QTimer>

TSlideshowControl::TSlideshowControl(THost& host)
    : FHost(host)
    , FDecoder(&host.Decoder())
{
}

void TSlideshowControl::SetOptions(const TSlideOptions& options)
{
    if (options == FOptions)
        return;
    FOptions = options;
    FHost.SettingsChanged(*this);
}

// The show in the view menu, after full screen, and its options in a submenu beside it.
TCommandRows TSlideshowControl::Rows()
{
    const QString options = QStringLiteral("view/slideshowOptions");
    const QString intervals = QStringLiteral("view/slideshowOptions/interval");
    TCommandRows rows;
    rows.Menus = {
        { .Id = options, .Text = tr("Slayt Se&çenekleri"), .Places = { { QStringLiteral("view"), 250 } } },
        { .Id = intervals, .Text = tr("&Aralık"), .Places = { { options, 100 } } },
    };
    rows.Commands.append({ .Id = QStringLiteral("slideshow.run"), .Text = tr("Slayt G&österisi"), .Keys = { Qt::Key_F5 },
        .Run = [this] {
            if (IsRunning())
                Stop();
            else
                Start();
            FHost.StateChanged();
        },
        .Checked = [this] { return IsRunning(); }, .Places = { { QStringLiteral("view"), 240 } } });
    int order = 100;
    for (int seconds : { 1, 2, 3, 4, 5, 6, 8, 10, 15, 20, 30, 45, 60 }) {
        rows.Commands.append({ .Id = QStringLiteral("slideshow.interval.%1").arg(seconds), .Text = tr("%1 saniye").arg(seconds),
            .Run = [this, seconds] {
                TSlideOptions chosen = FOptions;
                chosen.IntervalSeconds = seconds;
                SetOptions(chosen);
            },
            .Checked = [this, seconds] { return FOptions.IntervalSeconds == seconds; }, .Choice = true,
            .Places = { { intervals, order++ } } });
    }
    rows.Commands.append({ .Id = QStringLiteral("slideshow.loop"), .Text = tr("&Döngü"),
        .Run = [this] {
            TSlideOptions chosen = FOptions;
            chosen.Loop = !chosen.Loop;
            SetOptions(chosen);
        },
        .Checked = [this] { return FOptions.Loop; }, .Places = { { options, 101 } } });
    rows.Commands.append({ .Id = QStringLiteral("slideshow.shuffle"), .Text = tr("&Karıştır"),
        .Run = [this] {
            TSlideOptions chosen = FOptions;
            chosen.Shuffle = !chosen.Shuffle;
            SetOptions(chosen);
        },
        .Checked = [this] { return FOptions.Shuffle; }, .Places = { { options, 102 } } });
    return rows;
}

void TSlideshowControl::ReadSettings(const QSettings& store) { FOptions = TSlideOptions::Read(store); }

void TSlideshowControl::WriteSettings(QSettings& store) const { FOptions.Write(store); }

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
    // The show runs in the picture area, from the picture a view standing in for it had active.
    if (TPictureStandIn* standIn = FHost.StandIn())
        standIn->Leave();
    const TBrowsing& list = FHost.Browsing();
    const QStringList files = list.Files();
    if (files.isEmpty())
        return;
    int current = files.indexOf(FHost.Shown().Path());
    if (current < 0) {
        // No picture of the list is shown: the show begins with the selected one, or the first.
        current = std::max(list.SelectedRow(), 0);
        FHost.OpenFile(files[current]);
    }
    if (!FClock)
        FClock = std::make_unique<TTimerClock>();
    FShow = std::make_unique<TSlideshow>(
        TSlideshow::THost { [this](const QString& path) { Prepare(path); }, [this](const QString& path) {
                               Guarded([&] { FHost.OpenFile(path); });
                           } },
        *FClock);
    connect(FShow.get(), &TSlideshow::Ended, this, [this] { Ended(); });
    // Full screen comes a moment after it is asked for: a picture prepared for the window as it
    // was is prepared again for the view it will be shown in.
    connect(&FHost.Shown(), &TShownPicture::Changed, FShow.get(), [this] {
        if (FShow->IsRunning() && !(FHost.Shown().View() == FPreparedFor))
            FShow->PrepareAgain();
    });
    FWasFullScreen = FHost.IsFullScreen();
    FHost.SetFullScreen(true);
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
    FPreparedFor = FHost.Shown().View();
    std::optional<TDecodeRequest> request = FHost.Shown().RequestFor(path);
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
        FHost.SetFullScreen(false);
    const QStringList skipped = FShow->Skipped();
    if (!skipped.isEmpty())
        TellWarning(tr("Skipped by the slideshow: %1").arg(skipped.join(QStringLiteral("; "))));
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
        || !watched->isWidgetType() || static_cast<QWidget*>(watched)->window() != &FHost.Window())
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
