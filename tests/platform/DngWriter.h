// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A small writer of DNG files for the tests and benchmarks: a little-endian TIFF whose first
// IFD holds the DNG tags (version, camera model, colour matrix, white balance as shot), the
// camera's make and model, the orientation and an EXIF IFD, and whose SubIFDs hold the raw
// image (a 16-bit RGGB colour filter array, uncompressed) and, when given, a JPEG preview and
// a JPEG thumbnail. Every part of the file is known to the test that made it.

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

struct TDngFile {
    QSize RawSize { 64, 48 }; // even sides: whole 2 x 2 cells of the colour filter
    // The sensor's samples row by row (RawSize's width times height); empty: a gradient scene
    // of red, green and blue bands (see GradientSamples).
    std::vector<uint16_t> Samples;
    uint16_t BlackLevel = 0;
    uint16_t WhiteLevel = 4095;
    int BitsPerSample = 16;
    // XYZ (D65) to the camera's colour space, row by row: sRGB's own, so that the camera's
    // red, green and blue are sRGB's.
    std::array<double, 9> ColorMatrix { 3.2406, -1.5372, -0.4986, -0.9689, 1.8758, 0.0415, 0.0557, -0.2040, 1.0570 };
    // The camera's neutral as shot: the white balance a development uses.
    std::array<double, 3> AsShotNeutral { 0.5, 1.0, 0.7 };
    int Orientation = 1;
    QByteArray Preview;   // a JPEG; empty: none
    QByteArray Thumbnail; // a JPEG; empty: none
    QString Make = QStringLiteral("Zarvenko");
    QString Model = QStringLiteral("Test Camera");
    QString Lens = QStringLiteral("Test Lens 35mm F2");
    std::array<uint32_t, 2> ExposureTime { 1, 250 }; // seconds, as a fraction
    std::array<uint32_t, 2> FNumber { 28, 10 };
    uint16_t Iso = 400;
    std::array<uint32_t, 2> FocalLength { 35, 1 };
    QString DateTaken = QStringLiteral("2024:05:17 14:03:21");
};

// The file's bytes.
QByteArray DngBytes(const TDngFile& file);
// Red, green and blue bands across the picture, each brightening downwards.
std::vector<uint16_t> GradientSamples(QSize size, uint16_t white);
// The image as a JPEG (Qt's writer, quality 90).
QByteArray JpegBytes(const QImage& image, int quality = 90);
// The image as a JPEG that starts with an EXIF segment, as cameras write their previews (dcraw
// -e gives such a preview's bytes unchanged, and adds an EXIF segment to one without).
QByteArray CameraJpeg(const QImage& image);
// A picture of the size with a colour in each quarter, for previews whose every pixel is known.
QImage QuarterPicture(QSize size);
