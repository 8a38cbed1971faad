// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Fixtures for the JPEG tests: small pictures made in code, turned into JPEG bytes by cjpeg,
// and djpeg's decodes as the exact oracle of our decoder.

#include <QByteArray>
#include <QImage>
#include <QStringList>

#include "Streams.h"

#include <ostream>

// Texts in failure messages as text, not as UTF-16 units.
void PrintTo(const QString& text, std::ostream* os);

// A w x h picture with smooth gradients and sharp edges, so that every decoder setting shows.
QImage TestPicture(int width, int height);
// Runs a libjpeg-turbo tool with the input bytes on stdin; returns its stdout.
QByteArray RunTool(const QString& tool, const QStringList& args, const QByteArray& input);
// cjpeg of the picture saved as a 24-bit BMP.
QByteArray Cjpeg(const QImage& picture, const QStringList& args = {});
QByteArray Bmp24(const QImage& picture);

// A four-component JPEG of the picture, written by the library: Adobe CMYK as it is stored (each
// component inverted), with K from the brightest component of each pixel, so that C, M, Y
// times K give back the colour; stored as YCCK when asked for.
QByteArray CmykJpeg(const QImage& picture, bool ycck = false);

// A BMP as djpeg writes it: 8 or 24 bits, rows bottom-up, no compression.
struct DecodedBmp {
    int Width = 0;
    int Height = 0;
    int Bits = 0;
    QList<QRgb> Palette;
    QList<QByteArray> Rows; // top row first, without padding
};
DecodedBmp Djpeg(const QByteArray& jpeg, const QStringList& args);
// The message djpeg prints for the bytes, in the library's own words (its standard
// format_message): the error that stopped it, or else its first warning; empty for none.
QString DjpegMessage(const QByteArray& jpeg);

// A memory stream holding the bytes, at position 0.
std::unique_ptr<TMemoryStream> StreamOf(const QByteArray& bytes);
QByteArray BytesOf(TMemoryStream& stream);

// --- Metadata segments ---

// The JPEG with each segment (a marker's whole bytes, from 0xFF on) inserted after the SOI.
QByteArray WithSegments(const QByteArray& jpeg, const QList<QByteArray>& segments);
// An APPn segment: the marker, the 16-bit length, the payload.
QByteArray AppSegment(int n, const QByteArray& payload);
// One APP2 chunk of an ICC profile: "ICC_PROFILE", its 1-based number, the count, the data.
QByteArray IccChunk(int number, int count, const QByteArray& data);
// The EXIF orientation set by exiftool (package libimage-exiftool-perl), as a camera writes it.
QByteArray WithExiftoolOrientation(const QByteArray& jpeg, int orientation);
// The file as exiftool writes it with the arguments (tags to set: "-DateTimeOriginal=...").
QByteArray WithExiftool(const QByteArray& jpeg, const QStringList& args);
// The file tagged with each orientation, 1 to 8 in order, by one run of exiftool.
QList<QByteArray> WithEveryExiftoolOrientation(const QByteArray& jpeg);
// The ICC profile file attached by exiftool.
QByteArray WithExiftoolProfile(const QByteArray& jpeg, const QString& profilePath);
QByteArray FileBytes(const QString& path);

// --- Four-component files, written with libjpeg without subsampling (at quality 100 unless asked) ---

// samples: four bytes a pixel (cyan, magenta, yellow, black; 0 for no ink) in a 32-bit image.
// Adobe files store the samples inverted, as Adobe's programs do, and carry the APP14 marker
// that says so; the others store them as they are, without the marker.
enum TInkStorage { isAdobeInverted, isPlain };
QByteArray CmykJpeg(const QImage& samples, TInkStorage storage, bool ycck = false, const QByteArray& profile = {},
    int quality = 100);
// w x h ink samples in flat 8 x 8 blocks (exact through JPEG at quality 100), each block its own
// ink mix.
QImage InkBlocks(int width, int height);
