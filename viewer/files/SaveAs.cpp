// SPDX-License-Identifier: GPL-2.0-or-later
#include "files/SaveAs.h"

#include "Bitmap.h"
#include "Exceptions.h"
#include "files/LosslessTransform.h"
#include "JPEGImage.h"
#include "Streams.h"

#include <QBuffer>
#include <QColorSpace>
#include <QCoreApplication>
#include <QFileInfo>
#include <QImageWriter>

namespace {

QByteArray BytesOf(TMemoryStream& stream)
{
    return QByteArray(reinterpret_cast<const char*>(stream.Memory()), static_cast<qsizetype>(stream.Size()));
}

// Only a profile of three colour components describes the encoded pixels (a CMYK file's profile
// does not: its pixels were converted to RGB when decoded).
bool IsRgbProfile(const QByteArray& profile) { return profile.size() >= 128 && profile.mid(16, 4) == "RGB "; }

QByteArray EncodeJpeg(const QImage& picture, const TSaveAsOptions& options, const QByteArray& sourceJpeg,
    const QByteArray& iccProfile)
{
    TBitmap bitmap;
    bitmap.SetImage(picture.convertToFormat(QImage::Format_BGR888));
    TJPEGImage jpeg;
    jpeg.CopyFrom(&bitmap);
    jpeg.SetQuality(static_cast<uint8_t>(std::clamp(options.Quality, 1, 100)));
    jpeg.SetProgressive(options.Progressive);
    jpeg.SetGrayscale(options.Grayscale);
    TMemoryStream stream;
    jpeg.WriteToStream(stream);
    QByteArray bytes = BytesOf(stream);
    if (sourceJpeg.startsWith("\xFF\xD8"))
        bytes = WithExifOf(bytes, sourceJpeg, picture.size());
    // A gray picture has no use for a colour profile of three components.
    return options.Grayscale || !IsRgbProfile(iccProfile) ? bytes : WithIccProfile(bytes, iccProfile);
}

QByteArray EncodeWithQt(QImage picture, const char* format, const QByteArray& iccProfile)
{
    if (IsRgbProfile(iccProfile)) {
        const QColorSpace space = QColorSpace::fromIccProfile(iccProfile);
        if (space.isValid())
            picture.setColorSpace(space);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (!writer.write(picture))
        throw EInvalidGraphic(QCoreApplication::translate("SaveAs", "The picture could not be encoded: %1").arg(writer.errorString()));
    return bytes;
}

} // namespace

std::optional<TSaveFormat> SaveFormatOf(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == u"jpg" || suffix == u"jpeg" || suffix == u"jpe" || suffix == u"jfif")
        return TSaveFormat::Jpeg;
    if (suffix == u"png")
        return TSaveFormat::Png;
    if (suffix == u"bmp")
        return TSaveFormat::Bmp;
    return std::nullopt;
}

QString ExtensionOf(TSaveFormat format)
{
    switch (format) {
    case TSaveFormat::Jpeg: return QStringLiteral("jpg");
    case TSaveFormat::Png: return QStringLiteral("png");
    case TSaveFormat::Bmp: return QStringLiteral("bmp");
    }
    return QString();
}

QByteArray EncodePicture(const QImage& picture, const TSaveAsOptions& options, const QByteArray& sourceJpeg,
    const QByteArray& iccProfile)
{
    if (picture.isNull())
        throw EInvalidGraphic(QCoreApplication::translate("SaveAs", "There is no picture to save"));
    switch (options.Format) {
    case TSaveFormat::Jpeg: return EncodeJpeg(picture, options, sourceJpeg, iccProfile);
    case TSaveFormat::Png: return EncodeWithQt(picture, "png", iccProfile);
    case TSaveFormat::Bmp: return EncodeWithQt(picture, "bmp", QByteArray());
    }
    return QByteArray();
}
