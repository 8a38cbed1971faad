// SPDX-License-Identifier: GPL-2.0-or-later
#include "export/ExportCommands.h"

#include "app/Host.h"
#include "app/Messages.h"
#include "browse/Browsing.h"
#include "export/BatchJob.h"
#include "export/ExportQuestions.h"
#include "export/PictureExport.h"
#include "files/FileActions.h"
#include "files/FileGroups.h"
#include "files/GroupActions.h"
#include "files/PictureEditor.h"
#include "files/SafeWrite.h"
#include "picture/DecodeService.h"
#include "picture/ShownPicture.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <optional>

namespace {

// Carries the export and rename commands from the question to the recorded way back. Both ask for
// a choice, plan the target names with PlanNames, stop when the plan is not sound, and give their
// work for each file to RunBatch. That runs a TBatchJob under a nested event loop, and FRunning
// keeps a second batch from starting meanwhile. What succeeded is then recorded in FHistory, and
// Finish tells of a cancelled batch and of errors.
QString NameOf(const QString& path) { return QFileInfo(path).fileName(); }
bool SameFile(const QString& a, const QString& b) { return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath(); }

} // namespace

TExportCommands::TExportCommands(THost& host, TPictureEditor& history, std::unique_ptr<TExportQuestions> questions)
    : FHost(host)
    , FHistory(history)
    , FQuestions(std::move(questions))
    , FThreads(TBatchJob::DefaultThreads())
{
}

TExportCommands::~TExportCommands() = default;

void TExportCommands::SetQuestions(std::unique_ptr<TExportQuestions> questions) { FQuestions = std::move(questions); }

TCommandRows TExportCommands::Rows()
{
    const auto targets = [this] { return !FRunning && !CommandFiles(FHost).isEmpty(); };
    TCommandRows rows;
    rows.Commands = {
        { .Id = QStringLiteral("export.export"), .Text = tr("D&ışa Aktar..."), .Keys = { Qt::CTRL | Qt::Key_E },
            .Run = [this] { Export(); }, .Enabled = targets,
            .Places = { { QStringLiteral("file"), 140 }, { menus::PictureArea, 604 }, { menus::Grid, 114 } } },
        { .Id = QStringLiteral("export.rename"), .Text = tr("Topl&u Yeniden Adlandır..."), .Keys = { Qt::SHIFT | Qt::Key_F2 },
            .Run = [this] { RenameFiles(); }, .Enabled = targets,
            .Places = { { QStringLiteral("edit"), 506 }, { menus::Grid, 113 } } },
    };
    return rows;
}

// The batch's steps on the workers, while the progress shows and this thread's events go on;
// returns when the last step that started is over.
TExportCommands::TBatchResult TExportCommands::RunBatch(const QString& title, int count, int threads, std::function<QString(int)> step)
{
    TBatchResult result;
    FRunning = true;
    // Told at both changes of FRunning, because the Enabled test of both commands depends on it.
    FHost.StateChanged();
    const std::unique_ptr<TBatchProgress> progress = FQuestions->Progress(title, count);
    QEventLoop loop;
    int over = 0;
    // Declared empty first so that the outcome callback can name it to cancel, and after
    // everything the callbacks refer to, so that it is destroyed before them.
    std::optional<TBatchJob> job;
    job.emplace(count, threads, std::move(step),
        [&](const TBatchOutcome& outcome) {
            // An empty Made is the mark of failure, so a step must return a non-empty text when it
            // succeeds. Outcomes come in the order the steps finish, hence the index kept beside
            // each path.
            if (outcome.Made.isEmpty())
                result.Errors.append(outcome.Error);
            else
                result.Made.emplace_back(outcome.Index, outcome.Made);
            // Failed steps advance the progress too. A false answer asks to stop; outcomes of
            // steps still running may arrive after that, and the second test keeps Cancel to one
            // call.
            if (!progress->Step(++over) && !job->Cancelled()) {
                job->Cancel();
                result.Cancelled = true;
            }
        },
        [&] { loop.quit(); });
    // If the end has already been received, its quit came before exec and had no effect, so
    // entering the loop would wait for ever.
    if (!job->Ended())
        loop.exec();
    // Joins the workers before the commands are enabled again and before the caller reads what the
    // steps wrote.
    job.reset();
    FRunning = false;
    FHost.StateChanged();
    return result;
}

