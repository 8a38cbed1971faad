// SPDX-License-Identifier: GPL-2.0-or-later
#include "JpegFixtures.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QProcess>
#include <QtEndian>
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
#include <vector>

#include <cstdio>
#include <jpeglib.h>

// Makes the inputs of the JPEG tests and reads back the results of the command-line tools.
// Pictures are computed, encoded by cjpeg or, for four inks, by libjpeg directly, and can then be
// given more segments by hand or tags by exiftool. Djpeg and DjpegMessage provide the reference
// pixels and error text. Failures mostly come back as empty values, with a gtest failure added
// when a tool cannot start, so callers check for emptiness before they compare. PrintTo makes
// gtest show a QString as text in its messages.
void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

// Red rises from left to right and green from top to bottom, while blue alternates in tiles of 7
// by 5 pixels, which do not line up with the 8 by 8 blocks of JPEG. In a picture 64 wide, column
// 32 has red 129. The lower bound of 1 on the divisors allows a width or height of one pixel.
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

// Returns what the tool wrote to its standard output; the exit code and the error output play no
// part in the result.
QByteArray RunTool(const QString& tool, const QStringList& args, const QByteArray& input)
{
    QProcess process;
    process.start(tool, args);
    if (!process.waitForStarted()) {
        ADD_FAILURE() << tool.toStdString() << " is missing (package libjpeg-turbo-progs)";
        return {};
    }
    process.write(input);
    // The tool reads its input to the end, so without this it would wait until the timeout.
    process.closeWriteChannel();
    process.waitForFinished(60000);
    return process.readAllStandardOutput();
}

// Returns the first line of the error output, or an empty string when djpeg reported nothing. The
// decoded picture is not read.
QString DjpegMessage(const QByteArray& jpeg)
{
    QProcess process;
    process.start(QStringLiteral("djpeg"), { QStringLiteral("-bmp") });
    if (!process.waitForStarted()) {
        ADD_FAILURE() << "djpeg is missing (package libjpeg-turbo-progs)";
        return {};
    }
    process.write(jpeg);
    process.closeWriteChannel();
    process.waitForFinished(60000);
    // Each message is a line "djpeg: text".
    const QString first = QString::fromLocal8Bit(process.readAllStandardError()).section(u'\n', 0, 0);
    // "djpeg: Empty input file" becomes "Empty input file". A line without the prefix is returned
    // whole.
    const QString prefix = QStringLiteral("djpeg: ");
    return first.startsWith(prefix) ? first.mid(prefix.size()) : first;
}

QByteArray Bmp24(const QImage& picture)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    // From a 32-bit image Qt writes a BMP of 24 bits without a palette, so cjpeg gets the same
    // layout whatever format the picture had.
    picture.convertToFormat(QImage::Format_RGB32).save(&buffer, "BMP");
    return data;
}

QByteArray Cjpeg(const QImage& picture, const QStringList& args)
{
    return RunTool(QStringLiteral("cjpeg"), args, Bmp24(picture));
}

// Moves as much as possible into black. For the colour (200, 100, 50) the brightest channel gives
// k = 200 and the shares 255, 128 and 64, so the inks are 0, 127, 191 and 55.
QByteArray CmykJpeg(const QImage& picture, bool ycck)
{
    // The inks of each colour: black from the brightest channel, the rest from each channel's share.
    QImage inks(picture.size(), QImage::Format_RGBA8888);
    for (int y = 0; y < picture.height(); ++y) {
        uchar* ink = inks.scanLine(y);
        for (int x = 0; x < picture.width(); ++x, ink += 4) {
            const QRgb rgb = picture.pixel(x, y);
            const int k = std::max({ qRed(rgb), qGreen(rgb), qBlue(rgb) });
            // Rounds to the nearest value. Pure black has k = 0 and would divide by zero; a share
            // of 255 leaves its three colour inks at 0 and black at 255.
            const auto share = [k](int channel) { return k ? (channel * 255 + k / 2) / k : 255; };
            // The image only serves as four bytes per pixel: RGBA8888 has a fixed byte order in
            // memory, so these are cyan, magenta, yellow and black on every platform.
            ink[0] = uchar(255 - share(qRed(rgb)));
            ink[1] = uchar(255 - share(qGreen(rgb)));
            ink[2] = uchar(255 - share(qBlue(rgb)));
            ink[3] = uchar(255 - k);
        }
    }
    return CmykJpeg(inks, isAdobeInverted, ycck, {}, 75);
}

