// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// TAnimator: plays an animated picture (GIF, WebP, JPEG XL). A thread of its own reads the frames
// one after the other, as the format builds each on the one before, turns and colours each for
// the screen and hands it over; the window's thread shows it once the frame before has had its
// delay, and asks for the next. At most three frames are held whatever the animation's length:
// the one shown, the one ready and the one being read.
//
// The protocol. The window's thread asks for one frame at a time; the worker answers with that
// frame, turned and coloured, or with the error that stopped it. Answers travel to the window's
// thread through a TMailbox. The animator belongs to the window's thread; the worker is its own
// and ends with the animator (it is told to stop and joined, after the frame it reads, if any).
// Time comes from a scheduler, which tests replace: it is asked to call back after a frame's
// delay.
//
// Frames of 10 ms or less show for 100 ms, as web browsers show them: many files carry 0 for
// "as fast as you can" and were made for that. An animation plays as often as its file says,
// then stays at its last frame; playing it again starts over.

#include "RasterImage.h"
#include "WorkerThread.h"
#include "color/ShownImage.h"
#include "picture/Mailbox.h"
#include "JPEGMetadata.h"

#include <QImage>
#include <QObject>
#include <QString>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class TColorManager;

class TAnimator : public QObject {
    Q_OBJECT
public:
    // Calls `done` after the milliseconds have passed, on the window's thread. A call that comes
    // after the animator has moved on is ignored.
    using TScheduler = std::function<void(int milliseconds, std::function<void()> done)>;

    // Plays the picture's frames from the first, turned and coloured as the options say for its
    // metadata; the colour manager outlives the animator.
    TAnimator(std::unique_ptr<TFrameReader> reader, const TImageInfo& info, const TPictureMetadata& metadata,
        const TDisplayOptions& options, const TColorManager& colors, TScheduler scheduler = nullptr);
    ~TAnimator() override;
    TAnimator(const TAnimator&) = delete;
    TAnimator& operator=(const TAnimator&) = delete;

    // The frame shown, from 0; its image, turned and coloured (null until the first is read).
    int Frame() const { return FFrame; }
    int Count() const { return FInfo.Count; }
    const QImage& Image() const { return FImage; }
    // The delay the shown frame was given.
    int Delay() const { return FDelay; }
    // Playing, or paused (or played out).
    bool Playing() const { return FPlaying; }
    // Pauses; or goes on, from the start again once the animation has played out.
    void SetPlaying(bool on);
    // Why the animation stopped short: a frame that could not be read. Empty for none.
    QString Error() const { return FError; }

    // The shortest delay a frame is shown for, and what shorter ones become.
    static constexpr int FastestDelay = 10;
    static constexpr int DefaultDelay = 100;

signals:
    // Another frame is shown, or the animation stopped.
    void Changed();

private:
    struct TAnswer {
        int Index = 0;
        QImage Image;
        int Delay = 0;
        QString Error; // when the frame could not be read
    };

    void WorkerLoop();
    void Ask(int index);
    void Receive(TAnswer answer);
    void Show(TAnswer answer);
    void Wait(int milliseconds);
    void TimeUp();
    int NextIndex() const;

    TImageInfo FInfo;
    TScheduler FScheduler;
    // The window's thread only.
    int FFrame = 0;
    QImage FImage;
    int FDelay = 0;
    bool FPlaying = true;
    bool FDue = false;         // the shown frame's delay has passed
    bool FAsked = false;       // a frame is asked for and not come yet
    int FAskedIndex = 0;       // the frame asked for last
    int FPlays = 1;            // plays begun, the one running included
    uint64_t FGeneration = 0;  // tells a delay's callback whether it is still awaited
    std::optional<TAnswer> FReady;
    QString FError;

    // Shared with the worker, under FMutex.
    std::mutex FMutex;
    std::condition_variable FWake;
    std::optional<int> FWanted;
    bool FStopping = false;

    // The worker's only.
    std::unique_ptr<TFrameReader> FReader;
    TPictureMetadata FMetadata;
    TDisplayOptions FOptions;
    const TColorManager& FColors;

    TMailbox<TAnswer> FMailbox { [this](TAnswer answer) { Receive(std::move(answer)); } };
    TWorkerThread FWorker;
};
