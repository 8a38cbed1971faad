// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The slideshow's course, without widgets: the files in the order of the folder as shown (or
// shuffled, the shown picture first), one after the other at an interval, looping or ending at
// the last. The next picture is always prepared (decoded into the cache) before its turn, so a
// change never waits on a decode; when the interval ends first, the change comes as soon as the
// preparation does. A picture that cannot be prepared is skipped, and its reason kept.
//
// The window's thread. The host prepares and shows files; the clock tells when an interval has
// passed (a timer in the program, a clock the test moves by hand).

#include <QObject>
#include <QSet>
#include <QStringList>
#include <functional>
#include <memory>

class QSettings;
class QTimer;

// One interval at a time: Start calls `due` once, after the milliseconds, unless stopped first.
class TSlideClock {
public:
    virtual ~TSlideClock() = default;
    virtual void Start(int milliseconds, std::function<void()> due) = 0;
    virtual void Stop() = 0;
};

// The clock over a single-shot QTimer.
class TTimerClock : public TSlideClock {
public:
    TTimerClock();
    ~TTimerClock() override;
    void Start(int milliseconds, std::function<void()> due) override;
    void Stop() override;

private:
    std::unique_ptr<QTimer> FTimer;
    std::function<void()> FDue;
};

// The slideshow's options, and its slice of the settings.
struct TSlideOptions {
    static constexpr int MinInterval = 1, MaxInterval = 60, DefaultInterval = 4;
    int IntervalSeconds = DefaultInterval;
    bool Loop = true;
    bool Shuffle = false;

    static TSlideOptions Read(const QSettings& store);
    void Write(QSettings& store) const;
    bool operator==(const TSlideOptions&) const = default;
};

class TSlideshow : public QObject {
    Q_OBJECT
public:
    struct THost {
        // Prepares the file; the host answers with Prepared, at once or later.
        std::function<void(const QString& path)> Prepare;
        // Shows the file.
        std::function<void(const QString& path)> Show;
    };

    TSlideshow(THost host, TSlideClock& clock, QObject* parent = nullptr);
    ~TSlideshow() override;

    // Begins with the file at `current` of the order, which is shown already. The seed chooses
    // the shuffled order.
    void Start(const QStringList& files, int current, const TSlideOptions& options, quint32 seed);
    // Ends where it stands.
    void Stop();
    bool IsRunning() const { return FRunning; }
    bool IsPaused() const { return FPaused; }
    void SetPaused(bool paused);
    // The next or previous picture now (Left and Right); the clock starts again from it.
    void Step(int direction);
    // The host's answer for a file it was asked to prepare: an empty reason when it is ready.
    void Prepared(const QString& path, const QString& reason);
    // Asks for the upcoming file to be prepared again (what it was prepared for has changed).
    void PrepareAgain();

    const QStringList& Order() const { return FOrder; }
    QString Current() const { return FPosition >= 0 && FPosition < FOrder.size() ? FOrder[FPosition] : QString(); }
    // The file being prepared or ready for the next turn; empty at the end.
    QString Upcoming() const { return FCandidate >= 0 ? FOrder[FCandidate] : QString(); }
    // The files skipped, each with its reason ("name: reason").
    const QStringList& Skipped() const { return FSkipped; }

signals:
    // The show ended: by Stop, or after the last picture without looping, or with nothing left
    // to show.
    void Ended();
    // A picture was skipped (Skipped has it).
    void PictureSkipped();

private:
    int Following(int from, int direction) const;
    void PrepareFrom(int from);
    void Advance();
    void ClockDue();
    void StartClock();
    void Finish();

    THost FHost;
    TSlideClock& FClock;
    TSlideOptions FOptions;
    QStringList FOrder;
    QSet<QString> FFailed;
    QStringList FSkipped;
    int FPosition = -1;
    int FCandidate = -1;  // the index prepared for the next turn; -1 for none
    bool FReady = false;  // the candidate is prepared
    bool FDue = false;    // its turn has come and it is not ready yet
    bool FRunning = false;
    bool FPaused = false;
};
