// SPDX-License-Identifier: GPL-2.0-or-later
#include "sandbox/DecoderPool.h"

#include "sandbox/DecoderMessages_p.h"
#include "sandbox/DecoderServer.h"
#include "sandbox/Helper_p.h"
#include "sandbox/PixelTransfer_p.h"

#include "Bitmap.h"
#include "Streams.h"

#include <QCoreApplication>
#include <QPainter>
#include <cmath>
#include <QDir>
#include <QFileInfo>
#include <atomic>
#include <limits>
#include <sys/mman.h>

using namespace sandbox;

ESandboxFailure ESandboxFailure::Because(const QString& reason)
{
    return ESandboxFailure(QCoreApplication::translate("TDecoderPool", "The picture could not be decoded safely: %1").arg(reason));
}

namespace {

std::mutex RunningMutex;
std::shared_ptr<TDecoderPool> RunningPool;

} // namespace

// --- The pool ---

TDecoderPool::TDecoderPool(TDecoderPoolSettings settings)
    : FSettings(std::move(settings))
{
}

TDecoderPool::~TDecoderPool() = default;

void TDecoderPool::Start(TDecoderPoolSettings settings)
{
    auto pool = std::make_shared<TDecoderPool>(std::move(settings));
    pool->FSelf = pool;
    {
        std::unique_lock lock(pool->FMutex);
        pool->KeepWarm(lock);
    }
    std::lock_guard lock(RunningMutex);
    RunningPool = std::move(pool);
}

void TDecoderPool::Stop()
{
    std::shared_ptr<TDecoderPool> pool;
    {
        std::lock_guard lock(RunningMutex);
        pool = std::move(RunningPool);
    }
    if (pool) {
        std::lock_guard lock(pool->FMutex);
        pool->FIdle.clear();
    }
}

std::shared_ptr<TDecoderPool> TDecoderPool::Exchange(std::shared_ptr<TDecoderPool> pool)
{
    std::lock_guard lock(RunningMutex);
    return std::exchange(RunningPool, std::move(pool));
}

void TDecoderPool::ForgetInForkedHelper()
{
    // Never destroyed: its helpers are the parent's.
    new std::shared_ptr<TDecoderPool>(std::move(RunningPool));
}

std::shared_ptr<TDecoderPool> TDecoderPool::Running()
{
    std::lock_guard lock(RunningMutex);
    return RunningPool;
}

QString TDecoderPool::DefaultProgram()
{
    const QString name = QStringLiteral("zarvenko-decoder");
    const QDir here(QCoreApplication::applicationDirPath());
    if (QFileInfo(here.filePath(name)).isExecutable())
        return here.filePath(name);
    return QDir::cleanPath(here.filePath(QStringLiteral("../" ZARVENKO_LIBEXEC_DIR "/zarvenko/") + name));
}

std::unique_ptr<THelper> TDecoderPool::NewHelper()
{
    ++FStarted;
    return FSettings.Program.isEmpty() ? THelper::Fork(FSettings) : THelper::Spawn(FSettings);
}

// Started helpers wait for work; those of a forking pool are made only when leased, and kept
// for the next request about the same picture.
void TDecoderPool::KeepWarm(std::unique_lock<std::mutex>&)
{
    if (FSettings.Program.isEmpty())
        return;
    while (int(FIdle.size()) < FSettings.Warm) {
        std::unique_ptr<THelper> helper = NewHelper();
        if (!helper)
            return;
        FIdle.insert(FIdle.begin(), std::move(helper));
    }
}

TDecoderPool::TLease TDecoderPool::Lease(uint64_t id)
{
    std::unique_lock lock(FMutex);
    std::unique_ptr<THelper> helper;
    auto match = std::find_if(FIdle.rbegin(), FIdle.rend(), [id](const auto& h) { return h->LastId == id; });
    if (match == FIdle.rend() && !FIdle.empty())
        match = FIdle.rbegin();
    if (match != FIdle.rend()) {
        helper = std::move(*match);
        FIdle.erase(std::next(match).base());
    } else {
        helper = NewHelper();
    }
    // The next caller finds one started too, while this one works.
    if (FIdle.empty())
        KeepWarm(lock);
    if (!helper)
        throw ESandboxFailure::Because(QCoreApplication::translate("TDecoderPool", "no decoder could be started"));
    return TLease(FSelf.lock(), std::move(helper));
}

void TDecoderPool::Return(std::unique_ptr<THelper> helper)
{
    std::unique_lock lock(FMutex);
    const bool keep = helper->IsUsable() && helper->Served < FSettings.MaxRequests
        && int(FIdle.size()) < FSettings.MaxIdle;
    std::unique_ptr<THelper> ended;
    if (keep)
        FIdle.push_back(std::move(helper));
    else
        ended = std::move(helper);
    // A helper that died or was retired is replaced at once, so that the next decode finds one
    // started.
    if (ended && Running().get() == this)
        KeepWarm(lock);
    lock.unlock();
    ended.reset();
}

