// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// TIcon: a Windows icon file read through Qt's reader. It shows the file's largest image and
// writes back the bytes it was read from.

#include "Graphic.h"

#include <QByteArray>
#include <QImage>

class TIcon : public TGraphic {
    DECLARE_CLASS_INFO()
public:
    void CopyFrom(const TPersistent* source) override;
    void DrawInto(TCanvas& canvas, const TRect& rect) override;
    bool IsEmpty() override { return FImage.isNull(); }
    int32_t Width() override { return FImage.width(); }
    int32_t Height() override { return FImage.height(); }
    void SetWidth(int32_t value) override;
    void SetHeight(int32_t value) override;
    void ReadFromStream(TStream& stream) override;
    void WriteToStream(TStream& stream) override;
    void ReadClipboardData(uint16_t format, THandle data, HPALETTE palette) override;
    void WriteClipboardData(uint16_t& format, THandle& data, HPALETTE& palette) override;

    const QImage& Image() const { return FImage; }

private:
    QByteArray FData;
    QImage FImage;
};
