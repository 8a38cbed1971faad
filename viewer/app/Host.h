// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The window as a host of capabilities: what a capability may ask of the window it is part of.
// The window implements it; tests give a capability a host of their own. The window's thread.

#include <QString>
#include <QStringList>

class QMainWindow;
class TBrowsing;
class TCapability;
class TDecodeService;
class TPictureStandIn;
class TShownPicture;

class THost {
public:
    virtual ~THost() = default;
    // The picture the commands act on: the one the picture area shows, or while a view stands in
    // for the picture area, the one active in it.
    virtual TShownPicture& Shown() = 0;
    virtual TDecodeService& Decoder() = 0;
    // The folder's files as the lists and the thumbnails show them.
    virtual TBrowsing& Browsing() = 0;
    // Moves the lists to the file's folder and selects it, which shows it (in the stand-in while
    // a view stands in for the picture area).
    virtual void OpenFile(const QString& path) = 0;
    // Loads the file anew into the picture area's picture, as the user's decode options say.
    virtual void ShowFile(const QString& path) = 0;
    // A picture in no file came (the clipboard's): the decode options follow it.
    virtual void PictureReplaced() = 0;
    virtual bool IsFullScreen() const = 0;
    virtual void SetFullScreen(bool on) = 0;
    // Something the commands' states or the status bar show changed.
    virtual void StateChanged() = 0;
    // The capability's slice of the settings changed: it is written on the next turn of the
    // event loop, with every other change of that turn.
    virtual void SettingsChanged(const TCapability& capability) = 0;
    // The window: the parent of dialogs, the owner of docks.
    virtual QMainWindow& Window() = 0;
    // The view that stands in for the picture area, none while the picture area shows the
    // picture. A stand-in set takes the picture area's place (the area is hidden) and its active
    // picture becomes Shown(); none gives the place back.
    virtual TPictureStandIn* StandIn() = 0;
    virtual void SetStandIn(TPictureStandIn* standIn) = 0;
};

// The files a command acts on: the grid's selection while the grid shows, else the picture shown
// (none for a picture in no file, one pasted).
QStringList CommandFiles(THost& host);
// The one file a command of a single file acts on: the grid's current file, else the picture shown.
QString CommandFile(THost& host);
