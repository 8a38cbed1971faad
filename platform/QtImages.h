// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The picture formats that Qt's image readers decode, each a graphic class of its own: PNG and GIF
// (Qt's own readers), WebP, TIFF, TGA, Apple icons and WBMP (the plugins of
// qt6-image-formats-plugins). GIF and WebP files may be animations, a TIFF file may hold pages,
// an icon file shows its largest image. A file is read only by the reader of its class's format,
// never by one that Qt guesses from its content. Where Qt 6.4's readers show a file wrong, the
// class mends it: a 16-bit RGB PNG with a transparent colour, a GIF canvas that no frame has
// drawn (transparent, as browsers show it), a gray TIFF page with alpha (read with libtiff).
//
// Threads: as TRasterImage.

#include "RasterImage.h"

#include <functional>

class TQtImage : public TRasterImage {
    DECLARE_CLASS_INFO()
    using TAdjustment = std::function<QImage(const QImage&)>;
    // Decodes image `index` of the file (as Qt counts them) in 8 bits a sample, where the class
    // reads it itself; a null image leaves the image to Qt's reader.
    using TOwnDecoder = std::function<QImage(int index)>;

protected:
    // Qt's name of the format ("png") and the name said in messages ("PNG").
    virtual QByteArray QtFormat() const = 0;
    virtual QString FormatName() const = 0;
    // The colour profile and orientation the file's own chunks give, where Qt does not give them.
    virtual void ReadMetadata(const QByteArray& data, TImageInfo& info) const;
    // The bytes as Qt's reader is given them, and what is done to each image it reads.
    virtual QByteArray ForReader(const QByteArray& data) const { return data; }
    virtual TAdjustment Adjustment(const QByteArray&) const { return nullptr; }
    // For the pages of a document that Qt's reader shows wrong.
    virtual TOwnDecoder OwnDecoder(const QByteArray&) const { return nullptr; }

    TImageInfo ReadInfo(const QByteArray& data) const override;
    std::unique_ptr<TFrameReader> NewReader(const QByteArray& data, const TImageInfo& info) const override;
    QSize PageSize(const QByteArray& data, const TImageInfo& info, int index) const override;
    QString InvalidText() const override;
};

class TPngImage : public TQtImage {
    DECLARE_CLASS_INFO()
protected:
    QByteArray QtFormat() const override { return "png"; }
    QString FormatName() const override { return QStringLiteral("PNG"); }
    void ReadMetadata(const QByteArray& data, TImageInfo& info) const override;
    TImageInfo ReadInfo(const QByteArray& data) const override;
    QByteArray ForReader(const QByteArray& data) const override;
    TAdjustment Adjustment(const QByteArray& data) const override;
};

class TGifImage : public TQtImage {
    DECLARE_CLASS_INFO()
protected:
    QByteArray QtFormat() const override { return "gif"; }
    QString FormatName() const override { return QStringLiteral("GIF"); }
    TImageInfo ReadInfo(const QByteArray& data) const override;
    TAdjustment Adjustment(const QByteArray& data) const override;
};

class TWebPImage : public TQtImage {
    DECLARE_CLASS_INFO()
protected:
    QByteArray QtFormat() const override { return "webp"; }
    QString FormatName() const override { return QStringLiteral("WebP"); }
    void ReadMetadata(const QByteArray& data, TImageInfo& info) const override;
};

class TTiffImage : public TQtImage {
    DECLARE_CLASS_INFO()
protected:
    QByteArray QtFormat() const override { return "tiff"; }
    QString FormatName() const override { return QStringLiteral("TIFF"); }
    TImageInfo ReadInfo(const QByteArray& data) const override;
    TOwnDecoder OwnDecoder(const QByteArray& data) const override;
    void ReadMetadata(const QByteArray& data, TImageInfo& info) const override;
};

class TTgaImage : public TQtImage {
    DECLARE_CLASS_INFO()
protected:
    QByteArray QtFormat() const override { return "tga"; }
    QString FormatName() const override { return QStringLiteral("TGA"); }
    QByteArray ForReader(const QByteArray& data) const override;
    TAdjustment Adjustment(const QByteArray& data) const override;
};

class TIcnsImage : public TQtImage {
    DECLARE_CLASS_INFO()
protected:
    QByteArray QtFormat() const override { return "icns"; }
    QString FormatName() const override { return QStringLiteral("ICNS"); }
    TImageInfo ReadInfo(const QByteArray& data) const override;
};

class TWbmpImage : public TQtImage {
    DECLARE_CLASS_INFO()
protected:
    QByteArray QtFormat() const override { return "wbmp"; }
    QString FormatName() const override { return QStringLiteral("WBMP"); }
};
