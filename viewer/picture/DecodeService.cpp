#include "picture/DecodeService.h"

#include "Exceptions.h"
#include "Icon.h"
#include "JPEGMetadata.h"
#include "Picture.h"

#include <QSocketNotifier>
#include <bit>
#include <set>
#include <sys/eventfd.h>
#include <unistd.h>

struct TDecodeService::TJob {
    enum TKind { jkDecode, jkReduce };

    TTicket Ticket = 0;
    TKind Kind = jkDecode;
    bool Ahead = false;
    std::atomic<bool> Cancel { false };
    // Input, read by the worker once queued.
    TDecodeRequest Request;
    QImage Source;
    QSize Target;
    // Output, written by the worker before its last mail.
    TDecodeOutcome Outcome;
    QImage Reduced;
};

namespace {

// The services alive, for AllIdle. The window's thread only.
std::set<const TDecodeService*>& Services()
{
    static std::set<const TDecodeService*> services;
    return services;
}

// The picture as the window shows it: for now the decoded bitmap's own pixels.
QImage DisplayImageOf(const TGraphic& graphic)
{
    if (const auto* bitmap = dynamic_cast<const TBitmap*>(&graphic))
        return bitmap->Image();
    if (const auto* icon = dynamic_cast<const TIcon*>(&graphic))
        return icon->Image();
    return QImage();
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

TDecodeService::TDecodeService()
{
    FWakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (FWakeFd < 0)
        throw Exception(QStringLiteral("No event descriptor for the decoding thread"));
    FWakeNotifier = new QSocketNotifier(FWakeFd, QSocketNotifier::Read, this);
    connect(FWakeNotifier, &QSocketNotifier::activated, this, [this] { Deliver(); });
    Services().insert(this);
    FWorker = std::thread([this] { WorkerLoop(); });
}

TDecodeService::~TDecodeService()
{
    {
        std::lock_guard lock(FMutex);
        FStopping = true;
        if (FRunning)
            FRunning->Cancel = true;
    }
    FWake.notify_all();
    FWorker.join();
    Services().erase(this);
    close(FWakeFd);
}

TDecodeService::TTicket TDecodeService::Queue(TJobRef job, TSinks sinks, bool ahead)
{
    const TTicket ticket = FNextTicket++;
    job->Ticket = ticket;
    job->Ahead = ahead;
    FSinks.emplace(ticket, std::move(sinks));
    {
        std::lock_guard lock(FMutex);
        if (!ahead)
            CancelAheadLocked();
        (ahead ? FAhead : FFront).push_back(std::move(job));
        ++FUnfinished;
    }
    FWake.notify_one();
    return ticket;
}

TDecodeService::TTicket TDecodeService::Decode(TDecodeRequest request, TNoteSink onNote, TOutcomeSink onOutcome)
{
    auto job = std::make_shared<TJob>();
    job->Request = std::move(request);
    return Queue(std::move(job), { std::move(onNote), std::move(onOutcome), nullptr }, false);
}

TDecodeService::TTicket TDecodeService::Reduce(const QImage& image, QSize size, TImageSink onReduced)
{
    auto job = std::make_shared<TJob>();
    job->Kind = TJob::jkReduce;
    job->Source = image;
    job->Target = size;
    return Queue(std::move(job), { nullptr, nullptr, std::move(onReduced) }, false);
}

void TDecodeService::Prefetch(std::vector<TDecodeRequest> requests)
{
    CancelPrefetch();
    for (TDecodeRequest& request : requests) {
        auto job = std::make_shared<TJob>();
        job->Request = std::move(request);
        Queue(std::move(job), {}, true);
    }
}

void TDecodeService::CancelPrefetch()
{
    std::lock_guard lock(FMutex);
    CancelAheadLocked();
}

void TDecodeService::CancelAheadLocked()
{
    if (FRunning && FRunning->Ahead)
        FRunning->Cancel = true;
    for (const TJobRef& job : FAhead)
        FSinks.erase(job->Ticket);
    FUnfinished -= static_cast<int>(FAhead.size());
    FAhead.clear();
}

void TDecodeService::Cancel(TTicket ticket)
{
    std::lock_guard lock(FMutex);
    if (FRunning && FRunning->Ticket == ticket)
        FRunning->Cancel = true;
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
    std::lock_guard lock(FMutex);
    return FUnfinished == 0 && FMailbox.empty();
}

bool TDecodeService::AllIdle()
{
    return std::all_of(Services().begin(), Services().end(), [](const TDecodeService* s) { return s->IsIdle(); });
}

// --- The worker thread ---

void TDecodeService::WorkerLoop()
{
    while (TJobRef job = NextJob()) {
        // A job cancelled while queued still ends, so that its outcome arrives.
        Run(job);
        Post(job, std::nullopt);
        std::lock_guard lock(FMutex);
        FRunning = nullptr;
    }
}

TDecodeService::TJobRef TDecodeService::NextJob()
{
    std::unique_lock lock(FMutex);
    FWake.wait(lock, [this] { return FStopping || !FFront.empty() || !FAhead.empty(); });
    if (FStopping)
        return nullptr;
    std::deque<TJobRef>& queue = FFront.empty() ? FAhead : FFront;
    FRunning = std::move(queue.front());
    queue.pop_front();
    return FRunning;
}

void TDecodeService::Run(const TJobRef& job)
{
    if (job->Kind == TJob::jkReduce) {
        if (!job->Cancel)
            job->Reduced = ReducedTo(job->Source, job->Target);
        return;
    }
    try {
        RunDecode(job);
    } catch (...) {
        job->Outcome.Error = std::current_exception();
    }
}

void TDecodeService::RunDecode(const TJobRef& jobRef)
{
    TJob& job = *jobRef;
    TDecodeRequest& request = job.Request;
    TDecodeOutcome& outcome = job.Outcome;
    std::unique_ptr<TGraphic> graphic = request.Image ? std::move(request.Image) : TPicture::LoadGraphic(request.Path);
    auto* jpeg = dynamic_cast<TJPEGImage*>(graphic.get());
    const TOrientation orientation = jpeg ? ShownOrientation(*jpeg, request.Display) : orNormal;
    const QSize fullSize = jpeg ? OrientedSize(QSize(jpeg->ImageWidth(), jpeg->ImageHeight()), orientation)
                                : QSize(graphic->Width(), graphic->Height());
    TDecodeOptions options = request.Options;
    if (jpeg && job.Ahead) {
        // A file loaded here takes the options of the shown picture and the scale its view needs.
        options.Denominator = request.View.Denominator(fullSize);
        jpeg->SetPixelFormat(static_cast<TJPEGPixelFormat>(options.PixelFormat));
        jpeg->SetGrayscale(options.Grayscale);
        jpeg->SetPerformance(static_cast<TJPEGPerformance>(options.Performance));
        jpeg->SetBlockSmoothing(options.BlockSmoothing);
        jpeg->SetScale(static_cast<TJPEGScale>(std::countr_zero(unsigned(options.Denominator))));
    }
    if (!jpeg)
        options = TDecodeOptions {};
    outcome.Key = { request.Path, request.Stamp, options, request.Display };
    if (job.Ahead && FCache.Contains(outcome.Key))
        return;

    auto picture = std::make_shared<TDecodedPicture>();
    picture->FullSize = fullSize;
    picture->Denominator = options.Denominator;
    if (jpeg) {
        Decode(jobRef, *jpeg);
        if (outcome.Cancelled || !jpeg->CachedBitmap())
            return;
        picture->Bitmap = std::make_unique<TBitmap>();
        picture->Bitmap->CopyFrom(jpeg->CachedBitmap());
        picture->PaletteModified = jpeg->PaletteModified();
        const TShownImage shown = ShownImageOf(*jpeg, *picture->Bitmap, request.Display, FColors);
        picture->Display = shown.Image;
        picture->Orientation = shown.Orientation;
        picture->ProfileName = shown.ProfileName;
    } else {
        picture->Display = DisplayImageOf(*graphic);
        picture->Graphic = std::move(graphic);
    }
    if (!outcome.Error)
        picture->Reduced = ReducedFor(picture->Display, request.View, fullSize);
    outcome.Picture = picture;
    // Only a whole picture of a file known on disk is kept.
    if (!outcome.Error && outcome.Key.Stamp.IsValid())
        FCache.Insert(outcome.Key, outcome.Picture);
}

// Decodes the image (when it has no bitmap yet), with its progress events on their way to the
// window for a decode the window asked for.
void TDecodeService::Decode(const TJobRef& jobRef, TJPEGImage& jpeg)
{
    TJob& job = *jobRef;
    TDecodeOutcome& outcome = job.Outcome;
    jpeg.SetCancelFlag(&job.Cancel);
    jpeg.OnProgress = [&](TObject*, TProgressStage stage, uint8_t percent, bool redraw, const TRect& r, const QString&) {
        TProgressNote note { stage, percent, redraw, r, {}, 0, {} };
        if (stage == prEnding) {
            outcome.End = note; // it reaches the window with the outcome
            return;
        }
        if (job.Ahead)
            return;
        if (job.Request.Bands && stage == prRunning && redraw) {
            // The rows since the last band; after a new output pass began, every row.
            const QImage& rows = jpeg.CachedBitmap()->Image();
            note.BandTop = r.Bottom >= rows.height() ? 0 : r.Top;
            note.Band = rows.copy(0, note.BandTop, rows.width(), r.Bottom - note.BandTop);
            note.BitmapSize = rows.size();
        }
        Post(jobRef, note);
    };
    try {
        jpeg.DecodedBitmap();
    } catch (...) {
        outcome.Error = std::current_exception();
    }
    jpeg.OnProgress = nullptr;
    jpeg.SetCancelFlag(nullptr);
    // A decode that ended early without a failure was cancelled: nothing of it is kept.
    outcome.Cancelled = !outcome.Error && outcome.End && outcome.End->PercentDone == 0;
}

// --- The way to the window's thread ---

void TDecodeService::Post(TJobRef job, std::optional<TProgressNote> note)
{
    {
        std::lock_guard lock(FMutex);
        FMailbox.push_back({ std::move(job), std::move(note) });
    }
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(FWakeFd, &one, sizeof one);
}

void TDecodeService::Deliver()
{
    uint64_t count = 0;
    [[maybe_unused]] const ssize_t read = ::read(FWakeFd, &count, sizeof count);
    for (;;) {
        TMail mail;
        {
            std::lock_guard lock(FMutex);
            if (FMailbox.empty())
                return;
            mail = std::move(FMailbox.front());
            FMailbox.pop_front();
        }
        const TTicket ticket = mail.Job->Ticket;
        const auto sinks = FSinks.find(ticket);
        if (mail.Note) {
            if (sinks != FSinks.end() && sinks->second.Note)
                sinks->second.Note(*mail.Note);
            continue;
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
}
