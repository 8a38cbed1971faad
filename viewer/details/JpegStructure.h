// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The structure of a JPEG file as its markers tell it, without decoding a pixel: the coding
// process of the frame, its components and their sampling, the number of scans, the restart
// interval, the quantisation tables and the quality they were made for, the JFIF density and
// the EXIF block. Plain functions over bytes; any thread.
//
// The walk goes through the whole file once, forward only, so a crafted file costs at most one
// pass over its bytes.

#include <QByteArray>
#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

enum class TJpegCoding : uint8_t { Baseline, Extended, Progressive, Lossless };

struct TJpegComponent {
    uint8_t Id = 0;
    uint8_t H = 1; // sampling factors
    uint8_t V = 1;
    uint8_t Table = 0; // quantisation table
};

using TQuantTable = std::array<uint16_t, 64>; // in natural (row by row) order

struct TJfifDensity {
    uint8_t Units = 0; // 0: only the aspect ratio, 1: per inch, 2: per centimetre
    uint16_t X = 0;
    uint16_t Y = 0;
};

struct TJpegStructure {
    bool HasFrame = false; // a start-of-frame marker was read
    TJpegCoding Coding = TJpegCoding::Baseline;
    bool Arithmetic = false;
    bool Hierarchical = false;
    int Precision = 8;
    int Width = 0;
    int Height = 0;
    std::vector<TJpegComponent> Components;
    int Scans = 0;
    int RestartInterval = 0; // MCUs between restart markers in the first scan; 0 for none
    std::array<std::optional<TQuantTable>, 4> Tables;
    std::optional<TJfifDensity> Jfif;
    std::optional<int> AdobeTransform; // the APP14 marker's colour transform
    QByteArray ExifPayload;            // the first APP1 EXIF block, from "Exif\0\0" on
    bool Complete = false;             // the end-of-image marker was reached

    // The chroma subsampling as J:a:b ("4:2:0") for three components whose chroma is sampled
    // once; the factors of each component ("2x2 1x1 1x1 1x1") otherwise; empty without a frame.
    QString Subsampling() const;
    // The IJG quality (1 to 100) whose tables are closest to the file's; none without tables.
    std::optional<int> Quality() const;
};

TJpegStructure ReadJpegStructure(const uint8_t* data, size_t size);
inline TJpegStructure ReadJpegStructure(const QByteArray& bytes)
{
    return ReadJpegStructure(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
}

// The tables libjpeg makes for the quality (with baseline limits, as cjpeg does): the
// luminance one, or the chrominance one.
TQuantTable IjgTable(int quality, bool chrominance);
