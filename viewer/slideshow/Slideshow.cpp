// SPDX-License-Identifier: GPL-2.0-or-later
#include "slideshow/Slideshow.h"

#include "app/Settings.h"

#include <QFileInfo>
#include <QSettings>
#include <QTimer>
#include <algorithm>
#include <random>

TTimerClock::TTimerClock()
    : FTimer(std::make_unique<QTimer>())
{
    FTimer->setSingleShot(true);
    QObject::connect(FTimer.get(), &QTimer::timeout, [this] {
        if (FDue)
            FDue();
    });
}

TTimerClock::~TTimerClock() = default;

void TTimerClock::Start(int milliseconds, std::function<void()> due)
{
    FDue = std::move(due);
    FTimer->start(milliseconds);
}

void TTimerClock::Stop() { FTimer->stop(); }

TSlideshow::TSlideshow(THost host, TSlideClock& clock, QObject* parent)
    : QObject(parent)
    , FHost(std::move(host))
    , FClock(clock)
{
}

TSlideshow::~TSlideshow() { FClock.Stop(); }

void TSlideshow::Start(const QStringList& files, int current, const TSlideOptions& options, quint32 seed)
{
    FOptions = options;
    FOptions.IntervalSeconds = std::clamp(options.IntervalSeconds, TSlideOptions::MinInterval, TSlideOptions::MaxInterval);
    FOrder = files;
    FFailed.clear();
    FSkipped.clear();
    current = std::clamp(current, 0, int(files.size()) - 1);
    if (FOptions.Shuffle && !FOrder.isEmpty()) {
        // The shown picture first, the rest in a random order.
        FOrder.swapItemsAt(0, current);
        std::mt19937 random(seed);
        std::shuffle(FOrder.begin() + 1, FOrder.end(), random);
        current = 0;
    }
    FPosition = current;
    FRunning = !FOrder.isEmpty();
    FPaused = false;
    if (!FRunning)
        return;
    StartClock();
    PrepareFrom(FPosition);
}

void TSlideshow::Stop()
{
    if (FRunning)
        Finish();
}

void TSlideshow::Finish()
{
    FRunning = false;
    FCandidate = -1;
    FClock.Stop();
    emit Ended();
}

void TSlideshow::SetPaused(bool paused)
{
    if (!FRunning || paused == FPaused)
        return;
    FPaused = paused;
    FDue = false;
    if (paused)
        FClock.Stop();
    else
        StartClock();
}

// The index after `from` in the direction that has not failed, wrapping when looping; -1 when
// there is none (the end, or only failures and the picture shown).
int TSlideshow::Following(int from, int direction) const
{
    const int count = int(FOrder.size());
    int index = from;
    for (int tried = 0; tried < count; ++tried) {
        index += direction;
        if (index < 0 || index >= count) {
            if (!FOptions.Loop)
                return -1;
            index = (index + count) % count;
        }
        if (index == FPosition)
            return -1;
        if (!FFailed.contains(FOrder[index]))
            return index;
    }
    return -1;
}

void TSlideshow::PrepareFrom(int from)
{
    FCandidate = Following(from, 1);
    FReady = false;
    if (FCandidate >= 0)
        FHost.Prepare(FOrder[FCandidate]);
    else if (FDue)
        Finish();
}

void TSlideshow::Prepared(const QString& path, const QString& reason)
{
    if (!FRunning || FCandidate < 0 || FOrder[FCandidate] != path)
        return;
    if (!reason.isEmpty()) {
        FFailed.insert(path);
        FSkipped << QStringLiteral("%1: %2").arg(QFileInfo(path).fileName(), reason);
        emit PictureSkipped();
        PrepareFrom(FCandidate);
        return;
    }
    FReady = true;
    if (FDue)
        Advance();
}

void TSlideshow::PrepareAgain()
{
    if (!FRunning || FCandidate < 0)
        return;
    FReady = false;
    FHost.Prepare(FOrder[FCandidate]);
}

void TSlideshow::Advance()
{
    FDue = false;
    FPosition = FCandidate;
    FHost.Show(FOrder[FPosition]);
    if (!FRunning)
        return;
    if (!FPaused)
        StartClock();
    PrepareFrom(FPosition);
}

void TSlideshow::ClockDue()
{
    if (!FRunning || FPaused)
        return;
    if (FCandidate < 0) {
        // After the last picture's turn, without looping.
        Finish();
        return;
    }
    if (FReady)
        Advance();
    else
        FDue = true;
}

void TSlideshow::Step(int direction)
{
    if (!FRunning)
        return;
    if (direction > 0) {
        if (FCandidate < 0)
            return;
        if (FReady) {
            Advance();
        } else {
            FClock.Stop();
            FDue = true;
        }
        return;
    }
    // Back: the picture before was shown a moment ago, and its decode is most likely still in
    // the cache; it is shown directly.
    const int previous = Following(FPosition, -1);
    if (previous < 0)
        return;
    FDue = false;
    FPosition = previous;
    FHost.Show(FOrder[FPosition]);
    if (!FRunning)
        return;
    if (!FPaused)
        StartClock();
    PrepareFrom(FPosition);
}

void TSlideshow::StartClock()
{
    FClock.Start(FOptions.IntervalSeconds * 1000, [this] { ClockDue(); });
}

TSlideOptions TSlideOptions::Read(const QSettings& store)
{
    TSlideOptions s;
    if (store.status() != QSettings::NoError)
        return s;
    s.IntervalSeconds = settings::IntOr(store, "slideshow/interval", s.IntervalSeconds, MinInterval, MaxInterval);
    s.Loop = settings::BoolOr(store, "slideshow/loop", s.Loop);
    s.Shuffle = settings::BoolOr(store, "slideshow/shuffle", false);
    return s;
}

void TSlideOptions::Write(QSettings& store) const
{
    store.setValue(QStringLiteral("slideshow/interval"), IntervalSeconds);
    store.setValue(QStringLiteral("slideshow/loop"), Loop);
    store.setValue(QStringLiteral("slideshow/shuffle"), Shuffle);
}
