// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// TMetafile: Enhanced Metafiles and Windows Metafiles, kept as read and played as vectors. While
// the decoder helpers run, a helper checks the file and plays it at the size it is painted at
// (sandbox/DecoderPool.h, TRemoteDrawing): no record is parsed in this process.

#include "Graphic.h"

#include <QByteArray>
#include <memory>
#include <optional>

class TRemoteDrawing;

class TMetafile : public TGraphic {
    DECLARE_CLASS_INFO()
public:
    void CopyFrom(const TPersistent* source) override;
    void DrawInto(TCanvas& canvas, const TRect& rect) override;
    bool IsEmpty() override { return FData.isEmpty(); }
    int32_t Width() override { return FWidth; }
    int32_t Height() override { return FHeight; }
    void SetWidth(int32_t value) override;
    void SetHeight(int32_t value) override;
    void ReadFromStream(TStream& stream) override;
    void WriteToStream(TStream& stream) override;
    void ReadClipboardData(uint16_t format, THandle data, HPALETTE palette) override;
    void WriteClipboardData(uint16_t& format, THandle& data, HPALETTE& palette) override;

    // True when the metafile loaded but playing it draws nothing: every record was passed over
    // (or there is none to draw), so the picture would show as an empty area. Found by playing
    // it once, the first time it is asked.
    bool DrawsNothing() const;

private:
    QByteArray FData;
    std::shared_ptr<TRemoteDrawing> FRemote; // the helpers' drawing, while they run
    mutable std::optional<bool> FDrawsNothing;
    int32_t FWidth = 0;
    int32_t FHeight = 0;
};
