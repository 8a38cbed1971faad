#pragma once
// Fixtures for the JPEG tests: small pictures made in code, turned into JPEG bytes by cjpeg,
// and djpeg's decodes as the exact oracle of our decoder.

#include <QByteArray>
#include <QImage>
#include <QStringList>

#include "Streams.h"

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

// A memory stream holding the bytes, at position 0.
std::unique_ptr<TMemoryStream> StreamOf(const QByteArray& bytes);
QByteArray BytesOf(TMemoryStream& stream);