int TDecoderPool::StartedCount() const
{
    std::lock_guard lock(FMutex);
    return FStarted;
}

int TDecoderPool::IdleCount() const
{
    std::lock_guard lock(FMutex);
    return int(FIdle.size());
}

QStringList TDecoderPool::TakeTrappedCalls()
{
    std::lock_guard lock(FMutex);
    return std::exchange(FTrapped, {});
}

void TDecoderPool::AddTrappedCalls(const QStringList& lines)
{
    if (lines.isEmpty())
        return;
    std::lock_guard lock(FMutex);
    // Bounded: a record nobody reads does not grow without end.
    if (FTrapped.size() < 4096)
        FTrapped += lines;
}

TDecoderPool::TLease::TLease(std::shared_ptr<TDecoderPool> pool, std::unique_ptr<THelper> helper)
    : FPool(std::move(pool))
    , FHelper(std::move(helper))
{
}

TDecoderPool::TLease::TLease(TLease&& other) noexcept = default;

TDecoderPool::TLease::~TLease()
{
    if (FHelper && FPool)
        FPool->Return(std::move(FHelper));
}

// --- The picture's file ---

namespace {
std::atomic<uint64_t> NextFileId { 1 };
}

TRemoteFile::TRemoteFile(int fd, uint64_t id)
    : FFd(fd)
    , FId(id)
{
}

TRemoteFile::~TRemoteFile()
{
    if (FMap)
        munmap(const_cast<char*>(FMap), size_t(FSize));
    TFd(FFd).Reset();
}

std::shared_ptr<const TRemoteFile> TRemoteFile::Read(TStream& stream, int64_t count)
{
    if (count <= 0 || count > std::numeric_limits<qsizetype>::max())
        throw EOutOfMemory();
    TFd fd = SealedPieces(qsizetype(count), "picture", [&stream](char* buffer, qsizetype n) { stream.ReadBuffer(buffer, n); });
    if (!fd.IsValid())
        throw EOutOfMemory();
    void* map = mmap(nullptr, size_t(count), PROT_READ, MAP_SHARED, fd.Get(), 0);
    if (map == MAP_FAILED)
        throw EOutOfMemory();
    std::shared_ptr<TRemoteFile> file(new TRemoteFile(fd.Release(), NextFileId++));
    file->FMap = static_cast<const char*>(map);
    file->FSize = qsizetype(count);
    return file;
}

QByteArray TRemoteFile::Bytes() const { return FMap ? QByteArray::fromRawData(FMap, FSize) : QByteArray(); }

std::shared_ptr<const TRemoteFile> TRemoteFile::Of(const QByteArray& data)
{
    TFd fd = SealedBytes(data.constData(), data.size(), "picture");
    if (!fd.IsValid())
        throw EOutOfMemory();
    return std::shared_ptr<const TRemoteFile>(new TRemoteFile(fd.Release(), NextFileId++));
}

// --- Requests ---

