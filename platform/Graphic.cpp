// SPDX-License-Identifier: GPL-2.0-or-later
#include "Graphic.h"

#include "Streams.h"

#include <QtEndian>

DEFINE_CLASS_INFO(TGraphic, TPersistent)

void TGraphic::SetModified(bool value)
{
    if (value)
        NotifyChange(this);
    else
        FModified = false;
}

void TGraphic::CopyFrom(const TPersistent* source) { TPersistent::CopyFrom(source); }

void TGraphic::NotifyChange(TObject* sender)
{
    FModified = true;
    if (OnChange)
        OnChange(sender);
}

bool TGraphic::IsSameAs(const TGraphic* graphic)
{
    if (graphic == this)
        return true;
    if (!graphic || &graphic->ClassInfo() != &ClassInfo())
        return false;
    // Graphics compare by their stored bytes.
    TMemoryStream mine, theirs;
    WriteToStream(mine);
    const_cast<TGraphic*>(graphic)->WriteToStream(theirs);
    return mine.Size() == theirs.Size()
        && std::equal(mine.Memory(), mine.Memory() + mine.Size(), theirs.Memory());
}

void TGraphic::SetTransparent(bool value)
{
    if (value != FTransparent) {
        FTransparent = value;
        NotifyChange(this);
    }
}

// The form-data record of the base: the stream as written by WriteToStream, read back
// with ReadFromStream. Graphics with their own record override both.
void TGraphic::ReadFormData(TStream& stream) { ReadFromStream(stream); }

void TGraphic::WriteFormData(TStream& stream) { WriteToStream(stream); }

void TGraphic::ReadFromFile(const QString& fileName)
{
    TFileStream stream(fileName, fmOpenRead);
    ReadFromStream(stream);
}

void TGraphic::WriteToFile(const QString& fileName)
{
    TFileStream stream(fileName, fmCreate);
    WriteToStream(stream);
}

void TGraphic::Progress(TObject* sender, TProgressStage stage, uint8_t percentDone, bool redrawNow,
    const TRect& r, const QString& msg)
{
    if (OnProgress)
        OnProgress(sender, stage, percentDone, redrawNow, r, msg);
}
