// SPDX-License-Identifier: GPL-2.0-or-later
#include "picture/DecodeService.h"

#include "Picture.h"
#include "picture/PictureKinds.h"

#include <set>

struct TDecodeService::TJob {
    enum TKind { jkDecode, jkReduce };

    TTicket Ticket = 0;
    TKind Kind = jkDecode;
    // A decode ahead that the window takes over becomes a foreground one while it runs.
    std::atomic<bool> Ahead { false };
    std::atomic<bool> Cancel { false };
    // Set, under PreviewMutex, once the decode is done: no preview goes out after it.
    std::atomic<bool> PreviewClosed { false };
    std::mutex PreviewMutex;
    // Input, read by the worker once queued.
    TDecodeRequest Request;
    QImage Source;
    QSize Target;
    // The key decoded for, under the service's mutex: a decode ahead knows it once the worker has
    // read the file's header and chosen the scale.
    std::optional<TDecodeKey> Key;
    // Output, written by the worker before its last mail.
    TDecodeOutcome Outcome;
    QImage Reduced;
};

// A decode job as its picture's kind sees it, on the worker.
class TDecodeService::TWork final : public TDecodeWork {
public:
    TWork(TDecodeService& service, const TJobRef& job, const TDecodeKey& key, const TPictureMetadata& metadata)
        : FService(service)
        , FJob(job)
        , FKey(key)
        , FMetadata(metadata)
    {
    }
    const TDecodeRequest& Request() const override { return FJob->Request; }
    const TDecodeKey& Key() const override { return FKey; }
    const TPictureMetadata& Metadata() const override { return FMetadata; }
    const TColorManager& Colors() const override { return FService.FColors; }
    bool Ahead() const override { return FJob->Ahead; }
    std::atomic<bool>& CancelFlag() override { return FJob->Cancel; }
    void Note(const TProgressNote& note) override { FService.Post(FJob, note); }
    void Preview(QImage preview) override
    {
        TProgressNote note;
        note.Preview = std::move(preview);
        FService.PostPreview(FJob, std::move(note));
    }
    void ClosePreview() override
    {
        std::lock_guard lock(FJob->PreviewMutex);
        FJob->PreviewClosed = true;
    }
    const std::atomic<bool>& PreviewClosed() const override { return FJob->PreviewClosed; }
    void Fail(std::exception_ptr error) override { FJob->Outcome.Error = std::move(error); }
    void Ended(const TProgressNote& note) override { FJob->Outcome.End = note; }

private:
    TDecodeService& FService;
    const TJobRef& FJob;
    const TDecodeKey& FKey;
    const TPictureMetadata& FMetadata;
};

