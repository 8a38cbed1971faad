#include "Metafile.h"

#include "Consts.h"
#include "Exceptions.h"
#include "Streams.h"

DEFINE_CLASS_INFO(TMetafile, TGraphic)

void TMetafile::CopyFrom(const TPersistent* source)
{
    if (source && source->InheritsFrom(TMetafile::StaticClassInfo())) {
        const auto* metafile = static_cast<const TMetafile*>(source);
        FData = metafile->FData;
        FWidth = metafile->FWidth;
        FHeight = metafile->FHeight;
        NotifyChange(this);
        return;
    }
    TGraphic::CopyFrom(source);
}

void TMetafile::DrawInto(TCanvas&, const TRect&) { }

void TMetafile::SetWidth(int32_t value)
{
    if (value != FWidth) {
        FWidth = value;
        NotifyChange(this);
    }
}

void TMetafile::SetHeight(int32_t value)
{
    if (value != FHeight) {
        FHeight = value;
        NotifyChange(this);
    }
}

// Reading metafiles is not available yet: every file is refused as not valid.
void TMetafile::ReadFromStream(TStream&) { throw EInvalidGraphic(SInvalidMetafile()); }

void TMetafile::WriteToStream(TStream& stream) { stream.WriteBuffer(FData.constData(), FData.size()); }

void TMetafile::ReadClipboardData(uint16_t, THandle, HPALETTE) { throw EInvalidGraphic(SUnknownClipboardFormat()); }

void TMetafile::WriteClipboardData(uint16_t&, THandle&, HPALETTE&) { throw EInvalidGraphic(SUnknownClipboardFormat()); }
