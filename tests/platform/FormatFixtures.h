// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Pictures of every format for the tests, made from a shared photo with Debian's own tools
// (ImageMagick, cwebp, heif-enc, avifenc, cjxl) in a folder kept for the test program's run, and
// what the formats' reference decoders (ImageMagick, dwebp, heif-convert, avifdec, djxl) make of
// them. Photos are scaled down to a few thousand pixels, so that every tool runs in milliseconds.

#include "Graphic.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>
#include <memory>

// The folder the fixtures are made in.
QString FixtureFolder();
// The shared photo scaled to the size (its aspect kept) as a PNG in the folder; empty when the
// shared photos are not there (the test skips then).
QString PhotoPng(int width = 96, int height = 60);
// Runs the tool, which makes the fixture `name` in the folder (the arguments name it as
// "%out"), unless it is made already; its path, or empty (and a test failure) when the tool
// fails.
QString Made(const QString& name, const QString& program, const QStringList& arguments);
// Runs a program to its end; whether it ended with 0. Its output is kept for the failure text.
bool RunTool(const QString& program, const QStringList& arguments, QString* output = nullptr);

// A GIF animation made here, without a tool: frames of one colour each (at most four), each
// shown for its delay in hundredths of a second, played `plays` times (0: for ever). Tests that
// run threads under ThreadSanitizer make their animations so: after a program is started from
// the test's process (QProcess), ThreadSanitizer no longer sees the main thread's locks.
QByteArray SolidGif(QSize size, const QList<QColor>& colours, const QList<int>& delays, int plays);
// A GIF made here of frames that each fill a rectangle of the canvas with one of (at most four)
// colours, disposed of as asked: 0 or 1 kept, 2 cleared, 3 the canvas as it was before it.
struct GifFrame {
    QRect Rect;
    int Colour = 0; // its index in the colour table
    int Disposal = 0;
    int Delay = 10; // hundredths of a second
};
QByteArray GifOf(QSize canvas, const QList<QColor>& colours, const QList<GifFrame>& frames, int plays);

// The raw samples that `convert FILE -depth 8 rgba:OUT` (or `-depth 16`) writes, as an image:
// Format_RGBA8888, or Format_RGBA64 for 16 bits.
QImage ReadRawRgba(const QString& path, QSize size, int depth);
// A netpbm picture (P6, or P7 with RGB_ALPHA) as Format_RGB888 or Format_RGBA8888.
QImage ReadNetpbm(const QString& path);

// The largest difference of a channel between two pictures of the same size, compared as
// straight RGBA in 8 bits; -1 when their sizes differ.
int MaxDifference(const QImage& a, const QImage& b);
// The share of samples that differ by more than `tolerance`.
double ShareBeyond(const QImage& a, const QImage& b, int tolerance);

// The graphic of the extension's class read from the file or the bytes.
std::unique_ptr<TGraphic> LoadFile(const QString& extension, const QString& path);
std::unique_ptr<TGraphic> LoadBytes(const QString& extension, const QByteArray& bytes);
QByteArray FixtureBytes(const QString& path);

// Registers the formats for the test's life (the platform tests otherwise see the registry as
// the platform makes it).
struct ImageFormatsGuard {
    ImageFormatsGuard();
    ~ImageFormatsGuard();
};