namespace {

// The services alive, for AllIdle. The window's thread only.
std::set<const TDecodeService*>& Services()
{
    static std::set<const TDecodeService*> services;
    return services;
}

// The image averaged down to the size, in the format the screen paints without converting: a
// reduced picture is painted again at every scroll and expose.
QImage ReducedTo(const QImage& image, QSize size)
{
    const QImage reduced = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return reduced.convertToFormat(
        reduced.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
}

// The image reduced to the size the view shows it at, with area averaging; none when the view
// shows it at its own size or larger.
QImage ReducedFor(const QImage& image, const TViewGeometry& view, QSize fullSize)
{
    if (image.isNull() || view.Mode == vmNatural)
        return QImage();
    const QSize shown = view.ShownDeviceSize(fullSize);
    if (shown.width() >= image.width() && shown.height() >= image.height())
        return QImage();
    return ReducedTo(image, shown);
}

} // namespace

// Four pictures are compared at most; a fifth worker would only wait.
int TDecodeService::DefaultWorkers() { return int(std::clamp(std::thread::hardware_concurrency(), 1u, 4u)); }

TDecodeService::TDecodeService(int workers)
{
    Services().insert(this);
    for (int i = 0; i < std::max(workers, 1); ++i)
        FWorkers.emplace_back(i == 0 ? std::string("decode") : "decode " + std::to_string(i + 1), [this] { WorkerLoop(); });
}

TDecodeService::~TDecodeService()
{
    {
        std::lock_guard lock(FMutex);
        FStopping = true;
        for (const TJobRef& job : FRunning)
            job->Cancel = true;
    }
    FWake.notify_all();
    for (TWorkerThread& worker : FWorkers)
        worker.Join();
    Services().erase(this);
}

TDecodeService::TTicket TDecodeService::Queue(TJobRef job, TSinks sinks, TQueue queue)
{
    const TTicket ticket = FNextTicket++;
    job->Ticket = ticket;
    job->Ahead = queue == TQueue::Ahead;
    FSinks.emplace(ticket, std::move(sinks));
    {
        std::lock_guard lock(FMutex);
        if (job->Kind == TJob::jkDecode && queue == TQueue::Foreground) {
            job->Key = job->Request.Key;
            CancelAheadLocked();
        }
        (queue == TQueue::Ahead ? FAhead : FFront).push_back(std::move(job));
        ++FUnfinished;
    }
    FWake.notify_one();
    return ticket;
}

TDecodeService::TTicket TDecodeService::Decode(TDecodeRequest request, TNoteSink onNote, TOutcomeSink onOutcome)
{
    TSinks sinks { std::move(onNote), std::move(onOutcome), nullptr };
    if (const std::optional<TTicket> running = TakeOver(request.Key, sinks))
        return *running;
    auto job = std::make_shared<TJob>();
    job->Request = std::move(request);
    return Queue(std::move(job), std::move(sinks), TQueue::Foreground);
}

// The decode ahead of the key that runs, made the foreground decode with these sinks; the rest of
// the work ahead is cancelled. None when no such decode runs.
std::optional<TDecodeService::TTicket> TDecodeService::TakeOver(const TDecodeKey& key, TSinks& sinks)
{
    std::lock_guard lock(FMutex);
    const auto ahead = std::find_if(FRunning.begin(), FRunning.end(), [&](const TJobRef& job) {
        return job->Kind == TJob::jkDecode && job->Ahead && !job->Cancel && job->Key == key;
    });
    if (ahead == FRunning.end())
        return std::nullopt;
    const TJobRef job = *ahead;
    job->Ahead = false;
    CancelAheadLocked();
    FSinks[job->Ticket] = std::move(sinks);
    return job->Ticket;
}

TDecodeService::TTicket TDecodeService::Reduce(const QImage& image, QSize size, TImageSink onReduced)
{
    auto job = std::make_shared<TJob>();
    job->Kind = TJob::jkReduce;
    job->Source = image;
    job->Target = size;
    return Queue(std::move(job), { nullptr, nullptr, std::move(onReduced) }, TQueue::Foreground);
}

void TDecodeService::DecodeAhead(std::vector<TDecodeRequest> requests)
{
    CancelAhead();
    for (TDecodeRequest& request : requests) {
        auto job = std::make_shared<TJob>();
        job->Request = std::move(request);
        Queue(std::move(job), {}, TQueue::Ahead);
    }
}

void TDecodeService::CancelAhead()
{
    std::lock_guard lock(FMutex);
    CancelAheadLocked();
}

void TDecodeService::CancelAheadLocked()
{
    for (const TJobRef& job : FRunning)
        if (job->Ahead)
            job->Cancel = true;
    for (const TJobRef& job : FAhead)
        FSinks.erase(job->Ticket);
    FUnfinished -= static_cast<int>(FAhead.size());
    FAhead.clear();
}

bool TDecodeService::AheadRunningLocked() const
{
    return std::any_of(FRunning.begin(), FRunning.end(), [](const TJobRef& job) { return bool(job->Ahead); });
}

void TDecodeService::Cancel(TTicket ticket)
{
    std::lock_guard lock(FMutex);
    for (const TJobRef& job : FRunning)
        if (job->Ticket == ticket)
            job->Cancel = true;
    for (const TJobRef& job : FFront)
        if (job->Ticket == ticket)
            job->Cancel = true;
}

void TDecodeService::Abandon(TTicket ticket)
{
    Cancel(ticket);
    FSinks.erase(ticket);
}

bool TDecodeService::IsIdle() const
{
    {
        std::lock_guard lock(FMutex);
        if (FUnfinished != 0)
            return false;
    }
    return FMailbox.IsEmpty();
}

bool TDecodeService::AllIdle()
{
    return std::all_of(Services().begin(), Services().end(), [](const TDecodeService* s) { return s->IsIdle(); });
}

// --- The worker thread ---

void TDecodeService::WorkerLoop()
{
    while (TJobRef job = NextJob()) {
        Run(job);
        Post(job, std::nullopt);
        std::lock_guard lock(FMutex);
        FRunning.erase(std::find(FRunning.begin(), FRunning.end(), job));
    }
}

// The foreground's next job, else the next one ahead when no other worker decodes ahead.
TDecodeService::TJobRef TDecodeService::NextJob()
{
    std::unique_lock lock(FMutex);
    FWake.wait(lock, [this] { return FStopping || !FFront.empty() || (!FAhead.empty() && !AheadRunningLocked()); });
    if (FStopping)
        return nullptr;
    std::deque<TJobRef>& queue = FFront.empty() ? FAhead : FFront;
    TJobRef job = std::move(queue.front());
    queue.pop_front();
    FRunning.push_back(job);
    return job;
}

void TDecodeService::Run(const TJobRef& jobRef)
{
    TJob& job = *jobRef;
    TDecodeOutcome& outcome = job.Outcome;
    // A job cancelled while it was queued ends without doing anything.
    if (job.Cancel) {
        outcome.Result = TDecodeResult::Cancelled;
        return;
    }
    if (job.Kind == TJob::jkReduce) {
        job.Reduced = ReducedTo(job.Source, job.Target);
        return;
    }
    try {
        RunDecode(jobRef);
    } catch (...) {
        outcome.Error = std::current_exception();
    }
    if (outcome.Error)
        outcome.Result = TDecodeResult::Failed;
}

// One path for every kind of picture: the kind settles the options and decodes; a whole picture
// gets its reduction and histogram and is kept.
void TDecodeService::RunDecode(const TJobRef& jobRef)
{
    TJob& job = *jobRef;
    TDecodeRequest& request = job.Request;
    TDecodeOutcome& outcome = job.Outcome;
    const bool loadedHere = !request.Graphic;
    std::unique_ptr<TGraphic> graphic = loadedHere ? TPicture::LoadGraphic(request.Key.Path) : std::move(request.Graphic);
    const std::unique_ptr<TPictureKind> kind = PictureKindOf(*graphic);
    kind->SetPage(request.Key.Options.Page);
    const TPictureMetadata metadata = request.Metadata ? *request.Metadata : kind->ReadMetadata();
    const QSize fullSize = OrientedSize(kind->StoredSize(), kind->Upright(metadata, request.Key.Display));
    TDecodeKey key = request.Key;
    if (loadedHere)
        key.Options = kind->ChooseOptions(key.Options, kind->EighthsFor(request.View, fullSize, metadata), metadata);
    {
        std::lock_guard lock(FMutex);
        job.Key = key;
    }
    outcome.Key = key;
    if (job.Ahead)
        if (TDecodedPictureRef cached = FCache.Find(key)) {
            outcome.Picture = cached;
            return;
        }

    auto picture = std::make_shared<TDecodedPicture>();
    picture->FullSize = fullSize;
    picture->Denominator = key.Options.Denominator;
    picture->Eighths = key.Options.ScaleEighths();
    TWork work(*this, jobRef, key, metadata);
    if (kind->Decode(work, *picture) == TDecodeResult::Cancelled) {
        outcome.Result = TDecodeResult::Cancelled;
        return;
    }
    if (kind->KeepsGraphic())
        picture->Graphic = std::move(graphic);
    if (!outcome.Error) {
        picture->Reduced = ReducedFor(picture->Display, request.View, fullSize);
        picture->Histogram = THistogram::Of(picture->Bitmap ? picture->Bitmap->Image() : picture->Display);
    }
    outcome.Picture = picture;
    // Only a whole picture of a file known on disk is kept.
    if (!outcome.Error && key.Stamp.IsValid())
        FCache.Insert(key, outcome.Picture);
}

// --- The way to the window's thread ---

void TDecodeService::Post(TJobRef job, std::optional<TProgressNote> note) { FMailbox.Post({ std::move(job), std::move(note) }); }

void TDecodeService::PostPreview(const TJobRef& job, TProgressNote note)
{
    std::lock_guard lock(job->PreviewMutex);
    if (!job->PreviewClosed)
        FMailbox.Post({ job, std::move(note) });
}

void TDecodeService::Receive(TMail mail)
{
    const TTicket ticket = mail.Job->Ticket;
    const auto sinks = FSinks.find(ticket);
    if (mail.Note) {
        if (sinks != FSinks.end() && sinks->second.Note)
            sinks->second.Note(*mail.Note);
        return;
    }
    // The job has ended: its sinks are called once more and forgotten.
    TSinks ended;
    if (sinks != FSinks.end()) {
        ended = std::move(sinks->second);
        FSinks.erase(sinks);
    }
    {
        std::lock_guard lock(FMutex);
        --FUnfinished;
    }
    if (ended.Outcome)
        ended.Outcome(mail.Job->Outcome);
    if (ended.Image)
        ended.Image(mail.Job->Reduced);
}