namespace {

std::shared_ptr<TDecoderPool> Pool()
{
    std::shared_ptr<TDecoderPool> pool = TDecoderPool::Running();
    if (!pool)
        throw ESandboxFailure::Because(QCoreApplication::translate("TDecoderPool", "no decoder is running"));
    return pool;
}

TWireWriter Request(TRequestKind kind, const TRemoteFile& file, const QString& className)
{
    TWireWriter writer;
    writer.U32(kind);
    writer.U64(file.Id());
    writer.Text(className);
    return writer;
}

// The helper's reply, past its record of trapped calls; a failure it reports is raised as the
// exception the graphic class raised there.
TWireReader Ask(TDecoderPool& pool, THelper& helper, const TWireWriter& request, const TRemoteFile& file, TMessage& reply,
    bool header = false, const TRawProgress* progress = nullptr)
{
    const TDecoderPoolSettings& settings = pool.Settings();
    const std::chrono::milliseconds timeout = header ? settings.HeaderTimeout : progress ? settings.DevelopTimeout : settings.Timeout;
    reply = helper.Call(request.Data(), { file.Fd() }, settings, timeout, progress ? *progress : TRawProgress());
    helper.LastId = file.Id();
    TWireReader reader(reply.Body);
    try {
        const uint32_t kind = reader.U32();
        QStringList record;
        for (int i = reader.Count(MaxRecordLines); i > 0; --i)
            record.append(reader.Text(512));
        pool.AddTrappedCalls(record);
        if (kind == rpFailed) {
            const uint32_t failure = reader.U32();
            const QString message = reader.Text();
            helper.LastId = 0;
            if (failure == fkOutOfMemory)
                throw EOutOfMemory(message);
            if (failure == fkInvalidGraphic)
                throw EInvalidGraphic(message);
            throw Exception(message);
        }
        if (kind != rpDone)
            throw EWire();
    } catch (const EWire&) {
        helper.Discard();
        throw ESandboxFailure::Because(QCoreApplication::translate("TDecoderPool", "the decoder sent a reply that is not valid"));
    }
    return reader;
}

// Reads the rest of a reply; what does not read as its kind ends the helper.
template <typename T>
T Parsed(THelper& helper, const std::function<T()>& parse)
{
    try {
        return parse();
    } catch (const EWire&) {
        helper.Discard();
        throw ESandboxFailure::Because(QCoreApplication::translate("TDecoderPool", "the decoder sent a reply that is not valid"));
    }
}

// The pixels a reply ends with: their layout, the message's last field, and the memfd it carries.
QImage LastPixels(TWireReader& reader, const TMessage& reply)
{
    TWireReader pixels(reader.Bytes(4096));
    reader.End();
    if (reply.Fds.size() != 1)
        throw EWire();
    QImage image = MappedPixels(pixels, reply.Fds.front().Get());
    pixels.End();
    return image;
}

TImageFrame ReadFrame(THelper& helper, TWireReader& reader, const TMessage& reply)
{
    return Parsed<TImageFrame>(helper, [&] {
        TImageFrame frame;
        frame.Delay = reader.I32();
        frame.IccProfile = reader.Bytes(MaxProfileBytes);
        frame.Image = LastPixels(reader, reply);
        return frame;
    });
}

TImageFrame Frame(TDecoderPool& pool, THelper& helper, const TRemoteFile& file, const QString& className, int index)
{
    TWireWriter request = Request(rqFrame, file, className);
    request.I32(index);
    TMessage reply;
    TWireReader reader = Ask(pool, helper, request, file, reply);
    return ReadFrame(helper, reader, reply);
}

// A reader that keeps one helper for its frames: the helper keeps the picture's own frame
// reader, which composes an animation's frames in order.
class TRemoteFrameReader : public TFrameReader {
public:
    TRemoteFrameReader(std::shared_ptr<const TRemoteFile> file, QString className)
        : FFile(std::move(file))
        , FClassName(std::move(className))
    {
    }

    TImageFrame Read(int index) override
    {
        std::shared_ptr<TDecoderPool> pool = Pool();
        if (!FLease || !FLease->Helper().IsUsable())
            FLease.emplace(pool->Lease(FFile->Id()));
        return Frame(*pool, FLease->Helper(), *FFile, FClassName, index);
    }

private:
    std::shared_ptr<const TRemoteFile> FFile;
    QString FClassName;
    std::optional<TDecoderPool::TLease> FLease;
};

} // namespace

TRemoteHeader OpenRemote(const TRemoteFile& file, const QString& className)
{
    std::shared_ptr<TDecoderPool> pool = Pool();
    TDecoderPool::TLease lease = pool->Lease(file.Id());
    TMessage reply;
    TWireReader reader = Ask(*pool, lease.Helper(), Request(rqOpen, file, className), file, reply, true);
    return Parsed<TRemoteHeader>(lease.Helper(), [&] {
        TRemoteHeader header;
        const uint32_t kind = reader.U32();
        if (kind == hkRaw) {
            header.Raw = ReadRawFacts(reader);
        } else if (kind == hkRaster) {
            header.Info = sandbox::ReadInfo(reader);
            for (int i = reader.Count(MaxPageSizes); i > 0; --i) {
                const QSize size = reader.Size();
                if (size.width() <= 0 || size.height() <= 0)
                    throw EWire();
                header.PageSizes.append(size);
            }
        } else if (kind == hkDrawing) {
            header.DrawingSize = reader.Size();
        } else {
            throw EWire();
        }
        reader.End();
        return header;
    });
}

TRawPreview RemoteRawPreview(const TRemoteFile& file, const QString& className)
{
    std::shared_ptr<TDecoderPool> pool = Pool();
    TDecoderPool::TLease lease = pool->Lease(file.Id());
    TMessage reply;
    TWireReader reader = Ask(*pool, lease.Helper(), Request(rqRawPreview, file, className), file, reply);
    return Parsed<TRawPreview>(lease.Helper(), [&] {
        TRawPreview preview;
        const uint32_t format = reader.U32();
        if (format == rpJpeg) {
            reader.End();
            if (reply.Fds.size() != 1)
                throw EWire();
            // A preview is a part of the file: no larger than it.
            preview.Jpeg = ReadSealedBytes(reply.Fds.front().Get(), qsizetype(std::min<int64_t>(TBitmap::MaxBytes(), MaxBodyBytes * 64)));
        } else if (format == rpBitmap) {
            preview.Bitmap = LastPixels(reader, reply);
        } else if (format == rpNone) {
            reader.End();
        } else {
            throw EWire();
        }
        return preview;
    });
}

