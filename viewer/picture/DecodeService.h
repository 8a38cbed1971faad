// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Decoding off the window's thread: worker threads decode what the window asks for and, when
// nothing is asked for, pictures ahead of time into the cache. There are as many workers as the
// pictures the window may show at once (up to four, side by side when compared), and no more than
// the machine has cores. Every picture takes the one path: its kind (PictureKinds.h) settles what
// is decoded and decodes it.
//
// The protocol. What the window queues: decodes and reductions in the foreground queue, decodes
// in the ahead queue; a worker takes the foreground queue first, in order, so that the window's
// jobs run side by side, one a worker. The work ahead runs one job at a time, on a worker that
// nothing in the foreground wants. A foreground decode cancels the work ahead, since it is what
// the user waits for, with one exception: a decode ahead of the very picture asked for is taken
// over and goes on as the foreground decode from where it is. A reduction only goes before the
// work ahead: it cancels nothing.
// What comes back, on the window's thread: a foreground decode's progress notes and, when it asked
// for one, its preview (made on a thread of its own, and never after the outcome), then exactly
// one outcome for every job (decoded, failed or cancelled),
// unless the job was abandoned, after which nothing of it arrives. Cancelled means that the job
// was asked to stop before it finished: nothing of it is kept. A foreground decode of a large
// sequential picture uses a second thread of its own for a band of it (decoding ahead never
// does, and the thumbnail workers run at a lower priority).
//
// Threads: the service, its sinks and its tickets belong to the window's thread; the workers are
// their own. A request's graphic is a copy that only the worker running it touches once queued; a
// finished picture is immutable. Notes and outcomes travel to the window's thread through a
// TMailbox.

#include "JPEGImage.h"
#include "JPEGMetadata.h"
#include "picture/DecodeRequest.h"
#include "picture/Mailbox.h"
#include "picture/PictureCache.h"
#include "view/ViewGeometry.h"
#include "WorkerThread.h"

#include <QObject>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

enum class TQueue : uint8_t { Foreground, Ahead };

class TDecodeService : public QObject {
public:
    using TTicket = uint64_t;
    using TNoteSink = std::function<void(const TProgressNote&)>;
    using TOutcomeSink = std::function<void(TDecodeOutcome&)>;
    using TImageSink = std::function<void(const QImage&)>;

    // The workers: one a picture the window may show at once, within the machine's cores.
    static int DefaultWorkers();
    explicit TDecodeService(int workers = DefaultWorkers());
    ~TDecodeService() override;
    TDecodeService(const TDecodeService&) = delete;
    TDecodeService& operator=(const TDecodeService&) = delete;

    TPictureCache& Cache() { return FCache; }
    // Converts colours for the display, on the worker and on the window's thread alike.
    const TColorManager& Colors() const { return FColors; }

    // Decodes for the window, before anything else. Notes and the outcome arrive on the window's
    // thread; a picture decoded whole goes into the cache first.
    TTicket Decode(TDecodeRequest request, TNoteSink onNote, TOutcomeSink onOutcome);
    // Reduces an image with area averaging, before the work ahead.
    TTicket Reduce(const QImage& image, QSize size, TImageSink onReduced);
    // Decodes pictures ahead, in order, into the cache, in place of what was queued ahead before.
    // Pictures cached already are skipped.
    void DecodeAhead(std::vector<TDecodeRequest> requests);
    // Cancels the work ahead, queued and running.
    void CancelAhead();
    // The quiet cancel of a foreground job: its outcome still arrives, cancelled.
    void Cancel(TTicket ticket);
    // Cancels and forgets the job: nothing of it arrives any more.
    void Abandon(TTicket ticket);

    // Nothing queued, running, or on its way to the window.
    bool IsIdle() const;
    // Every service of the program is idle (tests wait for it).
    static bool AllIdle();

private:
    struct TJob;
    class TWork;
    struct TSinks {
        TNoteSink Note;
        TOutcomeSink Outcome;
        TImageSink Image;
    };
    using TJobRef = std::shared_ptr<TJob>;
    struct TMail {
        TJobRef Job;
        std::optional<TProgressNote> Note; // none: the job has ended
    };

    TTicket Register(TJob& job, TSinks sinks);
    TTicket Queue(TJobRef job, TSinks sinks, TQueue queue);
    std::optional<TTicket> TakeOver(const TDecodeKey& key, TSinks& sinks);
    void WorkerLoop();
    TJobRef NextJob();
    void Run(const TJobRef& job);
    void RunDecode(const TJobRef& job);
    void Post(TJobRef job, std::optional<TProgressNote> note);
    void PostPreview(const TJobRef& job, TProgressNote note);
    void Receive(TMail mail);
    void CancelAheadLocked();
    bool AheadRunningLocked() const;

    TPictureCache FCache;
    TColorManager FColors;
    std::map<TTicket, TSinks> FSinks; // the window's thread only
    TTicket FNextTicket = 1;

    // Shared with the worker, under FMutex.
    mutable std::mutex FMutex;
    std::condition_variable FWake;
    std::deque<TJobRef> FFront;
    std::deque<TJobRef> FAhead;
    std::vector<TJobRef> FRunning;
    int FUnfinished = 0; // queued or running, or ended and not yet delivered
    bool FStopping = false;

    TMailbox<TMail> FMailbox { [this](TMail mail) { Receive(std::move(mail)); } };
    std::vector<TWorkerThread> FWorkers;
};
