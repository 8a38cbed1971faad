#pragma once
// Decoding off the window's thread. One worker thread decodes what the window asks for, and,
// when nothing is asked for, the neighbours of the shown picture ahead of time into the cache.
//
// Objects belong to one thread at a time: a request's image is a detached copy that only the
// worker touches once queued; a finished picture is immutable. Progress events and outcomes
// travel to the window's thread through a mailbox under a mutex, and an event descriptor wakes
// the window's thread to empty it, so every hand-over is visible to ThreadSanitizer.

#include "JPEGImage.h"
#include "picture/PictureCache.h"
#include "view/ViewGeometry.h"

#include <QObject>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

class QSocketNotifier;

struct TDecodeRequest {
    // A detached copy of the shown JPEG image, with the options and scale to decode at; or none,
    // and the picture file is loaded on the worker from Path.
    std::unique_ptr<TJPEGImage> Image;
    QString Path;
    TFileStamp Stamp;
    // For a file loaded on the worker, the scale is chosen there from the view and the
    // picture's size.
    TDecodeOptions Options;
    TDisplayOptions Display;
    TViewGeometry View;
    // Running events that ask for a redraw carry the rows decoded since the last one.
    bool Bands = false;
};

// A progress event of a decode for the window, as it reaches the window's thread.
struct TProgressNote {
    TProgressStage Stage = prStarting;
    uint8_t PercentDone = 0;
    bool RedrawNow = false;
    TRect R {};
    // With bands: rows of the bitmap from BandTop down, as decoded so far, and its whole size.
    QImage Band;
    int BandTop = 0;
    QSize BitmapSize;
};

struct TDecodeOutcome {
    TDecodeKey Key;
    // The picture; after a failure, what was decoded before it. None when cancelled.
    TDecodedPictureRef Picture;
    std::exception_ptr Error;
    bool Cancelled = false;
    // The decode's end event, when it raised one.
    std::optional<TProgressNote> End;
};

class TDecodeService : public QObject {
public:
    using TTicket = uint64_t;
    using TNoteSink = std::function<void(const TProgressNote&)>;
    using TOutcomeSink = std::function<void(TDecodeOutcome&)>;
    using TImageSink = std::function<void(const QImage&)>;

    TDecodeService();
    ~TDecodeService() override;
    TDecodeService(const TDecodeService&) = delete;
    TDecodeService& operator=(const TDecodeService&) = delete;

    TPictureCache& Cache() { return FCache; }
    // Converts colours for the display, on the worker and on the window's thread alike.
    const TColorManager& Colors() const { return FColors; }

    // Decodes for the window, before anything else; work done ahead is cancelled first. Notes
    // and the outcome arrive on the window's thread; a good outcome goes into the cache first.
    TTicket Decode(TDecodeRequest request, TNoteSink onNote, TOutcomeSink onOutcome);
    // Reduces an image with area averaging, before work done ahead.
    TTicket Reduce(const QImage& image, QSize size, TImageSink onReduced);
    // Decodes pictures ahead, in order, into the cache; replaces what was queued ahead before.
    // Pictures cached already are skipped.
    void Prefetch(std::vector<TDecodeRequest> requests);
    // Cancels work ahead, queued and running.
    void CancelPrefetch();
    // The quiet cancel of a decode for the window: its outcome still arrives, Cancelled.
    void Cancel(TTicket ticket);
    // Cancels and forgets the work: nothing of it arrives any more.
    void Abandon(TTicket ticket);

    // Nothing queued, running, or on its way to the window.
    bool IsIdle() const;
    // Every service of the program is idle (tests wait for it).
    static bool AllIdle();

private:
    struct TJob;
    struct TSinks {
        TNoteSink Note;
        TOutcomeSink Outcome;
        TImageSink Image;
    };
    using TJobRef = std::shared_ptr<TJob>;

    TTicket Queue(TJobRef job, TSinks sinks, bool ahead);
    void WorkerLoop();
    TJobRef NextJob();
    void Run(const TJobRef& job);
    void RunDecode(const TJobRef& job);
    void Decode(const TJobRef& job, TJPEGImage& jpeg);
    void Post(TJobRef job, std::optional<TProgressNote> note);
    void Deliver();
    void CancelAheadLocked();

    TPictureCache FCache;
    TColorManager FColors;
    std::map<TTicket, TSinks> FSinks; // the window's thread only
    TTicket FNextTicket = 1;

    // Shared with the worker, under FMutex.
    mutable std::mutex FMutex;
    std::condition_variable FWake;
    std::deque<TJobRef> FFront;
    std::deque<TJobRef> FAhead;
    TJobRef FRunning;
    struct TMail {
        TJobRef Job;
        std::optional<TProgressNote> Note; // none: the job has ended
    };
    std::deque<TMail> FMailbox;
    int FUnfinished = 0; // queued or running, or ended and not yet delivered
    bool FStopping = false;

    int FWakeFd = -1;
    QSocketNotifier* FWakeNotifier = nullptr;
    std::thread FWorker;
};
