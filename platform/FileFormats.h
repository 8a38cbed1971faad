// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// TFileFormatsList: the registry of graphic file formats (extension, description, class)
// that picks a graphic class by a file's extension and builds the open dialog's filter and
// the file list's mask.

#include "Graphic.h"

#include <QList>
#include <QString>
#include <mutex>
#include <optional>

struct TFileFormat {
    QString Extension; // lower case, without the dot
    QString Description;
    TGraphicClass GraphicClass;
};

struct TClipboardFormat {
    uint16_t Format;
    TGraphicClass GraphicClass;
};

class TFileFormatsList {
public:
    // The one registry of the program, made with its four built-in entries on first use:
    // "wmf" Metafiles, "emf" Enhanced Metafiles, "ico" Icons, "bmp" Bitmaps.
    static TFileFormatsList& Instance();

    void Add(const QString& extension, const QString& description, const TGraphicClass& graphicClass);
    // A registration behind every other: it comes last in the filter and the mask (after the
    // earlier fallbacks), and any other registration of its extension wins over it. For the
    // formats the program reads beyond the platform's own and JPEG, which keep their places.
    void AddFallback(const QString& extension, const QString& description, const TGraphicClass& graphicClass);
    // Removes every file and clipboard registration of the class and of classes derived from it.
    void Remove(const TClassInfo& graphicClass);
    void AddClipboardFormat(uint16_t format, const TGraphicClass& graphicClass);

    // The newest registration of the extension, compared in lower case.
    std::optional<TGraphicClass> FindExtension(const QString& extension) const;
    std::optional<TGraphicClass> FindClipboardFormat(uint16_t format) const;

    // The filter and mask texts for the class and every class derived from it, newest
    // registration first; with more than one entry the filter starts with an "All" entry.
    QString Filter(const TClassInfo& graphicClass) const;
    QString Mask(const TClassInfo& graphicClass) const;

    // A copy: the registry may be read on any thread (a decoding thread loads files through it).
    QList<TFileFormat> Formats() const;

private:
    TFileFormatsList();
    void BuildFilterStrings(const TClassInfo& graphicClass, QString& mask, QString& filter) const;

    mutable std::mutex FMutex;
    QList<TFileFormat> FFormats;
    QList<TClipboardFormat> FClipboardFormats;
};

// The platform's free functions over the one registry.
QString GraphicFilter(const TClassInfo& graphicClass);
QString GraphicFileMask(const TClassInfo& graphicClass);
