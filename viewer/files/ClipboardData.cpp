// SPDX-License-Identifier: GPL-2.0-or-later
#include "files/ClipboardData.h"

#include "Canvas.h"
#include "Exceptions.h"
#include "color/ShownImage.h"
#include "JPEGImage.h"
#include "Picture.h"
#include "picture/ShownPicture.h"
#include "RegularFile.h"
#include "Streams.h"
#include "SvgImage.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QPainter>
#include <QPointer>

#include <QDir>
#include <QImageReader>
#include <QMimeData>
#include <QUrl>

namespace {

// Pasted files are read with a bound on their pixels, as any picture file is.
constexpr int PastedAllocationLimitMiB = 1024;

// A picture without pixels of its own (a metafile) drawn at its size on white, as it shows.
QImage DrawnImage(TGraphic& graphic)
{
    QImage image(graphic.Width(), graphic.Height(), QImage::Format_RGB32);
    if (image.isNull())
        return image;
    image.fill(Qt::white);
    QPainter painter(&image);
    TCanvas canvas(painter);
    canvas.StretchDraw(Rect(0, 0, image.width(), image.height()), &graphic);
    return image;
}

// The picture of a file named on the clipboard; a null image when it holds none. Only a regular
// file is read (a named pipe would hold the window), and a drawing goes through TSvgImage, which
// draws nothing of what lies outside its file, not through Qt's own reader of drawings.
QImage PastedFile(const QString& path)
{
    QByteArray bytes;
    try {
        bytes = TRegularFile(path).ReadAll(qint64(PastedAllocationLimitMiB) << 20);
    } catch (const Exception&) {
        return QImage();
    }
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (const QByteArray format = reader.format(); format == "svg" || format == "svgz") {
        try {
            TSvgImage drawing;
            TMemoryStream stream;
            stream.WriteBuffer(bytes.constData(), bytes.size());
            stream.SetPosition(0);
            drawing.ReadFromStream(stream);
            return DrawnImage(drawing);
        } catch (const Exception&) {
            return QImage();
        }
    }
    reader.setAllocationLimit(PastedAllocationLimitMiB);
    reader.setAutoTransform(true);
    QImage image;
    return reader.read(&image) ? image : QImage();
}

void Offer(const QImage& picture, const QString& path)
{
    QGuiApplication::clipboard()->setMimeData(PictureClipboardData(picture, path).release());
}

} // namespace

std::unique_ptr<QMimeData> PictureClipboardData(const QImage& picture, const QString& path)
{
    auto data = std::make_unique<QMimeData>();
    if (!picture.isNull())
        data->setImageData(picture);
    if (!path.isEmpty()) {
        const QUrl url = QUrl::fromLocalFile(QDir::cleanPath(QDir().absoluteFilePath(path)));
        data->setUrls({ url });
        data->setData(QStringLiteral("x-special/gnome-copied-files"), "copy\n" + url.toEncoded());
        data->setText(QDir::toNativeSeparators(url.toLocalFile()));
    }
    return data;
}

std::unique_ptr<QMimeData> FilesClipboardData(const QStringList& paths)
{
    auto data = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    QByteArray copied("copy");
    QStringList texts;
    for (const QString& path : paths) {
        const QUrl url = QUrl::fromLocalFile(QDir::cleanPath(QDir().absoluteFilePath(path)));
        urls.append(url);
        copied += '\n' + url.toEncoded();
        texts.append(QDir::toNativeSeparators(url.toLocalFile()));
    }
    data->setUrls(urls);
    data->setData(QStringLiteral("x-special/gnome-copied-files"), copied);
    data->setText(texts.join(u'\n'));
    return data;
}

std::unique_ptr<QMimeData> PathClipboardData(const QString& path)
{
    auto data = std::make_unique<QMimeData>();
    data->setText(QDir::toNativeSeparators(QDir::cleanPath(QDir().absoluteFilePath(path))));
    return data;
}

QImage PastedPicture(const QMimeData& data)
{
    if (data.hasImage()) {
        const QImage image = qvariant_cast<QImage>(data.imageData());
        if (!image.isNull())
            return image;
    }
    for (const QUrl& url : data.urls())
        if (url.isLocalFile())
            if (const QImage image = PastedFile(url.toLocalFile()); !image.isNull())
                return image;
    return QImage();
}

void CopyShownPicture(TShownPicture& shown)
{
    TGraphic* graphic = shown.Picture().Graphic();
    if (!graphic)
        return;
    const QString path = shown.Path();
    if (!shown.IsDecoded() || !shown.DecodeService()) {
        const QImage raster = RasterImageOf(*graphic);
        Offer(raster.isNull() ? DrawnImage(*graphic) : shown.AsShown(raster), path);
        return;
    }
    const QPointer<TShownPicture> guard(&shown);
    shown.RequestWhole([guard, path](const TDecodedPictureRef& whole) {
        if (guard && whole && !whole->Display.isNull())
            Offer(guard->AsShown(whole->Display), path);
    });
}
