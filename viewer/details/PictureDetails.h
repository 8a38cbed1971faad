// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The facts of a picture file for the details panel: the file, the picture as shown, a JPEG's
// structure, the EXIF facts of any format the metadata unit reads, and the texts other formats
// carry; and the same as groups of labelled, translated values. Reading takes a JPEG's bytes
// once, on the calling thread; any thread (the texts are translated in the thread's language:
// the window's thread).

#include "color/Orientation.h"
#include "details/JpegStructure.h"
#include "RawImage.h"
#include "Graphic.h"
#include "metadata/Metadata.h"

#include <QDateTime>
#include <QList>
#include <QSize>
#include <QString>
#include <QUrl>
#include <optional>
#include <utility>

struct TPictureDetails {
    QString Path;
    qint64 Bytes = -1;
    QDateTime Modified;
    QString Format;         // the reader's name of the format ("jpeg", "png"); empty when unknown
    bool IsJpeg = false;
    TJpegStructure Jpeg;    // a JPEG's only
    TExifFacts Exif;
    QString ProfileDescription; // of the embedded ICC profile
    QList<std::pair<QString, QString>> Texts; // what another format's file says of itself
    std::optional<TRawFacts> Raw; // a camera RAW file's, as LibRaw reads its header
};


// The facts of the file at the path, opened only when it is a regular file. A JPEG's structure
// and EXIF are read here, by our own code; a camera RAW file's through LibRaw (in a decoder
// helper while they run); any other format's file is not parsed in this process: its facts,
// format name and texts are those its graphic (`graphic`, the picture of the file as loaded)
// read of its header, none without one.
TPictureDetails ReadPictureDetails(const QString& path, const TGraphic* graphic = nullptr);

// What the window shows of the picture, for the picture group.
struct TShownFacts {
    QSize FullSize;       // upright
    QSize DecodedSize;    // empty when nothing is decoded
    double Zoom = 0;      // device pixels per picture pixel; 0 for none
    TOrientation Orientation = orNormal;
    bool OrientationKnown = false;
};

struct TDetailField {
    QString Label;
    QString Value;
    QUrl Link; // a value that opens something (a place on the map)
};

struct TDetailGroup {
    QString Title;
    QList<TDetailField> Fields;
};

// The groups that have something to show, in the panel's order: file, picture, JPEG, EXIF, and
// a group of the format's own texts.
QList<TDetailGroup> DetailGroups(const TPictureDetails& details, const TShownFacts& shown);

// The picture's density in dots per inch: the JFIF marker's when it gives one, else the EXIF
// resolution's, else 96 in both directions.
struct TDensity {
    double X = 96;
    double Y = 96;
    bool operator==(const TDensity&) const = default;
};
TDensity DensityOf(const TJpegStructure& structure, const TExifFacts& exif);
TDensity DensityOf(const uint8_t* data, size_t size);

// The value texts, for tests and for copying.
QString ByteSizeText(qint64 bytes);
QString ExposureTimeText(const TRational& time);
QString GpsText(const TGpsPosition& position);
QUrl GeoLink(const TGpsPosition& position);
