// SPDX-License-Identifier: GPL-2.0-or-later
#include "Canvas.h"
#include "PictureDifference.h"
#include "Exceptions.h"
#include "Metafile.h"
#include "Streams.h"
#include "TestSetup.h"

#include <QBuffer>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QtEndian>
#include <functional>
#include <gtest/gtest.h>

namespace {

void Append16(QByteArray& out, int32_t v)
{
    const uint16_t le = qToLittleEndian(uint16_t(v));
    out.append(reinterpret_cast<const char*>(&le), 2);
}

void Append32(QByteArray& out, int64_t v)
{
    const uint32_t le = qToLittleEndian(uint32_t(v));
    out.append(reinterpret_cast<const char*>(&le), 4);
}

// Builds an EMF of 96 x 96 reference pixels at 96 dpi: frame and device agree, so a picture drawn
// into a 96 x 96 image shows logical unit (x, y) at pixel (x, y).
class TEmfWriter {
public:
    // One record: the type, its 32-bit fields, then any raw bytes; the size is filled in.
    TEmfWriter& Add(uint32_t type, std::initializer_list<int64_t> fields, const QByteArray& tail = {})
    {
        QByteArray body;
        for (int64_t f : fields)
            Append32(body, f);
        body += tail;
        while (body.size() % 4)
            body.append('\0');
        Append32(FRecords, type);
        Append32(FRecords, 8 + body.size());
        FRecords += body;
        ++FCount;
        return *this;
    }

    QByteArray Finish(int32_t frameRight = 2540, int32_t frameBottom = 2540, int32_t boundsRight = 95,
        int32_t boundsBottom = 95) const
    {
        QByteArray records = FRecords;
        Append32(records, 14); // EMR_EOF
        Append32(records, 20); // size
        Append32(records, 0);  // nPalEntries
        Append32(records, 16); // offPalEntries
        Append32(records, 20); // nSizeLast
        QByteArray out;
        Append32(out, 1);   // EMR_HEADER
        Append32(out, 108); // size
        for (int32_t v : { 0, 0, boundsRight, boundsBottom }) // rclBounds, reference pixels
            Append32(out, v);
        for (int32_t v : { 0, 0, frameRight, frameBottom }) // rclFrame, 0.01 mm
            Append32(out, v);
        Append32(out, 0x464D4520);                // dSignature " EMF"
        Append32(out, 0x10000);                   // nVersion
        Append32(out, 108 + records.size());      // nBytes
        Append32(out, FCount + 2);                // nRecords
        Append16(out, 16);                        // nHandles
        Append16(out, 0);                         // sReserved
        Append32(out, 0);                         // nDescription
        Append32(out, 0);                         // offDescription
        Append32(out, 0);                         // nPalEntries
        Append32(out, 960), Append32(out, 960);   // szlDevice: 960 pixels ...
        Append32(out, 254), Append32(out, 254);   // szlMillimeters: ... in 254 mm, 96 dpi
        Append32(out, 0);                         // cbPixelFormat
        Append32(out, 0);                         // offPixelFormat
        Append32(out, 0);                         // bOpenGL
        Append32(out, 254000), Append32(out, 254000); // szlMicrometers
        return out + records;
    }

private:
    QByteArray FRecords;
    int FCount = 0;
};

// Builds a placeable WMF whose bounding box is 0..96 at 96 units per inch (or a plain one).
class TWmfWriter {
public:
    // One record: the function number and its 16-bit parameters; the size is filled in.
    TWmfWriter& Add(uint16_t function, std::initializer_list<int32_t> params, const QByteArray& tail = {})
    {
        QByteArray body;
        for (int32_t p : params)
            Append16(body, p);
        body += tail;
        if (body.size() % 2)
            body.append('\0');
        Append32(FRecords, 3 + body.size() / 2);
        Append16(FRecords, function);
        FRecords += body;
        return *this;
    }

    QByteArray Finish(bool placeable = true, int16_t right = 96, int16_t bottom = 96, uint16_t inch = 96) const
    {
        QByteArray records = FRecords;
        Append32(records, 3); // EOF: three words, function 0
        Append16(records, 0);
        QByteArray out;
        if (placeable) {
            Append32(out, 0x9AC6CDD7); // key
            Append16(out, 0);          // handle
            for (int16_t v : { int16_t(0), int16_t(0), right, bottom }) // bounding box
                Append16(out, v);
            Append16(out, inch);       // units per inch
            Append32(out, 0);          // reserved
            uint16_t checksum = 0;     // XOR of the ten words before it
            for (int i = 0; i < 20; i += 2)
                checksum ^= uint16_t(uint8_t(out[i]) | (uint8_t(out[i + 1]) << 8));
            Append16(out, checksum);
        }
        Append16(out, 1);                         // type: on disk
        Append16(out, 9);                         // header size in words
        Append16(out, 0x0300);                    // version
        Append32(out, (18 + records.size()) / 2); // file size in words
        Append16(out, 8);                         // number of objects
        Append32(out, 64);                        // largest record in words
        Append16(out, 0);                         // unused
        return out + records;
    }

private:
    QByteArray FRecords;
};

// A 2 x 2 DIB, 24 bits, bottom-up: top row red, green; bottom row blue, white.
QByteArray TwoByTwoDib()
{
    QByteArray dib;
    for (int64_t v : { 40, 2, 2 }) // biSize, biWidth, biHeight (positive: bottom-up)
        Append32(dib, v);
    Append16(dib, 1);  // biPlanes
    Append16(dib, 24); // biBitCount
    for (int64_t v : { 0, 16, 0, 0, 0, 0 }) // compression, image size, resolution, colours
        Append32(dib, v);
    const char bottom[] = { '\xFF', 0, 0, '\xFF', '\xFF', '\xFF', 0, 0 }; // blue, white, padding
    const char top[] = { 0, 0, '\xFF', 0, '\xFF', 0, 0, 0 };               // red, green, padding
    dib.append(bottom, 8).append(top, 8);
    return dib;
}

QImage Draw(TMetafile& metafile, int width = 96, int height = 96)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    TCanvas canvas(painter);
    metafile.DrawInto(canvas, Rect(0, 0, width, height));
    return image;
}

void Load(TMetafile& metafile, const QByteArray& bytes)
{
    TMemoryStream stream;
    stream.WriteBuffer(bytes.constData(), bytes.size());
    stream.SetPosition(0);
    metafile.ReadFromStream(stream);
}

void LoadFile(TMetafile& metafile, const QString& path)
{
    TFileStream stream(path, fmOpenRead);
    metafile.ReadFromStream(stream);
}

struct TPixel {
    QPoint At;
    QRgb Color;
};

struct TDrawCase {
    const char* Name;
    std::function<QByteArray()> Build;
    std::vector<TPixel> Expect;
};

constexpr QRgb White = 0xFFFFFFFF, Red = 0xFFFF0000, Green = 0xFF00FF00, Blue = 0xFF0000FF, Black = 0xFF000000;

