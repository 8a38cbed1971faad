#pragma once
// TMetafile: Enhanced Metafiles and Windows Metafiles, kept as read and played as vectors.

#include "Graphic.h"

#include <QByteArray>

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

private:
    QByteArray FData;
    int32_t FWidth = 0;
    int32_t FHeight = 0;
};
