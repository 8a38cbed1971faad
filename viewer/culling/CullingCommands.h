// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The culling commands: rating keys 0 to 5 (0 takes the stars away), colour label keys 6 to 9
// (red, yellow, green, blue; purple and none from the menu), a pick key (K) and a reject key
// (X), in the Derecelendir menu, whose submenu the picture area's and the grid's context menus
// show too. They act on the photo shown, or on every photo selected in the grid, and each is a
// step of undo in the edit commands' history. After a rating, a pick or a reject the next photo
// shows, unless the user turned that off; where marks are written is the user's choice too.
// Reddedilenleri Çöpe Taşı moves the folder's rejected photos to the trash after one question.
//
// The folder's files pass the capability's step before they are listed: it asks the marks
// service for the marks of every file listed, and keeps the files the filter keeps (the filter
// bar sets it), in the order (by rating too). When marks come or change and the filter or the
// order asks for them, the files are listed anew. The status bar, the details panel and the
// thumbnails' cells show the marks. The window's thread.

#include "app/Capability.h"
#include "browse/ListFilter.h"
#include "culling/CullingSettings.h"
#include "details/PictureDetails.h"

#include <QObject>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>

class TCullingQuestions;
class TEditCommands;
class THost;
class TMarksService;
struct TStatusInfo;

class TCullingCommands : public QObject, public TCapability {
    Q_OBJECT
public:
    TCullingCommands(THost& host, TEditCommands& edits, std::unique_ptr<TCullingQuestions> questions);
    ~TCullingCommands() override;

    TMarksService& Marks() const { return *FMarks; }
    // Tests answer the questions themselves.
    void SetQuestions(std::unique_ptr<TCullingQuestions> questions);
    TCullingQuestions& Questions() const { return *FQuestions; }
    // The files of the photo a listed file stands for, which take the same marks: the file and the
    // other file of its RAW+JPEG pair, when the list shows them as one.
    QStringList ItemFiles(const QString& path) const;
    // The photos the commands act on: the photo shown, or those selected in the grid.
    QStringList Targets() const;

    // The filter the files are listed through; they are listed anew.
    const TListFilter& Filter() const { return FFilter; }
    void SetFilter(const TListFilter& filter);
    // How many files the folder listed, and how many of them the filter kept, at the last listing.
    int ListedCount() const { return int(FListed.size()); }
    int KeptCount() const { return FKept; }

    // The marks of the file the status bar tells of, in words.
    void Describe(TStatusInfo& info) const;
    // The details panel's group of the file's marks; none before they are known.
    QList<TDetailGroup> Details(const QString& path) const;
    const TCullingSettings& Settings() const { return FSettings; }

    TCommandRows Rows() override;
    void ReadSettings(const QSettings& store) override;
    void WriteSettings(QSettings& store) const override;

signals:
    // Marks of the folder's files came or changed.
    void MarksChanged();
    // The folder was listed through the filter (the counts changed).
    void Listed();

private:
    QStringList Step(const QStringList& names, const TFileOrder& order);
    void Relist();
    bool ListDependsOnMarks() const;
    void MarksCame();
    TMarks CurrentMarks() const;
    void Mark(const QString& step, const std::function<TMarksChange(const TMarks& now)>& change, bool moveOn);
    void TrashRejected();
    void SetPlace(const TMarksPlace& place);

    THost& FHost;
    TEditCommands& FEdits;
    std::unique_ptr<TCullingQuestions> FQuestions;
    std::unique_ptr<TMarksService> FMarks;
    TCullingSettings FSettings;
    TListFilter FFilter;
    TFileOrder FOrder;
    QStringList FListed; // the paths of the files the folder listed, before the filter
    int FKept = 0;
    bool FRelisting = false;
    // Marks that came from the reader list the files anew once a while, not at every one.
    QTimer FRelistSoon;
};
