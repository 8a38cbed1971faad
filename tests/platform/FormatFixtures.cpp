// SPDX-License-Identifier: GPL-2.0-or-later
#include "FormatFixtures.h"

#include "FileFormats.h"
#include "ImageFormats.h"
#include "Streams.h"
#include "TestSetup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <array>
#include <gtest/gtest.h>

QString FixtureFolder()
{
    static QTemporaryDir folder;
    return folder.path();
}

bool RunTool(const QString& program, const QStringList& arguments, QString* output)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    const bool ended = process.waitForFinished(60000);
    if (output)
        *output = QString::fromLocal8Bit(process.readAll());
    return ended && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

QString Made(const QString& name, const QString& program, const QStringList& arguments)
{
    const QString out = FixtureFolder() + u'/' + name;
    if (QFileInfo::exists(out))
        return out;
    QStringList filled = arguments;
    filled.replaceInStrings(QStringLiteral("%out"), out);
    QString output;
    if (!RunTool(program, filled, &output) || !QFileInfo::exists(out)) {
        ADD_FAILURE() << program.toStdString() << ' ' << filled.join(u' ').toStdString() << " failed: " << output.toStdString();
        QFile::remove(out);
        return QString();
    }
    return out;
}

QString PhotoPng(int width, int height)
{
    const QString photos = SharedFolder(QStringLiteral("photos"));
    if (photos.isEmpty())
        return QString();
    // ImageMagick's own program, not a stand-in that may sit before it on the path.
    return Made(QStringLiteral("photo-%1x%2.png").arg(width).arg(height), QStringLiteral("/usr/bin/convert"),
        { photos + QStringLiteral("/glow-2560x1600-baseline-420.jpg"), QStringLiteral("-resize"),
            QStringLiteral("%1x%2!").arg(width).arg(height), QStringLiteral("-strip"), QStringLiteral("%out") });
}

namespace {

void AppendLittleEndian16(QByteArray& bytes, int value) { bytes.append(char(value & 0xff)).append(char((value >> 8) & 0xff)); }

// The LZW data of an image of one palette index, as literal codes only: with a minimum code size
// of 2 the codes are 3 bits wide, and a clear code after every second literal keeps them so.
QByteArray LiteralLzw(int pixels, int index)
{
    QByteArray packed;
    uint32_t bits = 0;
    int count = 0;
    auto put = [&](int code) {
        bits |= uint32_t(code) << count; // codes fill each byte from its lowest bit
        count += 3;
        while (count >= 8) {
            packed.append(char(bits & 0xff));
            bits >>= 8;
            count -= 8;
        }
    };
    constexpr int Clear = 4, End = 5;
    put(Clear);
    for (int i = 0; i < pixels; ++i) {
        if (i > 0 && i % 2 == 0)
            put(Clear);
        put(index);
    }
    put(End);
    if (count > 0)
        packed.append(char(bits & 0xff));
    QByteArray blocks(1, '\2'); // the minimum code size
    for (qsizetype at = 0; at < packed.size(); at += 255) {
        const QByteArray block = packed.mid(at, 255);
        blocks.append(char(block.size())).append(block);
    }
    return blocks.append('\0');
}

} // namespace

QByteArray GifOf(QSize canvas, const QList<QColor>& colours, const QList<GifFrame>& frames, int plays)
{
    QByteArray gif("GIF89a");
    AppendLittleEndian16(gif, canvas.width());
    AppendLittleEndian16(gif, canvas.height());
    gif.append(char(0x81)).append('\0').append('\0'); // A global table of four colours.
    for (int i = 0; i < 4; ++i) {
        const QColor colour = colours.value(i, Qt::black);
        gif.append(char(colour.red())).append(char(colour.green())).append(char(colour.blue()));
    }
    // The Netscape extension counts the repeats after the first play; 0 for ever.
    gif.append(QByteArray::fromHex("21ff0b4e45545343415045322e300301"));
    AppendLittleEndian16(gif, plays == 0 ? 0 : plays - 1);
    gif.append('\0');
    for (const GifFrame& frame : frames) {
        gif.append(QByteArray::fromHex("21f904"));   // Graphic control: its length,
        gif.append(char(frame.Disposal << 2));       // the disposal, no transparency,
        AppendLittleEndian16(gif, frame.Delay);      // the delay,
        gif.append(QByteArray::fromHex("0000"));     // no transparent index.
        gif.append(',');                             // The image: where it lies.
        AppendLittleEndian16(gif, frame.Rect.x());
        AppendLittleEndian16(gif, frame.Rect.y());
        AppendLittleEndian16(gif, frame.Rect.width());
        AppendLittleEndian16(gif, frame.Rect.height());
        gif.append('\0');
        gif += LiteralLzw(frame.Rect.width() * frame.Rect.height(), frame.Colour);
    }
    return gif.append(';');
}

QByteArray SolidGif(QSize size, const QList<QColor>& colours, const QList<int>& delays, int plays)
{
    QList<GifFrame> frames;
    for (int frame = 0; frame < colours.size(); ++frame)
        frames.append({ QRect(QPoint(0, 0), size), frame, 0, delays.value(frame) });
    return GifOf(size, colours, frames, plays);
}

