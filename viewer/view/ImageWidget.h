#pragma once
// TImage: the picture control. It holds a TPicture, takes the picture's size when AutoSize is
// on, and draws the graphic at its natural size at its top-left corner. Progress events of the
// graphic repaint it at once when IncrementalDisplay is on, then go to OnProgress.
//
// Beyond that plain control, it shows the picture through a view (natural size, fitted, or
// zoomed) and has a JPEG decoded by the decode service, off the window's thread, at the scale
// the view needs: the decode's progress events reach the picture's handlers as if it decoded
// itself, and the window answers meanwhile.

#include "Graphic.h"
#include "Picture.h"
#include "picture/DecodeService.h"
#include "view/ViewGeometry.h"

#include <QImage>
#include <QWidget>
#include <functional>

class TJPEGImage;

enum TDecodeState : uint8_t {
    dsIdle,      // nothing decoding; the picture is shown, or there is none
    dsDecoding,  // a decode for the picture runs
    dsCancelled, // the last decode was cancelled; nothing is shown until it is asked for again
    dsFailed,    // the last decode failed; what it decoded before is shown
};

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

    // The service that decodes JPEG pictures; without one, a JPEG decodes on the window's
    // thread when it is first drawn.
    void SetDecodeService(TDecodeService* service);
    // The file the picture was loaded from, so that decoded pictures can be kept and found.
    void SetSourcePath(const QString& path) { FSourcePath = path; }
    QString SourcePath() const { return FSourcePath; }

    // How a JPEG is turned and coloured for the screen; a change shows the picture anew.
    const TDisplayOptions& DisplayOptions() const { return FDisplay; }
    void SetDisplayOptions(const TDisplayOptions& options);

    const TViewGeometry& View() const { return FView; }
    void SetView(const TViewGeometry& view);
    // Scroll bars' extents, for the size the view needs in zoom mode.
    void SetScrollBarExtents(QSize extents) { FScrollBarExtents = extents; }

    // The picture's size at full scale; empty without a picture.
    QSize FullSize();
    // Where the picture is drawn, in this control's coordinates.
    QRectF TargetRect();
    // The size of the decoded bitmap drawn now (for a JPEG, at the scale decoded); empty when
    // nothing is drawn yet.
    QSize DrawnSize() const;
    // Device pixels per picture pixel of the full-size picture.
    double ShownScale();
    // The orientation the shown picture was turned by, and the colour profile it was converted
    // from (empty for none).
    TOrientation ShownOrientation() const;
    QString ShownProfileName() const;

    TDecodeState DecodeState() const { return FTrack.State; }
    // Whether the picture is shown as it will stay: decoded, and reduced to the shown size when
    // it is drawn smaller (or there is no picture). Decoding ahead does not count.
    bool IsComplete() const;
    // The percentage of the decode running, as its last event told.
    int DecodePercent() const { return FTrack.Percent; }
    // The message of the last decode's failure.
    QString DecodeError() const { return FTrack.Error; }
    // Cancels the running decode quietly; the picture is decoded again only when asked anew.
    void CancelDecode();

    // Something the status line shows changed: the decode's state or progress, or the view.
    std::function<void()> OnStateChange;
    // A picture is shown complete (the moment to decode its neighbours ahead).
    std::function<void()> OnShown;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The decode for the JPEG picture shown.
    struct TDecodeTrack {
        const TGraphic* Graphic = nullptr;
        TDecodeOptions Options; // without the scale
        uint8_t Scale = 0;      // the image's own scale, the finest the view decodes
        TOrientation Orientation = orNormal; // how the picture is turned to show
        TDecodedPictureRef Result;
        TDecodeService::TTicket Ticket = 0;
        int TicketDenominator = 0;
        bool Started = false; // a start event went out and no end event yet
        QImage Partial;       // the rows decoded so far, for incremental display
        TDecodeState State = dsIdle;
        int Percent = 0;
        QString Error;
    };

    void PictureChanged();
    void UpdateGeometry();
    void Progress(TObject* sender, TProgressStage stage, uint8_t percentDone, bool redrawNow, const TRect& r,
        const QString& msg);
    TJPEGImage* Jpeg() const;
    TViewGeometry EffectiveView();
    void ResetTrack();
    bool NeedsDecode();
    void ScheduleDecode();
    void Decode();
    void Request(TJPEGImage& jpeg, int denominator);
    void Accept(TJPEGImage& jpeg, const TDecodedPictureRef& picture);
    void Noted(const TProgressNote& note);
    void Ended(TDecodeOutcome& outcome);
    void Shown();
    void StateChanged();
    QImage BaseImage();
    QImage ImageToDraw(const QImage& base, QSize shown);

    TPicture FPicture;
    bool FAutoSize = false;
    bool FIncrementalDisplay = false;
    bool FDecodePending = false;
    TDecodeService* FService = nullptr;
    QString FSourcePath;
    TViewGeometry FView;
    TDisplayOptions FDisplay;
    QSize FScrollBarExtents;
    TDecodeTrack FTrack;
    // A reduction of the drawn image to the shown size, made by the service.
    QImage FReduced;
    qint64 FReducedFrom = 0;
    TDecodeService::TTicket FReduceTicket = 0;
    qint64 FReducingFrom = 0;
    QSize FReducingTo;
};
