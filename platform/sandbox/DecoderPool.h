// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The decoder helpers: the processes in which the libraries of the other formats (Qt's image
// readers, Qt SVG, libheif, libjxl, the metafile player) read a picture's file, so that a file
// made to exploit one of them reaches nothing of the user's. Each helper seals itself before it
// reads a byte (Seal.h), gets the file's bytes as a sealed memfd over its socket and hands the
// pixels back in another (DecoderMessages_p.h).
//
// The pool keeps a few helpers started and waiting, so that no decode pays a process start;
// a caller leases one for a request (or for the life of an animation's frame reader), and gives
// it back. A helper that crashes, passes its memory limit, or does not answer within the timeout
// is killed and replaced, and the request fails with ESandboxFailure ("The picture could not be
// decoded safely: ..."). A pool without a program forks a helper from this process for each
// lease instead of keeping any: the desktop thumbnailer's way, which makes one thumbnail and
// ends, and must start fast.
//
// While a pool runs, the graphic classes of those formats send their reading and decoding to
// it (TRasterImage, TSvgImage and TMetafile use the functions below); without one they decode
// in their own process, as the fuzz programs want them.
//
// Threads: Start and Stop on the program's main thread, when nothing decodes; everything else
// on any thread. A lease and what it holds belong to the thread that took it.

#include "Exceptions.h"
#include "RasterImage.h"
#include "RawImage.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace sandbox {
class THelper;
}
class TStream;

// A decode that a helper could not finish safely: it crashed, hung or passed its limits.
class ESandboxFailure : public EInvalidGraphic {
public:
    using EInvalidGraphic::EInvalidGraphic;
    // The message, with the reason.
    static ESandboxFailure Because(const QString& reason);
};

struct TDecoderPoolSettings {
    // The helper program, started with --socket=FD --memory=BYTES; empty: helpers are forked
    // from this process, one for each lease.
    QString Program;
    int Warm = 2;    // helpers kept started and waiting
    int MaxIdle = 4; // helpers kept waiting at most, after a busy moment
    std::chrono::milliseconds Timeout { 30000 };      // for one decode or drawing
    // For a RAW file's development, which sends its progress as it goes: a large sensor's
    // takes seconds on a fast machine.
    std::chrono::milliseconds DevelopTimeout { 120000 };
    // For a header, which may be read on the window's thread: a picture opened there waits
    // at most this long.
    std::chrono::milliseconds HeaderTimeout { 5000 };
    std::chrono::milliseconds StartTimeout { 20000 }; // for a helper to start and seal itself
    // How much a helper's address space may grow: the largest bitmap twice (the decoded
    // picture and its conversion), and room for the libraries.
    int64_t MemoryBytes = int64_t(5) << 30;
    // Requests a helper serves before a fresh one takes its place.
    int MaxRequests = 500;
};

class TDecoderPool {
public:
    explicit TDecoderPool(TDecoderPoolSettings settings);
    ~TDecoderPool();
    TDecoderPool(const TDecoderPool&) = delete;
    TDecoderPool& operator=(const TDecoderPool&) = delete;

    // The pool of the program, started with its warm helpers; Stop ends every helper.
    static void Start(TDecoderPoolSettings settings);
    static void Stop();
    static std::shared_ptr<TDecoderPool> Running();
    // Makes the pool the program's (none: pictures decode in this process), giving back the one
    // it was; benchmarks compare the two with the same helpers started.
    static std::shared_ptr<TDecoderPool> Exchange(std::shared_ptr<TDecoderPool> pool);
    // In a helper forked from a process with a pool: the pool is the parent's, and is let go of
    // without ending its helpers (or taking its locks, which the fork may have copied taken).
    static void ForgetInForkedHelper();
    // The helper program beside the running program, else in its installed place.
    static QString DefaultProgram();

    const TDecoderPoolSettings& Settings() const { return FSettings; }

    // A helper for the caller alone, given back when the lease goes: one that last served the
    // picture `id` if one waits, else any that waits, else a new one.
    class TLease {
    public:
        TLease(std::shared_ptr<TDecoderPool> pool, std::unique_ptr<sandbox::THelper> helper);
        ~TLease();
        TLease(TLease&&) noexcept;
        TLease& operator=(TLease&&) = delete;
        sandbox::THelper& Helper() const { return *FHelper; }

    private:
        std::shared_ptr<TDecoderPool> FPool;
        std::unique_ptr<sandbox::THelper> FHelper;
    };
    TLease Lease(uint64_t id);

