// SPDX-License-Identifier: GPL-2.0-or-later
#include "Picture.h"

#include "Consts.h"
#include "Exceptions.h"
#include "FileFormats.h"

#include <QFileInfo>

DEFINE_CLASS_INFO(TPicture, TPersistent)

TPicture::~TPicture()
{
    // The graphic must not call back into a picture that is being destroyed.
    if (FGraphic) {
        FGraphic->OnChange = nullptr;
        FGraphic->OnProgress = nullptr;
    }
}

void TPicture::Changed(TObject*)
{
    if (OnChange)
        OnChange(this);
}

void TPicture::RouteProgress(TGraphic& graphic)
{
    graphic.OnProgress = [this](TObject* sender, TProgressStage stage, uint8_t percent, bool redraw, const TRect& r,
                             const QString& msg) {
        if (OnProgress)
            OnProgress(sender, stage, percent, redraw, r, msg);
    };
}

void TPicture::Install(std::unique_ptr<TGraphic> graphic)
{
    std::unique_ptr<TGraphic> old = std::move(FGraphic);
    if (old) {
        old->OnChange = nullptr;
        old->OnProgress = nullptr;
    }
    FGraphic = std::move(graphic);
    if (FGraphic) {
        RouteProgress(*FGraphic);
        FGraphic->OnChange = [this](TObject* sender) { Changed(sender); };
    }
    old.reset();
    Changed(this);
}

void TPicture::SetGraphic(std::unique_ptr<TGraphic> graphic) { Install(std::move(graphic)); }

void TPicture::AssignGraphic(const TGraphic* graphic)
{
    if (!graphic) {
        Install(nullptr);
        return;
    }
    std::unique_ptr<TGraphic> copy;
    for (const TFileFormat& f : TFileFormatsList::Instance().Formats())
        if (f.GraphicClass.Info == &graphic->ClassInfo()) {
            copy = f.GraphicClass.Create();
            break;
        }
    if (!copy)
        // Only a registered class can be made anew for the copy.
        throw EConvertError(Format(SAssignError(), { graphic->ClassName(), ClassName() }));
    copy->CopyFrom(graphic);
    Install(std::move(copy));
}

// A new, empty graphic of the class registered for the file's extension.
std::unique_ptr<TGraphic> TPicture::NewGraphicFor(const QString& fileName)
{
    const QString name = QFileInfo(fileName).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString extension = dot < 0 ? QString() : name.mid(dot + 1);
    const auto graphicClass = TFileFormatsList::Instance().FindExtension(extension);
    if (!graphicClass)
        throw EInvalidGraphic(Format(SUnknownExtension(), { extension }));
    return graphicClass->Create();
}

std::unique_ptr<TGraphic> TPicture::LoadGraphic(const QString& fileName)
{
    std::unique_ptr<TGraphic> graphic = NewGraphicFor(fileName);
    graphic->ReadFromFile(fileName);
    return graphic;
}

void TPicture::LoadFromFile(const QString& fileName)
{
    std::unique_ptr<TGraphic> graphic = NewGraphicFor(fileName);
    RouteProgress(*graphic);
    graphic->ReadFromFile(fileName);
    Install(std::move(graphic));
}

void TPicture::SaveToFile(const QString& fileName)
{
    if (FGraphic)
        FGraphic->WriteToFile(fileName);
}

void TPicture::RegisterFileFormat(const QString& extension, const QString& description, const TGraphicClass& graphicClass)
{
    TFileFormatsList::Instance().Add(extension, description, graphicClass);
}

void TPicture::RegisterClipboardFormat(uint16_t format, const TGraphicClass& graphicClass)
{
    TFileFormatsList::Instance().AddClipboardFormat(format, graphicClass);
}

void TPicture::UnregisterGraphicClass(const TClassInfo& graphicClass)
{
    TFileFormatsList::Instance().Remove(graphicClass);
}
