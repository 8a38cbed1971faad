// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What the window asks of a decode and what it hears back: the request, the progress notes and
// the outcome, as the decode service (DecodeService.h) and the kinds of picture (PictureKind.h)
// hand them on. Plain values; a request belongs to one thread at a time, notes and outcomes are
// copied or moved between threads.

#include "Graphic.h"
#include "JPEGMetadata.h"
#include "picture/PictureCache.h"
#include "view/ViewGeometry.h"

#include <QImage>
#include <QSize>
#include <exception>
#include <memory>
#include <optional>

struct TDecodeRequest {
    // A copy of the shown picture's graphic for the worker alone, made by its kind (a JPEG's
    // detached, with the options and scale of the key; another's shares the file's bytes and is
    // decoded at the key's page); or none, and the picture file is loaded on the worker from the
    // key's path, its options taken from the key and its scale chosen there for the view.
    std::unique_ptr<TGraphic> Graphic;
    // Without a graphic: the file's bytes as the window read them, when it leaves the opening of
    // the picture to the worker (OpensOnWorker in PictureKinds.h); empty, and the worker reads
    // the file itself.
    QByteArray FileBytes;
    TDecodeKey Key;
    // The picture's metadata when the window has read it already; read on the worker otherwise.
    std::optional<TPictureMetadata> Metadata;
    TViewGeometry View;
    // Running events that ask for a redraw carry the rows decoded since the last one (a JPEG's).
    bool Bands = false;
    // A preview goes to the window while the decode runs (a JPEG's: see PicturePreview.h).
    bool Preview = false;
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
    // A note that carries a preview is no progress event: the picture to show, upright and
    // coloured, until the decode gives the real one.
    QImage Preview;
};

enum class TDecodeResult : uint8_t { Decoded, Failed, Cancelled };

struct TDecodeOutcome {
    TDecodeResult Result = TDecodeResult::Decoded;
    TDecodeKey Key;
    // The picture; after a failure, what was decoded before it, when anything was; none when
    // cancelled.
    TDecodedPictureRef Picture;
    std::exception_ptr Error; // why it failed
    // The decode's end event, when it raised one.
    std::optional<TProgressNote> End;
    // The graphic the worker read itself (from the request's file bytes, or from the file), for
    // the window to install: there once its header was read, also when its decode then failed.
    std::shared_ptr<const TGraphic> Opened;
};