QImage ReadRawRgba(const QString& path, QSize size, int depth)
{
    const QByteArray bytes = FixtureBytes(path);
    const qsizetype bytesPerPixel = depth == 16 ? 8 : 4;
    if (bytes.size() != qsizetype(size.width()) * size.height() * bytesPerPixel)
        return QImage();
    QImage image(size, depth == 16 ? QImage::Format_RGBA64 : QImage::Format_RGBA8888);
    for (int y = 0; y < size.height(); ++y) {
        const char* row = bytes.constData() + qsizetype(y) * size.width() * bytesPerPixel;
        if (depth == 16) {
            // ImageMagick writes its 16-bit samples most significant byte first.
            auto* out = reinterpret_cast<quint16*>(image.scanLine(y));
            for (int i = 0; i < size.width() * 4; ++i)
                out[i] = quint16(uchar(row[2 * i]) << 8 | uchar(row[2 * i + 1]));
        } else {
            std::memcpy(image.scanLine(y), row, size_t(size.width()) * 4);
        }
    }
    return image;
}

QImage ReadNetpbm(const QString& path)
{
    const QByteArray bytes = FixtureBytes(path);
    // The header's fields, then one whitespace, then the samples.
    int width = 0, height = 0, channels = 0, at = 0;
    if (bytes.startsWith("P6")) {
        QList<QByteArray> fields;
        at = 2;
        while (fields.size() < 3 && at < bytes.size()) {
            while (at < bytes.size() && QChar(bytes[at]).isSpace())
                ++at;
            const int start = at;
            while (at < bytes.size() && !QChar(bytes[at]).isSpace())
                ++at;
            fields.append(bytes.mid(start, at - start));
        }
        ++at;
        if (fields.size() < 3 || fields[2] != "255")
            return QImage();
        width = fields[0].toInt();
        height = fields[1].toInt();
        channels = 3;
    } else if (bytes.startsWith("P7")) {
        const int end = bytes.indexOf("ENDHDR\n");
        if (end < 0)
            return QImage();
        for (const QByteArray& line : bytes.left(end).split('\n')) {
            const QList<QByteArray> words = line.split(' ');
            if (words.size() == 2 && words[0] == "WIDTH")
                width = words[1].toInt();
            else if (words.size() == 2 && words[0] == "HEIGHT")
                height = words[1].toInt();
            else if (words.size() == 2 && words[0] == "DEPTH")
                channels = words[1].toInt();
        }
        at = end + 7;
    }
    if (width <= 0 || height <= 0 || (channels != 3 && channels != 4)
        || bytes.size() - at < qsizetype(width) * height * channels)
        return QImage();
    QImage image(width, height, channels == 4 ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    for (int y = 0; y < height; ++y)
        std::memcpy(image.scanLine(y), bytes.constData() + at + qsizetype(y) * width * channels, size_t(width) * channels);
    return image;
}

namespace {

// Straight RGBA in 8 bits; a fully transparent pixel's colour counts as black.
QImage Comparable(const QImage& image)
{
    QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    for (int y = 0; y < rgba.height(); ++y) {
        uchar* p = rgba.scanLine(y);
        for (int x = 0; x < rgba.width(); ++x, p += 4)
            if (p[3] == 0)
                p[0] = p[1] = p[2] = 0;
    }
    return rgba;
}

// How many samples of the two pictures differ by each amount, 0 to 255.
std::array<int64_t, 256> Differences(const QImage& a, const QImage& b)
{
    std::array<int64_t, 256> counts {};
    const QImage x = Comparable(a), y = Comparable(b);
    for (int row = 0; row < x.height(); ++row) {
        const uchar* p = x.constScanLine(row);
        const uchar* q = y.constScanLine(row);
        for (int i = 0; i < x.width() * 4; ++i)
            ++counts[size_t(std::abs(int(p[i]) - int(q[i])))];
    }
    return counts;
}

} // namespace

int MaxDifference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return -1;
    const std::array<int64_t, 256> counts = Differences(a, b);
    int most = 255;
    while (most > 0 && counts[size_t(most)] == 0)
        --most;
    return most;
}

double ShareBeyond(const QImage& a, const QImage& b, int tolerance)
{
    if (a.size() != b.size() || a.isNull())
        return 1;
    const std::array<int64_t, 256> counts = Differences(a, b);
    int64_t beyond = 0;
    for (int d = tolerance + 1; d < 256; ++d)
        beyond += counts[size_t(d)];
    return double(beyond) / (int64_t(a.width()) * a.height() * 4);
}

QByteArray FixtureBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

std::unique_ptr<TGraphic> LoadBytes(const QString& extension, const QByteArray& bytes)
{
    const auto graphicClass = TFileFormatsList::Instance().FindExtension(extension);
    if (!graphicClass)
        throw std::logic_error("no class for ." + extension.toStdString());
    std::unique_ptr<TGraphic> graphic = graphicClass->Create();
    TMemoryStream stream;
    stream.WriteBuffer(bytes.constData(), bytes.size());
    stream.SetPosition(0);
    graphic->ReadFromStream(stream);
    return graphic;
}

std::unique_ptr<TGraphic> LoadFile(const QString& extension, const QString& path)
{
    return LoadBytes(extension, FixtureBytes(path));
}

ImageFormatsGuard::ImageFormatsGuard() { ImageFormatsStartup(); }

ImageFormatsGuard::~ImageFormatsGuard() { ImageFormatsShutdown(); }
