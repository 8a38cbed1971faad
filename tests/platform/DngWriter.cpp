// SPDX-License-Identifier: GPL-2.0-or-later
#include "DngWriter.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>
#include <cmath>
#include <map>

namespace {

enum TTiffType : uint16_t { ttByte = 1, ttAscii = 2, ttShort = 3, ttLong = 4, ttRational = 5, ttSRational = 10 };

// One IFD's entries by tag; each value is its bytes as the file holds them.
struct TIfd {
    struct TEntry {
        TTiffType Type;
        uint32_t Count;
        QByteArray Value;
    };
    std::map<uint16_t, TEntry> Entries;
    // Tags whose value is the file offset of data placed after the IFDs (strips, SubIFDs).
    std::map<uint16_t, std::vector<int>> Offsets; // tag -> indices into the blobs

    void Add(uint16_t tag, TTiffType type, uint32_t count, QByteArray value) { Entries[tag] = { type, count, std::move(value) }; }
};

QByteArray U16(uint16_t v)
{
    const char bytes[2] = { char(v & 0xff), char(v >> 8) };
    return QByteArray(bytes, 2);
}
QByteArray U32(uint32_t v) { return U16(uint16_t(v & 0xffff)) + U16(uint16_t(v >> 16)); }

void Short(TIfd& ifd, uint16_t tag, std::vector<uint16_t> values)
{
    QByteArray bytes;
    for (uint16_t v : values)
        bytes += U16(v);
    ifd.Add(tag, ttShort, uint32_t(values.size()), bytes);
}
void Long(TIfd& ifd, uint16_t tag, uint32_t value) { ifd.Add(tag, ttLong, 1, U32(value)); }
void Bytes(TIfd& ifd, uint16_t tag, std::vector<uint8_t> values)
{
    ifd.Add(tag, ttByte, uint32_t(values.size()), QByteArray(reinterpret_cast<const char*>(values.data()), qsizetype(values.size())));
}
void Ascii(TIfd& ifd, uint16_t tag, const QString& text)
{
    QByteArray bytes = text.toLatin1();
    bytes += '\0';
    ifd.Add(tag, ttAscii, uint32_t(bytes.size()), bytes);
}
void Rationals(TIfd& ifd, uint16_t tag, TTiffType type, const std::vector<std::array<int64_t, 2>>& values)
{
    QByteArray bytes;
    for (const auto& v : values)
        bytes += U32(uint32_t(v[0])) + U32(uint32_t(v[1]));
    ifd.Add(tag, type, uint32_t(values.size()), bytes);
}
std::array<int64_t, 2> Fraction(double v) { return { int64_t(std::lround(v * 10000)), 10000 }; }

// The JPEG of a preview or thumbnail in an IFD of its own: new-style JPEG compression,
// YCbCr, reduced resolution.
TIfd JpegIfd(const QByteArray& jpeg)
{
    const QImage image = QImage::fromData(jpeg, "JPEG");
    TIfd ifd;
    Long(ifd, 254, 1); // NewSubfileType: a reduced-resolution copy
    Long(ifd, 256, uint32_t(image.width()));
    Long(ifd, 257, uint32_t(image.height()));
    Short(ifd, 258, { 8, 8, 8 });
    Short(ifd, 259, { 7 });     // Compression: JPEG
    Short(ifd, 262, { 6 });     // PhotometricInterpretation: YCbCr
    Short(ifd, 277, { 3 });     // SamplesPerPixel
    Long(ifd, 278, uint32_t(image.height()));
    Short(ifd, 284, { 1 });     // PlanarConfiguration: chunky
    return ifd;
}

// Lays out a TIFF: the header, then each IFD followed by its values and its data, the IFDs
// linked only through the tags that point at them (SubIFDs, ExifIFD).
class TTiffLayout {
public:
    QByteArray Data = QByteArrayLiteral("II*\0") + U32(8);