// EMF record types and stock objects used below.
enum : uint32_t {
    EMR_POLYGON16 = 86, EMR_POLYPOLYGON16 = 91, EMR_POLYLINE = 4, EMR_SETWINDOWEXTEX = 9, EMR_SETVIEWPORTEXTEX = 11,
    EMR_SETMAPMODE = 17, EMR_SETPOLYFILLMODE = 19, EMR_MOVETOEX = 27, EMR_INTERSECTCLIPRECT = 30, EMR_SAVEDC = 33,
    EMR_RESTOREDC = 34, EMR_SETWORLDTRANSFORM = 35, EMR_SELECTOBJECT = 37, EMR_CREATEPEN = 38,
    EMR_CREATEBRUSHINDIRECT = 39, EMR_ELLIPSE = 42, EMR_RECTANGLE = 43, EMR_PIE = 47, EMR_LINETO = 54,
    EMR_BEGINPATH = 59, EMR_ENDPATH = 60, EMR_CLOSEFIGURE = 61, EMR_FILLPATH = 62, EMR_STRETCHDIBITS = 81,
    EMR_EXTTEXTOUTW = 84, NULL_PEN = 0x80000008,
};

// Selects a solid brush of the colour (0x00bbggrr) into slot 1 and the null pen.
TEmfWriter& SolidBrush(TEmfWriter& w, uint32_t colorRef)
{
    return w.Add(EMR_CREATEBRUSHINDIRECT, { 1, 0 /* BS_SOLID */, colorRef, 0 })
        .Add(EMR_SELECTOBJECT, { 1 })
        .Add(EMR_SELECTOBJECT, { NULL_PEN });
}

QByteArray FloatBits(std::initializer_list<float> values)
{
    QByteArray out;
    for (float f : values)
        out.append(reinterpret_cast<const char*>(&f), 4);
    return out;
}

const std::vector<TDrawCase>& EmfCases()
{
    static const std::vector<TDrawCase> cases = {
        { "line with a wide pen",
            [] {
                TEmfWriter w;
                w.Add(EMR_CREATEPEN, { 1, 0 /* PS_SOLID */, 9, 0 /* width 9 */, 0x0000FF /* red */ })
                    .Add(EMR_SELECTOBJECT, { 1 })
                    .Add(EMR_MOVETOEX, { 10, 48 })
                    .Add(EMR_LINETO, { 86, 48 });
                return w.Finish();
            },
            { { { 48, 48 }, Red }, { { 48, 20 }, White }, { { 2, 48 }, White } } },
        { "polygon with 16-bit points",
            [] {
                TEmfWriter w;
                QByteArray points;
                for (int v : { 10, 10, 86, 10, 48, 86 })
                    Append16(points, v);
                SolidBrush(w, 0xFF0000 /* blue */).Add(EMR_POLYGON16, { 0, 0, 96, 96, 3 }, points);
                return w.Finish();
            },
            { { { 48, 30 }, Blue }, { { 15, 80 }, White } } },
        { "poly-polygon leaves the inner square open under alternate fill",
            [] {
                TEmfWriter w;
                QByteArray data;
                Append32(data, 4), Append32(data, 4); // points per polygon
                for (int v : { 8, 8, 88, 8, 88, 88, 8, 88, 32, 32, 64, 32, 64, 64, 32, 64 })
                    Append16(data, v);
                SolidBrush(w, 0x00FF00 /* green */)
                    .Add(EMR_SETPOLYFILLMODE, { 1 /* ALTERNATE */ })
                    .Add(EMR_POLYPOLYGON16, { 0, 0, 96, 96, 2, 8 }, data);
                return w.Finish();
            },
            { { { 16, 48 }, Green }, { { 48, 48 }, White } } },
        { "ellipse fills its middle, not its corners",
            [] {
                TEmfWriter w;
                SolidBrush(w, 0x0000FF).Add(EMR_ELLIPSE, { 0, 0, 96, 96 });
                return w.Finish();
            },
            { { { 48, 48 }, Red }, { { 4, 4 }, White }, { { 91, 91 }, White } } },
        { "pie from 3 o'clock to 12 o'clock counter-clockwise",
            [] {
                TEmfWriter w;
                SolidBrush(w, 0x0000FF).Add(EMR_PIE, { 0, 0, 96, 96, /* start */ 96, 48, /* end */ 48, 0 });
                return w.Finish();
            },
            { { { 70, 26 }, Red }, { { 26, 70 }, White }, { { 26, 26 }, White } } },
        { "path filled after begin, lines, close, end",
            [] {
                TEmfWriter w;
                SolidBrush(w, 0xFF0000)
                    .Add(EMR_BEGINPATH, {})
                    .Add(EMR_MOVETOEX, { 10, 10 })
                    .Add(EMR_LINETO, { 86, 10 })
                    .Add(EMR_LINETO, { 86, 86 })
                    .Add(EMR_CLOSEFIGURE, {})
                    .Add(EMR_ENDPATH, {})
                    .Add(EMR_FILLPATH, { 0, 0, 96, 96 });
                return w.Finish();
            },
            { { { 70, 30 }, Blue }, { { 30, 70 }, White } } },
        { "clip rectangle limits the fill",
            [] {
                TEmfWriter w;
                SolidBrush(w, 0x0000FF).Add(EMR_INTERSECTCLIPRECT, { 0, 0, 48, 96 }).Add(EMR_RECTANGLE, { 0, 0, 96, 96 });
                return w.Finish();
            },
            { { { 20, 48 }, Red }, { { 76, 48 }, White } } },
        { "restoring the saved state lifts the clip",
            [] {
                TEmfWriter w;
                SolidBrush(w, 0x0000FF)
                    .Add(EMR_SAVEDC, {})
                    .Add(EMR_INTERSECTCLIPRECT, { 0, 0, 10, 10 })
                    .Add(EMR_RESTOREDC, { -1 })
                    .Add(EMR_RECTANGLE, { 0, 0, 96, 96 });
                return w.Finish();
            },
            { { { 76, 76 }, Red } } },
        { "world transform scales the drawing",
            [] {
                TEmfWriter w;
                SolidBrush(w, 0x0000FF)
                    .Add(EMR_SETWORLDTRANSFORM, {}, FloatBits({ 2, 0, 0, 2, 0, 0 }))
                    .Add(EMR_RECTANGLE, { 0, 0, 24, 24 });
                return w.Finish();
            },
            { { { 40, 40 }, Red }, { { 60, 60 }, White } } },
        { "anisotropic mapping maps the window onto the viewport",
            [] {
                TEmfWriter w;
                SolidBrush(w, 0x0000FF)
                    .Add(EMR_SETMAPMODE, { 8 /* MM_ANISOTROPIC */ })
                    .Add(EMR_SETWINDOWEXTEX, { 1000, 1000 })
                    .Add(EMR_SETVIEWPORTEXTEX, { 96, 96 })
                    .Add(EMR_RECTANGLE, { 500, 500, 1000, 1000 });
                return w.Finish();
            },
            { { { 72, 72 }, Red }, { { 24, 24 }, White } } },
        { "bottom-up DIB stretched over the picture",
            [] {
                TEmfWriter w;
                // rclBounds, Dest, Src, cSrc, offBmi, cbBmi, offBits, cbBits, usage, rop, cDest.
                w.Add(EMR_STRETCHDIBITS,
                    { 0, 0, 96, 96, 0, 0, 0, 0, 2, 2, 80, 40, 120, 16, 0, 0x00CC0020, 96, 96 }, TwoByTwoDib());
                return w.Finish();
            },
            { { { 20, 20 }, Red }, { { 76, 20 }, Green }, { { 20, 76 }, Blue }, { { 76, 76 }, White } } },
    };
    return cases;
}

