// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The details panel: a dock beside the picture with the facts of the shown file in groups (file,
// picture, JPEG, EXIF, a format's own texts, and those other capabilities add: its marks) and the
// histogram of the shown picture, red, green, blue and luminance, linear or logarithmic. Values are selectable and copyable; a long value is
// elided and shows whole in its tooltip; a position opens the desktop's map handler.
//
// The window's thread. It reads a file's details when a new file is shown while the panel is
// visible (or when it becomes visible), not at every change of the picture's state.

#include "picture/Histogram.h"
#include "details/PictureDetails.h"

#include <QDockWidget>
#include <QLabel>
#include <QStringList>
#include <functional>

class QCheckBox;
class QFormLayout;
class TShownPicture;

// A histogram drawn as four filled curves over the 256 levels.
class THistogramView : public QWidget {
    Q_OBJECT
public:
    explicit THistogramView(QWidget* parent = nullptr);
    void SetHistogram(const THistogram& histogram);
    const THistogram& Histogram() const { return FHistogram; }
    void SetLogarithmic(bool on);
    bool Logarithmic() const { return FLogarithmic; }
    QSize sizeHint() const override { return { 256, 110 }; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    THistogram FHistogram;
    bool FLogarithmic = false;
};

// A value: plain text (never rich text, whatever a file says), elided to its width with the
// whole text in the tooltip, selectable; copying takes the whole value.
class TValueLabel : public QLabel {
    Q_OBJECT
public:
    TValueLabel(const QString& value, QWidget* parent = nullptr);
    QString Value() const { return FValue; }
    bool Elided() const { return text() != FValue; }
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;
    // Copies the selection, or the whole value when nothing or an elided text is selected.
    void CopyValue() const;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void Elide();
    QString FValue;
};

class TDetailsPanel : public QDockWidget {
    Q_OBJECT
public:
    TDetailsPanel(TShownPicture& shown, QWidget* parent = nullptr);

    // The groups shown now (empty without a picture).
    const QList<TDetailGroup>& Groups() const { return FGroups; }
    // Every group and value as lines of text, as "Copy All" gives them.
    QString Text() const;
    THistogramView& HistogramView() const { return *FHistogram; }
    QCheckBox& LogarithmicBox() const { return *FLogarithmic; }
    void SetLogarithmic(bool on);
    // Reads the facts again when another file is shown, and the shown facts and histogram.
    void Refresh();
    // Groups that other capabilities add for the file shown (its marks), after the file's own.
    void SetMoreGroups(std::function<QList<TDetailGroup>(const QString& path)> groups) { FMoreGroups = std::move(groups); }
    // Wide enough for the labels and most values, whatever the values' lengths.
    QSize sizeHint() const override { return { 280, QDockWidget::sizeHint().height() }; }

signals:
    // The user changed something the window remembers (the histogram's scale).
    void ChoiceChanged();
    // The user closed the panel with its own button.
    void Closed();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Rebuild();
    void UpdateHistogram();

    TShownPicture& FShown;
    std::function<QList<TDetailGroup>(const QString& path)> FMoreGroups;
    QString FPath;
    qint64 FStampModified = 0;
    qint64 FStampSize = -1;
    TPictureDetails FDetails;
    QList<TDetailGroup> FGroups;
    QWidget* FFields = nullptr;
    QFormLayout* FFieldsLayout = nullptr; // every group's, so their values start at one x
    QWidget* FHistogramBox = nullptr;
    THistogramView* FHistogram = nullptr;
    QCheckBox* FLogarithmic = nullptr;
    // A histogram made here for a picture the decode service did not decode (a bitmap, an icon).
    QString FOwnHistogramPath;
    THistogram FOwnHistogram;
};
