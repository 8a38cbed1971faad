// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// TCropBar: the small bar of an open crop. The rectangle's x, y, width and height in picture
// pixels, to be typed (Tab goes from field to field, Enter applies, Esc leaves), the aspect
// (free, the picture's own, 1:1, 4:3, 3:2, 16:9, 5:4, each turned on demand) and, for a JPEG,
// "Kayıpsız": the crop on the file's block grid. The window's thread.

#include <QRect>
#include <QWidget>
#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QSpinBox;

class TCropBar : public QWidget {
    Q_OBJECT
public:
    TCropBar(QWidget* parent, QSize picture, bool losslessPossible);

    // The values shown; setting them tells nobody.
    void Show(const QRect& rect);
    QSpinBox& Field(int index) const { return *FFields[size_t(index)]; }
    // The aspect chosen: width over height, 0 for any.
    double Aspect() const;
    int AspectChoice() const;
    void SetAspectChoice(int choice);
    bool Lossless() const;
    void SetLossless(bool on);

    // A value typed, the aspect or the lossless choice changed.
    std::function<void(const QRect& rect)> OnRect;
    std::function<void()> OnAspect;
    std::function<void()> OnLossless;
    std::function<void()> OnApply;
    std::function<void()> OnLeave;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QRect Typed() const;

    QSize FPicture;
    std::array<QSpinBox*, 4> FFields {};
    QComboBox* FAspect = nullptr;
    QCheckBox* FTurned = nullptr;
    QCheckBox* FLossless = nullptr;
    bool FShowing = false;
};
