// SPDX-License-Identifier: GPL-2.0-or-later
// EMF+ playback: small EMF+ files written with libUEMF's own writer, each drawn into 96 x 96
// pixels and checked against the pixels it must give; dual and EMF+ only files with their GDI
// records; records that do not fit them.

#include "Canvas.h"
#include "Metafile.h"
#include "Streams.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QtEndian>
#include <cstring>
#include <functional>
#include <tuple>
#include <gtest/gtest.h>
#include <vector>

extern "C" {
#include <upmf.h>
}

namespace {

constexpr QRgb White = 0xFFFFFFFF, Red = 0xFFFF0000, Green = 0xFF00FF00, Blue = 0xFF0000FF, Black = 0xFF000000;

// An EMF of 96 x 96 reference pixels at 96 dpi, its EMF+ records written by libUEMF: one EMF+
// pixel is one pixel of a 96 x 96 drawing. The pseudo-objects given to the records are freed with
// the writer.
class TPlusWriter {
public:
    enum TKind { wkEmfPlusOnly, wkDual, wkPlainEmf };

    explicit TPlusWriter(TKind kind = wkEmfPlusOnly)
    {
        EXPECT_TRUE(FFolder.isValid());
        FPath = FFolder.filePath("out.emf").toLocal8Bit();
        EXPECT_EQ(emf_start(FPath.constData(), 1 << 16, 1 << 16, &FTrack), 0);
        EXPECT_EQ(htable_create(128, 128, &FHandles), 0);
        const U_RECTL bounds = rectl_set(point32_set(0, 0), point32_set(95, 95));
        const U_RECTL frame = rectl_set(point32_set(0, 0), point32_set(2540, 2540));
        Emf(U_EMRHEADER_set(bounds, frame, nullptr, 0, nullptr, sizel_set(960, 960), sizel_set(254, 254), 0));
        FSum = U_PO_create(nullptr, 1024, 0, 0);
        if (kind != wkPlainEmf) {
            U_PSEUDO_OBJ* version = U_PMF_GRAPHICSVERSION_set(U_GV_1_1);
            Plus(U_PMR_HEADER_set(kind == wkDual, 1, version, 96, 96));
            U_PO_free(&version);
        }
    }
    ~TPlusWriter()
    {
        for (U_PSEUDO_OBJ*& po : FOwned)
            U_PO_free(&po);
        U_PO_free(&FSum);
        if (FTrack)
            emf_free(&FTrack);
        if (FHandles)
            htable_free(&FHandles);
    }

    // An EMF+ record (the writer frees it) and a GDI record.
    TPlusWriter& Plus(U_PSEUDO_OBJ* record)
    {
        EXPECT_NE(record, nullptr);
        if (record)
            U_PMR_write(record, FSum, FTrack);
        return *this;
    }
    TPlusWriter& Emf(char* record)
    {
        EXPECT_NE(record, nullptr);
        emf_append(reinterpret_cast<U_ENHMETARECORD*>(record), FTrack, U_REC_FREE);
        return *this;
    }
    TPlusWriter& Object(uint32_t id, U_PSEUDO_OBJ* object) { return Plus(U_PMR_OBJECT_PO_set(id, Own(object))); }