QString TExportCommands::ExportFolder(const QStringList& files) const
{
    if (!FSettings.Folder.isEmpty())
        return FSettings.Folder;
    // Without a chosen folder, "export" beside the first file is offered: /p/a.jpg gives
    // /p/export. value(0) yields an empty text for an empty list instead of reading past its end.
    return QDir(QFileInfo(files.value(0)).absolutePath()).filePath(QStringLiteral("export"));
}

void TExportCommands::Export()
{
    const QStringList files = CommandFiles(FHost);
    if (files.isEmpty() || FRunning)
        return;
    // A copy, so that a dismissed question leaves the stored settings as they were.
    TExportSettings last = FSettings;
    last.Folder = ExportFolder(files);
    // The question and the export itself both plan through this one function, so the names follow
    // the same rules in both.
    const auto plan = [&files](const TExportSettings& choice) {
        return PlanNames(files, choice.Pattern, choice.Folder, ExtensionOf(choice.Options.Format));
    };
    const std::optional<TExportSettings> choice = FQuestions->AskExport(int(files.size()), last, plan);
    if (!choice)
        return;
    // Kept before the folder and the names are checked, so the choice is remembered even when the
    // export stops there.
    FSettings = *choice;
    FHost.SettingsChanged(*this);
    if (!QDir().mkpath(choice->Folder)) {
        HandleException(std::make_exception_ptr(EFileError(tr("The folder “%1” cannot be made.").arg(QDir::toNativeSeparators(choice->Folder)))));
        return;
    }
    const TNamePlan names = plan(*choice);
    if (!names.Sound()) {
        HandleException(std::make_exception_ptr(Exception(names.Problems.join(u'\n'))));
        return;
    }
    // Captured by reference by the steps; RunBatch returns only once the workers are joined, so
    // none of them uses it later.
    const TColorManager& colors = FHost.Decoder().Colors();
    const TSaveAsOptions options = choice->Options;
    const QStringList targets = names.Targets;
    // Each step reads, resizes, encodes and writes one file; it shares nothing but what it is given.
    const TBatchResult result = RunBatch(tr("Exporting"), int(files.size()), FThreads, [files, targets, options, &colors](int i) {
        // The target is returned only after the write came back; an exception from reading,
        // encoding or writing becomes this file's error and the others go on.
        WriteNewFileSafely(targets[i], ExportedBytes(files[i], options, colors));
        return targets[i];
    });
    // Shared because the recorded action runs after this method has returned.
    auto made = std::make_shared<QStringList>();
    for (const auto& [index, path] : result.Made)
        made->append(path);
    if (!made->isEmpty())
        FHistory.Record(tr("Export"), [this, made] {
            // Each path leaves the list only after its file went to the trash, so if one fails the
            // list still holds it and those not yet reached.
            while (!made->isEmpty()) {
                MoveToTrash(made->last());
                made->removeLast();
            }
            FHost.Browsing().Refresh();
        });
    // The listing needs a refresh only when the export went into the folder being browsed.
    if (QFileInfo(choice->Folder).absoluteFilePath() == QFileInfo(FHost.Browsing().Folder()).absoluteFilePath())
        FHost.Browsing().Refresh();
    if (!made->isEmpty())
        TellNotice(tr("Exported %n file(s) to %1", nullptr, int(made->size())).arg(QDir::toNativeSeparators(choice->Folder)));
    QStringList done;
    for (const QString& path : *made)
        done.append(NameOf(path));
    Finish(tr("The export"), result, done);
}

