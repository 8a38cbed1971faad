// SPDX-License-Identifier: GPL-2.0-or-later
// The export and the batch renaming of a selection, on a host without the window: the names
// previewed before anything is written or moves, taken names refused, a cancel midway whose work
// stays and is listed, a fault injected at each step of the writes (no file left behind, the
// rest unharmed), and undo as one step.

#include "app/Messages.h"
#include "export/ExportCommands.h"
#include "export/ExportQuestions.h"
#include "files/FileFixtures.h"
#include "files/PictureEditor.h"
#include "files/SaveAs.h"
#include "files/SafeWrite.h"
#include "HostFixtures.h"
#include "JpegFixtures.h"
#include "ViewerFixtures.h"
#include "browse/BrowseController.h"
#include "thumbnails/ThumbnailView.h"
#include "window/Form1.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QImageReader>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Answers as set; notes the previews it was shown.
class TScriptedExportQuestions : public TExportQuestions {
public:
    std::optional<TExportSettings> Export;
    std::optional<QString> Pattern;
    int CancelAt = -1; // the step after which the user cancels
    TNamePlan Previewed;
    std::optional<QStringList> CancelledList;

    std::optional<TExportSettings> AskExport(int, const TExportSettings& last, const TPlanner& plan) override
    {
        if (Export)
            Previewed = plan(*Export);
        LastOffered = last;
        return Export;
    }
    std::optional<QString> AskRenamePattern(const QStringList&, const QString&, const std::function<TNamePlan(const QString&)>& plan) override
    {
        if (Pattern)
            Previewed = plan(*Pattern);
        return Pattern;
    }
    std::unique_ptr<TBatchProgress> Progress(const QString&, int) override
    {
        struct TProgress : TBatchProgress {
            int CancelAt;
            explicit TProgress(int at)
                : CancelAt(at)
            {
            }
            bool Step(int done) override { return CancelAt < 0 || done < CancelAt; }
        };
        return std::make_unique<TProgress>(CancelAt);
    }
    void ShowCancelled(const QString&, const QStringList& done) override { CancelledList = done; }

    TExportSettings LastOffered;
};

class ExportCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int i = 1; i <= 4; ++i) {
            const QString path = Dir().filePath(QStringLiteral("photo%1.jpg").arg(i));
            // Made in the process, not by cjpeg: with a fork in the fixture before the host starts
            // its threads, ThreadSanitizer missed their locks and reported races in the decode
            // service.
            WriteFile(path, EncodePicture(TestPicture(64 + 8 * i, 48), TSaveAsOptions {}, {}, {}));
            Files.append(path);
        }
        Host = std::make_unique<TFakeHost>(Folder.path());
        History = std::make_unique<TPictureEditor>(Host->Shown());
        auto questions = std::make_unique<TScriptedExportQuestions>();
        Questions = questions.get();
        Commands = std::make_unique<TExportCommands>(*Host, *History, std::move(questions));
        Commands->SetThreads(3);
        Host->Grid = true;
        Host->GridFiles = Files;
        Listener = AddMessageListener([this](const TMessage& m) {
            if (m.Kind == TMessageKind::Error)
                Errors.append(m.Text);
        });
    }
    void TearDown() override { RemoveMessageListener(Listener); }

    QDir Dir() const { return QDir(Folder.path()); }
    QString Out() const { return Dir().filePath(QStringLiteral("out")); }

    TExportSettings Choice(const QString& pattern = QStringLiteral("{name}-{n}")) const
    {
        TExportSettings choice;
        choice.Folder = Out();
        choice.Pattern = pattern;
        choice.Options.Format = TSaveFormat::Webp;
        choice.Options.Size = { TSizeMode::LongEdge, 40 };
        return choice;
    }

    QTemporaryDir Folder;
    QTemporaryDir Home;
    EnvironmentGuard HomeGuard { "HOME", QFile::encodeName(Home.path()) };
    EnvironmentGuard DataGuard { "XDG_DATA_HOME", QFile::encodeName(Home.filePath(QStringLiteral("data"))) };
    QStringList Files;
    std::unique_ptr<TFakeHost> Host;
    std::unique_ptr<TPictureEditor> History;
    TScriptedExportQuestions* Questions = nullptr;
    std::unique_ptr<TExportCommands> Commands;
    QStringList Errors;
    int Listener = 0;
    // No error box shows, whether or not a window test installed it before.
    ErrorBoxCapture ErrorBox;
};

} // namespace

