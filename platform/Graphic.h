// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// TGraphic: the base of every picture class (bitmap, icon, metafile, JPEG image), with its
// change and progress events and the operations that the picture framework calls.

#include "Gdi.h"
#include "Persistent.h"
#include "Types.h"

#include <QString>
#include <functional>
#include <memory>

class TCanvas;
class TStream;

enum TProgressStage : uint8_t { prStarting, prRunning, prEnding };

using TNotifyEvent = std::function<void(TObject* Sender)>;
using TProgressEvent = std::function<void(TObject* Sender, TProgressStage Stage, uint8_t PercentDone,
    bool RedrawNow, const TRect& R, const QString& Msg)>;

class TGraphic : public TPersistent {
    DECLARE_CLASS_INFO()
public:
    TGraphic() = default;
    TGraphic(const TGraphic&) = delete;
    TGraphic& operator=(const TGraphic&) = delete;

    TNotifyEvent OnChange;
    TProgressEvent OnProgress;

    bool Modified() const { return FModified; }
    void SetModified(bool value);
    bool PaletteModified() const { return FPaletteModified; }
    void SetPaletteModified(bool value) { FPaletteModified = value; }

    // The slots of a graphic, in their order.
    void CopyFrom(const TPersistent* source) override;
    virtual void NotifyChange(TObject* sender);
    virtual void DrawInto(TCanvas& canvas, const TRect& rect) = 0;
    virtual bool IsSameAs(const TGraphic* graphic);
    virtual bool IsEmpty() = 0;
    virtual int32_t Height() = 0;
    virtual HPALETTE Palette() { return 0; }
    virtual bool Transparent() const { return FTransparent; }
    virtual int32_t Width() = 0;
    virtual void ReadFormData(TStream& stream);
    virtual void SetHeight(int32_t value) = 0;
    virtual void SetPalette(HPALETTE) { }
    virtual void SetTransparent(bool value);
    virtual void SetWidth(int32_t value) = 0;
    virtual void WriteFormData(TStream& stream);
    virtual void ReadFromFile(const QString& fileName);
    virtual void WriteToFile(const QString& fileName);
    virtual void ReadFromStream(TStream& stream) = 0;
    virtual void WriteToStream(TStream& stream) = 0;
    virtual void ReadClipboardData(uint16_t format, THandle data, HPALETTE palette) = 0;
    virtual void WriteClipboardData(uint16_t& format, THandle& data, HPALETTE& palette) = 0;

    // Raises the progress event, when a handler is set.
    void Progress(TObject* sender, TProgressStage stage, uint8_t percentDone, bool redrawNow,
        const TRect& r, const QString& msg);

protected:
    bool FModified = false;
    bool FTransparent = false;
    bool FPaletteModified = false;
};

// The class of a graphic: its descriptor and a way to make a new, empty instance.
struct TGraphicClass {
    const TClassInfo* Info;
    std::function<std::unique_ptr<TGraphic>()> Create;
    bool operator==(const TGraphicClass& other) const { return Info == other.Info; }
};

template <typename T>
TGraphicClass GraphicClassOf()
{
    return { &T::StaticClassInfo(), [] { return std::unique_ptr<TGraphic>(std::make_unique<T>()); } };
}