// WMF function numbers used below.
enum : uint16_t {
    META_SETWINDOWORG = 0x020B, META_SETWINDOWEXT = 0x020C, META_LINETO = 0x0213, META_MOVETO = 0x0214,
    META_RECTANGLE = 0x041B, META_ELLIPSE = 0x0418, META_POLYGON = 0x0324, META_SELECTOBJECT = 0x012D,
    META_CREATEPENINDIRECT = 0x02FA, META_CREATEBRUSHINDIRECT = 0x02FC, META_CREATEREGION = 0x06FF,
    META_SELECTCLIPREGION = 0x012C, META_DIBSTRETCHBLT = 0x0B41, META_SAVEDC = 0x001E, META_RESTOREDC = 0x0127,
    META_INTERSECTCLIPRECT = 0x0416, META_STRETCHBLT = 0x0B23, META_SETTEXTCOLOR = 0x0209, META_SETBKCOLOR = 0x0201,
    META_SETROP2 = 0x0104, META_PATBLT = 0x061D, META_BITBLT = 0x0922,
};

// Creates a solid brush of the colour (0x00bbggrr) and a null pen in slots 0 and 1 and selects them.
TWmfWriter& WmfSolidBrush(TWmfWriter& w, uint32_t colorRef)
{
    return w.Add(META_CREATEBRUSHINDIRECT, { 0 /* BS_SOLID */, int32_t(colorRef & 0xFFFF), int32_t(colorRef >> 16), 0 })
        .Add(META_SELECTOBJECT, { 0 })
        .Add(META_CREATEPENINDIRECT, { 5 /* PS_NULL */, 0, 0, 0, 0 })
        .Add(META_SELECTOBJECT, { 1 });
}

const std::vector<TDrawCase>& WmfCases()
{
    static const std::vector<TDrawCase> cases = {
        { "line with a wide pen",
            [] {
                TWmfWriter w;
                w.Add(META_CREATEPENINDIRECT, { 0 /* PS_SOLID */, 9, 0 /* width */, 0x00FF /* red */, 0 })
                    .Add(META_SELECTOBJECT, { 0 })
                    .Add(META_MOVETO, { 48, 10 }) // y, x
                    .Add(META_LINETO, { 48, 86 });
                return w.Finish();
            },
            { { { 48, 48 }, Red }, { { 48, 20 }, White } } },
        { "polygon",
            [] {
                TWmfWriter w;
                WmfSolidBrush(w, 0xFF0000).Add(META_POLYGON, { 3, 10, 10, 86, 10, 48, 86 });
                return w.Finish();
            },
            { { { 48, 30 }, Blue }, { { 15, 80 }, White } } },
        { "rectangle and ellipse",
            [] {
                TWmfWriter w;
                WmfSolidBrush(w, 0x00FF00)
                    .Add(META_RECTANGLE, { 40, 96, 0, 0 }) // bottom, right, top, left
                    .Add(META_ELLIPSE, { 96, 96, 50, 0 });
                return w.Finish();
            },
            { { { 20, 20 }, Green }, { { 48, 73 }, Green }, { { 2, 94 }, White } } },
        { "window maps logical units onto the bounding box",
            [] {
                TWmfWriter w;
                WmfSolidBrush(w, 0x0000FF)
                    .Add(META_SETWINDOWORG, { 0, 0 })
                    .Add(META_SETWINDOWEXT, { 2000, 2000 })
                    .Add(META_RECTANGLE, { 2000, 2000, 1000, 1000 });
                return w.Finish();
            },
            { { { 72, 72 }, Red }, { { 24, 24 }, White } } },
        { "region object selected as the clip",
            [] {
                TWmfWriter w;
                // Region: next, type 6, count, size, one scan, max, bounds; the scan (count 2,
                // top 0, bottom 96, left 0, right 48, count 2).
                WmfSolidBrush(w, 0x0000FF)
                    .Add(META_CREATEREGION, { 0, 6, 0, 0, 32, 1, 2, 0, 0, 48, 96, 2, 0, 96, 0, 48, 2 })
                    .Add(META_SELECTCLIPREGION, { 2 })
                    .Add(META_RECTANGLE, { 96, 96, 0, 0 });
                return w.Finish();
            },
            { { { 20, 48 }, Red }, { { 76, 48 }, White } } },
        { "restoring the saved state lifts the clip",
            [] {
                TWmfWriter w;
                WmfSolidBrush(w, 0x0000FF)
                    .Add(META_SAVEDC, {})
                    .Add(META_INTERSECTCLIPRECT, { 10, 10, 0, 0 })
                    .Add(META_RESTOREDC, { -1 })
                    .Add(META_RECTANGLE, { 96, 96, 0, 0 });
                return w.Finish();
            },
            { { { 76, 76 }, Red } } },
        { "bottom-up DIB stretched over the picture",
            [] {
                TWmfWriter w;
                // rop (2 words), source height, width, y, x, destination height, width, y, x.
                w.Add(META_DIBSTRETCHBLT, { 0x0020, 0x00CC, 2, 2, 0, 0, 96, 96, 0, 0 }, TwoByTwoDib());
                return w.Finish();
            },
            { { { 20, 20 }, Red }, { { 76, 20 }, Green }, { { 20, 76 }, Blue }, { { 76, 76 }, White } } },
        { "24-bit device bitmap stretched over the picture",
            [] {
                TWmfWriter w;
                // Rows top-down, blue, green, red a pixel: red, green; blue, white.
                const QByteArray bits("\x00\x00\xFF\x00\xFF\x00" "\xFF\x00\x00\xFF\xFF\xFF", 12);
                // rop, source height, width, y, x, destination height, width, y, x; Bitmap16: type,
                // width, height, bytes a row, one plane and 24 bits a pixel.
                w.Add(META_STRETCHBLT, { 0x0020, 0x00CC, 2, 2, 0, 0, 96, 96, 0, 0, 0, 2, 2, 6, 0x1801 }, bits);
                return w.Finish();
            },
            { { { 20, 20 }, Red }, { { 76, 20 }, Green }, { { 20, 76 }, Blue }, { { 76, 76 }, White } } },
        { "monochrome device bitmap whose rows outrun the record",
            [] {
                // The bits are sized for rows padded to 16 bits, as the format sizes them, but laid
                // out 4 bytes a row as WidthBytes says: the first row is there, the second is not.
                // Clear bits take the text colour, set bits the background colour.
                TWmfWriter w;
                w.Add(META_SETTEXTCOLOR, { 0x00FF, 0 })
                    .Add(META_SETBKCOLOR, { 0, 0x00FF })
                    .Add(META_STRETCHBLT, { 0x0020, 0x00CC, 2, 2, 0, 0, 96, 96, 0, 0, 0, 2, 2, 4, 0x0101 },
                        QByteArray("\x40\x00\x00\x00", 4));
                WmfSolidBrush(w, 0x00FF00).Add(META_RECTANGLE, { 96, 20, 80, 0 });
                return w.Finish();
            },
            { { { 20, 20 }, Red }, { { 76, 20 }, Blue }, { { 76, 76 }, White }, { { 10, 88 }, Green } } },
    };
    return cases;
}

void CheckCases(const std::vector<TDrawCase>& cases)
{
    for (const TDrawCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TMetafile metafile;
        ASSERT_NO_THROW(Load(metafile, c.Build()));
        EXPECT_EQ(metafile.Width(), 96);
        EXPECT_EQ(metafile.Height(), 96);
        const QImage image = Draw(metafile);
        for (const TPixel& p : c.Expect)
            EXPECT_EQ(image.pixel(p.At), p.Color) << "at " << p.At.x() << "," << p.At.y();
    }
}

int CountPixels(const QImage& image, const QRect& area, QRgb color)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += image.pixel(x, y) == color;
    return n;
}

} // namespace

