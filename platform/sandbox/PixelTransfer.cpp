// SPDX-License-Identifier: GPL-2.0-or-later
#include "sandbox/PixelTransfer_p.h"

#include "Bitmap.h"

#include "RegularFile.h"

#include <QColorSpace>

#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sandbox {

namespace {

// The formats the frame readers give (see TImageFrame) and the one drawings are made in.
bool IsDecodedFormat(QImage::Format format)
{
    switch (format) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
    case QImage::Format_RGB888:
    case QImage::Format_RGBA8888:
    case QImage::Format_Indexed8:
    case QImage::Format_Grayscale8:
    case QImage::Format_Mono:
        return true;
    default:
        return false;
    }
}

struct TMapping {
    void* Address;
    size_t Bytes;
};

void Unmap(void* info)
{
    auto* mapping = static_cast<TMapping*>(info);
    munmap(mapping->Address, mapping->Bytes);
    delete mapping;
}

} // namespace

TFd SharedPixels(const QImage& image, TWireWriter& writer)
{
    const qsizetype bytes = image.sizeInBytes();
    TFd fd(memfd_create("pixels", MFD_CLOEXEC | MFD_ALLOW_SEALING));
    if (!fd.IsValid() || bytes <= 0 || !WriteAll(fd.Get(), reinterpret_cast<const char*>(image.constBits()), bytes))
        return TFd();
    if (fcntl(fd.Get(), F_ADD_SEALS, F_SEAL_WRITE | F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL) != 0)
        return TFd();
    writer.Size(image.size());
    writer.I32(int(image.bytesPerLine()));
    writer.U32(uint32_t(image.format()));
    const QList<QRgb> table = image.colorTable();
    writer.U32(uint32_t(table.size()));
    for (QRgb colour : table)
        writer.U32(colour);
    // Qt's readers give the profile they found with the pixels as the image's colour space.
    writer.Bytes(image.colorSpace().isValid() ? image.colorSpace().iccProfile() : QByteArray());
    return fd;
}

QImage MappedPixels(TWireReader& reader, int fd)
{
    const QSize size = reader.Size();
    const int bytesPerLine = reader.I32();
    const auto format = QImage::Format(reader.U32());
    const int colours = reader.Count(256);
    QList<QRgb> table;
    for (int i = 0; i < colours; ++i)
        table.append(reader.U32());
    const QByteArray profile = reader.Bytes(MaxProfileBytes);
    if (!IsDecodedFormat(format) || size.width() <= 0 || size.height() <= 0)
        throw EWire();
    // Rows are 32-bit aligned, as QImage keeps them, and at least as long as the pixels.
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    const int64_t rowBytes = (int64_t(size.width()) * depth + 7) / 8;
    if (bytesPerLine < rowBytes || bytesPerLine % 4 != 0)
        throw EWire();
    const int64_t bytes = int64_t(bytesPerLine) * size.height();
    if (bytes > TBitmap::MaxBytes() || ((format == QImage::Format_Indexed8 || format == QImage::Format_Mono) && colours == 0))
        throw EWire();

    struct stat status {};
    const int seals = fcntl(fd, F_GET_SEALS);
    const int required = F_SEAL_WRITE | F_SEAL_SHRINK | F_SEAL_GROW;
    if (seals < 0 || (seals & required) != required || fstat(fd, &status) != 0 || status.st_size != bytes)
        throw EWire();
    // Populated at once: the viewer reads every row, and one fault for the whole costs less than
    // one a page.
    void* map = mmap(nullptr, size_t(bytes), PROT_READ, MAP_SHARED | MAP_POPULATE, fd, 0);
    if (map == MAP_FAILED)
        throw EWire();
    auto* mapping = new TMapping { map, size_t(bytes) };
    QImage image(static_cast<const uchar*>(map), size.width(), size.height(), bytesPerLine, format, Unmap, mapping);
    if (image.isNull()) {
        Unmap(mapping);
        throw EWire();
    }
    if (!table.isEmpty())
        image.setColorTable(table);
    if (!profile.isEmpty())
        image.setColorSpace(QColorSpace::fromIccProfile(profile));
    return image;
}

} // namespace sandbox
