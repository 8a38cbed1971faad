#include "JpegFixtures.h"

#include <QBuffer>
#include <QProcess>
#include <QtEndian>
#include <gtest/gtest.h>

QImage TestPicture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int r = x * 255 / std::max(width - 1, 1);
            const int g = y * 255 / std::max(height - 1, 1);
            const int b = ((x / 7 + y / 5) % 2) ? 230 : 20;
            image.setPixel(x, y, qRgb(r, g, b));
        }
    return image;
}

QByteArray RunTool(const QString& tool, const QStringList& args, const QByteArray& input)
{
    QProcess process;
    process.start(tool, args);
    if (!process.waitForStarted()) {
        ADD_FAILURE() << tool.toStdString() << " is missing (package libjpeg-turbo-progs)";
        return {};
    }
    process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(60000);
    return process.readAllStandardOutput();
}

QByteArray Bmp24(const QImage& picture)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    picture.convertToFormat(QImage::Format_RGB32).save(&buffer, "BMP");
    return data;
}

QByteArray Cjpeg(const QImage& picture, const QStringList& args)
{
    return RunTool(QStringLiteral("cjpeg"), args, Bmp24(picture));
}

DecodedBmp Djpeg(const QByteArray& jpeg, const QStringList& args)
{
    const QByteArray bmp = RunTool(QStringLiteral("djpeg"), QStringList(args) << QStringLiteral("-bmp"), jpeg);
    DecodedBmp out;
    if (bmp.size() < 54)
        return out;
    const auto* p = reinterpret_cast<const uchar*>(bmp.constData());
    const quint32 offset = qFromLittleEndian<quint32>(p + 10);
    const quint32 headerSize = qFromLittleEndian<quint32>(p + 14);
    out.Width = qFromLittleEndian<qint32>(p + 18);
    out.Height = qFromLittleEndian<qint32>(p + 22);
    out.Bits = qFromLittleEndian<quint16>(p + 28);
    const quint32 colors = qFromLittleEndian<quint32>(p + 46);
    if (out.Bits == 8) {
        const uchar* table = p + 14 + headerSize; // blue, green, red, reserved
        const quint32 count = colors ? colors : 256;
        for (quint32 i = 0; i < count; ++i)
            out.Palette.append(qRgb(table[4 * i + 2], table[4 * i + 1], table[4 * i]));
    }
    const int rowBytes = out.Width * out.Bits / 8;
    const int stride = (rowBytes + 3) & ~3;
    for (int y = out.Height - 1; y >= 0; --y)
        out.Rows.append(bmp.mid(offset + qsizetype(y) * stride, rowBytes));
    return out;
}

std::unique_ptr<TMemoryStream> StreamOf(const QByteArray& bytes)
{
    auto stream = std::make_unique<TMemoryStream>();
    stream->WriteBuffer(bytes.constData(), bytes.size());
    stream->SetPosition(0);
    return stream;
}

QByteArray BytesOf(TMemoryStream& stream)
{
    return QByteArray(reinterpret_cast<const char*>(stream.Memory()), stream.Size());
}