    // Writes the IFD at the end; `data` is placed right after it and pointed to by `dataTag`
    // (a strip: StripOffsets with StripByteCounts). Returns the IFD's offset.
    uint32_t Write(TIfd ifd, const QByteArray& data = {}, uint16_t dataTag = 0, uint16_t countTag = 0)
    {
        Align();
        const uint32_t at = uint32_t(Data.size());
        if (dataTag) {
            Long(ifd, dataTag, 0); // patched below
            Long(ifd, countTag, uint32_t(data.size()));
        }
        const uint32_t entriesEnd = at + 2 + uint32_t(ifd.Entries.size()) * 12 + 4;
        QByteArray table = U16(uint16_t(ifd.Entries.size()));
        QByteArray values;
        uint32_t dataOffsetSlot = 0;
        for (auto& [tag, entry] : ifd.Entries) {
            table += U16(tag) + U16(entry.Type) + U32(entry.Count);
            if (tag == dataTag)
                dataOffsetSlot = at + uint32_t(table.size());
            if (entry.Value.size() <= 4) {
                table += entry.Value + QByteArray(4 - entry.Value.size(), '\0');
            } else {
                if (values.size() % 2)
                    values += '\0';
                table += U32(entriesEnd + uint32_t(values.size()));
                values += entry.Value;
            }
        }
        table += U32(0); // no next IFD
        Data += table + values;
        if (dataTag) {
            Align();
            const uint32_t dataAt = uint32_t(Data.size());
            Data += data;
            const QByteArray offset = U32(dataAt);
            Data.replace(qsizetype(dataOffsetSlot), 4, offset);
        }
        return at;
    }

    // Points the 4-byte value of an entry of the IFD at `ifd` to `target` (a pointer tag
    // written with a placeholder).
    void Patch(uint32_t ifd, uint16_t tag, const std::vector<uint32_t>& targets)
    {
        const auto* bytes = reinterpret_cast<const uchar*>(Data.constData());
        const auto u16 = [&](uint32_t at) { return uint16_t(bytes[at] | bytes[at + 1] << 8); };
        const auto u32 = [&](uint32_t at) { return uint32_t(u16(at)) | uint32_t(u16(at + 2)) << 16; };
        const uint16_t count = u16(ifd);
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t entry = ifd + 2 + i * 12;
            if (u16(entry) != tag)
                continue;
            uint32_t slot = entry + 8;
            if (targets.size() > 1)
                slot = u32(entry + 8);
            for (size_t t = 0; t < targets.size(); ++t)
                Data.replace(qsizetype(slot + 4 * t), 4, U32(targets[t]));
            return;
        }
    }

private:
    void Align()
    {
        while (Data.size() % 4)
            Data += '\0';
    }
};

} // namespace

std::vector<uint16_t> GradientSamples(QSize size, uint16_t white)
{
    std::vector<uint16_t> samples(size_t(size.width()) * size_t(size.height()));
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            // The colour of the filter at (x, y) in an RGGB pattern: 0 red, 1 green, 2 blue.
            const int filter = (y % 2) + (x % 2);
            const int band = 3 * x / size.width(); // red, green, blue from left to right
            const double level = 0.1 + 0.8 * y / std::max(1, size.height() - 1);
            const double share = filter == band ? 1.0 : 0.15;
            samples[size_t(y) * size_t(size.width()) + size_t(x)] = uint16_t(std::lround(white * level * share));
        }
    return samples;
}

QByteArray JpegBytes(const QImage& image, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "JPEG");
    writer.setQuality(quality);
    writer.write(image.convertToFormat(QImage::Format_RGB888));
    return bytes;
}

QByteArray CameraJpeg(const QImage& image)
{
    const QByteArray jpeg = JpegBytes(image);
    // APP1: "Exif", two zero bytes, and a little-endian TIFF header with an IFD of no entries.
    const QByteArray tiff = QByteArrayLiteral("II*\0") + U32(8) + U16(0) + U32(0);
    const QByteArray payload = QByteArrayLiteral("Exif\0\0") + tiff;
    const uint16_t length = uint16_t(payload.size() + 2);
    const QByteArray segment = QByteArrayLiteral("\xff\xe1") + QByteArray(1, char(length >> 8)) + QByteArray(1, char(length & 0xff)) + payload;
    return jpeg.left(2) + segment + jpeg.mid(2);
}

QImage QuarterPicture(QSize size)
{
    QImage image(size, QImage::Format_RGB888);
    QPainter painter(&image);
    const int w = size.width() / 2, h = size.height() / 2;
    painter.fillRect(0, 0, w, h, QColor(220, 40, 40));
    painter.fillRect(w, 0, size.width() - w, h, QColor(40, 200, 40));
    painter.fillRect(0, h, w, size.height() - h, QColor(40, 40, 220));
    painter.fillRect(w, h, size.width() - w, size.height() - h, QColor(230, 230, 230));
    return image;
}

