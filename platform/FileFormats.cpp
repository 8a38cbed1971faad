// SPDX-License-Identifier: GPL-2.0-or-later
#include "FileFormats.h"

#include "Bitmap.h"
#include "Consts.h"
#include "Icon.h"
#include "Metafile.h"

TFileFormatsList& TFileFormatsList::Instance()
{
    static TFileFormatsList list;
    return list;
}

TFileFormatsList::TFileFormatsList()
{
    Add(QStringLiteral("wmf"), SVMetafiles(), GraphicClassOf<TMetafile>());
    Add(QStringLiteral("emf"), SVEnhMetafiles(), GraphicClassOf<TMetafile>());
    Add(QStringLiteral("ico"), SVIcons(), GraphicClassOf<TIcon>());
    Add(QStringLiteral("bmp"), SVBitmaps(), GraphicClassOf<TBitmap>());
}

void TFileFormatsList::Add(const QString& extension, const QString& description, const TGraphicClass& graphicClass)
{
    std::lock_guard lock(FMutex);
    FFormats.append({ extension.toLower(), description, graphicClass });
}

void TFileFormatsList::AddFallback(const QString& extension, const QString& description, const TGraphicClass& graphicClass)
{
    // The list runs from the oldest registration to the newest; the texts from the newest.
    std::lock_guard lock(FMutex);
    FFormats.prepend({ extension.toLower(), description, graphicClass });
}

void TFileFormatsList::Remove(const TClassInfo& graphicClass)
{
    std::lock_guard lock(FMutex);
    FFormats.removeIf([&](const TFileFormat& f) { return f.GraphicClass.Info->InheritsFrom(graphicClass); });
    FClipboardFormats.removeIf([&](const TClipboardFormat& f) { return f.GraphicClass.Info->InheritsFrom(graphicClass); });
}

void TFileFormatsList::AddClipboardFormat(uint16_t format, const TGraphicClass& graphicClass)
{
    std::lock_guard lock(FMutex);
    FClipboardFormats.append({ format, graphicClass });
}

std::optional<TGraphicClass> TFileFormatsList::FindExtension(const QString& extension) const
{
    const QString wanted = extension.toLower();
    std::lock_guard lock(FMutex);
    for (qsizetype i = FFormats.size() - 1; i >= 0; --i)
        if (FFormats[i].Extension == wanted)
            return FFormats[i].GraphicClass;
    return std::nullopt;
}

std::optional<TGraphicClass> TFileFormatsList::FindClipboardFormat(uint16_t format) const
{
    std::lock_guard lock(FMutex);
    for (qsizetype i = FClipboardFormats.size() - 1; i >= 0; --i)
        if (FClipboardFormats[i].Format == format)
            return FClipboardFormats[i].GraphicClass;
    return std::nullopt;
}

void TFileFormatsList::BuildFilterStrings(const TClassInfo& graphicClass, QString& mask, QString& filter) const
{
    mask.clear();
    filter.clear();
    std::lock_guard lock(FMutex);
    int count = 0;
    for (qsizetype i = FFormats.size() - 1; i >= 0; --i) {
        const TFileFormat& f = FFormats[i];
        if (!f.GraphicClass.Info->InheritsFrom(graphicClass) || f.Extension.isEmpty())
            continue;
        if (count > 0) {
            filter += u'|';
            mask += u';';
        }
        filter = Format(QStringLiteral("%s%s (*.%s)|*.%2:s"), { filter, f.Description, f.Extension });
        mask = Format(QStringLiteral("%s*.%s"), { mask, f.Extension });
        ++count;
    }
    if (count > 1)
        filter = Format(QStringLiteral("%s (%s)|%1:s|%s"), { SAllFilter(), mask, filter });
}

QList<TFileFormat> TFileFormatsList::Formats() const
{
    std::lock_guard lock(FMutex);
    return FFormats;
}

QString TFileFormatsList::Filter(const TClassInfo& graphicClass) const
{
    QString mask, filter;
    BuildFilterStrings(graphicClass, mask, filter);
    return filter;
}

QString TFileFormatsList::Mask(const TClassInfo& graphicClass) const
{
    QString mask, filter;
    BuildFilterStrings(graphicClass, mask, filter);
    return mask;
}

QString GraphicFilter(const TClassInfo& graphicClass) { return TFileFormatsList::Instance().Filter(graphicClass); }

QString GraphicFileMask(const TClassInfo& graphicClass) { return TFileFormatsList::Instance().Mask(graphicClass); }
