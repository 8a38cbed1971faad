// SPDX-License-Identifier: GPL-2.0-or-later
#include "ImageFormats.h"

#include "Consts.h"
#include "FileFormats.h"
#include "HeifImage.h"
#include "JxlImage.h"
#include "QtImages.h"
#include "RawImage.h"
#include "SvgImage.h"

void ImageFormatsStartup()
{
    TFileFormatsList& formats = TFileFormatsList::Instance();
    // In the order of the mask.
    formats.AddFallback(QStringLiteral("png"), SVPngImages(), GraphicClassOf<TPngImage>());
    formats.AddFallback(QStringLiteral("gif"), SVGifImages(), GraphicClassOf<TGifImage>());
    formats.AddFallback(QStringLiteral("webp"), SVWebPImages(), GraphicClassOf<TWebPImage>());
    formats.AddFallback(QStringLiteral("tif"), SVTiffImages(), GraphicClassOf<TTiffImage>());
    formats.AddFallback(QStringLiteral("tiff"), SVTiffImages(), GraphicClassOf<TTiffImage>());
    formats.AddFallback(QStringLiteral("svg"), SVSvgDrawings(), GraphicClassOf<TSvgImage>());
    formats.AddFallback(QStringLiteral("svgz"), SVSvgzDrawings(), GraphicClassOf<TSvgImage>());
    formats.AddFallback(QStringLiteral("heic"), SVHeifImages(), GraphicClassOf<THeifImage>());
    formats.AddFallback(QStringLiteral("heif"), SVHeifImages(), GraphicClassOf<THeifImage>());
    formats.AddFallback(QStringLiteral("hif"), SVHeifImages(), GraphicClassOf<THeifImage>());
    formats.AddFallback(QStringLiteral("avif"), SVAvifImages(), GraphicClassOf<TAvifImage>());
    formats.AddFallback(QStringLiteral("jxl"), SVJxlImages(), GraphicClassOf<TJxlImage>());
    formats.AddFallback(QStringLiteral("tga"), SVTgaImages(), GraphicClassOf<TTgaImage>());
    formats.AddFallback(QStringLiteral("icns"), SVIcnsImages(), GraphicClassOf<TIcnsImage>());
    formats.AddFallback(QStringLiteral("wbmp"), SVWbmpImages(), GraphicClassOf<TWbmpImage>());
    for (const TRawFormat& raw : RawFormats())
        formats.AddFallback(QString::fromLatin1(raw.Extension), RawDescription(raw.Family), RawGraphicClass(raw.Family));
}

void ImageFormatsShutdown()
{
    TFileFormatsList::Instance().Remove(TRasterImage::StaticClassInfo());
    TFileFormatsList::Instance().Remove(TSvgImage::StaticClassInfo());
    TFileFormatsList::Instance().Remove(TRawImage::StaticClassInfo());
}