TEST(Metafile, EnhancedRecordFamiliesDrawWhereTheyShould) { CheckCases(EmfCases()); }

TEST(Metafile, WindowsRecordFamiliesDrawWhereTheyShould) { CheckCases(WmfCases()); }

TEST(Metafile, TextIsDrawnInTheTextColourAtItsReferencePoint)
{
    // EMF: ExtTextOutW of "HHHH" at (10, 30), top-left aligned, in a 40-unit font; WMF: TextOut.
    TEmfWriter emf;
    QByteArray logfont;
    for (int64_t v : { -40, 0, 0, 0, 700 }) // height (character), width, escapement, orientation, weight
        Append32(logfont, v);
    logfont.append(QByteArray(8, '\0'));    // italic .. pitch and family
    logfont.append(QByteArray(64, '\0'));   // face name: the default font
    QByteArray text;
    for (char c : QByteArray("HHHH"))
        Append16(text, c);
    emf.Add(82 /* EXTCREATEFONTINDIRECTW */, { 1 }, logfont)
        .Add(EMR_SELECTOBJECT, { 1 })
        .Add(24 /* SETTEXTCOLOR */, { 0x0000FF })
        .Add(18 /* SETBKMODE */, { 1 /* TRANSPARENT */ })
        // rclBounds, graphics mode, scales; EMRTEXT: reference, count, offString, options, rect, offDx.
        .Add(EMR_EXTTEXTOUTW, { 0, 0, 96, 96, 1, 0, 0, 10, 30, 4, 76, 0, 0, 0, 0, 0, 0 }, text);

    TWmfWriter wmf;
    wmf.Add(0x02FB /* CREATEFONTINDIRECT */, { -40, 0, 0, 0, 700, 0, 0, 0, 0 }, QByteArray(2, '\0')) // no face name
        .Add(META_SELECTOBJECT, { 0 })
        .Add(0x0209 /* SETTEXTCOLOR */, { 0x00FF, 0 })
        .Add(0x0102 /* SETBKMODE */, { 1 })
        .Add(0x0521 /* TEXTOUT */, { 4 }, QByteArray("HHHH") + QByteArray("\x1e\x00\x0a\x00", 4)); // y 30, x 10

    for (const QByteArray& bytes : { emf.Finish(), wmf.Finish() }) {
        TMetafile metafile;
        Load(metafile, bytes);
        const QImage image = Draw(metafile);
        EXPECT_GT(CountPixels(image, QRect(10, 30, 80, 40), Red), 40);
        EXPECT_EQ(CountPixels(image, QRect(0, 0, 96, 25), Red), 0) << "nothing above the top of the text";
        EXPECT_EQ(CountPixels(image, QRect(0, 0, 8, 96), Red), 0) << "nothing left of the reference point";
    }
}

// A font wider than the widest stretch is drawn at the widest stretch. The width of 1644167424
// logical units asks for about 10^10 per cent; here an H centred on the picture, so stretched,
// lays its crossbar across the whole width (at the narrowest stretch it would vanish).
TEST(Metafile, FontWiderThanTheWidestStretchIsDrawnAtTheWidestStretch)
{
    constexpr int32_t HugeWidth = 1644167424; // 00 01 00 62
    TEmfWriter emf;
    QByteArray logfont;
    for (int64_t v : { -40, HugeWidth, 0, 0, 400 }) // height, width, escapement, orientation, weight
        Append32(logfont, v);
    logfont.append(QByteArray(8, '\0'));    // italic .. pitch and family
    logfont.append(QByteArray(64, '\0'));   // face name: the default font
    QByteArray text;
    Append16(text, 'H');
    emf.Add(82 /* EXTCREATEFONTINDIRECTW */, { 1 }, logfont)
        .Add(EMR_SELECTOBJECT, { 1 })
        .Add(24 /* SETTEXTCOLOR */, { 0x0000FF })
        .Add(18 /* SETBKMODE */, { 1 /* TRANSPARENT */ })
        .Add(22 /* SETTEXTALIGN */, { 6 | 24 /* TA_CENTER | TA_BASELINE */ })
        // rclBounds, graphics mode, scales; EMRTEXT: reference, count, offString, options, rect, offDx.
        .Add(EMR_EXTTEXTOUTW, { 0, 0, 96, 96, 1, 0, 0, 48, 60, 1, 76, 0, 0, 0, 0, 0, 0 }, text);
    TMetafile metafile;
    Load(metafile, emf.Finish());
    const QImage image = Draw(metafile);
    EXPECT_GT(CountPixels(image, QRect(0, 0, 10, 96), Red), 0) << "the crossbar reaches the left edge";
    EXPECT_GT(CountPixels(image, QRect(86, 0, 10, 96), Red), 0) << "and the right edge";

    // The same width in two fonts of a real file.
    const QString root = SharedFolder(QStringLiteral("testdata/metafiles"));
    if (root.isEmpty())
        GTEST_SKIP() << "no shared metafile corpus";
    QFile in(root + "/libemf2svg/emf/test-184.emf");
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QByteArray bytes = in.readAll();
    for (qsizetype at : { 816, 1448 }) // lfWidth of its two EXTCREATEFONTINDIRECTW records
        qToLittleEndian<qint32>(HugeWidth, bytes.data() + at);
    TMetafile real;
    Load(real, bytes);
    Draw(real);
}

// A plain WMF that sets no window: a red rectangle from (100, 50) to (300, 250), without a pen.
QByteArray PlainWmfOfOneRectangle()
{
    TWmfWriter w;
    WmfSolidBrush(w, 0x0000FF).Add(META_RECTANGLE, { 250, 300, 50, 100 }); // bottom, right, top, left
    return w.Finish(false);
}

// ExtTextOut with ETO_GLYPH_INDEX: "HH" as glyph indexes of the font the record names draws as
// the characters do. When that font is here the indexes are its own; when it is not, indexes of
// the standard glyph order that Windows fonts follow (H is 43) are read back into characters,
// and indexes past that order draw nothing.
TEST(Metafile, GlyphIndexTextDrawsTheGlyphsItNames)
{
    auto textRecord = [](const QString& face, const QList<quint32>& codes, uint32_t options) {
        TEmfWriter emf;
        QByteArray logfont;
        for (int64_t v : { -40, 0, 0, 0, 400 }) // height, width, escapement, orientation, weight
            Append32(logfont, v);
        logfont.append(QByteArray(8, '\0'));    // italic .. pitch and family
        QByteArray name(64, '\0');
        for (qsizetype i = 0; i < face.size(); ++i)
            name[2 * i] = char(face[i].unicode());
        logfont.append(name);
        QByteArray text, dx;
        for (quint32 code : codes) {
            Append16(text, int32_t(code));
            Append32(dx, 30);
        }
        while (text.size() % 4)
            text.append('\0');
        const int64_t offDx = 76 + text.size();
        emf.Add(82 /* EXTCREATEFONTINDIRECTW */, { 1 }, logfont)
            .Add(EMR_SELECTOBJECT, { 1 })
            .Add(24 /* SETTEXTCOLOR */, { 0x0000FF })
            .Add(18 /* SETBKMODE */, { 1 /* TRANSPARENT */ })
            // rclBounds, graphics mode, scales; EMRTEXT: reference, count, offString, options, rect, offDx.
            .Add(EMR_EXTTEXTOUTW, { 0, 0, 96, 96, 1, 0, 0, 10, 30, codes.size(), 76, options, 0, 0, 0, 0, offDx },
                text + dx);
        TMetafile metafile;
        Load(metafile, emf.Finish());
        return Draw(metafile);
    };
    constexpr uint32_t GlyphIndex = 0x10;
    const QString present = QStringLiteral("DejaVu Sans"), absent = QStringLiteral("Zarvenko Absent Sans");
    QFont dejaVu(present);
    dejaVu.setPixelSize(40);
    const QList<quint32> dejaVuH = QRawFont::fromFont(dejaVu).glyphIndexesForString(QStringLiteral("HH"));
    ASSERT_EQ(dejaVuH.size(), 2);
    const QImage characters = textRecord(present, { 'H', 'H' }, 0);
    ASSERT_GT(CountPixels(characters, characters.rect(), Red), 100);

    const QImage named = textRecord(present, dejaVuH, GlyphIndex);
    int differ = 0;
    for (int y = 0; y < characters.height(); ++y)
        for (int x = 0; x < characters.width(); ++x)
            differ += named.pixel(x, y) != characters.pixel(x, y);
    EXPECT_LT(differ, 20) << "the font's own glyphs, where the characters put them";

    EXPECT_EQ(textRecord(absent, { 43, 43 }, GlyphIndex), textRecord(absent, { 'H', 'H' }, 0));
    const QImage unknown = textRecord(absent, { 300, 301 }, GlyphIndex);
    EXPECT_EQ(CountPixels(unknown, unknown.rect(), White), unknown.width() * unknown.height());
}

