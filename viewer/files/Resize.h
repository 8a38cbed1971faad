// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The size a picture is exported at, by its long edge, a percentage or a width and height (its
// aspect kept unless the user unlocks it), and the resampling that takes it there: a separable
// Lanczos filter of three lobes, widened by the scale when the picture shrinks, so that every
// source pixel counts (never the nearest pixel alone, which would alias fine detail). Pure
// functions of the pixels; any thread.

#include <QImage>
#include <QSize>
#include <cstdint>

enum class TSizeMode : uint8_t {
    Original, // the picture's own size
    LongEdge, // the longer side at most LongEdge pixels; a smaller picture stays as it is
    Percent,  // both sides at Percent per cent
    Box,      // Width x Height: inside it at the picture's aspect, or exactly it when the aspect is unlocked
};

struct TSizeRule {
    TSizeMode Mode = TSizeMode::Original;
    int LongEdge = 2048;
    int Percent = 50;
    QSize Box { 1920, 1080 };
    bool KeepAspect = true;
    bool operator==(const TSizeRule&) const = default;
};

// The largest side and the most pixels a resized picture may have.
constexpr int MaxResizedSide = 65535;
constexpr qint64 MaxResizedPixels = qint64(1) << 28;

// The size the rule gives the picture, each side at least 1. Raises EInvalidGraphicOperation
// for a size beyond MaxResizedSide or MaxResizedPixels, or a rule without a size (0 or less).
QSize TargetSize(QSize source, const TSizeRule& rule);

// The picture resampled to the size: 8 bits a channel, RGB888 for an opaque picture,
// RGBA8888_Premultiplied for one with alpha (so that transparent pixels lend no colour); the
// picture itself at its own size. Raises as TargetSize for a size out of bounds.
QImage ResizedPicture(const QImage& picture, QSize size);
