// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The options of a picture saved as a new file or exported, as fields the user sets: the format
// (where the dialog does not take it from the file's name), its quality or losslessness, JPEG's
// progressive coding, colour sampling and grayscale, the size (the picture's own, the long edge,
// a percentage, or a width and height whose aspect stays locked unless unlocked), and what of
// the metadata comes along. Only the fields that count for the format and the size chosen are
// enabled. The window's thread.

#include "files/SaveAs.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QSpinBox;

class TSaveOptionsWidget : public QWidget {
    Q_OBJECT
public:
    // `chooseFormat`: the widget offers the format; otherwise SetOptions' format holds.
    // `pictureSize`: the picture's size, upright, which a locked width and height follow (empty
    // when the fields serve pictures of several sizes: the box then bounds them).
    TSaveOptionsWidget(bool chooseFormat, QSize pictureSize, QWidget* parent = nullptr);

    void SetOptions(const TSaveAsOptions& options);
    TSaveAsOptions Options() const;
    // Every field but the format off (a JPEG kept as compressed takes none of them).
    void SetFieldsEnabled(bool on);

signals:
    void Changed();

private:
    void Follow();
    void WidthChanged();
    void HeightChanged();

    QSize FPictureSize;
    TSaveFormat FFormat = TSaveFormat::Jpeg;
    bool FFieldsEnabled = true;
    QComboBox* FFormatBox = nullptr;
    QSpinBox* FQuality;
    QCheckBox* FLossless;
    QCheckBox* FProgressive;
    QCheckBox* FFullChroma;
    QCheckBox* FGrayscale;
    QComboBox* FSizeMode;
    QSpinBox* FLongEdge;
    QSpinBox* FPercent;
    QSpinBox* FWidth;
    QSpinBox* FHeight;
    QCheckBox* FKeepAspect;
    QCheckBox* FKeepExif;
    QCheckBox* FStripGps;
};
