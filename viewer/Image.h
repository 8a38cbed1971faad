#pragma once
// TImage: the picture control. It holds a TPicture, takes the picture's size when AutoSize is
// on, and draws the graphic at its natural size at its top-left corner. Progress events of the
// graphic repaint it at once when IncrementalDisplay is on, then go to OnProgress.

#include "Graphic.h"
#include "Picture.h"

#include <QWidget>

class TImage : public QWidget {
public:
    explicit TImage(QWidget* parent);
    ~TImage() override;

    TPicture& Picture() { return FPicture; }
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool value);
    bool IncrementalDisplay() const { return FIncrementalDisplay; }
    void SetIncrementalDisplay(bool value) { FIncrementalDisplay = value; }
    TProgressEvent OnProgress;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void PictureChanged();
    void Progress(TObject* sender, TProgressStage stage, uint8_t percentDone, bool redrawNow, const TRect& r,
        const QString& msg);
    bool NeedsDecode();
    void Decode();

    TPicture FPicture;
    bool FAutoSize = false;
    bool FIncrementalDisplay = false;
    bool FDecodePending = false;
};