QImage DevelopRemote(const TRemoteFile& file, const QString& className, TRawDevelopment how, const TRawProgress& progress)
{
    std::shared_ptr<TDecoderPool> pool = Pool();
    TDecoderPool::TLease lease = pool->Lease(file.Id());
    TWireWriter request = Request(rqDevelop, file, className);
    request.U32(how);
    TMessage reply;
    TWireReader reader = Ask(*pool, lease.Helper(), request, file, reply, false, &progress);
    return Parsed<QImage>(lease.Helper(), [&] {
        QImage image = LastPixels(reader, reply);
        if (image.format() != QImage::Format_RGB888 && image.format() != QImage::Format_Grayscale8)
            throw EWire();
        return image;
    });
}

TImageFrame DecodeRemote(const TRemoteFile& file, const QString& className, int index)
{
    std::shared_ptr<TDecoderPool> pool = Pool();
    TDecoderPool::TLease lease = pool->Lease(file.Id());
    return Frame(*pool, lease.Helper(), file, className, index);
}

std::unique_ptr<TFrameReader> NewRemoteFrameReader(std::shared_ptr<const TRemoteFile> file, const QString& className)
{
    return std::make_unique<TRemoteFrameReader>(std::move(file), className);
}

QImage DrawRemote(const TRemoteFile& file, const QString& className, QSize size, bool* drewSomething)
{
    std::shared_ptr<TDecoderPool> pool = Pool();
    TDecoderPool::TLease lease = pool->Lease(file.Id());
    TWireWriter request = Request(rqDraw, file, className);
    request.Size(size);
    TMessage reply;
    TWireReader reader = Ask(*pool, lease.Helper(), request, file, reply);
    return Parsed<QImage>(lease.Helper(), [&] {
        const bool drew = reader.U32() != 0;
        QImage image = LastPixels(reader, reply);
        if (image.size() != size || image.format() != QImage::Format_ARGB32_Premultiplied)
            throw EWire();
        if (drewSomething)
            *drewSomething = drew;
        return image;
    });
}

// --- Drawings ---

TRemoteDrawing::TRemoteDrawing(std::shared_ptr<const TRemoteFile> file, QString className, QSize size)
    : FFile(std::move(file))
    , FClassName(std::move(className))
    , FSize(size)
{
}

std::shared_ptr<TRemoteDrawing> TRemoteDrawing::Open(const QByteArray& data, const QString& className)
{
    std::shared_ptr<const TRemoteFile> file = TRemoteFile::Of(data);
    const QSize size = OpenRemote(*file, className).DrawingSize;
    if (size.width() <= 0 || size.height() <= 0)
        throw EInvalidGraphic(QCoreApplication::translate("TDecoderPool", "The decoder gave the drawing no size"));
    if (TBitmap::BytesNeeded(size.width(), size.height(), pf32bit) > TBitmap::MaxBytes())
        throw EOutOfMemory();
    return std::shared_ptr<TRemoteDrawing>(new TRemoteDrawing(std::move(file), className, size));
}

void TRemoteDrawing::Draw(QPainter& painter, const QRectF& rect) const
{
    // The size in device pixels, bounded: a larger drawing is enlarged by the painter.
    QSizeF device = painter.transform().mapRect(rect).size();
    const double pixels = device.width() * device.height();
    if (pixels > double(MaxDrawingPixels))
        device *= std::sqrt(double(MaxDrawingPixels) / pixels);
    const QSize size(std::max(1, int(std::ceil(device.width()))), std::max(1, int(std::ceil(device.height()))));
    QImage drawing;
    {
        std::lock_guard lock(FMutex);
        drawing = FLast;
    }
    if (drawing.size() != size) {
        try {
            drawing = DrawRemote(*FFile, FClassName, size);
        } catch (const std::exception&) {
            return;
        }
        std::lock_guard lock(FMutex);
        FLast = drawing;
    }
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(rect, drawing);
    painter.restore();
}

bool TRemoteDrawing::DrawsNothing() const
{
    std::lock_guard lock(FMutex);
    if (!FDrawsNothing) {
        bool drew = true;
        try {
            DrawRemote(*FFile, FClassName, QSize(32, 32), &drew);
        } catch (const std::exception&) {
        }
        FDrawsNothing = !drew;
    }
    return *FDrawsNothing;
}
