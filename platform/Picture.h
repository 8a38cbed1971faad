// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// TPicture: the container of at most one graphic, owned, loaded from a file by its extension
// through the registry of graphic file formats.

#include "Graphic.h"

#include <memory>

class TPicture : public TPersistent {
    DECLARE_CLASS_INFO()
public:
    TPicture() = default;
    ~TPicture() override;
    TPicture(const TPicture&) = delete;
    TPicture& operator=(const TPicture&) = delete;

    TNotifyEvent OnChange;
    TProgressEvent OnProgress;

    TGraphic* Graphic() const { return FGraphic.get(); }
    // Installs a graphic, taking it over, or clears the picture with nullptr; announces the change.
    void SetGraphic(std::unique_ptr<TGraphic> graphic);
    // Installs a copy of the graphic, of the same class.
    void AssignGraphic(const TGraphic* graphic);

    int32_t Width() const { return FGraphic ? FGraphic->Width() : 0; }
    int32_t Height() const { return FGraphic ? FGraphic->Height() : 0; }

    // Loads the file into a new graphic of the class registered for its extension. When the
    // load fails the old graphic stays and the exception passes on.
    void LoadFromFile(const QString& fileName);
    void SaveToFile(const QString& fileName);
    // A new graphic of the class registered for the file's extension, read from the file, as
    // LoadFromFile reads it; for loading outside a picture (on another thread, say).
    static std::unique_ptr<TGraphic> LoadGraphic(const QString& fileName);
    // A new, empty graphic of the class registered for the file's extension; EInvalidGraphic
    // for an extension of none.
    static std::unique_ptr<TGraphic> NewGraphicFor(const QString& fileName);

    // Registration of graphic classes with the one registry of the program.
    static void RegisterFileFormat(const QString& extension, const QString& description, const TGraphicClass& graphicClass);
    static void RegisterClipboardFormat(uint16_t format, const TGraphicClass& graphicClass);
    static void UnregisterGraphicClass(const TClassInfo& graphicClass);

private:
    void Changed(TObject* sender);
    void Install(std::unique_ptr<TGraphic> graphic);
    void RouteProgress(TGraphic& graphic);

    std::unique_ptr<TGraphic> FGraphic;
};