TEST_F(ExportCommandsTest, TheSelectionIsExportedUnderItsNamesAndUndoneInOneStep)
{
    Questions->Export = Choice();
    Commands->Export();
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join(u'\n').toStdString();
    EXPECT_EQ(QFileInfo(Questions->Previewed.Targets.value(0)).fileName(), QStringLiteral("photo1-1.webp"));
    EXPECT_EQ(Entries(Out()), (QStringList { QStringLiteral("photo1-1.webp"), QStringLiteral("photo2-2.webp"), QStringLiteral("photo3-3.webp"),
                                  QStringLiteral("photo4-4.webp") }));
    for (int i = 1; i <= 4; ++i) {
        SCOPED_TRACE(i);
        QImageReader reader(QDir(Out()).filePath(QStringLiteral("photo%1-%1.webp").arg(i)));
        const QSize size = reader.size();
        EXPECT_EQ(size.width(), 40);
        EXPECT_EQ(size.height(), std::lround(48.0 * 40 / (64 + 8 * i)));
    }
    EXPECT_EQ(Commands->Settings().Pattern, QStringLiteral("{name}-{n}")) << "the choice is kept for the next export";
    ASSERT_TRUE(History->CanUndo());
    History->Undo();
    EXPECT_TRUE(Entries(Out()).isEmpty()) << "the exported files went to the trash";
    EXPECT_EQ(Entries(Home.filePath(QStringLiteral("data/Trash/files"))).size(), 4);
    EXPECT_FALSE(History->CanUndo());
}

TEST_F(ExportCommandsTest, ATakenNameIsRefusedBeforeAnythingIsWritten)
{
    ASSERT_TRUE(Dir().mkpath(Out()));
    WriteFile(QDir(Out()).filePath(QStringLiteral("photo3-3.webp")), "someone else's");
    Questions->Export = Choice();
    Commands->Export();
    EXPECT_FALSE(Questions->Previewed.Sound());
    EXPECT_FALSE(Errors.isEmpty());
    EXPECT_EQ(Entries(Out()), QStringList { QStringLiteral("photo3-3.webp") });
    EXPECT_EQ(ReadAll(QDir(Out()).filePath(QStringLiteral("photo3-3.webp"))), QByteArray("someone else's"));
    EXPECT_FALSE(History->CanUndo());
}

TEST_F(ExportCommandsTest, ACancelMidwayKeepsWhatWasDoneAndListsIt)
{
    Commands->SetThreads(1);
    Questions->Export = Choice(QStringLiteral("{n}"));
    Questions->CancelAt = 1;
    Commands->Export();
    ASSERT_TRUE(Questions->CancelledList.has_value());
    const QStringList done = *Questions->CancelledList;
    EXPECT_GE(done.size(), 1);
    EXPECT_EQ(Entries(Out()), done) << "what was written is what is listed, whole";
    for (const QString& name : done)
        EXPECT_FALSE(QImageReader(QDir(Out()).filePath(name)).read().isNull()) << name.toStdString();
    History->Undo();
    EXPECT_TRUE(Entries(Out()).isEmpty());
}

TEST_F(ExportCommandsTest, AFaultAtAnyStepOfTheWritesLeavesNoFileBehind)
{
    const TWriteStep steps[] = { TWriteStep::CreateTemporary, TWriteStep::Write, TWriteStep::SetAttributes, TWriteStep::Flush,
        TWriteStep::Close, TWriteStep::Rename };
    for (const TWriteStep step : steps) {
        SCOPED_TRACE(int(step));
        Errors.clear();
        const TWriteFaultGuard fault(step, ENOSPC);
        Questions->Export = Choice();
        Commands->Export();
        EXPECT_EQ(Errors.size(), 1);
        EXPECT_TRUE(Errors.value(0).contains(QStringLiteral("photo1-1.webp"))) << Errors.value(0).toStdString();
        EXPECT_TRUE(Entries(Out()).isEmpty()) << Entries(Out()).join(u',').toStdString();
        EXPECT_EQ(Entries(Folder.path()).size(), 5) << "the sources and the folder alone";
        EXPECT_FALSE(History->CanUndo());
    }
}

