#include "files/ClipboardData.h"

#include <QDir>
#include <QImageReader>
#include <QMimeData>
#include <QUrl>

namespace {

// Pasted files are read with a bound on their pixels, as any picture file is.
constexpr int PastedAllocationLimitMiB = 1024;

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
    for (const QUrl& url : data.urls()) {
        if (!url.isLocalFile())
            continue;
        QImageReader reader(url.toLocalFile());
        reader.setAllocationLimit(PastedAllocationLimitMiB);
        reader.setAutoTransform(true);
        QImage image;
        if (reader.read(&image))
            return image;
    }
    return QImage();
}