QByteArray DngBytes(const TDngFile& file)
{
    const std::vector<uint16_t> samples = file.Samples.empty() ? GradientSamples(file.RawSize, file.WhiteLevel) : file.Samples;
    QByteArray strip;
    strip.reserve(qsizetype(samples.size() * 2));
    for (uint16_t s : samples)
        strip += U16(s);

    TTiffLayout tiff;

    // IFD0: the DNG tags, the camera and the pointers to the SubIFDs and the EXIF IFD. It holds
    // no image of its own beyond the size TIFF readers expect.
    TIfd main;
    Long(main, 254, 1);
    Ascii(main, 271, file.Make);
    Ascii(main, 272, file.Model);
    Short(main, 274, { uint16_t(file.Orientation) });
    Ascii(main, 306, file.DateTaken);
    Bytes(main, 50706, { 1, 4, 0, 0 }); // DNGVersion
    Bytes(main, 50707, { 1, 1, 0, 0 }); // DNGBackwardVersion
    Ascii(main, 50708, file.Make + u' ' + file.Model); // UniqueCameraModel
    std::vector<std::array<int64_t, 2>> matrix;
    for (double v : file.ColorMatrix)
        matrix.push_back(Fraction(v));
    Rationals(main, 50721, ttSRational, matrix); // ColorMatrix1
    Short(main, 50778, { 21 });                   // CalibrationIlluminant1: D65
    Rationals(main, 50728, ttRational, { Fraction(file.AsShotNeutral[0]), Fraction(file.AsShotNeutral[1]), Fraction(file.AsShotNeutral[2]) });
    std::vector<QByteArray> subJpegs;
    if (!file.Preview.isEmpty())
        subJpegs.push_back(file.Preview);
    if (!file.Thumbnail.isEmpty())
        subJpegs.push_back(file.Thumbnail);
    const uint32_t subCount = 1 + uint32_t(subJpegs.size());
    main.Add(330, ttLong, subCount, QByteArray(int(subCount) * 4, '\0')); // SubIFDs, patched
    Long(main, 34665, 0);                                                 // ExifIFD, patched
    const uint32_t mainAt = tiff.Write(main);

    // The raw image: the colour filter array, 16 bits a sample.
    TIfd raw;
    Long(raw, 254, 0);
    Long(raw, 256, uint32_t(file.RawSize.width()));
    Long(raw, 257, uint32_t(file.RawSize.height()));
    Short(raw, 258, { uint16_t(file.BitsPerSample) });
    Short(raw, 259, { 1 });     // uncompressed
    Short(raw, 262, { 32803 }); // PhotometricInterpretation: CFA
    Short(raw, 277, { 1 });
    Long(raw, 278, uint32_t(file.RawSize.height()));
    Short(raw, 284, { 1 });
    Short(raw, 33421, { 2, 2 });          // CFARepeatPatternDim
    Bytes(raw, 33422, { 0, 1, 1, 2 });    // CFAPattern: RGGB
    Short(raw, 50714, { file.BlackLevel }); // BlackLevel
    Short(raw, 50717, { file.WhiteLevel }); // WhiteLevel
    std::vector<uint32_t> subs { tiff.Write(raw, strip, 273, 279) };
    for (const QByteArray& jpeg : subJpegs)
        subs.push_back(tiff.Write(JpegIfd(jpeg), jpeg, 273, 279));

    TIfd exif;
    Rationals(exif, 33434, ttRational, { { file.ExposureTime[0], file.ExposureTime[1] } });
    Rationals(exif, 33437, ttRational, { { file.FNumber[0], file.FNumber[1] } });
    Short(exif, 34855, { file.Iso });
    Ascii(exif, 36867, file.DateTaken);
    Rationals(exif, 37386, ttRational, { { file.FocalLength[0], file.FocalLength[1] } });
    Ascii(exif, 42036, file.Lens);
    const uint32_t exifAt = tiff.Write(exif);

    tiff.Patch(mainAt, 330, subs);
    tiff.Patch(mainAt, 34665, { exifAt });
    return tiff.Data;
}