TEST_F(ExportCommandsTest, RenamingShowsTheNamesMovesTheFilesAndTakesThemBack)
{
    // A photo's sidecar takes the new name with it.
    WriteFile(Dir().filePath(QStringLiteral("photo3.jpg.xmp")), "<x:xmpmeta/>");
    Host->Refresh();
    Host->GridFiles = Files;
    Host->Shown().Load(Files[1]);
    Questions->Pattern = QStringLiteral("trip-{n}");
    Commands->RenameFiles();
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join(u'\n').toStdString();
    EXPECT_EQ(QFileInfo(Questions->Previewed.Targets.value(3)).fileName(), QStringLiteral("trip-4.jpg"));
    EXPECT_EQ(Entries(Folder.path()), (QStringList { QStringLiteral("trip-1.jpg"), QStringLiteral("trip-2.jpg"), QStringLiteral("trip-3.jpg"),
                                          QStringLiteral("trip-3.jpg.xmp"), QStringLiteral("trip-4.jpg") }));
    EXPECT_EQ(QFileInfo(Host->Shown().Path()).fileName(), QStringLiteral("trip-2.jpg")) << "the picture shown follows its file";
    const QByteArray second = ReadAll(Dir().filePath(QStringLiteral("trip-2.jpg")));
    History->Undo();
    EXPECT_EQ(Entries(Folder.path()), (QStringList { QStringLiteral("photo1.jpg"), QStringLiteral("photo2.jpg"), QStringLiteral("photo3.jpg"),
                                          QStringLiteral("photo3.jpg.xmp"), QStringLiteral("photo4.jpg") }));
    EXPECT_EQ(ReadAll(Files[1]), second);
    EXPECT_EQ(Host->Shown().Path(), Files[1]);
}

TEST_F(ExportCommandsTest, RenamingRefusesClashesAndAFaultStopsOnlyItsFile)
{
    Questions->Pattern = QStringLiteral("same");
    Commands->RenameFiles();
    EXPECT_FALSE(Questions->Previewed.Sound());
    EXPECT_EQ(Errors.size(), 1);
    EXPECT_EQ(Entries(Folder.path()).size(), 4);
    EXPECT_TRUE(QFileInfo::exists(Files[0]));

    // The rename itself fails for every file: none moves, each says why, nothing to take back.
    Errors.clear();
    {
        const TWriteFaultGuard fault(TWriteStep::Move, EIO);
        Questions->Pattern = QStringLiteral("{name}-new");
        Commands->RenameFiles();
    }
    EXPECT_EQ(Errors.size(), 1);
    EXPECT_EQ(Errors.value(0).count(u'\n'), 3) << Errors.value(0).toStdString();
    for (const QString& file : Files)
        EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_FALSE(History->CanUndo());
}

TEST_F(WindowTest, TheExportCommandsHaveTheirTextsKeysAndPlaces)
{
    QAction* exporting = Form->Command(QStringLiteral("export.export"));
    QAction* renaming = Form->Command(QStringLiteral("export.rename"));
    ASSERT_TRUE(exporting && renaming);
    EXPECT_EQ(exporting->text(), QString::fromUtf8("D&ışa Aktar..."));
    EXPECT_EQ(exporting->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_E));
    EXPECT_EQ(renaming->text(), QString::fromUtf8("Topl&u Yeniden Adlandır..."));
    EXPECT_EQ(renaming->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_F2));
    EXPECT_TRUE(Form->File1->actions().contains(exporting));
    EXPECT_TRUE(Form->Menu(QStringLiteral("edit"))->actions().contains(renaming));
    EXPECT_TRUE(Form->Browse().Grid().actions().contains(exporting));
    EXPECT_TRUE(Form->Browse().Grid().actions().contains(renaming));
    EXPECT_TRUE(Form->Image1->actions().contains(exporting));
    EXPECT_FALSE(Form->Image1->actions().contains(renaming)) << "renaming one file is Yeniden Adlandır";
}
