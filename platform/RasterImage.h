// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// TRasterImage: the base of the picture classes whose files a library decodes (PNG, GIF, WebP,
// TIFF and the other formats of Qt's image readers; HEIF and AVIF through libheif; JPEG XL
// through libjxl). A picture keeps its file's bytes and writes them back unchanged. Reading it
// asks the library only for what the file's header says (the size, the frames of an animation
// or the pages of a document, the colour profile, the orientation) and refuses a picture whose
// pixels would pass the bitmap limit (TBitmap::MaxBytes) with EOutOfMemory before a pixel is
// decoded. Pixels are decoded on demand, one frame or page at a time, 8 bits a sample.
//
// While the decoder helpers run (sandbox/DecoderPool.h), the header and the pixels are read in a
// helper process and only the file's bytes stay here: the library never parses the file in
// this process.
//
// Threads: an object belongs to one thread at a time. DecodeImage and NewFrameReader only read
// what ReadFromStream set, and a copy (CopyFrom) shares the file's bytes, so copies decode on
// other threads while the original stays where it is.

#include "Graphic.h"
#include "metadata/Metadata.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <memory>
#include <utility>

class TRemoteFile;

// How the images of a file belong together.
enum TImageSequence : uint8_t {
    isSingle,    // one picture
    isPages,     // pages of a document (a multi-page TIFF, a HEIF image collection), shown one at a time
    isAnimation, // frames played one after the other
};

// What a file's header says about its picture.
struct TImageInfo {
    QSize Size;                          // as stored: the first page's, an animation's canvas
    int Count = 1;                       // frames or pages
    TImageSequence Sequence = isSingle;
    int Plays = 1;                       // how often an animation plays through; 0 for ever
    bool HasAlpha = false;
    int BitsPerSample = 8;               // as stored; decoded images have 8
    QByteArray IccProfile;               // the embedded colour profile; empty for none (sRGB)
    uint8_t Orientation = 1;             // the EXIF orientation of the stored pixels, 1 to 8
    TMetadata Facts;                     // the file's EXIF, XMP and IPTC, where the format has them
    QString Format;                      // the reader's name of the format ("png"); empty when it has none
    QList<std::pair<QString, QString>> Texts; // what the file says of itself (a PNG's text chunks), key and value
    int FirstImage = 0;                  // where image 0 lies among the file's (an icon file's largest)
};

// One frame or page, decoded: 8 bits a sample, in one of Format_RGB32, Format_ARGB32 (alpha not
// premultiplied), Format_RGB888, Format_RGBA8888, Format_Indexed8, Format_Grayscale8 or
// Format_Mono; an animation's frame on the whole canvas, as it shows.
struct TImageFrame {
    QImage Image;
    int Delay = 0;         // milliseconds the frame shows, in an animation
    QByteArray IccProfile; // the page's own colour profile, where pages have their own
};

// Reads the frames of an animation in their order, or the pages of a document, keeping what the
// format needs between frames (the canvas that frames are composed on). One thread.
class TFrameReader {
public:
    virtual ~TFrameReader() = default;
    // The frame or page; going back to an earlier frame of an animation starts over from the
    // first. Raises EInvalidGraphic when it cannot be decoded, EOutOfMemory when its pixels
    // pass the bitmap limit.
    virtual TImageFrame Read(int index) = 0;
};

class TRasterImage : public TGraphic {
    DECLARE_CLASS_INFO()
public:
    const TImageInfo& Info() const { return FInfo; }
    // The frame or page that the graphic shows and draws. Pages may differ in size: the size
    // follows the page. An index out of range is ignored.
    int ImageIndex() const { return FIndex; }
    void SetImageIndex(int index);

    // The frame or page decoded, not kept: for any thread that owns a copy.
    TImageFrame DecodeImage(int index) const;
    // A reader of this picture's frames or pages, independent of the graphic (it holds its own
    // reference to the file's bytes).
    std::unique_ptr<TFrameReader> NewFrameReader() const;
    // The image shown, decoded on first use and kept.
    const QImage& Image();

    void CopyFrom(const TPersistent* source) override;
    void DrawInto(TCanvas& canvas, const TRect& rect) override;
    bool IsEmpty() override { return FData.isEmpty(); }
    int32_t Width() override { return FSize.width(); }
    int32_t Height() override { return FSize.height(); }
    bool Transparent() const override { return FInfo.HasAlpha; }
    void SetWidth(int32_t value) override;
    void SetHeight(int32_t value) override;
    void ReadFromStream(TStream& stream) override;
    // Reads the picture from its file's bytes, which it keeps (shared, not copied), as
    // ReadFromStream does once it has read them: so a file read on one thread is opened on
    // another, where its header may take a decoder helper's round trip.
    void ReadFromBytes(const QByteArray& data);
    void WriteToStream(TStream& stream) override;
    void ReadClipboardData(uint16_t format, THandle data, HPALETTE palette) override;
    // The image shown, as a bitmap.
    void WriteClipboardData(uint16_t& format, THandle& data, HPALETTE& palette) override;

    // Refuses with EOutOfMemory a picture of `images` images of this size that would together
    // need more than the bitmap limit at `bytesPerPixel`; EInvalidGraphic for an empty size.
    void CheckPixels(QSize size, int64_t images, int bytesPerPixel) const;

protected:
    // What the file says; raises EInvalidGraphic (with InvalidText) or EOutOfMemory.
    virtual TImageInfo ReadInfo(const QByteArray& data) const = 0;
    virtual std::unique_ptr<TFrameReader> NewReader(const QByteArray& data, const TImageInfo& info) const = 0;
    // The size of a page as stored; the first page's from the info.
    virtual QSize PageSize(const QByteArray& data, const TImageInfo& info, int index) const;
    // "PNG image is not valid", for the format's class.
    virtual QString InvalidText() const = 0;

private:
    QSize StoredPageSize(int index) const;

    QByteArray FData;
    // The file as the decoder helpers read it, and the first pages' sizes they read; none when
    // the picture was read in this process.
    std::shared_ptr<const TRemoteFile> FRemote;
    QList<QSize> FPageSizes;
    TImageInfo FInfo;
    int FIndex = 0;
    QSize FSize;
    QImage FImage; // the image at FIndex, once drawn
};

// Reads a graphic of any class from a file's bytes: a raster picture keeps them as they are
// (ReadFromBytes), any other reads them through a stream.
void ReadGraphicFromBytes(TGraphic& graphic, const QByteArray& bytes);

// The decoded image in 8 bits a sample as TImageFrame describes it: deeper formats (16-bit and
// floating-point samples) are rounded to the nearest 8-bit value. A null image when there is no
// memory for it.
QImage EightBitImage(const QImage& image);