DecodedBmp Djpeg(const QByteArray& jpeg, const QStringList& args)
{
    const QByteArray bmp = RunTool(QStringLiteral("djpeg"), QStringList(args) << QStringLiteral("-bmp"), jpeg);
    DecodedBmp out;
    // 54 bytes are the file header (14) and the smallest info header expected here (40). Shorter
    // output, such as none after an error, gives a default DecodedBmp.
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
        // A colour count of 0 in the header means the full table of 256.
        const quint32 count = colors ? colors : 256;
        for (quint32 i = 0; i < count; ++i)
            out.Palette.append(qRgb(table[4 * i + 2], table[4 * i + 1], table[4 * i]));
    }
    const int rowBytes = out.Width * out.Bits / 8;
    // BMP rows are padded to a multiple of four bytes: 5 pixels of 24 bits take 15 bytes and a
    // stride of 16. The padding is left out of Rows.
    const int stride = (rowBytes + 3) & ~3;
    // The file stores the bottom row first, so going backwards puts the top row at index 0. The
    // bytes stay as stored: blue, green, red at 24 bits, palette indexes at 8.
    for (int y = out.Height - 1; y >= 0; --y)
        out.Rows.append(bmp.mid(offset + qsizetype(y) * stride, rowBytes));
    return out;
}

std::unique_ptr<TMemoryStream> StreamOf(const QByteArray& bytes)
{
    auto stream = std::make_unique<TMemoryStream>();
    stream->WriteBuffer(bytes.constData(), bytes.size());
    // Back to the start, so that a reader begins at the first byte and not behind what was just
    // written.
    stream->SetPosition(0);
    return stream;
}

QByteArray BytesOf(TMemoryStream& stream)
{
    return QByteArray(reinterpret_cast<const char*>(stream.Memory()), stream.Size());
}

// The segments keep the order of the list. Nothing is checked, so damaged segments can be put in
// as well.
QByteArray WithSegments(const QByteArray& jpeg, const QList<QByteArray>& segments)
{
    QByteArray out = jpeg.left(2); // SOI
    for (const QByteArray& segment : segments)
        out += segment;
    return out + jpeg.mid(2);
}

// The length goes in with its high byte first: 32 bytes of payload give 00 22. As it has 16 bits,
// the payload may have at most 65533 bytes.
QByteArray AppSegment(int n, const QByteArray& payload)
{
    QByteArray segment;
    segment += char(0xFF);
    segment += char(0xE0 + n);
    const int length = int(payload.size()) + 2; // the length counts itself
    segment += char(length >> 8);
    segment += char(length & 0xFF);
    return segment + payload;
}

// Number and count take one byte each and are written unchecked, so a test can ask for a chunk 0
// or a count of 0.
QByteArray IccChunk(int number, int count, const QByteArray& data)
{
    QByteArray payload("ICC_PROFILE", 12); // with its terminating zero
    payload += char(number);
    payload += char(count);
    return AppSegment(2, payload + data);
}

namespace {

// Runs exiftool once on the bytes in a temporary file, with one command for each list of
// arguments (joined by -execute); returns the file each command wrote.
QList<QByteArray> Exiftool(const QByteArray& jpeg, const QList<QStringList>& commands)
{
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("in.jpg"));
    QFile file(in);
    if (!file.open(QIODevice::WriteOnly) || file.write(jpeg) != jpeg.size())
        return {};
    file.close();
    QStringList args;
    for (qsizetype i = 0; i < commands.size(); ++i) {
        if (i > 0)
            args << QStringLiteral("-execute");
        // With -o each command writes a new file and leaves in.jpg as it was, so every command
        // starts from the same bytes.
        args << QStringLiteral("-q") << commands[i] << in << QStringLiteral("-o") << dir.filePath(QStringLiteral("%1.jpg").arg(i));
    }
    QProcess process;
    process.start(QStringLiteral("exiftool"), args);
    if (!process.waitForStarted()) {
        ADD_FAILURE() << "exiftool is missing (package libimage-exiftool-perl)";
        return {};
    }
    process.waitForFinished(120000);
    QList<QByteArray> outputs;
    // A command that wrote no file adds an empty array, which keeps the outputs at the indexes of
    // their commands. They are read here because the folder goes away on return.
    for (qsizetype i = 0; i < commands.size(); ++i)
        outputs.append(FileBytes(dir.filePath(QStringLiteral("%1.jpg").arg(i))));
    return outputs;
}

// The # makes exiftool take the value as the raw number instead of a description such as "Rotate
// 90 CW".
QStringList OrientationArgs(int orientation) { return { QStringLiteral("-Orientation#=%1").arg(orientation) }; }

} // namespace

