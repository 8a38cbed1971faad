// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// TSvgImage: an SVG drawing (or a compressed one, SVGZ), drawn by Qt SVG at whatever size it is
// drawn at, so that it stays sharp at every zoom, as a metafile does. Its size is the one the
// document gives (width and height, else its view box); a drawing whose bitmap at that size
// would pass the bitmap limit is refused, as is a compressed one that inflates past
// MaxSvgBytes. Nothing outside the file is drawn: an image of another file or address, a <use>
// of another document, an imported style sheet; the drawing says how many such references it
// left out. It keeps the file's bytes and writes them back unchanged.
//
// While the decoder helpers run, a helper reads the document and draws it at the size it is
// painted at (sandbox/DecoderPool.h, TRemoteDrawing): Qt SVG never parses it in this process.
//
// Threads: an object belongs to one thread; copies share the bytes and parse them anew.

#include "Graphic.h"

#include <QByteArray>
#include <QSize>
#include <memory>

class QSvgRenderer;
class TRemoteDrawing;

class TSvgImage : public TGraphic {
    DECLARE_CLASS_INFO()
public:
    TSvgImage();
    ~TSvgImage() override;

    // The most bytes a document may have once inflated.
    static int64_t MaxSvgBytes();

    // How many references to what lies outside the file were left out of the drawing.
    int LeftOut() const { return FLeftOut; }

    void CopyFrom(const TPersistent* source) override;
    void DrawInto(TCanvas& canvas, const TRect& rect) override;
    bool IsEmpty() override { return FData.isEmpty(); }
    int32_t Width() override { return FSize.width(); }
    int32_t Height() override { return FSize.height(); }
    void SetWidth(int32_t value) override;
    void SetHeight(int32_t value) override;
    void ReadFromStream(TStream& stream) override;
    void WriteToStream(TStream& stream) override;
    void ReadClipboardData(uint16_t format, THandle data, HPALETTE palette) override;
    // The drawing at its size, as a bitmap.
    void WriteClipboardData(uint16_t& format, THandle& data, HPALETTE& palette) override;

private:
    QSvgRenderer& Renderer();

    QByteArray FData;     // the file's bytes
    QByteArray FDocument; // the document, inflated and without what lies outside the file
    QSize FSize;
    int FLeftOut = 0;
    std::unique_ptr<QSvgRenderer> FRenderer;
    std::shared_ptr<TRemoteDrawing> FRemote; // the helpers' drawing, while they run
};
