// SPDX-License-Identifier: GPL-2.0-or-later
#include "picture/PictureKinds.h"

#include "FileFormats.h"
#include "JPEGImage.h"
#include "Metafile.h"
#include "RasterImage.h"
#include "RawImage.h"
#include "SvgImage.h"
#include "picture/PagedRasterKind.h"
#include "picture/RawKind.h"
#include "picture/ScaledJpegKind.h"
#include "picture/SelfDrawnKind.h"

#include <QFileInfo>

std::unique_ptr<TPictureKind> PictureKindOf(TGraphic& graphic)
{
    if (auto* jpeg = dynamic_cast<TJPEGImage*>(&graphic))
        return std::make_unique<TScaledJpegKind>(*jpeg);
    if (auto* raster = dynamic_cast<TRasterImage*>(&graphic))
        return std::make_unique<TPagedRasterKind>(*raster);
    if (auto* raw = dynamic_cast<TRawImage*>(&graphic))
        return std::make_unique<TRawKind>(*raw);
    return std::make_unique<TSelfDrawnKind>(graphic);
}

bool WorthDecodingAhead(const QString& path)
{
    const std::optional<TGraphicClass> graphicClass = TFileFormatsList::Instance().FindExtension(QFileInfo(path).suffix());
    return graphicClass && !graphicClass->Info->InheritsFrom(TMetafile::StaticClassInfo())
        && !graphicClass->Info->InheritsFrom(TSvgImage::StaticClassInfo());
}