// value(0) gives an empty array when exiftool could not run, where indexing the empty list would
// be an error.
QByteArray WithExiftoolOrientation(const QByteArray& jpeg, int orientation)
{
    return Exiftool(jpeg, { OrientationArgs(orientation) }).value(0);
}

QByteArray WithExiftool(const QByteArray& jpeg, const QStringList& args) { return Exiftool(jpeg, { args }).value(0); }

QList<QByteArray> WithEveryExiftoolOrientation(const QByteArray& jpeg)
{
    QList<QStringList> commands;
    for (int orientation = 1; orientation <= 8; ++orientation)
        commands.append(OrientationArgs(orientation));
    return Exiftool(jpeg, commands);
}

// The <= tells exiftool to take the content of the tag from the named file.
QByteArray WithExiftoolProfile(const QByteArray& jpeg, const QString& profilePath)
{
    return Exiftool(jpeg, { { QStringLiteral("-icc_profile<=") + profilePath } }).value(0);
}

QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray CmykJpeg(const QImage& samples, TInkStorage storage, bool ycck, const QByteArray& profile, int quality)
{
    // A test fixture with valid input: libjpeg's own error handling (which ends the program) is
    // enough here.
    jpeg_compress_struct c {};
    jpeg_error_mgr error {};
    // The error manager has to be in place before jpeg_create_compress, which may already report
    // through it.
    c.err = jpeg_std_error(&error);
    jpeg_create_compress(&c);
    // A null buffer of size 0 makes jpeg_mem_dest allocate and enlarge the memory itself; it
    // belongs to this function afterwards.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &buffer, &size);
    c.image_width = static_cast<JDIMENSION>(samples.width());
    c.image_height = static_cast<JDIMENSION>(samples.height());
    c.input_components = 4;
    c.in_color_space = JCS_CMYK;
    // The defaults depend on the input colour space, so that is set first, and they overwrite the
    // choices made below if called later.
    jpeg_set_defaults(&c);
    jpeg_set_colorspace(&c, ycck ? JCS_YCCK : JCS_CMYK);
    jpeg_set_quality(&c, quality, TRUE);
    // YCCK would otherwise halve the resolution of two components. Equal factors keep every
    // sample, so blocks of 8 by 8 pixels stay blocks in the file.
    for (int i = 0; i < c.num_components; ++i)
        c.comp_info[i].h_samp_factor = c.comp_info[i].v_samp_factor = 1;
    // Has to follow jpeg_set_colorspace, which turns the marker on for both CMYK and YCCK.
    c.write_Adobe_marker = storage == isAdobeInverted ? TRUE : FALSE;
    jpeg_start_compress(&c, TRUE);
    // libjpeg accepts the profile only between the start of compression and the first scanline.
    if (!profile.isEmpty())
        jpeg_write_icc_profile(&c, reinterpret_cast<const JOCTET*>(profile.constData()), static_cast<unsigned>(profile.size()));
    std::vector<JSAMPLE> row(static_cast<size_t>(samples.width()) * 4);
    while (c.next_scanline < c.image_height) {
        const uchar* in = samples.constScanLine(static_cast<int>(c.next_scanline));
        // In the Adobe form full ink is stored as 0 and no ink as 255, so the samples are turned
        // over; the plain form stores them as they are.
        for (size_t i = 0; i < row.size(); ++i)
            row[i] = storage == isAdobeInverted ? JSAMPLE(255 - in[i]) : in[i];
        JSAMPROW rows[1] = { row.data() };
        jpeg_write_scanlines(&c, rows, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    // The pointer and size are final only after jpeg_finish_compress. The bytes are copied, so the
    // library's malloc memory can be freed next.
    QByteArray bytes(reinterpret_cast<const char*>(buffer), static_cast<qsizetype>(size));
    std::free(buffer);
    return bytes;
}

QImage InkBlocks(int width, int height)
{
    QImage samples(width, height, QImage::Format_RGBA8888);
    for (int y = 0; y < height; ++y) {
        uchar* row = samples.scanLine(y);
        for (int x = 0; x < width; ++x) {
            // Numbers the 8 by 8 blocks row by row, with the blocks per row rounded up. At width
            // 16, pixel (9, 8) is in block 1 * 2 + 1 = 3, with inks 111, 17, 96 and 87. Each block
            // is one flat colour, which JPEG keeps with little loss.
            const int block = (y / 8) * ((width + 7) / 8) + x / 8;
            row[4 * x] = uchar(block * 37 % 256);          // cyan
            row[4 * x + 1] = uchar(block * 91 % 256);      // magenta
            row[4 * x + 2] = uchar(255 - block * 53 % 256); // yellow
            row[4 * x + 3] = uchar(block * 29 % 200);      // black
        }
    }
    return samples;
}
