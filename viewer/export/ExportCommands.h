// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The export and the batch renaming, over the grid's selection while the grid shows, else the
// picture shown (its file as saved). Export writes each picture resized and encoded as chosen
// (export/PictureExport.h) as a new file in a folder, under names from a pattern; renaming gives
// the files names from a pattern, after the user saw every new name. Both run as a batch off
// the window's thread (export/BatchJob.h) with a progress the user may cancel: what was done
// stays done and is listed. No name is ever taken over: a planned name that is taken is refused
// before anything starts, and a file that appears under it meanwhile fails that step alone. Each
// batch is one step of undo (the exported files go to the trash; renamed files get their names
// back). Its rows are in the file and edit menus and the context menus. The window's thread.

#include "app/Capability.h"
#include "export/ExportSettings.h"

#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>

class TBatchJob;
class TExportQuestions;
class THost;
class TPictureEditor;
struct TBatchOutcome;

class TExportCommands : public QObject, public TCapability {
    Q_OBJECT
public:
    // The batches are steps of `history`, the edit commands' undo.
    TExportCommands(THost& host, TPictureEditor& history, std::unique_ptr<TExportQuestions> questions);
    ~TExportCommands() override;

    void SetQuestions(std::unique_ptr<TExportQuestions> questions);
    // The workers a batch of exports gets; renaming takes one.
    void SetThreads(int threads) { FThreads = threads; }

    void Export();
    void RenameFiles();

    TCommandRows Rows() override;
    void ReadSettings(const QSettings& store) override;
    void WriteSettings(QSettings& store) const override;
    const TExportSettings& Settings() const { return FSettings; }

private:
    struct TBatchResult {
        std::vector<std::pair<int, QString>> Made; // the step and what it made, in the order done
        QStringList Errors;
        bool Cancelled = false;
    };
    TBatchResult RunBatch(const QString& title, int count, int threads, std::function<QString(int)> step);
    QString ExportFolder(const QStringList& files) const;
    void Renamed(const QString& from, const QString& to);
    void Finish(const QString& title, const TBatchResult& result, const QStringList& doneNames);

    THost& FHost;
    TPictureEditor& FHistory;
    std::unique_ptr<TExportQuestions> FQuestions;
    TExportSettings FSettings;
    int FThreads;
    bool FRunning = false;
};