void TExportCommands::RenameFiles()
{
    const QStringList files = CommandFiles(FHost);
    if (files.isEmpty() || FRunning)
        return;
    const auto plan = [&files](const QString& pattern) { return PlanNames(files, pattern, QString(), QString()); };
    const std::optional<QString> pattern = FQuestions->AskRenamePattern(files, FSettings.RenamePattern, plan);
    if (!pattern)
        return;
    FSettings.RenamePattern = *pattern;
    FHost.SettingsChanged(*this);
    const TNamePlan names = plan(*pattern);
    if (!names.Sound()) {
        HandleException(std::make_exception_ptr(Exception(names.Problems.join(u'\n'))));
        return;
    }
    // Each photo's other files (the other file of a RAW+JPEG pair, its XMP sidecars) take the new
    // stem with it, as Yeniden Adlandır gives them; a photo's files move together or not at all.
    QList<QStringList> photos;
    for (const QString& file : files)
        photos.append(QStringList { file } + FHost.Browsing().Companions(file));
    // A sidecar of a stem goes with the first photo of that stem only.
    auto groups = std::make_shared<QList<QStringList>>(WithSidecars(photos, TSidecars::Leave));
    // Groups, new names, moves and planned targets are all read by the file's index in the batch,
    // so they must keep the same order.
    auto newNames = std::make_shared<QList<QStringList>>();
    for (int i = 0; i < groups->size(); ++i) {
        QStringList groupNames;
        for (const QString& path : (*groups)[i])
            groupNames.append(NameOf(path));
        newNames->append(RenamedNames(groupNames, NameOf(names.Targets[i])));
    }
    // Written by the one worker, step by step, and read once the batch is over.
    auto moves = std::make_shared<std::vector<TFileMoves>>(size_t(files.size()));
    // One worker: the files change names one after the other, in the batch's order.
    const TBatchResult result = RunBatch(tr("Renaming"), int(files.size()), 1, [groups, newNames, moves, targets = names.Targets](int i) {
        (*moves)[size_t(i)] = RenameGroup((*groups)[i], (*newNames)[i]);
        // Reached only when RenameGroup did not throw; otherwise the entry in `moves` stays empty
        // and the index is missing from result.Made.
        return targets[i];
    });
    auto done = std::make_shared<TFileMoves>();
    QStringList doneNames;
    // Only the groups that succeeded are gathered. This is done after the batch, on this thread,
    // because Renamed touches the shown picture.
    for (const auto& [index, path] : result.Made)
        for (const TFileMove& move : (*moves)[size_t(index)]) {
            done->push_back(move);
            doneNames.append(QStringLiteral("%1 → %2").arg(NameOf(move.From), NameOf(move.To)));
            Renamed(move.From, move.To);
        }
    FHost.Browsing().Refresh();
    if (!done->empty()) {
        FHistory.Record(tr("Rename"), [this, done] {
            // The way back calls Renamed with the names swapped, so a picture shown under its new
            // name returns to the old one.
            TakeBack(*done, [this](const TFileMove& move) {
                RenameBack(move);
                Renamed(move.To, move.From);
            });
            FHost.Browsing().Refresh();
        });
        // Counts steps, not moves: a photo renamed along with its sidecar is one.
        TellNotice(tr("Renamed %n file(s)", nullptr, int(result.Made.size())));
    }
    Finish(tr("The renaming"), result, doneNames);
}

// The picture shown follows its file to its new name.
void TExportCommands::Renamed(const QString& from, const QString& to)
{
    TShownPicture& shown = FHost.Shown();
    if (SameFile(shown.Path(), from)) {
        // The history must hear of the move first, while shown.Path() still gives the old name.
        FHistory.FileMoved(shown.Path(), to);
        shown.SetPath(to);
    }
}

// A batch can be both cancelled and partly failed, and then both are told. The errors are joined
// into one message instead of one for each file.
void TExportCommands::Finish(const QString& title, const TBatchResult& result, const QStringList& done)
{
    FHost.StateChanged();
    if (result.Cancelled)
        FQuestions->ShowCancelled(title, done);
    if (!result.Errors.isEmpty())
        HandleException(std::make_exception_ptr(Exception(result.Errors.join(u'\n'))));
}

void TExportCommands::ReadSettings(const QSettings& store) { FSettings = TExportSettings::Read(store); }

void TExportCommands::WriteSettings(QSettings& store) const { FSettings.Write(store); }