TEST(Metafile, NaturalSizeFollowsTheHeader)
{
    struct TCase {
        const char* Name;
        QByteArray Bytes;
        int Width, Height;
    };
    TWmfWriter windowExt;
    windowExt.Add(META_SETWINDOWORG, { 0, 0 }).Add(META_SETWINDOWEXT, { 200, 300 }); // y, x
    const TCase cases[] = {
        { "EMF frame in 0.01 mm at 96 dpi", TEmfWriter().Finish(5080, 2540), 192, 96 },
        { "EMF with an empty frame takes its bounds", TEmfWriter().Finish(0, 0, 199, 49), 200, 50 },
        { "placeable WMF box in its units per inch", TWmfWriter().Finish(true, 1440, 720, 1440), 96, 48 },
        { "plain WMF takes its window extent", windowExt.Finish(false), 300, 200 },
        { "plain WMF with no window gets the default", TWmfWriter().Finish(false), 1000, 1000 },
        { "plain WMF with no window extent takes the bounds of what it draws", PlainWmfOfOneRectangle(), 200, 200 },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TMetafile metafile;
        ASSERT_NO_THROW(Load(metafile, c.Bytes));
        EXPECT_EQ(metafile.Width(), c.Width);
        EXPECT_EQ(metafile.Height(), c.Height);
    }
}

// A plain WMF that sets no window extent is the size of what it draws, and its picture shows that.
TEST(Metafile, PlainWmfWithoutAWindowIsFramedByWhatItDraws)
{
    TMetafile rectangle;
    Load(rectangle, PlainWmfOfOneRectangle());
    const QImage image = Draw(rectangle);
    for (const QPoint corner : { QPoint(2, 2), QPoint(93, 2), QPoint(2, 93), QPoint(93, 93) })
        EXPECT_EQ(image.pixel(corner), Red) << corner.x() << "," << corner.y();

    const QString root = SharedFolder(QStringLiteral("testdata/metafiles"));
    if (root.isEmpty())
        GTEST_SKIP() << "no shared metafile corpus";
    // The box around every pixel of the picture that is not the white of the canvas reaches
    // near all four sides.
    for (const QString& name : { QStringLiteral("text.wmf"), QStringLiteral("bitblt.wmf") }) {
        TMetafile metafile;
        LoadFile(metafile, root + "/libwmf/" + name);
        const QImage drawn = Draw(metafile, metafile.Width(), metafile.Height());
        QRect ink;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                if (drawn.pixel(x, y) != White)
                    ink |= QRect(x, y, 1, 1);
        EXPECT_GE(ink.width(), drawn.width() * 9 / 10) << name.toStdString();
        EXPECT_GE(ink.height(), drawn.height() * 9 / 10) << name.toStdString();
    }
}

