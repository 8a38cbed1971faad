// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What a photo's EXIF block tells of how it was taken, read with libexif from the APP1 payload
// as stored: camera, lens, exposure, date, place and the texts of its makers. Values are the
// tags' own (a rational stays a numerator and a denominator); what is missing, of the wrong type
// or damaged is left out. Plain functions; any thread.
//
// The payload is one marker segment, at most 64 KiB, and libexif bounds its walk of the IFDs
// (loops and deep chains are cut off), so a crafted block costs little.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <optional>

struct TRational {
    int64_t Numerator = 0;
    int64_t Denominator = 1;
    double Value() const { return Denominator == 0 ? 0.0 : double(Numerator) / double(Denominator); }
    bool operator==(const TRational&) const = default;
};

struct TGpsPosition {
    double Latitude = 0;  // degrees, north positive
    double Longitude = 0; // degrees, east positive
    std::optional<double> Altitude; // metres above sea level
};

struct TExifFacts {
    bool Present = false; // the payload is an EXIF block libexif could read
    QString Make;
    QString Model;
    QString Lens;
    std::optional<TRational> ExposureTime; // seconds
    std::optional<TRational> FNumber;
    std::optional<int> Iso;
    std::optional<TRational> FocalLength; // millimetres
    std::optional<int> FocalLength35;     // millimetres
    std::optional<int> Flash;             // the tag's bits: 1 fired, 0x20 no flash function
    std::optional<int> ExposureProgram;
    std::optional<TRational> ExposureBias; // EV
    std::optional<int> WhiteBalance;       // 0 automatic, 1 manual
    QDateTime DateTaken;                   // with its offset when the block gives one
    std::optional<TGpsPosition> Gps;
    QString Artist;
    QString Copyright;
    QString Software;
    QString ImageDescription;
    QString UserComment;
    std::optional<TRational> XResolution;
    std::optional<TRational> YResolution;
    std::optional<int> ResolutionUnit; // 2 inch, 3 centimetre
};

// Never raises: an empty payload or one that is no EXIF block gives facts not Present.
TExifFacts ReadExifFacts(const QByteArray& payload);