    // Keeps the pseudo-object until the writer ends.
    U_PSEUDO_OBJ* Own(U_PSEUDO_OBJ* po)
    {
        EXPECT_NE(po, nullptr);
        FOwned.push_back(po);
        return po;
    }
    U_PSEUDO_OBJ* Color(uint32_t argb)
    {
        return Own(U_PMF_ARGB_set(argb >> 24, (argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF));
    }
    U_PSEUDO_OBJ* Rect(float x, float y, float w, float h) { return Own(U_PMF_RECTF4_set(x, y, w, h)); }
    U_PSEUDO_OBJ* Rects(std::vector<U_PMF_RECTF> rects)
    {
        return Own(U_PMF_RECTFN_set(uint32_t(rects.size()), rects.data()));
    }
    U_PSEUDO_OBJ* Points(std::vector<U_PMF_POINTF> points)
    {
        return Own(U_PMF_POINTF_set(uint32_t(points.size()), points.data()));
    }
    U_PSEUDO_OBJ* SolidBrush(uint32_t argb)
    {
        return U_PMF_BRUSH_set(U_PMF_GRAPHICSVERSIONOBJ_set(2), Own(U_PMF_SOLIDBRUSHDATA_set(Color(argb))));
    }
    // A pen of the width and colour; optional data as U_PMF_PENOPTIONALDATA_set builds it.
    U_PSEUDO_OBJ* Pen(float width, uint32_t argb, U_PSEUDO_OBJ* optional = nullptr)
    {
        return U_PMF_PEN_set(U_PMF_GRAPHICSVERSIONOBJ_set(2), Own(U_PMF_PENDATA_set(U_UT_World, width, optional)),
            Own(SolidBrush(argb)));
    }
    // A closed path through the points.
    U_PSEUDO_OBJ* Path(std::vector<U_PMF_POINTF> points)
    {
        U_DPSEUDO_OBJ* path = U_PATH_create(0, nullptr, 0, 0);
        U_PATH_moveto(path, points[0], U_PTP_None);
        for (size_t i = 1; i < points.size(); ++i)
            U_PATH_lineto(path, points[i], U_PTP_None);
        U_PATH_closepath(path);
        U_PSEUDO_OBJ* po = U_PMF_PATH_set2(U_PMF_GRAPHICSVERSIONOBJ_set(2), path);
        U_DPO_free(&path);
        return po;
    }
    // A 32-bit ARGB bitmap of the pixels, rows from the top.
    U_PSEUDO_OBJ* Bitmap(int width, int height, std::vector<uint32_t> argb)
    {
        U_PSEUDO_OBJ* data = Own(U_PMF_BITMAPDATA_set(nullptr, int(argb.size() * 4),
            reinterpret_cast<const char*>(argb.data())));
        const U_PMF_BITMAP header { width, height, width * 4, U_PF_32bppARGB, U_BDT_Pixel };
        return U_PMF_IMAGE_set(U_PMF_GRAPHICSVERSIONOBJ_set(2), Own(U_PMF_BITMAP_set(&header, data)));
    }

    // An image of the bytes of a compressed picture file (PNG, JPEG, ...).
    U_PSEUDO_OBJ* Compressed(int width, int height, const QByteArray& file)
    {
        U_PSEUDO_OBJ* data = Own(U_PMF_COMPRESSEDIMAGE_set(int32_t(file.size()), file.constData()));
        const U_PMF_BITMAP header { width, height, 0, U_PF_32bppARGB, U_BDT_Compressed };
        return U_PMF_IMAGE_set(U_PMF_GRAPHICSVERSIONOBJ_set(2), Own(U_PMF_BITMAP_set(&header, data)));
    }

    QByteArray Finish(bool endOfFile = true)
    {
        if (endOfFile)
            Plus(U_PMR_ENDOFFILE_set());
        Emf(U_EMREOF_set(0, nullptr, FTrack));
        EXPECT_EQ(emf_finish(FTrack, FHandles), 0);
        emf_free(&FTrack);
        QFile file(QString::fromLocal8Bit(FPath));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

private:
    QTemporaryDir FFolder;
    QByteArray FPath;
    EMFTRACK* FTrack = nullptr;
    EMFHANDLES* FHandles = nullptr;
    U_PSEUDO_OBJ* FSum = nullptr;
    std::vector<U_PSEUDO_OBJ*> FOwned;
};

QImage Draw(const QByteArray& bytes)
{
    TMetafile metafile;
    TMemoryStream stream;
    stream.WriteBuffer(bytes.constData(), bytes.size());
    stream.SetPosition(0);
    metafile.ReadFromStream(stream);
    QImage image(96, 96, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    TCanvas canvas(painter);
    metafile.DrawInto(canvas, Rect(0, 0, 96, 96));
    return image;
}

int CountPixels(const QImage& image, const QRect& area, const std::function<bool(QRgb)>& wanted)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += wanted(image.pixel(x, y));
    return n;
}

// Colours compared without their alpha, a drawn pixel taken out of its premultiplied form.
bool Near(QRgb a, QRgb b, int tolerance)
{
    a = qUnpremultiply(a);
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
        && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

struct TPixel {
    QPoint At;
    QRgb Color;
    int Tolerance = 0;
};

struct TCase {
    const char* Name;
    std::function<void(TPlusWriter&)> Build;
    std::vector<TPixel> Expect;
};

// The colour brush of the fill records: flag S with the colour in place of a brush's index.
U_PSEUDO_OBJ* ColorId(TPlusWriter& w, uint32_t argb) { return w.Color(argb); }

// A black pen with the caps at its ends (LineCapType), and a custom cap at its end.
U_PSEUDO_OBJ* CappedPen(TPlusWriter& w, float width, int32_t start, int32_t end, U_PSEUDO_OBJ* customEnd = nullptr)
{
    const uint32_t flags = U_PD_StartCap | U_PD_EndCap | (customEnd ? U_PD_CustomEndCap : 0);
    U_PSEUDO_OBJ* capData = customEnd ? w.Own(U_PMF_CUSTOMENDCAPDATA_set(customEnd)) : nullptr;
    return w.Pen(width, 0xFF000000,
        w.Own(U_PMF_PENOPTIONALDATA_set(flags, nullptr, start, end, 0, 0, 0, 0, 0, nullptr, 0, nullptr, nullptr, capData)));
}

// A line across the middle, from (10, 48) to (70, 48), drawn with the pen.
void CappedLine(TPlusWriter& w, U_PSEUDO_OBJ* pen)
{
    w.Object(1, pen);
    w.Plus(U_PMR_DRAWLINES_set(1, 0, w.Points({ { 10, 48 }, { 70, 48 } })));
}

const std::vector<TCase>& Cases()
{
    static const std::vector<TCase> cases = {
        { "fill rects with a colour",
            [](TPlusWriter& w) { w.Plus(U_PMR_FILLRECTS_set(ColorId(w, Red), w.Rects({ { 10, 10, 30, 30 }, { 60, 60, 20, 20 } }))); },
            { { { 20, 20 }, Red }, { { 70, 70 }, Red }, { { 50, 50 }, White } } },
        { "solid brush object, fill ellipse",
            [](TPlusWriter& w) {
                w.Object(3, w.SolidBrush(0xFF0000FF));
                w.Plus(U_PMR_FILLELLIPSE_set(w.Own(U_PMF_4NUM_set(3)), w.Rect(16, 16, 64, 64)));
            },
            { { { 48, 48 }, Blue }, { { 20, 20 }, White } } },
        { "pen of width 8, draw lines",
            [](TPlusWriter& w) {
                w.Object(1, w.Pen(8, 0xFF00FF00));
                w.Plus(U_PMR_DRAWLINES_set(1, 0, w.Points({ { 10, 48 }, { 86, 48 } })));
            },
            { { { 48, 45 }, Green }, { { 48, 51 }, Green }, { { 48, 40 }, White } } },
        { "closed lines draw the closing edge",
            [](TPlusWriter& w) {
                w.Object(1, w.Pen(4, 0xFF000000));
                w.Plus(U_PMR_DRAWLINES_set(1, 1, w.Points({ { 10, 10 }, { 80, 10 }, { 80, 80 }, { 10, 80 } })));
            },
            { { { 10, 45 }, Black }, { { 45, 45 }, White } } },
        { "draw rects with a pen",
            [](TPlusWriter& w) {
                w.Object(1, w.Pen(4, 0xFFFF0000));
                w.Plus(U_PMR_DRAWRECTS_set(1, w.Rects({ { 20, 20, 56, 56 } })));
            },
            { { { 20, 48 }, Red }, { { 76, 48 }, Red }, { { 48, 48 }, White } } },
        { "path object: fill path",
            [](TPlusWriter& w) {
                w.Object(5, w.Path({ { 10, 10 }, { 86, 10 }, { 10, 86 } }));
                w.Plus(U_PMR_FILLPATH_set(5, ColorId(w, Red)));
            },
            { { { 20, 20 }, Red }, { { 80, 80 }, White } } },
        { "path object: draw path",
            [](TPlusWriter& w) {
                w.Object(5, w.Path({ { 10, 10 }, { 86, 10 }, { 86, 86 } }));
                w.Object(6, w.Pen(4, 0xFF0000FF));
                w.Plus(U_PMR_DRAWPATH_set(5, 6));
            },
            { { { 48, 10 }, Blue }, { { 48, 48 }, Blue }, { { 70, 30 }, White } } },
        { "fill polygon",
            [](TPlusWriter& w) {
                w.Plus(U_PMR_FILLPOLYGON_set(ColorId(w, Blue), w.Points({ { 48, 8 }, { 88, 88 }, { 8, 88 } })));
            },
            { { { 48, 60 }, Blue }, { { 10, 20 }, White } } },
        { "fill pie: the quarter clockwise from three o'clock",
            [](TPlusWriter& w) { w.Plus(U_PMR_FILLPIE_set(0, 90, ColorId(w, Red), w.Rect(8, 8, 80, 80))); },
            { { { 65, 65 }, Red }, { { 30, 65 }, White }, { { 65, 30 }, White } } },
        { "draw arc",
            [](TPlusWriter& w) {
                w.Object(1, w.Pen(4, 0xFF000000));
                w.Plus(U_PMR_DRAWARC_set(1, 180, 180, w.Rect(8, 8, 80, 80)));
            },
            { { { 48, 8 }, Black }, { { 48, 88 }, White }, { { 48, 48 }, White } } },
        { "draw ellipse",
            [](TPlusWriter& w) {
                w.Object(1, w.Pen(4, 0xFF0000FF));
                w.Plus(U_PMR_DRAWELLIPSE_set(1, w.Rect(8, 8, 80, 80)));
            },
            { { { 8, 48 }, Blue }, { { 48, 48 }, White } } },
        { "draw beziers",
            [](TPlusWriter& w) {
                w.Object(1, w.Pen(4, 0xFF000000));
                w.Plus(U_PMR_DRAWBEZIERS_set(1, w.Points({ { 8, 48 }, { 30, 48 }, { 60, 48 }, { 88, 48 } })));
            },
            { { { 48, 48 }, Black }, { { 48, 40 }, White } } },
        { "fill closed curve",
            [](TPlusWriter& w) {
                w.Plus(U_PMR_FILLCLOSEDCURVE_set(0, 0.5f, ColorId(w, Green),
                    w.Points({ { 48, 10 }, { 86, 48 }, { 48, 86 }, { 10, 48 } })));
            },
            { { { 48, 48 }, Green }, { { 5, 5 }, White } } },
        { "draw curve through the points",
            [](TPlusWriter& w) {
                w.Object(1, w.Pen(4, 0xFFFF0000));
                w.Plus(U_PMR_DRAWCURVE_set(1, 0.5f, 0, 2, w.Points({ { 8, 48 }, { 48, 48 }, { 88, 48 } })));
            },
            { { { 28, 48 }, Red }, { { 68, 48 }, Red }, { { 48, 30 }, White } } },
        { "linear gradient brush: red on the left, blue on the right",
            [](TPlusWriter& w) {
                // libUEMF writes the optional part always; here it is an identity transform.
                uint32_t flags = U_BD_Transform;
                U_PMF_TRANSFORMMATRIX identity { 1, 0, 0, 1, 0, 0 };
                U_PSEUDO_OBJ* optional = w.Own(U_PMF_LINEARGRADIENTBRUSHOPTIONALDATA_set(
                    &flags, w.Own(U_PMF_TRANSFORMMATRIX_set(&identity)), nullptr, nullptr, nullptr));
                const U_PMF_LINEARGRADIENTBRUSHDATA data { flags, U_WM_Tile, { 0, 0, 96, 96 }, { 0, 0, 0xFF, 0xFF },
                    { 0xFF, 0, 0, 0xFF }, 0, 0 };
                w.Object(2, U_PMF_BRUSH_set(U_PMF_GRAPHICSVERSIONOBJ_set(2), w.Own(U_PMF_LINEARGRADIENTBRUSHDATA_set(&data, optional))));
                w.Plus(U_PMR_FILLRECTS_set(w.Own(U_PMF_4NUM_set(2)), w.Rects({ { 0, 0, 96, 96 } })));
            },
            { { { 1, 48 }, Red, 12 }, { { 94, 48 }, Blue, 12 }, { { 48, 48 }, 0xFF800080, 16 } } },
        { "hatch brush: lines of the foreground over the background",
            [](TPlusWriter& w) {
                w.Object(2, U_PMF_BRUSH_set(U_PMF_GRAPHICSVERSIONOBJ_set(2),
                    w.Own(U_PMF_HATCHBRUSHDATA_set(U_HSP_Horizontal, w.Color(0xFF000000), w.Color(0xFF00FF00)))));
                w.Plus(U_PMR_FILLRECTS_set(w.Own(U_PMF_4NUM_set(2)), w.Rects({ { 0, 0, 96, 96 } })));
            },
            {} },
        { "bitmap image drawn into a rectangle",
            [](TPlusWriter& w) {
                w.Object(4, w.Bitmap(2, 2, { 0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF000000 }));
                w.Plus(U_PMR_DRAWIMAGE_set(4, -1, U_UT_Pixel, w.Rect(0, 0, 2, 2), w.Rect(0, 0, 96, 96)));
            },
            { { { 20, 20 }, Red }, { { 76, 20 }, Green }, { { 20, 76 }, Blue }, { { 76, 76 }, Black } } },
        { "image points: the upper-right corner first mirrors it",
            [](TPlusWriter& w) {
                w.Object(4, w.Bitmap(2, 2, { 0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF000000 }));
                w.Plus(U_PMR_DRAWIMAGEPOINTS_set(4, 0, -1, U_UT_Pixel, w.Rect(0, 0, 2, 2),
                    w.Points({ { 96, 0 }, { 0, 0 }, { 96, 96 } })));
            },
            { { { 76, 20 }, Red }, { { 20, 20 }, Green }, { { 76, 76 }, Blue } } },
        { "translate the world",
            [](TPlusWriter& w) {
                w.Plus(U_PMR_TRANSLATEWORLDTRANSFORM_set(U_XM_PostX, 50, 50));
                w.Plus(U_PMR_FILLRECTS_set(ColorId(w, Red), w.Rects({ { 0, 0, 20, 20 } })));
            },
            { { { 60, 60 }, Red }, { { 10, 10 }, White } } },
        { "scale and rotate the world",
            [](TPlusWriter& w) {
                w.Plus(U_PMR_SCALEWORLDTRANSFORM_set(U_XM_PostX, 2, 2));
                w.Plus(U_PMR_ROTATEWORLDTRANSFORM_set(U_XM_PostX, 90));
                // (10..20, -40..-30) turned a quarter clockwise, then doubled: (60..80, 20..40).
                w.Plus(U_PMR_FILLRECTS_set(ColorId(w, Red), w.Rects({ { 10, -40, 10, 10 } })));
            },
            { { { 70, 30 }, Red }, { { 30, 30 }, White } } },
        { "set and reset the world transform",
            [](TPlusWriter& w) {
                U_PMF_TRANSFORMMATRIX m { 1, 0, 0, 1, 60, 0 };
                w.Plus(U_PMR_SETWORLDTRANSFORM_set(w.Own(U_PMF_TRANSFORMMATRIX_set(&m))));
                w.Plus(U_PMR_FILLRECTS_set(ColorId(w, Red), w.Rects({ { 0, 0, 20, 20 } })));
                w.Plus(U_PMR_RESETWORLDTRANSFORM_set());
                w.Plus(U_PMR_FILLRECTS_set(ColorId(w, Blue), w.Rects({ { 0, 60, 20, 20 } })));
            },
            { { { 70, 10 }, Red }, { { 10, 70 }, Blue }, { { 10, 10 }, White } } },
        { "page transform in millimetres",
            [](TPlusWriter& w) {
                w.Plus(U_PMR_SETPAGETRANSFORM_set(U_UT_Millimeter, 1));
                // 10 mm at 96 dpi: 37.8 pixels.
                w.Plus(U_PMR_FILLRECTS_set(ColorId(w, Red), w.Rects({ { 0, 0, 10, 10 } })));
            },
            { { { 35, 35 }, Red }, { { 41, 41 }, White } } },
        { "save and restore the state",
            [](TPlusWriter& w) {
                w.Plus(U_PMR_SAVE_set(7));
                w.Plus(U_PMR_TRANSLATEWORLDTRANSFORM_set(U_XM_PostX, 50, 0));
                w.Plus(U_PMR_RESTORE_set(7));
                w.Plus(U_PMR_FILLRECTS_set(ColorId(w, Red), w.Rects({ { 0, 0, 20, 20 } })));
            },
            { { { 10, 10 }, Red }, { { 60, 10 }, White } } },
        { "container: its transform maps its source rectangle onto its destination",
            [](TPlusWriter& w) {
                w.Plus(U_PMR_BEGINCONTAINER_set(U_UT_Pixel, w.Rect(48, 48, 48, 48), w.Rect(0, 0, 96, 96), 3));
                w.Plus(U_PMR_FILLRECTS_set(ColorId(w, Red), w.Rects({ { 0, 0, 48, 48 } })));
                w.Plus(U_PMR_ENDCONTAINER_set(3));
                w.Plus(U_PMR_FILLRECTS_set(ColorId(w, Blue), w.Rects({ { 0, 0, 20, 20 } })));
            },
            { { { 55, 55 }, Red }, { { 80, 80 }, White }, { { 10, 10 }, Blue } } },
        { "clip rect, then intersect and exclude",
            [](TPlusWriter& w) {
                w.Plus(U_PMR_SETCLIPRECT_set(U_CM_Replace, w.Rect(0, 0, 60, 96)));
                w.Plus(U_PMR_SETCLIPRECT_set(U_CM_Intersect, w.Rect(0, 0, 96, 60)));
                w.Plus(U_PMR_SETCLIPRECT_set(U_CM_Exclude, w.Rect(0, 0, 20, 20)));
                w.Plus(U_PMR_FILLRECTS_set(ColorId(w, Red), w.Rects({ { 0, 0, 96, 96 } })));
            },
            { { { 40, 40 }, Red }, { { 10, 10 }, White }, { { 70, 40 }, White }, { { 40, 70 }, White } } },
        { "clip union, xor and complement",
            [](TPlusWriter& w) {
                w.Plus(U_PMR_SETCLIPRECT_set(U_CM_Replace, w.Rect(0, 0, 48, 48)));
                w.Plus(U_PMR_SETCLIPRECT_set(U_CM_Union, w.Rect(48, 48, 48, 48)));
                w.Plus(U_PMR_SETCLIPRECT_set(U_CM_XOR, w.Rect(0, 0, 96, 24)));
                w.Plus(U_PMR_FILLRECTS_set(ColorId(w, Red), w.Rects({ { 0, 0, 96, 96 } })));
                w.Plus(U_PMR_RESETCLIP_set());
                w.Plus(U_PMR_SETCLIPRECT_set(U_CM_Replace, w.Rect(0, 72, 48, 24)));
                w.Plus(U_PMR_SETCLIPRECT_set(U_CM_Complement, w.Rect(0, 72, 96, 24)));
                w.Plus(U_PMR_FILLRECTS_set(ColorId(w, Blue), w.Rects({ { 0, 0, 96, 96 } })));
            },
            { { { 10, 10 }, White }, { { 70, 10 }, Red }, { { 10, 36 }, Red }, { { 70, 36 }, White }, { { 70, 60 }, Red },
                { { 20, 80 }, White }, { { 70, 80 }, Blue } } },
        { "clip to a path",
            [](TPlusWriter& w) {
                w.Object(5, w.Path({ { 0, 0 }, { 96, 0 }, { 0, 96 } }));
                w.Plus(U_PMR_SETCLIPPATH_set(5, U_CM_Replace));
                w.Plus(U_PMR_FILLRECTS_set(ColorId(w, Red), w.Rects({ { 0, 0, 96, 96 } })));
            },
            { { { 20, 20 }, Red }, { { 80, 80 }, White } } },
        { "offset the clip",
            [](TPlusWriter& w) {
                w.Plus(U_PMR_SETCLIPRECT_set(U_CM_Replace, w.Rect(0, 0, 20, 20)));
                w.Plus(U_PMR_OFFSETCLIP_set(50, 50));
                w.Plus(U_PMR_FILLRECTS_set(ColorId(w, Red), w.Rects({ { 0, 0, 96, 96 } })));
            },
            { { { 60, 60 }, Red }, { { 10, 10 }, White } } },
        { "compositing by copy replaces what is below",
            [](TPlusWriter& w) {
                w.Plus(U_PMR_FILLRECTS_set(ColorId(w, Red), w.Rects({ { 0, 0, 96, 96 } })));
                w.Plus(U_PMR_SETCOMPOSITINGMODE_set(U_CMS_Copy));
                w.Plus(U_PMR_FILLRECTS_set(ColorId(w, 0x800000FF), w.Rects({ { 0, 0, 48, 96 } })));
                w.Plus(U_PMR_SETCOMPOSITINGMODE_set(U_CMS_Over));
                w.Plus(U_PMR_FILLRECTS_set(ColorId(w, 0x800000FF), w.Rects({ { 48, 0, 48, 96 } })));
            },
            // Copied, the half-transparent blue replaces the red; blended, it lies over it.
            { { { 20, 48 }, Blue, 2 }, { { 76, 48 }, 0xFF7F0080, 2 } } },
        { "dashed pen",
            [](TPlusWriter& w) {
                U_PSEUDO_OBJ* optional = w.Own(U_PMF_PENOPTIONALDATA_set(U_PD_LineStyle, nullptr, 0, 0, 0, 0, U_LS_Dash,
                    0, 0, nullptr, 0, nullptr, nullptr, nullptr));
                w.Object(1, w.Pen(4, 0xFF000000, optional));
                w.Plus(U_PMR_DRAWLINES_set(1, 0, w.Points({ { 0, 48 }, { 96, 48 } })));
            },
            // Dashes of three widths and gaps of one: 12 pixels drawn, 4 not.
            { { { 6, 48 }, Black }, { { 14, 48 }, White }, { { 22, 48 }, Black } } },
        // Line caps: the line is 6 wide (y 45 to 51) unless said otherwise. Anchors are two pen
        // widths across; an arrow's line stops short under it, so that no corner of the line shows
        // beside its point.
        { "arrow anchor at the end, flat start",
            [](TPlusWriter& w) { CappedLine(w, CappedPen(w, 6, U_LCT_Flat, U_LCT_ArrowAnchor)); },
            { { { 40, 48 }, Black }, { { 58, 52 }, Black }, { { 58, 43 }, Black }, { { 69, 50 }, White }, { { 73, 48 }, White },
                { { 8, 48 }, White } } },
        { "round anchor at the start",
            [](TPlusWriter& w) { CappedLine(w, CappedPen(w, 6, U_LCT_RoundAnchor, U_LCT_Flat)); },
            { { { 6, 48 }, Black }, { { 10, 52 }, Black }, { { 4, 53 }, White }, { { 72, 48 }, White } } },
        { "diamond anchor at the end",
            [](TPlusWriter& w) { CappedLine(w, CappedPen(w, 6, U_LCT_Flat, U_LCT_DiamondAnchor)); },
            { { { 74, 48 }, Black }, { { 70, 52 }, Black }, { { 73, 51 }, White } } },
        { "square anchor at the end",
            [](TPlusWriter& w) { CappedLine(w, CappedPen(w, 6, U_LCT_Flat, U_LCT_SquareAnchor)); },
            { { { 73, 51 }, Black }, { { 77, 48 }, White } } },
        { "round start, triangle end",
            [](TPlusWriter& w) { CappedLine(w, CappedPen(w, 6, U_LCT_Round, U_LCT_Triangle)); },
            { { { 8, 48 }, Black }, { { 8, 51 }, White }, { { 71, 48 }, Black }, { { 74, 48 }, White } } },
        { "adjustable arrow at the end",
            [](TPlusWriter& w) {
                // 3 pen widths wide and long, filled: 12 pixels for a pen 4 wide.
                U_PSEUDO_OBJ* arrow = w.Own(U_PMF_CUSTOMLINECAPARROWDATA_set(3, 3, 0, 1, U_LCT_Flat, U_LCT_Flat, U_LJT_Miter, 10, 1));
                CappedLine(w, CappedPen(w, 4, U_LCT_Flat, U_LCT_Custom, w.Own(U_PMF_CUSTOMLINECAP_set(U_PMF_GRAPHICSVERSIONOBJ_set(2), arrow))));
            },
            { { { 40, 48 }, Black }, { { 59, 52 }, Black }, { { 68, 49 }, White }, { { 73, 48 }, White } } },
        { "custom cap of a path",
            [](TPlusWriter& w) {
                // A square 2 pen widths across and on past the end, as the cap's fill path: its
                // length, then the path. (libUEMF 0.2.8's writer leaves out the length.)
                const U_PSEUDO_OBJ* square = w.Own(w.Path({ { -1, 0 }, { 1, 0 }, { 1, 2 }, { -1, 2 } }));
                QByteArray fill(4, '\0');
                qToLittleEndian<qint32>(qint32(square->Used), fill.data());
                fill.append(square->Data, qsizetype(square->Used));
                U_PSEUDO_OBJ* optional = w.Own(U_PO_create(fill.data(), size_t(fill.size()), size_t(fill.size()), U_PMF_CUSTOMLINECAPOPTIONALDATA_OID));
                U_PSEUDO_OBJ* data = w.Own(U_PMF_CUSTOMLINECAPDATA_set(U_CLCD_FillPath, U_LCT_Flat, 0, U_LCT_Flat, U_LCT_Flat, U_LJT_Miter, 10, 1, optional));
                CappedLine(w, CappedPen(w, 4, U_LCT_Flat, U_LCT_Custom, w.Own(U_PMF_CUSTOMLINECAP_set(U_PMF_GRAPHICSVERSIONOBJ_set(2), data))));
            },
            { { { 76, 50 }, Black }, { { 80, 48 }, White } } },
        { "16-bit integer rectangles",
            [](TPlusWriter& w) {
                U_PMF_RECT rect { 10, 10, 30, 30 };
                w.Plus(U_PMR_FILLRECTS_set(ColorId(w, Red), w.Own(U_PMF_RECTN_set(1, &rect))));
            },
            { { { 20, 20 }, Red }, { { 50, 50 }, White } } },
        { "relative points",
            [](TPlusWriter& w) {
                const std::vector<U_PMF_POINTF> points { { 10, 10 }, { 80, 10 }, { 80, 80 }, { 10, 80 } };
                w.Plus(U_PMR_FILLPOLYGON_set(ColorId(w, Blue), w.Own(U_PMF_POINTR_set(4, points.data()))));
            },
            { { { 45, 45 }, Blue }, { { 5, 5 }, White }, { { 88, 88 }, White } } },
        { "region of two rectangles' xor, filled",
            [](TPlusWriter& w) {
                U_PSEUDO_OBJ* left = w.Own(U_PMF_REGIONNODE_set(U_RNDT_Rect, w.Rect(0, 0, 60, 60)));
                U_PSEUDO_OBJ* right = w.Own(U_PMF_REGIONNODE_set(U_RNDT_Rect, w.Rect(30, 30, 60, 60)));
                U_PSEUDO_OBJ* both = w.Own(U_PMF_REGIONNODECHILDNODES_set(left, right));
                U_PSEUDO_OBJ* root = w.Own(U_PMF_REGIONNODE_set(U_RNDT_Xor, both));
                w.Object(9, U_PMF_REGION_set(U_PMF_GRAPHICSVERSIONOBJ_set(2), 2, root));
                w.Plus(U_PMR_FILLREGION_set(9, ColorId(w, Green)));
            },
            { { { 15, 15 }, Green }, { { 45, 45 }, White }, { { 75, 75 }, Green }, { { 80, 10 }, White } } },
        { "clear fills everything",
            [](TPlusWriter& w) { w.Plus(U_PMR_CLEAR_set(w.Color(0xFF00FF00))); },
            { { { 1, 1 }, Green }, { { 94, 94 }, Green } } },
    };
    return cases;
}

} // namespace

TEST(EmfPlusPlayer, RecordsDrawThePixelsTheyMust)
{
    for (const TCase& c : Cases()) {
        SCOPED_TRACE(c.Name);
        TPlusWriter w;
        c.Build(w);
        const QImage image = Draw(w.Finish());
        for (const TPixel& p : c.Expect) {
            const QRgb got = image.pixel(p.At);
            EXPECT_TRUE(Near(got, p.Color, p.Tolerance))
                << "at " << p.At.x() << "," << p.At.y() << ": " << std::hex << got << " for " << p.Color;
        }
        if (c.Expect.empty()) {
            // The hatch: black lines over green, both there in numbers.
            EXPECT_GT(CountPixels(image, image.rect(), [](QRgb p) { return Near(p, Black, 40); }), 400);
            EXPECT_GT(CountPixels(image, image.rect(), [](QRgb p) { return Near(p, Green, 40); }), 4000);
        }
    }
}

namespace {

// A rectangle in the GDI records: the black stock brush and pen.
void GdiRectangle(TPlusWriter& w, int left, int top, int right, int bottom)
{
    w.Emf(U_EMRSELECTOBJECT_set(U_BLACK_BRUSH));
    w.Emf(U_EMRRECTANGLE_set(rectl_set(point32_set(left, top), point32_set(right, bottom))));
}

// The object record of an image holding a metafile (EMF), written field by field: libUEMF 0.2.8
// has no writer for the metafile kind of image.
U_PSEUDO_OBJ* MetafileImage(uint32_t id, const QByteArray& emf)
{
    QByteArray data;
    for (uint32_t field : { uint32_t(U_PMF_GRAPHICSVERSIONOBJ_set(2)), uint32_t(U_IDT_Metafile), uint32_t(U_MDT_Emf),
             uint32_t(emf.size()) }) {
        const uint32_t le = qToLittleEndian(field);
        data.append(reinterpret_cast<const char*>(&le), 4);
    }
    data += emf;
    return U_PMR_OBJECT_set(id, U_OT_Image, 0, 0, size_t(data.size()), data.constData());
}

// An EMF+ record put together from its type, flags and data.
U_PSEUDO_OBJ* Record(uint16_t type, uint16_t flags, const QByteArray& data)
{
    QByteArray record;
    for (const uint16_t v : { uint16_t(type | U_PMR_RECFLAG), flags }) {
        const uint16_t le = qToLittleEndian(v);
        record.append(reinterpret_cast<const char*>(&le), 2);
    }
    for (const uint32_t v : { uint32_t(12 + data.size()), uint32_t(data.size()) }) {
        const uint32_t le = qToLittleEndian(v);
        record.append(reinterpret_cast<const char*>(&le), 4);
    }
    record += data;
    return U_PO_create(record.data(), size_t(record.size()), size_t(record.size()), U_PMR_DRAWDRIVERSTRING_OID);
}

} // namespace

// The GDI records of a file with EMF+ drawing repeat that drawing and are not drawn, but for those
// after a GetDC, up to the next EMF+ record; a plain EMF draws them all.
TEST(EmfPlusPlayer, GdiRecordsAreDrawnBeforeAnEmfPlusHeaderAndAfterAGetDC)
{
    const struct {
        const char* Name;
        TPlusWriter::TKind Kind;
        bool Skipped, AfterGetDC;
    } cases[] = {
        { "dual", TPlusWriter::wkDual, true, true },
        { "EMF+ only", TPlusWriter::wkEmfPlusOnly, true, true },
        { "plain EMF", TPlusWriter::wkPlainEmf, false, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TPlusWriter w(c.Kind);
        GdiRectangle(w, 0, 0, 30, 30); // the GDI copy of what the EMF+ records draw
        if (c.Kind != TPlusWriter::wkPlainEmf) {
            w.Plus(U_PMR_FILLRECTS_set(ColorId(w, Red), w.Rects({ { 0, 0, 30, 30 } })));
            w.Plus(U_PMR_GETDC_set());
        }
        GdiRectangle(w, 40, 40, 70, 70); // drawn by the program with GDI
        if (c.Kind != TPlusWriter::wkPlainEmf)
            w.Plus(U_PMR_FILLRECTS_set(ColorId(w, Blue), w.Rects({ { 80, 0, 16, 16 } })));
        GdiRectangle(w, 80, 80, 95, 95); // after the next EMF+ record: a copy again
        const QImage image = Draw(w.Finish(c.Kind != TPlusWriter::wkPlainEmf));
        EXPECT_EQ(qUnpremultiply(image.pixel(15, 15)), c.Skipped ? Red : Black);
        EXPECT_EQ(qUnpremultiply(image.pixel(55, 55)), c.AfterGetDC ? Black : White);
        EXPECT_EQ(qUnpremultiply(image.pixel(88, 88)), c.Skipped ? White : Black);
        if (c.Kind != TPlusWriter::wkPlainEmf) {
            EXPECT_EQ(qUnpremultiply(image.pixel(88, 8)), Blue);
        }
    }
}

// An object too large for one record comes in parts (libUEMF splits it as GDI+ does) and is
// put together; metafiles held as images are drawn, nested only so deep.
TEST(EmfPlusPlayer, LargeObjectsAndMetafileImages)
{
    {
        SCOPED_TRACE("a bitmap of 200 x 200 pixels in parts");
        TPlusWriter w;
        std::vector<uint32_t> pixels(200 * 200, 0xFF0000FF);
        for (int i = 0; i < 200 * 100; ++i)
            pixels[size_t(i)] = 0xFFFF0000; // the upper half red
        w.Object(4, w.Bitmap(200, 200, pixels));
        w.Plus(U_PMR_DRAWIMAGE_set(4, -1, U_UT_Pixel, w.Rect(0, 0, 200, 200), w.Rect(0, 0, 96, 96)));
        const QByteArray file = w.Finish();
        EXPECT_GT(file.size(), 160000);
        const QImage image = Draw(file);
        EXPECT_EQ(qUnpremultiply(image.pixel(48, 20)), Red);
        EXPECT_EQ(qUnpremultiply(image.pixel(48, 76)), Blue);
    }
    // Each level draws the one inside it into its upper-left quarter; the innermost fills itself
    // red. Three levels deep it is still drawn, past that nothing is.
    for (const int levels : { 2, 6 }) {
        SCOPED_TRACE(levels);
        QByteArray inner;
        {
            TPlusWriter w;
            w.Plus(U_PMR_FILLRECTS_set(ColorId(w, Red), w.Rects({ { 0, 0, 96, 96 } })));
            inner = w.Finish();
        }
        for (int level = 1; level < levels; ++level) {
            TPlusWriter w;
            w.Plus(MetafileImage(2, inner));
            w.Plus(U_PMR_DRAWIMAGE_set(2, -1, U_UT_Pixel, w.Rect(0, 0, 96, 96), w.Rect(0, 0, 48, 48)));
            w.Plus(U_PMR_FILLRECTS_set(ColorId(w, Blue), w.Rects({ { 80, 80, 16, 16 } })));
            inner = w.Finish();
        }
        const QImage image = Draw(inner);
        EXPECT_EQ(qUnpremultiply(image.pixel(88, 88)), Blue);
        // Level 2 puts the red into 48 x 48 pixels; level 6 would into 3 x 3, but stops short.
        EXPECT_EQ(qUnpremultiply(image.pixel(1, 1)), levels == 2 ? Red : White);
        EXPECT_EQ(qUnpremultiply(image.pixel(30, 30)), levels == 2 ? Red : White);
    }
}

// A compressed image is drawn when it is a raster picture; a drawing in its place, which would
// draw a file it names, draws nothing.
TEST(EmfPlusPlayer, ACompressedImageIsARasterPictureNeverADrawing)
{
    QTemporaryDir folder;
    QImage red(8, 8, QImage::Format_RGB32);
    red.fill(Qt::red);
    const QString file = folder.filePath(QStringLiteral("red.png"));
    ASSERT_TRUE(red.save(file));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(red.save(&buffer, "JPEG", 95));
    const QByteArray drawing = R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="8" height="8">)"
                               R"(<image width="8" height="8" xlink:href=")" + file.toUtf8() + R"("/></svg>)";
    for (const auto& [name, bytes, drawn] : { std::tuple("JPEG", jpeg, Red), std::tuple("SVG naming a file", drawing, White) }) {
        SCOPED_TRACE(name);
        TPlusWriter w;
        w.Object(4, w.Compressed(8, 8, bytes));
        w.Plus(U_PMR_DRAWIMAGE_set(4, -1, U_UT_Pixel, w.Rect(0, 0, 8, 8), w.Rect(0, 0, 96, 96)));
        EXPECT_TRUE(Near(Draw(w.Finish()).pixel(48, 48), drawn, 8));
    }
}

// DrawString lays the text out in its rectangle, in the font and brush it names; DrawDriverString
// puts each character at its point.
TEST(EmfPlusPlayer, StringsAreDrawnInTheirFontAndBrush)
{
    const auto dark = [](QRgb p) { return qGray(qUnpremultiply(p)) < 128; };
    const auto blue = [](QRgb p) { return qBlue(qUnpremultiply(p)) > 160 && qRed(qUnpremultiply(p)) < 96; };
    auto font = [](TPlusWriter& w) {
        const std::u16string family = u"DejaVu Sans";
        w.Object(7, U_PMF_FONT_set(U_PMF_GRAPHICSVERSIONOBJ_set(2), 20, U_UT_World, U_FS_Bold, uint32_t(family.size()),
                        reinterpret_cast<const uint16_t*>(family.data())));
    };
    {
        SCOPED_TRACE("DrawString");
        TPlusWriter w;
        font(w);
        const std::u16string text = u"HHHH";
        w.Plus(U_PMR_DRAWSTRING_set(7, ColorId(w, 0xFF0000FF), 0xFFFFFFFF /* no format */, uint32_t(text.size()),
            w.Rect(8, 50, 80, 30), reinterpret_cast<const uint16_t*>(text.data())));
        const QImage image = Draw(w.Finish());
        EXPECT_GT(CountPixels(image, QRect(8, 50, 80, 30), blue), 100);
        EXPECT_EQ(CountPixels(image, QRect(0, 0, 96, 48), dark), 0) << "nothing above the rectangle";
    }
    {
        SCOPED_TRACE("DrawDriverString");
        TPlusWriter w;
        font(w);
        const std::u16string text = u"HH";
        // libUEMF 0.2.8 refuses to write this record (its writer returns null), so it is put
        // together here: the colour, the options, no matrix, the count, the glyphs, their points.
        QByteArray data;
        auto add32 = [&data](uint32_t v) {
            v = qToLittleEndian(v);
            data.append(reinterpret_cast<const char*>(&v), 4);
        };
        auto addFloat = [&](float f) {
            uint32_t v;
            std::memcpy(&v, &f, 4);
            add32(v);
        };
        add32(0xFF000000);
        add32(U_DSO_CmapLookup);
        add32(0);
        add32(uint32_t(text.size()));
        for (const char16_t ch : text) {
            const uint16_t le = qToLittleEndian(uint16_t(ch));
            data.append(reinterpret_cast<const char*>(&le), 2);
        }
        for (const float f : { 10.f, 40.f, 60.f, 80.f })
            addFloat(f);
        w.Plus(Record(U_PMR_DRAWDRIVERSTRING, U_PPF_B | 7, data));
        const QImage image = Draw(w.Finish());
        EXPECT_GT(CountPixels(image, QRect(8, 20, 20, 22), dark), 20) << "the first at its point";
        EXPECT_GT(CountPixels(image, QRect(58, 60, 20, 22), dark), 20) << "the second at its point";
        EXPECT_EQ(CountPixels(image, QRect(40, 0, 56, 50), dark), 0);
    }
}

// Records that do not fit themselves are passed over and the drawing goes on; one that claims
// more than its comment holds ends that comment only; objects of the wrong kind draw nothing.
TEST(EmfPlusPlayer, RecordsThatDoNotFitArePassedOver)
{
    TPlusWriter w;
    // A FillRects whose count says a million rectangles in a record of one.
    U_PSEUDO_OBJ* bad = U_PMR_FILLRECTS_set(ColorId(w, Black), w.Rects({ { 0, 0, 96, 96 } }));
    ASSERT_NE(bad, nullptr);
    const uint32_t count = qToLittleEndian(1000000u);
    std::memcpy(bad->Data + 16, &count, 4); // header (12), brush (4), then the count
    w.Plus(bad);
    // A record whose size runs past its comment.
    U_PSEUDO_OBJ* past = U_PMR_FILLRECTS_set(ColorId(w, Black), w.Rects({ { 0, 0, 96, 96 } }));
    ASSERT_NE(past, nullptr);
    const uint32_t size = qToLittleEndian(uint32_t(past->Used + 64));
    std::memcpy(past->Data + 4, &size, 4);
    w.Plus(past);
    // A pen's index used as a brush, a path's index as a pen.
    w.Object(1, w.Pen(4, 0xFF000000));
    w.Object(2, w.Path({ { 0, 0 }, { 96, 0 }, { 0, 96 } }));
    w.Plus(U_PMR_FILLRECTS_set(w.Own(U_PMF_4NUM_set(1)), w.Rects({ { 0, 0, 96, 96 } })));
    w.Plus(U_PMR_DRAWPATH_set(2, 2));
    w.Plus(U_PMR_FILLRECTS_set(ColorId(w, Red), w.Rects({ { 40, 40, 16, 16 } })));
    const QImage image = Draw(w.Finish());
    EXPECT_EQ(qUnpremultiply(image.pixel(48, 48)), Red);
    EXPECT_EQ(CountPixels(image, image.rect(), [](QRgb p) { return qUnpremultiply(p) == Black; }), 0);
}
