// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The status bar of the window: the file's name (marked "RAW" when it is one of a RAW+JPEG
// pair), its marks, its place in the folder, the picture's size
// and the size it was decoded at, the page or frame shown, the zoom, the file's size, a progress
// bar while a picture decodes, and why a file could not be shown. What the program tells the
// user (app/Messages) shows in the message field in place of the picture's own: a notice for a
// while, a warning or an error while the picture it was told with is shown. The window's thread.

#include "app/Messages.h"
#include "color/Orientation.h"

#include <QCoreApplication>
#include <QSize>
#include <QString>
#include <QTimer>
#include <functional>

class QLabel;
class QProgressBar;
class QStatusBar;
class TShownPicture;

struct TStatusInfo {
    QString Path;         // the file shown; empty for none
    QString FileName;     // the file's name without its folder; empty for no picture
    QString Companion;    // the other file of the RAW+JPEG pair it is one of; empty for none
    bool Modified = false; // the picture has changes that are not saved
    QString Marks;        // its rating, label and pick, in words; empty for none
    int Position = 0;     // from 1; 0 when the file is not selected in the list
    int Count = 0;
    QSize FullSize;       // the picture's size
    QSize DecodedSize;    // the bitmap drawn; empty when nothing is decoded yet
    QSize PreviewSize;    // the embedded preview shown in the picture's place (a RAW's); empty for none
    double Zoom = 0;      // device pixels per picture pixel; 0 for none
    TOrientation Orientation = orNormal; // how the picture was turned upright
    QString Profile;      // the colour profile it was converted from
    qint64 FileBytes = -1;
    int Page = 0, Pages = 0;     // the page shown from 1, of a picture of pages; 0 for none
    int Frame = 0, Frames = 0;   // the frame shown from 1, of an animation; 0 for none
    bool Decoding = false;
    int Percent = 0;
    QString Message;      // why the picture is not shown (a failure, a cancelled decode)
};

// The texts the status bar shows, field by field.
struct TStatusTexts {
    QString Name;
    QString Position;
    QString Size;
    QString Zoom;
    QString FileSize;
    QString Colour; // the orientation and the colour profile
    QString Message;
    QString Sequence; // the page or frame shown, of how many
    QString Pair;     // "RAW" for a file of a RAW+JPEG pair
    QString Marks;
};

// What the status bar shows of the picture: its file, its sizes, its decode and why it is not
// shown.
TStatusInfo PictureStatus(const TShownPicture& shown);

class TStatusLine {
    Q_DECLARE_TR_FUNCTIONS(TStatusLine)
public:
    explicit TStatusLine(QStatusBar& bar);
    ~TStatusLine();
    void Show(const TStatusInfo& info);

    TStatusTexts Texts() const;
    // A message was told or a notice's while ended: the status bar is to be shown anew.
    std::function<void()> OnToldChanged;

private:
    static QString SizeText(QSize size);
    void Told(const TMessage& message);
    QString ToldText(const QString& path) const;

    QStatusBar& FBar;
    QLabel* FName;
    QLabel* FPair;
    QLabel* FMarks;
    QLabel* FPosition;
    QLabel* FSize;
    QLabel* FZoom;
    QLabel* FColour;
    QLabel* FFileSize;
    QLabel* FSequence;
    QProgressBar* FProgress;
    QLabel* FMessage;
    TMessage FTold;
    QString FToldWith; // the file shown when it was told
    QString FPath;     // the file shown now
    QTimer FNotice;
    int FListener = 0;
};
