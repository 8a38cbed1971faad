// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// HEIF pictures (HEIC and other codecs, the photos of phones) and AVIF pictures, read with
// libheif and the decoders Debian builds it with (libde265 for HEVC, dav1d and aom for AV1). The
// top-level images of a file are its pages, its primary image first. libheif applies the
// turns, mirrors and crops the file's item properties give while it decodes; the EXIF
// orientation is applied after only when there are none, as it repeats them where there are.
// Samples of more than 8 bits are rounded to 8. An AVIF file that holds an image sequence is
// an animation of its frames, read with libavif (AvifSequence_p.h), even where it holds a still
// image beside them.
//
// Threads: as TRasterImage; every libheif context belongs to one object on one thread.

#include "RasterImage.h"

class THeifImage : public TRasterImage {
    DECLARE_CLASS_INFO()
protected:
    virtual QString FormatName() const { return QStringLiteral("HEIF"); }
    TImageInfo ReadInfo(const QByteArray& data) const override;
    std::unique_ptr<TFrameReader> NewReader(const QByteArray& data, const TImageInfo& info) const override;
    QSize PageSize(const QByteArray& data, const TImageInfo& info, int index) const override;
    QString InvalidText() const override;
};

class TAvifImage : public THeifImage {
    DECLARE_CLASS_INFO()
protected:
    QString FormatName() const override { return QStringLiteral("AVIF"); }
    TImageInfo ReadInfo(const QByteArray& data) const override;
    std::unique_ptr<TFrameReader> NewReader(const QByteArray& data, const TImageInfo& info) const override;
};
