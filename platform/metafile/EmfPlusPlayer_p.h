// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Not API: the player of EMF+ records, the GDI+ drawing that an Enhanced Metafile carries in its
// comment records. It keeps the EMF+ state (the object table, the world and page transforms, the
// clip, the saved states and containers, the rendering modes) and draws through the device
// context of the EMF player, in its device units. Objects of this class live on the thread that
// plays the metafile, for one playing.

#include "PlaybackDC_p.h"
#include "Players_p.h"

#include <QByteArray>
#include <QFont>
#include <QGradient>
#include <QImage>
#include <QPainterPath>
#include <QTransform>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace metafile {

class TEmfPlusPlayer {
public:
    // fileSize bounds what an object spread over several records may add up to; nesting is how
    // deep this metafile is embedded in others, and what embedded ones may still play.
    TEmfPlusPlayer(TPlaybackDC& dc, uint64_t fileSize, TNesting& nesting);
    ~TEmfPlusPlayer();
    TEmfPlusPlayer(const TEmfPlusPlayer&) = delete;
    TEmfPlusPlayer& operator=(const TEmfPlusPlayer&) = delete;

    // The EMF+ records of one EMR_COMMENT: its data after the "EMF+" identifier. A record that
    // does not fit its comment ends the comment; one whose fields do not fit the record, or that
    // cannot be drawn, is passed over.
    void PlayComment(const uint8_t* data, uint64_t size);

    // Whether the GDI records met now are to be drawn. Until an EMF+ header is met they all are
    // (a plain EMF). After it, as GDI+ plays such files, only those that follow a GetDC record,
    // up to the next EMF+ record: the other GDI records of a dual file repeat the EMF+ drawing
    // for programs that cannot read it.
    bool DrawsGdi() const { return !FHeaderSeen || FAfterGetDC; }
    bool HeaderSeen() const { return FHeaderSeen; }
    bool Dual() const { return FDual; }

    enum TObjectKind : uint8_t { pkNone, pkBrush, pkPen, pkPath, pkRegion, pkImage, pkFont, pkStringFormat,
        pkImageAttributes };

    // A path gradient: colours from the centre's to those of the boundary's points, blended
    // across the triangles that the centre makes with each edge of the boundary.
    struct TPathGradient {
        QPointF Center;
        QColor CenterColor;
        QPolygonF Boundary;
        std::vector<QColor> Colors; // one for each boundary point; the last repeats
        bool Blend = false;         // a blend's stops replace the boundary's colours
        QGradientStops Stops;       // 0 the centre, 1 the boundary
        QTransform Matrix;
    };
    struct TBrush {
        QBrush Fill;          // in world units
        bool Hatch = false;   // the pattern is in target pixels
        std::shared_ptr<const TPathGradient> Path;
    };
    // What a pen draws at one end of an open figure: a LineCapType, and for a custom cap (an
    // adjustable arrow, or paths of its own) its shapes, in pen widths from the line's end, the
    // y axis pointing on along the line.
    struct TLineCap {
        int32_t Type = 0;     // U_LCT_Flat
        QPainterPath Fill;    // custom: filled with the pen's brush
        QPainterPath Line;    // custom: stroked with the pen
        double Inset = 0;     // pen widths the line stops short of its end, under the cap
    };
    struct TPen {
        QPen Pen;             // the width in world units (or, with WidthUnit set, in device pixels)
        double Width = 1;
        uint32_t Unit = 0;    // the unit of Width
        TBrush Brush;
        TLineCap Start, End;
    };
    struct TImage {
        QImage Bitmap;
        QByteArray Metafile;  // an embedded WMF or EMF, played when drawn
        QSizeF Size;          // pixels
    };
    struct TFontInfo {
        QString Family;
        double EmSize = 12;
        uint32_t Unit = 0;
        uint32_t Style = 0;
    };
    struct TStringFormat {
        uint32_t Flags = 0;
        uint32_t Alignment = 0;
        uint32_t LineAlign = 0;
    };
    struct TObject {
        TObjectKind Kind = pkNone;
        TBrush Brush;
        TPen Pen;
        QPainterPath Path;    // paths and regions, world units
        std::shared_ptr<const TImage> Image;
        TFontInfo Font;
        TStringFormat Format;
    };

private:
    struct TState {
        QTransform World;
        uint32_t PageUnit = 2; // pixels
        double PageScale = 1;
        bool HasClip = false;
        QPainterPath Clip;     // device units
        bool Antialias = false;
        bool TextAntialias = true;
        bool Copy = false;     // compositing: source copy instead of source over
        QPoint Origin;
    };
    struct TSaved {
        uint32_t Id;
        TState State;
    };

    void Play(const TRecordReader& r, uint16_t type, uint16_t flags);
    void PlayObject(const TRecordReader& r, uint16_t flags);
    void StoreObject(uint8_t id, uint8_t kind, const TRecordReader& data);

    double UnitToPixels(uint32_t unit, bool vertical = false) const;
    QTransform PageTransform() const;
    QTransform ToDevice() const { return FState.World * PageTransform(); }
    // The size in world units of a length given in the unit (pens and fonts).
    double WorldLength(double length, uint32_t unit) const;

    TBrush ReadBrush(const TRecordReader& r, uint64_t at, int depth) const;
    TPen ReadPen(const TRecordReader& r) const;
    TLineCap ReadCustomCap(const TRecordReader& r, uint64_t at, uint64_t size) const;
    TLineCap ReadCustomCapFields(const TRecordReader& data) const;
    QPainterPath ReadPath(const TRecordReader& r, uint64_t at, uint64_t* end = nullptr) const;
    QPainterPath ReadRegion(const TRecordReader& r) const;
    QPainterPath ReadRegionNode(const TRecordReader& r, uint64_t& at, int depth) const;
    std::shared_ptr<const TImage> ReadImage(const TRecordReader& r, uint64_t at) const;

    // The brush of a fill record: its colour (flag S) or the brush object it names.
    bool FillBrush(uint16_t flags, uint32_t brushId, TBrush& brush) const;
    const TObject* Object(uint32_t id, TObjectKind kind) const;

    void Fill(const QPainterPath& world, const TBrush& brush);
    bool FillPathGradient(const QPainterPath& world, const TPathGradient& gradient);
    void Stroke(const QPainterPath& world, uint32_t penId);
    // Strokes the figures of the path with flat ends and draws the pen's caps at the ends of
    // its open ones; width is the pen's in world units.
    void StrokeWithCaps(const QPainterPath& world, const TPen& info, const QPen& pen, double width);
    void DrawImage(const TImage& image, const QRectF& src, const QTransform& srcToWorld);
    void DrawString(const TRecordReader& r, uint16_t flags);
    void DrawDriverString(const TRecordReader& r, uint16_t flags);
    void SetClip(const QPainterPath& device, uint32_t mode);
    void Restore(uint32_t id);
    QPainterPath Universe() const;

    TPlaybackDC& FDC;
    uint64_t FFileSize;
    TNesting& FNesting;
    // The bytes of the images in the object table, and the pixels that path gradients may still
    // fill this playing, both bounded.
    uint64_t FImageBytes = 0;
    uint64_t FGradientPixelsLeft = uint64_t(1) << 24;
    bool FHeaderSeen = false;
    bool FDual = false;
    bool FAfterGetDC = false;
    QSizeF FDpi { 96, 96 };
    TState FState;
    std::vector<TSaved> FSaved;
    std::array<TObject, 64> FObjects;
    // An object spread over several records, as it comes in.
    int FPendingId = -1;
    uint32_t FPendingTotal = 0;
    QByteArray FPending;
};

} // namespace metafile
