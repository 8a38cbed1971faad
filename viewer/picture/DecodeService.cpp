// SPDX-License-Identifier: GPL-2.0-or-later
#include "picture/DecodeService.h"

#include "color/ShownImage.h"
#include "Exceptions.h"
#include "FileFormats.h"
#include "Metafile.h"
#include "Picture.h"
#include "RasterImage.h"
#include "SvgImage.h"
#include "picture/PicturePreview.h"
#include "picture/Wakeup.h"

#include <QFileInfo>
#include <bit>
#include <set>
#include <system_error>

struct TDecodeService::TJob {
    enum TKind { jkDecode, jkReduce };

    TTicket Ticket = 0;
    TKind Kind = jkDecode;
    // A decode ahead that the window takes over becomes a foreground one while it runs.
    std::atomic<bool> Ahead { false };
    std::atomic<bool> Cancel { false };
    // Set, under the service's mutex, once the decode is done: no preview goes out after it.
    std::atomic<bool> PreviewClosed { false };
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

namespace {

// A thread that is closed and joined on every way out of its owner's scope: Join closes it (the
// thread sees that it is no longer wanted) and waits for it. A thread that cannot be started is
// none.
class TJoinedThread {
public:
    explicit TJoinedThread(std::function<void()> close)
        : FClose(std::move(close))
    {
    }
    ~TJoinedThread() { Join(); }
    TJoinedThread(const TJoinedThread&) = delete;
    TJoinedThread& operator=(const TJoinedThread&) = delete;
    void Start(std::function<void()> run)
    {
        try {
            FThread = std::thread(std::move(run));
        } catch (const std::system_error&) {
        }
    }
    void Join()
    {
        FClose();
        if (FThread.joinable())
            FThread.join();
    }

private:
    std::function<void()> FClose;
    std::thread FThread;
};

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
    FWakeup = new TWakeup([this] { Deliver(); }, this);
    Services().insert(this);
    for (int i = 0; i < std::max(workers, 1); ++i)
        FWorkers.emplace_back([this] { WorkerLoop(); });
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
    for (std::thread& worker : FWorkers)
        worker.join();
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

bool TDecodeService::WorthDecodingAhead(const QString& path)
{
    const std::optional<TGraphicClass> graphicClass
        = TFileFormatsList::Instance().FindExtension(QFileInfo(path).suffix());
    return graphicClass && !graphicClass->Info->InheritsFrom(TMetafile::StaticClassInfo())
        && !graphicClass->Info->InheritsFrom(TSvgImage::StaticClassInfo());
}

int TDecodeService::EighthsToDecode(int eighths, const TPictureMetadata& metadata)
{
    const bool inks = metadata.ColorModel == cmCMYK || metadata.ColorModel == cmYCCK;
    return inks ? int(std::bit_ceil(unsigned(std::clamp(eighths, 1, 8)))) : eighths;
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

void TDecodeService::RunDecode(const TJobRef& jobRef)
{
    TJob& job = *jobRef;
    TDecodeRequest& request = job.Request;
    TDecodeOutcome& outcome = job.Outcome;
    const bool loadedHere = !request.Image && !request.Graphic;
    std::unique_ptr<TGraphic> graphic = loadedHere ? TPicture::LoadGraphic(request.Key.Path)
        : request.Image                            ? std::unique_ptr<TGraphic>(std::move(request.Image))
                                                   : std::move(request.Graphic);
    auto* jpeg = dynamic_cast<TJPEGImage*>(graphic.get());
    auto* raster = dynamic_cast<TRasterImage*>(graphic.get());
    if (raster)
        raster->SetImageIndex(request.Key.Options.Page);
    const TPictureMetadata metadata = request.Metadata ? *request.Metadata
        : jpeg                                         ? ReadPictureMetadata(*jpeg)
        : raster                                       ? MetadataOf(*raster)
                                                       : TPictureMetadata {};
    const TOrientation orientation = jpeg || raster ? OrientationFor(metadata, request.Key.Display) : orNormal;
    const QSize fullSize = jpeg ? OrientedSize(QSize(jpeg->ImageWidth(), jpeg->ImageHeight()), orientation)
                                : OrientedSize(QSize(graphic->Width(), graphic->Height()), orientation);
    TDecodeKey key = request.Key;
    if (!jpeg) {
        key.Options = TDecodeOptions {};
        key.Options.Page = raster ? raster->ImageIndex() : 0;
    } else if (loadedHere) {
        // A file loaded here takes the options asked for and the scale its view needs.
        key.Options = key.Options.AtEighths(EighthsToDecode(request.View.Eighths(fullSize), metadata));
        key.Options.ApplyTo(*jpeg);
    }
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
    if (jpeg) {
        // The preview is made on a thread of its own while this one decodes: a decode that uses
        // one core leaves it the other. It is closed, and joined, before the outcome goes out.
        TJoinedThread preview([&] {
            std::lock_guard lock(FMutex);
            job.PreviewClosed = true;
        });
        if (request.Preview && !job.Ahead)
            preview.Start([this, jobRef, jpeg, path = request.Key.Path, metadata, display = key.Display] {
                TProgressNote note;
                note.Preview = PreviewOf(*jpeg, path, metadata, display, FColors, &jobRef->PreviewClosed);
                if (!note.Preview.isNull())
                    PostPreview(jobRef, std::move(note));
            });
        picture->Bitmap = DecodeJpeg(jobRef, *jpeg, picture->Eighths, picture->Warnings);
        preview.Join();
        // Read once: a decode asked to stop before this point is cancelled, whatever it finished.
        if (job.Cancel) {
            outcome.Result = TDecodeResult::Cancelled;
            outcome.Error = nullptr;
            return;
        }
        if (!picture->Bitmap)
            return;
        picture->PaletteModified = jpeg->PaletteModified();
        const TShownImage shown = ShownImageOf(*jpeg, *picture->Bitmap, metadata, key.Display, FColors);
        picture->Display = shown.Image;
        picture->Orientation = shown.Orientation;
        picture->ProfileName = shown.ProfileName;
    } else if (raster) {
        const TShownImage shown = ShownFrameOf(raster->DecodeImage(raster->ImageIndex()), metadata, key.Display, FColors);
        if (job.Cancel) {
            outcome.Result = TDecodeResult::Cancelled;
            return;
        }
        picture->Display = shown.Image;
        picture->Orientation = shown.Orientation;
        picture->ProfileName = shown.ProfileName;
        picture->Graphic = std::move(graphic);
    } else {
        picture->Display = RasterImageOf(*graphic);
        picture->Graphic = std::move(graphic);
    }
    if (!outcome.Error) {
        picture->Reduced = ReducedFor(picture->Display, request.View, fullSize);
        picture->Histogram = THistogram::Of(picture->Bitmap ? picture->Bitmap->Image() : picture->Display);
    }
    outcome.Picture = picture;
    // Only a whole picture of a file known on disk is kept.
    if (!outcome.Error && key.Stamp.IsValid())
        FCache.Insert(key, outcome.Picture);
}

// The image decoded at the eighths (its own cached bitmap when it has one at its own scale); the
// progress events of a foreground decode go on their way to the window. A failure is kept in the
// outcome, with the rows decoded before it. A foreground decode may take a second core: decoding
// ahead leaves it to the thumbnail workers.
std::unique_ptr<TBitmap> TDecodeService::DecodeJpeg(const TJobRef& jobRef, TJPEGImage& jpeg, int eighths, TJPEGWarnings& warnings)
{
    TJob& job = *jobRef;
    TDecodeOutcome& outcome = job.Outcome;
    const bool own = eighths == 8 / DenominatorOf(jpeg.Scale());
    const bool spareCore = std::thread::hardware_concurrency() >= 2;
    // A second thread pays from about a megapixel on (bench_decode, BM_Eighths).
    const bool large = qint64(jpeg.ImageWidth()) * eighths / 8 * (qint64(jpeg.ImageHeight()) * eighths / 8) >= qint64(1) << 20;
    const TDecodeThreads threads
        = !job.Ahead && !job.Request.Bands && spareCore && large && !jpeg.CachedBitmap() ? dtTwo : dtOne;
    auto bitmap = std::make_unique<TBitmap>();
    // The image's own decode, into its cached bitmap; or one into a bitmap of the service's.
    const bool ownDecode = own && threads == dtOne;
    jpeg.SetCancelFlag(&job.Cancel);
    jpeg.OnProgress = [&](TObject*, TProgressStage stage, uint8_t percent, bool redraw, const TRect& r, const QString&) {
        TProgressNote note { stage, percent, redraw, r, {}, 0, {}, {} };
        if (stage == prEnding) {
            outcome.End = note; // it reaches the window with the outcome
            return;
        }
        if (job.Ahead)
            return;
        if (job.Request.Bands && stage == prRunning && redraw) {
            // The rows since the last band; after a new output pass began, every row.
            const QImage& rows = (ownDecode ? jpeg.CachedBitmap() : bitmap.get())->Image();
            note.BandTop = r.Bottom >= rows.height() ? 0 : r.Top;
            note.Band = rows.copy(0, note.BandTop, rows.width(), r.Bottom - note.BandTop);
            note.BitmapSize = rows.size();
        }
        Post(jobRef, note);
    };
    try {
        if (ownDecode) {
            bitmap->CopyFrom(jpeg.DecodedBitmap());
            warnings = jpeg.DecodeWarnings();
        } else {
            warnings = jpeg.DecodeInto(*bitmap, eighths, threads);
        }
    } catch (...) {
        outcome.Error = std::current_exception();
        // What the image's own decode made before the failure.
        if (ownDecode && jpeg.CachedBitmap())
            bitmap->CopyFrom(jpeg.CachedBitmap());
    }
    jpeg.OnProgress = nullptr;
    jpeg.SetCancelFlag(nullptr);
    return bitmap;
}

// --- The way to the window's thread ---

void TDecodeService::Post(TJobRef job, std::optional<TProgressNote> note)
{
    {
        std::lock_guard lock(FMutex);
        FMailbox.push_back({ std::move(job), std::move(note) });
    }
    FWakeup->Wake();
}

void TDecodeService::PostPreview(const TJobRef& job, TProgressNote note)
{
    {
        std::lock_guard lock(FMutex);
        if (job->PreviewClosed)
            return;
        FMailbox.push_back({ job, std::move(note) });
    }
    FWakeup->Wake();
}

void TDecodeService::Deliver()
{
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