// BitBlt and MaskBlt do not scale: their source rectangle is the destination's size in logical
// units, which xformSrc takes into the bitmap's pixels. With the identity a 2 x 2 bitmap covers
// 2 x 2 units of a 96-unit box; scaled by 1/48 it fills the box.
TEST(Metafile, BitBltCopiesTheDestinationsSizeFromTheBitmapThroughTheSourceTransform)
{
    auto fields = [](std::initializer_list<int64_t> values) {
        QByteArray out;
        for (int64_t v : values)
            Append32(out, v);
        return out;
    };
    // rclBounds, destination, its size, raster operation, source, then xformSrc.
    auto blt = [&](float scale) {
        return fields({ 0, 0, 96, 96, 0, 0, 96, 96, 0x00CC0020, 0, 0 }) + FloatBits({ scale, 0, 0, scale, 0, 0 });
    };
    // Background colour and usage, then offBmiSrc, cbBmiSrc, offBitsSrc, cbBitsSrc.
    auto source = [&](int64_t offBmi) { return fields({ 0, 0, offBmi, 40, offBmi + 40, 16 }); };
    const QByteArray bitBlt = blt(1) + source(100) + TwoByTwoDib();
    const QByteArray stretched = blt(1.0f / 48) + source(100) + TwoByTwoDib();
    // MaskBlt: the mask's place and its bitmap fields (none) follow the source's.
    const QByteArray maskBlt = blt(1.0f / 48) + source(128) + fields({ 0, 0, 0, 0, 0, 0, 0 }) + TwoByTwoDib();
    const struct {
        const char* Name;
        uint32_t Type;
        QByteArray Body;
        std::vector<TPixel> Expect;
    } cases[] = {
        { "BitBlt, identity", 76, bitBlt,
            { { { 0, 0 }, Red }, { { 1, 0 }, Green }, { { 0, 1 }, Blue }, { { 1, 1 }, White }, { { 20, 20 }, White },
                { { 76, 76 }, White } } },
        { "BitBlt, scaled by xformSrc", 76, stretched,
            { { { 20, 20 }, Red }, { { 76, 20 }, Green }, { { 20, 76 }, Blue }, { { 76, 76 }, White } } },
        { "MaskBlt, scaled by xformSrc", 78, maskBlt,
            { { { 20, 20 }, Red }, { { 76, 20 }, Green }, { { 20, 76 }, Blue }, { { 76, 76 }, White } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TEmfWriter w;
        w.Add(c.Type, {}, c.Body);
        TMetafile metafile;
        ASSERT_NO_THROW(Load(metafile, w.Finish()));
        const QImage image = Draw(metafile);
        for (const TPixel& p : c.Expect)
            EXPECT_EQ(image.pixel(p.At), p.Color) << "at " << p.At.x() << "," << p.At.y();
    }
}

// A PNG whose pixels are whole but whose end chunk is damaged (a stray byte before IEND, as in
// libUEMF's reference EMFs) draws in full; one cut inside its pixels draws nothing. Neither, nor
// a record of a type libUEMF has no check for, prints anything on the terminal.
TEST(Metafile, EmbeddedPngsDrawWhatTheyHoldAndTheLibrariesStayQuiet)
{
    QImage picture(2, 2, QImage::Format_RGB32); // the picture of TwoByTwoDib
    picture.setPixel(0, 0, Red);
    picture.setPixel(1, 0, Green);
    picture.setPixel(0, 1, Blue);
    picture.setPixel(1, 1, White);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(picture.save(&buffer, "PNG"));
    auto stretchPng = [](const QByteArray& bytes) {
        QByteArray header;
        for (int64_t v : { 40, 2, -2 }) // biSize, biWidth, biHeight (top-down)
            Append32(header, v);
        Append16(header, 1); // biPlanes
        Append16(header, 0); // biBitCount: given by the PNG
        Append32(header, 5);            // biCompression: BI_PNG
        Append32(header, bytes.size()); // biSizeImage
        for (int i = 0; i < 4; ++i)
            Append32(header, 0);        // resolution, colours
        TEmfWriter w;
        // rclBounds, Dest, Src, cSrc, offBmi, cbBmi, offBits, cbBits, usage, rop, cDest.
        w.Add(EMR_STRETCHDIBITS,
            { 0, 0, 96, 96, 0, 0, 0, 0, 2, 2, 80, 40, 120, bytes.size(), 0, 0x00CC0020, 96, 96 }, header + bytes);
        return w.Finish();
    };
    const QByteArray strayByte = png.left(png.size() - 12) + '\0' + png.right(12);
    TEmfWriter unchecked;
    SolidBrush(unchecked, 0x0000FF)
        .Add(106 /* EXTESCAPE: no bytes for the driver */, { 0, 0 })
        .Add(EMR_RECTANGLE, { 0, 0, 96, 96 });
    const struct {
        const char* Name;
        QByteArray Bytes;
        std::vector<TPixel> Expect;
    } cases[] = {
        { "PNG with a stray byte before its end chunk", stretchPng(strayByte),
            { { { 20, 20 }, Red }, { { 76, 20 }, Green }, { { 20, 76 }, Blue }, { { 76, 76 }, White } } },
        { "PNG cut inside its pixels", stretchPng(png.left(png.size() - 20)), { { { 20, 20 }, White } } },
        { "record of a type libUEMF does not check", unchecked.Finish(), { { { 48, 48 }, Red } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TMetafile metafile;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        QImage image;
        try {
            Load(metafile, c.Bytes);
            image = Draw(metafile);
        } catch (const EInvalidGraphic&) {
        }
        const std::string out = testing::internal::GetCapturedStdout(), err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(out + err, "");
        ASSERT_FALSE(image.isNull()) << "refused";
        for (const TPixel& p : c.Expect)
            EXPECT_EQ(image.pixel(p.At), p.Color) << "at " << p.At.x() << "," << p.At.y();
    }
}

TEST(Metafile, ReadsFromTheStreamPositionAndWritesTheSameBytesBack)
{
    const QByteArray bytes = TWmfWriter().Add(META_RECTANGLE, { 10, 10, 0, 0 }).Finish();
    TMemoryStream in;
    in.WriteBuffer("junk", 4);
    in.WriteBuffer(bytes.constData(), bytes.size());
    in.SetPosition(4);
    TMetafile metafile;
    metafile.ReadFromStream(in);
    TMemoryStream out;
    metafile.WriteToStream(out);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(out.Memory()), out.Size()), bytes);
}

TEST(Metafile, RefusesWhatIsNotAMetafileOrCannotBeParsed)
{
    const QByteArray good = TEmfWriter().Add(EMR_RECTANGLE, { 0, 0, 10, 10 }).Finish();
    QByteArray unaligned = good;
    unaligned[108 + 4] = 18; // the rectangle's size, not a multiple of 4
    QByteArray zeroSize = TWmfWriter().Add(META_RECTANGLE, { 10, 10, 0, 0 }).Finish();
    zeroSize[40] = 0; // the first record's size in words
    const struct {
        const char* Name;
        QByteArray Bytes;
    } cases[] = {
        { "empty", QByteArray() },
        { "text", QByteArray("This is not a picture at all, only words.") },
        { "EMF cut inside a record", good.left(good.size() - 10) },
        { "EMF record size not aligned", unaligned },
        { "WMF record of size zero", zeroSize },
        { "WMF without its EOF record", TWmfWriter().Finish().chopped(6) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TMetafile metafile;
        try {
            Load(metafile, c.Bytes);
            ADD_FAILURE() << "loaded";
        } catch (const EInvalidGraphic& e) {
            EXPECT_EQ(e.Message(), "Metafile is not valid");
        }
        EXPECT_TRUE(metafile.IsEmpty());
    }
}

// A record whose fields do not fit it is passed over and the records after it are drawn. One that
// makes a WMF object still takes its slot, so that the objects after it keep their indexes.
TEST(Metafile, BadRecordIsPassedOverAndTheRecordsAfterItDrawn)
{
    // The polyline claims 0x20000001 points, whose byte size wraps 32 bits; only one is there.
    TEmfWriter emf;
    SolidBrush(emf, 0x0000FF)
        .Add(EMR_RECTANGLE, { 0, 0, 48, 96 })
        .Add(EMR_POLYLINE, { 0, 0, 96, 96, 0x20000001, 5, 5 })
        .Add(EMR_RECTANGLE, { 48, 0, 96, 96 });
    // The polygon claims 60000 points and holds two; the first brush record ends after its style.
    TWmfWriter wmf;
    WmfSolidBrush(wmf, 0x0000FF)
        .Add(META_RECTANGLE, { 96, 48, 0, 0 })
        .Add(META_POLYGON, { -5536 /* 60000 */, 1, 1, 2, 2 })
        .Add(META_CREATEBRUSHINDIRECT, { 0 })                   // slot 2
        .Add(META_CREATEBRUSHINDIRECT, { 0, int32_t(0xFF00), 0, 0 }) // slot 3: green
        .Add(META_SELECTOBJECT, { 3 })
        .Add(META_RECTANGLE, { 96, 96, 0, 48 });
    const std::pair<QByteArray, QRgb> cases[] = { { emf.Finish(), Red }, { wmf.Finish(), Green } };
    for (const auto& [bytes, right] : cases) {
        TMetafile metafile;
        ASSERT_NO_THROW(Load(metafile, bytes));
        const QImage image = Draw(metafile);
        EXPECT_EQ(image.pixel(20, 48), Red);
        EXPECT_EQ(image.pixel(76, 48), right);
    }
}

// A raster operation's result, bit by bit of each channel, from its truth table: the bits of the
// table, indexed by pattern x 4 + source x 2 + destination, are the results.
QRgb TruthTable(uint8_t table, QRgb pattern, QRgb source, QRgb destination)
{
    auto channel = [table](int p, int s, int d) {
        int result = 0;
        for (int bit = 0; bit < 8; ++bit) {
            const int index = ((p >> bit) & 1) << 2 | ((s >> bit) & 1) << 1 | ((d >> bit) & 1);
            result |= ((table >> index) & 1) << bit;
        }
        return result;
    };
    return qRgb(channel(qRed(pattern), qRed(source), qRed(destination)),
        channel(qGreen(pattern), qGreen(source), qGreen(destination)),
        channel(qBlue(pattern), qBlue(source), qBlue(destination)));
}

// The ternary table of a binary raster operation (SetROP2 mode m, 1 to 16): its four results, one
// for each pen and destination bit, are the bits of m - 1 at pen x 2 + destination.
uint8_t BinaryAsTernary(int mode)
{
    uint8_t table = 0;
    for (int index = 0; index < 8; ++index)
        table |= (((mode - 1) >> ((index >> 2) * 2 + (index & 1))) & 1) << index;
    return table;
}

// libUEMF's reference WMF: its device bitmaps, from record 407 on, are followed by the ExtTextOut
// and TextOut lines at the top left and the column of stars at the right, which must be drawn.
TEST(Metafile, ReferenceWmfIsDrawnPastItsDeviceBitmaps)
{
    const QString root = SharedFolder(QStringLiteral("testdata/metafiles"));
    if (root.isEmpty())
        GTEST_SKIP() << "no shared metafile corpus";
    TMetafile metafile;
    LoadFile(metafile, root + "/libuemf/test_libuemf_ref.wmf");
    ASSERT_EQ(metafile.Width(), 1122);
    ASSERT_EQ(metafile.Height(), 794);
    const QImage image = Draw(metafile, 1122, 794);
    const QRgb page = image.pixel(1100, 780);
    auto drawn = [&](const QRect& area) { return area.width() * area.height() - CountPixels(image, area, page); };
    EXPECT_GT(drawn(QRect(0, 0, 270, 50)), 500) << "the text lines";
    EXPECT_GT(drawn(QRect(740, 70, 50, 350)), 500) << "the right-hand column";
}

// The raster operations of the reference WMF's column block: the sixteen binary ones of SetROP2,
// PATCOPY by PatBlt, DSTINVERT by a BitBlt without a bitmap and SRCCOPY by a DIB; each drawn over
// a known colour and compared with what its truth table gives.
TEST(Metafile, RasterOperationsFollowTheirTruthTables)
{
    constexpr QRgb destination = qRgb(0x33, 0xCC, 0x96), pattern = qRgb(0xA0, 0x5A, 0x3C);
    auto start = [&](TWmfWriter& w) {
        // The destination's colour everywhere, then the pattern's brush (slot 2).
        WmfSolidBrush(w, 0x96CC33).Add(META_RECTANGLE, { 97, 97, 0, 0 });
        w.Add(META_CREATEBRUSHINDIRECT, { 0, 0x5AA0, 0x3C, 0 }).Add(META_SELECTOBJECT, { 2 });
    };
    struct TRopCase {
        std::string Name;
        uint8_t Table;
        std::function<void(TWmfWriter&)> Draw;
        QRgb Source = 0;
    };
    std::vector<TRopCase> cases;
    for (int mode = 1; mode <= 16; ++mode)
        cases.push_back({ "SetROP2 " + std::to_string(mode), BinaryAsTernary(mode), [mode](TWmfWriter& w) {
                             w.Add(META_SETROP2, { mode, 0 }).Add(META_RECTANGLE, { 76, 76, 20, 20 });
                         } });
    cases.push_back({ "PATCOPY", 0xF0, [](TWmfWriter& w) {
                         w.Add(META_PATBLT, { 0x0021, 0x00F0, 56, 56, 20, 20 }); // rop, height, width, y, x
                     } });
    cases.push_back({ "DSTINVERT", 0x55, [](TWmfWriter& w) {
                         // rop, source y and x, reserved, height, width, destination y and x
                         w.Add(META_BITBLT, { 0x0009, 0x0055, 0, 0, 0, 56, 56, 20, 20 });
                     } });
    cases.push_back({ "SRCCOPY", 0xCC,
        [](TWmfWriter& w) { w.Add(META_DIBSTRETCHBLT, { 0x0020, 0x00CC, 2, 2, 0, 0, 56, 56, 20, 20 }, TwoByTwoDib()); },
        Red });
    // The documented tables of the named operations are the ones the binary modes map onto.
    EXPECT_EQ(BinaryAsTernary(13 /* R2_COPYPEN */), 0xF0);
    EXPECT_EQ(BinaryAsTernary(6 /* R2_NOT */), 0x55);
    for (const TRopCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TWmfWriter w;
        start(w);
        c.Draw(w);
        TMetafile metafile;
        Load(metafile, w.Finish());
        const QImage image = Draw(metafile);
        EXPECT_EQ(image.pixel(10, 10), 0xFF000000 | destination) << "outside, as it was";
        // (30, 30): the source's upper-left pixel, red, for the DIB.
        EXPECT_EQ(image.pixel(30, 30), TruthTable(c.Table, pattern, c.Source, destination))
            << std::hex << image.pixel(30, 30);
    }
}

// On a transparent picture the raster operations of bitmaps find white paper, as on a page, and
// what they leave white stays transparent: a mask drawn with SRCAND shows its black alone. The
// EMF+ file of the corpus that draws a scanned table so (an embedded WMF whose bitmap is ANDed
// with the page) shows the table, not a black rectangle.
TEST(Metafile, RasterOperationsOnATransparentPictureFindWhitePaper)
{
    const struct {
        const char* Name;
        uint32_t Rop;
    } cases[] = { { "SRCAND", 0x008800C6 }, { "SRCPAINT", 0x00EE0086 }, { "SRCINVERT", 0x00660046 },
        { "SRCERASE", 0x00440328 }, { "NOTSRCERASE", 0x001100A6 }, { "MERGEPAINT", 0x00BB0226 } };
    // The source's four pixels, 28 target pixels each: red, green above blue, white; looked at
    // near the corners, where the smooth scaling blends none of them.
    const std::pair<QPoint, QRgb> quarters[] = { { { 24, 24 }, Red }, { { 72, 24 }, Green }, { { 24, 72 }, Blue }, { { 72, 72 }, White } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TWmfWriter w;
        // rop (low and high words), source height and width, source y and x, destination
        // height and width, destination y and x.
        w.Add(META_DIBSTRETCHBLT, { int(c.Rop & 0xFFFF), int(c.Rop >> 16), 2, 2, 0, 0, 56, 56, 20, 20 }, TwoByTwoDib());
        TMetafile metafile;
        Load(metafile, w.Finish());
        QImage image(96, 96, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        TCanvas canvas(painter);
        metafile.DrawInto(canvas, Rect(0, 0, 96, 96));
        painter.end();
        EXPECT_EQ(image.pixel(10, 10), 0u) << "outside, as it was";
        for (const auto& [at, source] : quarters) {
            const QRgb onPage = TruthTable(uint8_t(c.Rop >> 16), 0, source, White);
            EXPECT_EQ(image.pixel(at), onPage == White ? 0u : onPage) << std::hex << source << " gives " << image.pixel(at);
        }
    }

    const QString root = SharedFolder(QStringLiteral("testdata/metafiles"));
    if (root.isEmpty())
        GTEST_SKIP() << "no shared metafile corpus";
    TMetafile table;
    LoadFile(table, root + "/libemf2svg/emf/test-118.emf");
    QImage image(400, 264, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    TCanvas canvas(painter);
    table.DrawInto(canvas, Rect(0, 0, image.width(), image.height()));
    painter.end();
    int64_t clear = 0, dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            clear += qAlpha(p) == 0;
            dark += qAlpha(p) == 255 && qGray(p) < 64;
        }
    const int64_t pixels = int64_t(image.width()) * image.height();
    EXPECT_GT(clear, pixels * 3 / 4) << "the page between the text and the lines";
    EXPECT_GT(dark, pixels / 50) << "the text and the lines";
}

TEST(Metafile, DrawsInsideTheCallersClipAndLeavesThePainterAsItWas)
{
    TEmfWriter w;
    SolidBrush(w, 0x0000FF).Add(EMR_INTERSECTCLIPRECT, { 0, 0, 96, 48 }).Add(EMR_RECTANGLE, { 0, 0, 96, 96 });
    TMetafile metafile;
    Load(metafile, w.Finish());
    QImage image(96, 96, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setClipRect(0, 0, 48, 96);
    painter.setPen(Qt::green);
    TCanvas canvas(painter);
    metafile.DrawInto(canvas, Rect(0, 0, 96, 96));
    EXPECT_TRUE(painter.hasClipping());
    EXPECT_EQ(painter.clipBoundingRect(), QRectF(0, 0, 48, 96));
    EXPECT_EQ(painter.pen().color(), QColor(Qt::green));
    EXPECT_TRUE(painter.transform().isIdentity());
    painter.end();
    EXPECT_EQ(image.pixel(20, 20), Red);
    EXPECT_EQ(image.pixel(76, 20), White) << "outside the caller's clip";
    EXPECT_EQ(image.pixel(20, 76), White) << "outside the metafile's clip";
}

TEST(Metafile, StretchesIntoAnyRectangle)
{
    TEmfWriter w;
    SolidBrush(w, 0x0000FF).Add(EMR_RECTANGLE, { 48, 48, 96, 96 });
    TMetafile metafile;
    Load(metafile, w.Finish());
    QImage image(400, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    TCanvas canvas(painter);
    metafile.DrawInto(canvas, Rect(200, 0, 400, 100));
    painter.end();
    EXPECT_EQ(image.pixel(350, 80), Red);
    EXPECT_EQ(image.pixel(250, 80), White);
    EXPECT_EQ(image.pixel(100, 80), White) << "nothing left of the target";
}

// Every file of the shared corpus loads or is refused cleanly, and every one that loads plays.
TEST(Metafile, CorpusLoadsAndPlays)
{
    const QString root = SharedFolder(QStringLiteral("testdata/metafiles"));
    if (root.isEmpty())
        GTEST_SKIP() << "no shared metafile corpus";
    // Crafted files that must be refused; every other crafted file must load and play.
    const QStringList refused = { "emf_empty_file.emf", "emf_not_emf_signature.emf", "emf_record_nsize_past_eof.emf",
        "emf_record_nsize_unaligned.emf", "emf_record_nsize_zero.emf", "emf_truncated_mid_record.emf",
        "wmf_not_wmf.wmf", "wmf_record_size_past_eof.wmf", "wmf_record_size_zero.wmf" };
    int loaded = 0, files = 0;
    QDirIterator it(root, { "*.emf", "*.wmf" }, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString name = QFileInfo(path).fileName();
        const bool corrupted = path.contains("/corrupted/");
        const bool crafted = path.contains("/crafted/");
        SCOPED_TRACE(path.toStdString());
        ++files;
        TMetafile metafile;
        try {
            TFileStream stream(path, fmOpenRead);
            metafile.ReadFromStream(stream);
        } catch (const EInvalidGraphic& e) {
            EXPECT_EQ(e.Message(), "Metafile is not valid");
            EXPECT_TRUE(corrupted || (crafted && refused.contains(name))) << "a sound file was refused";
            continue;
        }
        EXPECT_FALSE(crafted && refused.contains(name)) << "a broken file was accepted";
        ++loaded;
        EXPECT_GE(metafile.Width(), 1);
        EXPECT_GE(metafile.Height(), 1);
        QElapsedTimer timer;
        timer.start();
        Draw(metafile, 160, 120);
        EXPECT_LT(timer.elapsed(), 20000);
    }
    EXPECT_GT(files, 150);
    EXPECT_GT(loaded, 130);
}

// The crafted files named after what is wrong with them draw what they safely can.
TEST(Metafile, CraftedFilesDrawWhatTheySafelyCan)
{
    const QString root = SharedFolder(QStringLiteral("testdata/metafiles/crafted"));
    if (root.isEmpty())
        GTEST_SKIP() << "no shared metafile corpus";
    const struct {
        const char* File;
        bool DrawsSomething;
    } cases[] = {
        { "emf_minimal_valid_line.emf", true },
        { "wmf_minimal_valid_line.wmf", true },
        { "emf_stretchdibits_height_overstated.emf", false },
        { "emf_polyline_cptl_overflow.emf", false },
        { "wmf_minimal_placeable_eof_only.wmf", false },
        { "wmf_polygon_count_overstated.wmf", false },
        { "wmf_escape_setabortproc.wmf", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File);
        TMetafile metafile;
        TFileStream stream(root + "/" + c.File, fmOpenRead);
        ASSERT_NO_THROW(metafile.ReadFromStream(stream));
        const QImage image = Draw(metafile);
        EXPECT_EQ(CountPixels(image, image.rect(), White) < image.width() * image.height(), c.DrawsSomething);
        EXPECT_EQ(metafile.DrawsNothing(), !c.DrawsSomething);
    }
}

// libUEMF's reference sheets beside LibreOffice's renderings of them (the shared corpus), by the
// blurred gray mean difference of PictureDifference.h. The EMF+ sheet measured 9.3 and the WMF
// 10.8 when this was written; most of what is left lies where the two renderers read the records
// differently and the records' documentation is followed here: the raster operations of the
// WMF's column block and its hatches over an opaque background, which LibreOffice draws plain,
// the EMF+ hatch brushes and path gradients, and the EMF+ bitmaps of every pixel format, which it
// leaves out.
TEST(Metafile, ReferenceSheetsAreDrawnCloseToLibreOffices)
{
    const QString root = SharedFolder(QStringLiteral("testdata/metafiles"));
    if (root.isEmpty())
        GTEST_SKIP() << "no shared metafile corpus";
    const struct {
        const char* File;
        double Bound;
    } cases[] = { { "test_libuemf_p_ref.emf", 10 }, { "test_libuemf_ref.wmf", 11.5 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File);
        const QImage reference(root + "/libreoffice/" + c.File + ".png");
        ASSERT_FALSE(reference.isNull());
        TMetafile metafile;
        LoadFile(metafile, root + "/libuemf/" + c.File);
        const QImage drawn = Draw(metafile, reference.width(), reference.height());
        QImage blank(reference.size(), QImage::Format_RGB32);
        blank.fill(Qt::white);
        const double figure = picturediff::BlurredGrayDifference(drawn, reference);
        EXPECT_LT(figure, c.Bound);
        EXPECT_LT(figure * 2.5, picturediff::BlurredGrayDifference(blank, reference)) << "far closer than nothing drawn";
    }
}

// Real files with bytes overwritten at random (a fixed seed) are refused or played, never more.
TEST(Metafile, DamagedCopiesOfRealFilesAreRefusedOrPlayed)
{
    const QString root = SharedFolder(QStringLiteral("testdata/metafiles"));
    if (root.isEmpty())
        GTEST_SKIP() << "no shared metafile corpus";
    uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    for (const char* file : { "libemf2svg/emf/test-022.emf", "libuemf/test_libuemf_ref.emf", "libwmf/fulltest.wmf",
             "libuemf/test_libuemf_ref.wmf" }) {
        SCOPED_TRACE(file);
        QFile in(root + "/" + file);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        const QByteArray original = in.readAll();
        for (int round = 0; round < 150; ++round) {
            QByteArray damaged = original;
            for (int k = 0; k < 6; ++k)
                damaged[qsizetype(next() % uint32_t(damaged.size()))] = char(next() >> 24);
            TMetafile metafile;
            try {
                Load(metafile, damaged);
            } catch (const EInvalidGraphic&) {
                continue;
            }
            Draw(metafile, 64, 48);
        }
    }
}