    // Helpers started since the pool was, and those waiting now (tests look).
    int StartedCount() const;
    int IdleCount() const;
    // Every call the helpers' seals trapped, one line each, since the last call; emptied.
    QStringList TakeTrappedCalls();
    void AddTrappedCalls(const QStringList& lines);

private:
    std::unique_ptr<sandbox::THelper> NewHelper();
    void Return(std::unique_ptr<sandbox::THelper> helper);
    void KeepWarm(std::unique_lock<std::mutex>& lock);

    TDecoderPoolSettings FSettings;
    std::weak_ptr<TDecoderPool> FSelf;
    mutable std::mutex FMutex;
    std::vector<std::unique_ptr<sandbox::THelper>> FIdle; // the most recently given back last
    int FStarted = 0;
    QStringList FTrapped;
};

// A picture's file as the helpers read it: its bytes in a sealed memfd, made once and shared by
// every copy of the graphic, and an id that tells the helpers which picture they have open.
class TRemoteFile {
public:
    // Raises EOutOfMemory when there is no memory for it.
    static std::shared_ptr<const TRemoteFile> Of(const QByteArray& data);
    // The next `count` bytes of the stream, read into the memfd without a copy of them all in
    // this process, and mapped read-only for it (Bytes). Raises what the stream raises, or
    // EOutOfMemory.
    static std::shared_ptr<const TRemoteFile> Read(TStream& stream, int64_t count);
    ~TRemoteFile();
    int Fd() const { return FFd; }
    uint64_t Id() const { return FId; }
    // The bytes of a file made by Read, valid while this object lives (the array does not own
    // them); empty for one made by Of.
    QByteArray Bytes() const;

private:
    TRemoteFile(int fd, uint64_t id);
    int FFd;
    uint64_t FId;
    const char* FMap = nullptr;
    qsizetype FSize = 0;
};

// What a helper read of a picture's header.
struct TRemoteHeader {
    TImageInfo Info;        // a raster picture's
    QList<QSize> PageSizes; // the first pages' sizes, of a picture of pages
    QSize DrawingSize;      // a drawing's
    TRawFacts Raw;          // a RAW file's
};

// Each raises what the graphic class raises in its own process (EInvalidGraphic, EOutOfMemory),
// or ESandboxFailure.
TRemoteHeader OpenRemote(const TRemoteFile& file, const QString& className);
TImageFrame DecodeRemote(const TRemoteFile& file, const QString& className, int index);
// The frames in order from one helper, held for the reader's life.
std::unique_ptr<TFrameReader> NewRemoteFrameReader(std::shared_ptr<const TRemoteFile> file, const QString& className);
// A RAW file's embedded preview, and its development (EAbort when the progress handler
// cancels it: the helper is ended).
TRawPreview RemoteRawPreview(const TRemoteFile& file, const QString& className);
QImage DevelopRemote(const TRemoteFile& file, const QString& className, TRawDevelopment how, const TRawProgress& progress);
// A drawing drawn at the size on transparency (premultiplied); `drewSomething` says whether
// anything was drawn.
QImage DrawRemote(const TRemoteFile& file, const QString& className, QSize size, bool* drewSomething = nullptr);

class QPainter;
class QRectF;

// A drawing (SVG, metafile) that the helpers read and draw: drawn by a helper at the size it is
// painted at in device pixels (at most MaxDrawingPixels, enlarged by the painter beyond), the
// last drawing kept for the paints that follow. Copies of the graphic share it; any thread.
class TRemoteDrawing {
public:
    static constexpr int64_t MaxDrawingPixels = int64_t(32) << 20;

    // The drawing's header read by a helper: its natural size, checked against the bitmap limit.
    static std::shared_ptr<TRemoteDrawing> Open(const QByteArray& data, const QString& className);
    QSize Size() const { return FSize; }
    // Draws it into the rectangle; a drawing that fails draws nothing (the paint goes on).
    void Draw(QPainter& painter, const QRectF& rect) const;
    // Whether drawing it draws nothing at all (every record of a metafile passed over).
    bool DrawsNothing() const;

private:
    TRemoteDrawing(std::shared_ptr<const TRemoteFile> file, QString className, QSize size);

    std::shared_ptr<const TRemoteFile> FFile;
    QString FClassName;
    QSize FSize;
    mutable std::mutex FMutex;
    mutable QImage FLast;
    mutable std::optional<bool> FDrawsNothing;
};
