// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The slideshow in the window: full screen, the file list's files in its order from the picture
// shown, each next one decoded ahead by the decode service into its cache before its turn.
// While it runs, Space pauses and resumes, Left and Right step, Esc ends it where it stands; at
// the end the status line names the pictures that were skipped and why. Its rows are the view
// menu's slideshow and its options. The window's thread.

#include "app/Capability.h"
#include "slideshow/Slideshow.h"
#include "view/ViewGeometry.h"

#include <QObject>
#include <QPointer>
#include <memory>
#include <optional>

class TDecodeService;
class THost;

class TSlideshowControl : public QObject, public TCapability {
    Q_OBJECT
public:
    explicit TSlideshowControl(THost& host);
    ~TSlideshowControl() override;

    const TSlideOptions& Options() const { return FOptions; }
    void SetOptions(const TSlideOptions& options);

    TCommandRows Rows() override;
    void ReadSettings(const QSettings& store) override;
    void WriteSettings(QSettings& store) const override;
    // The clock of the next show (tests move one by hand); a timer without one.
    void SetClock(std::unique_ptr<TSlideClock> clock);
    // The order shuffled with this seed in the next show; a random seed without one.
    void SetSeed(quint32 seed) { FSeed = seed; }

    void Start();
    void Stop();
    bool IsRunning() const { return FShow && FShow->IsRunning(); }
    TSlideshow* Show() const { return FShow.get(); }

signals:
    void RunningChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Prepare(const QString& path);
    void Ended();

    THost& FHost;
    // The window's decode service, which may go before this as another child of the window.
    QPointer<TDecodeService> FDecoder;
    TSlideOptions FOptions;
    std::unique_ptr<TSlideClock> FClock;
    std::unique_ptr<TSlideshow> FShow;
    std::optional<quint32> FSeed;
    uint64_t FTicket = 0;
    TViewGeometry FPreparedFor; // the view the upcoming picture was decoded for
    bool FWasFullScreen = false;
};
