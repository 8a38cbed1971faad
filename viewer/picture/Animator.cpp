// SPDX-License-Identifier: GPL-2.0-or-later
#include "picture/Animator.h"

#include "Exceptions.h"

#include <QTimer>

TAnimator::TAnimator(std::unique_ptr<TFrameReader> reader, const TImageInfo& info, const TPictureMetadata& metadata,
    const TDisplayOptions& options, const TColorManager& colors, TScheduler scheduler)
    : FInfo(info)
    , FScheduler(std::move(scheduler))
    , FReader(std::move(reader))
    , FMetadata(metadata)
    , FOptions(options)
    , FColors(colors)
{
    if (!FScheduler)
        FScheduler = [this](int milliseconds, std::function<void()> done) {
            QTimer::singleShot(milliseconds, Qt::PreciseTimer, this, std::move(done));
        };
    // The first frame is asked for before the worker starts, which sees it when it does.
    FAsked = true;
    FWanted = 0;
    FWorker = TWorkerThread("animation", [this] { WorkerLoop(); });
}

TAnimator::~TAnimator()
{
    {
        std::lock_guard lock(FMutex);
        FStopping = true;
    }
    FWake.notify_all();
    FWorker.Join();
}

// --- The worker thread ---

void TAnimator::WorkerLoop()
{
    for (;;) {
        int index = 0;
        {
            std::unique_lock lock(FMutex);
            FWake.wait(lock, [this] { return FStopping || FWanted; });
            if (FStopping)
                return;
            index = *FWanted;
            FWanted.reset();
        }
        TAnswer answer;
        answer.Index = index;
        try {
            const TImageFrame frame = FReader->Read(index);
            answer.Image = ShownFrameOf(frame, FMetadata, FOptions, FColors).Image;
            answer.Delay = frame.Delay <= FastestDelay ? DefaultDelay : frame.Delay;
        } catch (const Exception& e) {
            answer.Error = e.Message();
        } catch (const std::bad_alloc&) {
            answer.Error = EOutOfMemory().Message();
        }
        FMailbox.Post(std::move(answer));
    }
}

// --- The window's thread ---

void TAnimator::Ask(int index)
{
    FAsked = true;
    FAskedIndex = index;
    {
        std::lock_guard lock(FMutex);
        FWanted = index;
    }
    FWake.notify_one();
}

void TAnimator::Receive(TAnswer answer)
{
    // An answer to a question asked before the last is no longer wanted.
    if (answer.Index != FAskedIndex)
        return;
    FAsked = false;
    if (!answer.Error.isEmpty()) {
        // The animation stops at the frame it shows.
        FError = answer.Error;
        FPlaying = false;
        FReady.reset();
        emit Changed();
        return;
    }
    // The first frame is shown as soon as it comes; any other once the delay is over.
    if (FImage.isNull() || (FDue && FPlaying))
        Show(std::move(answer));
    else
        FReady = std::move(answer);
}

void TAnimator::Show(TAnswer answer)
{
    if (answer.Index == 0 && !FImage.isNull())
        ++FPlays;
    FFrame = answer.Index;
    FImage = std::move(answer.Image);
    FDelay = answer.Delay;
    FDue = false;
    FReady.reset();
    if (FPlaying)
        Wait(FDelay);
    const int next = NextIndex();
    if (next >= 0)
        Ask(next);
    emit Changed();
}

// The frame after the one shown; none after the last frame of the last play.
int TAnimator::NextIndex() const
{
    if (FInfo.Count <= 1)
        return -1;
    if (FFrame + 1 < FInfo.Count)
        return FFrame + 1;
    return FInfo.Plays == 0 || FPlays < FInfo.Plays ? 0 : -1;
}

void TAnimator::Wait(int milliseconds)
{
    const uint64_t generation = ++FGeneration;
    FScheduler(milliseconds, [this, generation] {
        if (generation == FGeneration)
            TimeUp();
    });
}

void TAnimator::TimeUp()
{
    if (!FPlaying)
        return;
    if (FReady) {
        TAnswer ready = std::move(*FReady);
        Show(std::move(ready));
        return;
    }
    if (FAsked) {
        FDue = true; // shown as soon as it comes
        return;
    }
    // Played out: the last frame stays.
    FPlaying = false;
    emit Changed();
}

void TAnimator::SetPlaying(bool on)
{
    if (on == FPlaying)
        return;
    FPlaying = on;
    ++FGeneration; // a delay running is forgotten
    if (on) {
        // Played out, or stopped by a frame that could not be read: from the first frame again.
        const bool over = !FError.isEmpty() || (NextIndex() < 0 && !FAsked && !FReady);
        FError.clear();
        if (over) {
            FPlays = 0;
            FDue = true;
            FReady.reset();
            Ask(0);
        } else {
            Wait(FDelay);
        }
    }
    emit Changed();
}
