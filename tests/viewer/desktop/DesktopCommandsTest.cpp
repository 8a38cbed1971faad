// SPDX-License-Identifier: GPL-2.0-or-later
// The hand-off to the desktop as the user meets it: the Open With submenu filled for the picture
// shown or the grid's selection, the chooser of every application, Show in Folder and the desktop
// background through services of the test's own, what the user is told, and where the window
// places them.

#include "app/Commands.h"
#include "app/Messages.h"
#include "browse/BrowseController.h"
#include "desktop/ApplicationChooser.h"
#include "desktop/DesktopCommands.h"
#include "desktop/DesktopFixtures.h"
#include "HostFixtures.h"
#include "thumbnails/ThumbnailView.h"
#include "ViewerFixtures.h"
#include "window/Form1.h"
#include "window/Menus.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

QString Uri(const QString& path) { return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded); }

// What is told while it lives.
class TToldCapture {
public:
    TToldCapture()
        : FId(AddMessageListener([this](const TMessage& message) { Told.append(message); }))
    {
    }
    ~TToldCapture() { RemoveMessageListener(FId); }
    QList<TMessage> Told;

private:
    int FId;
};

class DesktopCommandsTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Bus.IsRunning());
        WriteJpeg(Jpeg, TestPattern(32, 24), TJpegKind::Baseline);
        for (const QString& png : { PngA, PngB })
            ASSERT_TRUE(TestPattern(16, 16).save(png, "PNG"));
        Host.OpenFile(Jpeg);
        Table.Add(Commands.Rows());
        Menus = std::make_unique<TMenus>(Table, Bar);
        Table.UpdateStates();
    }
    QMenu& OpenWith() const { return *Menus->Menu(QStringLiteral("file/openWith")); }
    // The submenu's entries as it shows.
    QStringList Entries() const
    {
        emit OpenWith().aboutToShow();
        QStringList texts;
        for (const QAction* action : OpenWith().actions())
            texts << (action->isSeparator() ? QStringLiteral("|") : action->text());
        return texts;
    }
    void Choose(const QString& name)
    {
        emit OpenWith().aboutToShow();
        for (QAction* action : OpenWith().actions())
            if (action->text() == name)
                return action->trigger();
        ADD_FAILURE() << "no entry " << name.toStdString();
    }
    QAction* Command(const char* id) const { return Table.Action(QString::fromLatin1(id)); }
    QList<QStringList> Launched(int count) const
    {
        EXPECT_TRUE(TTestDesktop::Instance().WaitForLaunches(count));
        QList<QStringList> launches = TTestDesktop::Instance().Launches();
        std::sort(launches.begin(), launches.end());
        return launches;
    }

    TDesktopScope Scope;
    ErrorBoxCapture ErrorBox;
    TPrivateBus Bus;
    QTemporaryDir Folder;
    const QString Jpeg = Folder.filePath(QStringLiteral("kış gölü.jpg"));
    const QString PngA = Folder.filePath(QStringLiteral("a.png"));
    const QString PngB = Folder.filePath(QStringLiteral("b.png"));
    TFakeHost Host { Folder.path() };
    TDesktopCommands Commands { Host, [this] { return Bus.Connect(); }, OwnDesktopEntry };
    TCommandTable Table;
    QMenuBar Bar;
    std::unique_ptr<TMenus> Menus;
};

} // namespace

// The picture shown, or the grid's selection: the applications for its type, the default first,
// then the chooser; an entry starts its application with those files.
TEST_F(DesktopCommandsTest, OpenWithOffersTheApplicationsForTheFilesAndStartsTheOneChosen)
{
    EXPECT_EQ(Entries(), (QStringList { "Viewer A", "Viewer B", "|", QString::fromUtf8("&Diğer Uygulama...") }));
    Choose(QStringLiteral("Viewer B"));
    EXPECT_EQ(Launched(1), (QList<QStringList> { { "viewer-b", Jpeg } }));

    TTestDesktop::Instance().Clear();
    Host.Grid = true;
    Host.GridFiles = { PngA, PngB };
    EXPECT_EQ(Entries(), (QStringList { "Viewer A", "Painter", "|", QString::fromUtf8("&Diğer Uygulama...") }));
    Choose(QStringLiteral("Painter"));
    EXPECT_EQ(Launched(2), (QList<QStringList> { { "painter", PngA }, { "painter", PngB } })) << "it takes one file a start";

    Host.GridFiles.clear();
    Table.UpdateStates();
    EXPECT_EQ(Entries(), QStringList { QString::fromUtf8("&Diğer Uygulama...") });
    EXPECT_FALSE(OpenWith().menuAction()->isEnabled());
    for (const char* id : { "desktop.openWithOther", "desktop.showInFolder", "desktop.setWallpaper" })
        EXPECT_FALSE(Command(id)->isEnabled()) << id;
}

// The chooser lists those for the type first, then every other application, and finds them as
// the user types.
TEST_F(DesktopCommandsTest, TheChooserListsEveryApplicationAndStartsTheOneChosen)
{
    QStringList listed, found;
    bool shown = false;
    QTimer::singleShot(0, [&] {
        auto* chooser = qobject_cast<TApplicationChooser*>(QApplication::activeModalWidget());
        if (!chooser)
            return;
        shown = true;
        listed = chooser->Shown();
        chooser->Search().setText(QStringLiteral("pain"));
        found = chooser->Shown();
        chooser->accept();
    });
    Command("desktop.openWithOther")->trigger();
    ASSERT_TRUE(shown);
    EXPECT_EQ(listed, (QStringList { "[For this type of file]", "Viewer A", "Viewer B", "[Other applications]", "Editor", "Files",
                          "Painter" }));
    EXPECT_EQ(found, (QStringList { "[Other applications]", "Painter" }));
    EXPECT_EQ(Launched(1), (QList<QStringList> { { "painter", Jpeg } }));
}

// Show in Folder hands the grid's selection to the file manager; the background is set through
// the portal, and the user is told how it went.
TEST_F(DesktopCommandsTest, TheFileManagerAndThePortalGetTheFilesAndTheUserIsTold)
{
    TFakeService& manager = Bus.Serve(QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"));
    Host.Grid = true;
    Host.GridFiles = { PngB, PngA };
    Table.UpdateStates();
    Command("desktop.showInFolder")->trigger();
    ASSERT_TRUE(WaitFor([&] { return !manager.Calls.isEmpty(); }));
    EXPECT_EQ(manager.Calls[0].arguments().value(0).toStringList(), (QStringList { Uri(PngB), Uri(PngA) }));

    uint response = 0;
    Bus.ServePortal(response);
    const struct {
        uint Response;
        TMessageKind Kind;
        const char* Text;
    } cases[] = {
        { 0, TMessageKind::Notice, "b.png is the desktop background now" },
        { 2, TMessageKind::Error, "The desktop background could not be set: The desktop refused the picture" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        response = c.Response;
        TToldCapture told;
        Command("desktop.setWallpaper")->trigger();
        ASSERT_TRUE(WaitFor([&] { return !told.Told.isEmpty(); }));
        EXPECT_EQ(told.Told[0].Kind, c.Kind);
        EXPECT_EQ(told.Told[0].Text, QString::fromLatin1(c.Text));
    }
}

// In the file menu after Open, and at the end of the picture area's and the grid's context menus.
TEST_F(WindowTest, TheDesktopCommandsAreInTheFileMenuAndTheContextMenus)
{
    const QList<QAction*> file = Form->File1->actions();
    QAction* openWith = Form->Menu(QStringLiteral("file/openWith"))->menuAction();
    QAction* showInFolder = Form->Command(QStringLiteral("desktop.showInFolder"));
    QAction* wallpaper = Form->Command(QStringLiteral("desktop.setWallpaper"));
    EXPECT_EQ(file.mid(0, 4), (QList<QAction*> { Form->Open1, openWith, showInFolder, wallpaper }));
    EXPECT_EQ(openWith->text(), QString::fromUtf8("&Birlikte Aç"));
    EXPECT_EQ(showInFolder->text(), QString::fromUtf8("Klasörde G&öster"));
    EXPECT_EQ(wallpaper->text(), QString::fromUtf8("&Masaüstü Arka Planı Yap"));
    for (QWidget* area : { static_cast<QWidget*>(Form->Image1), static_cast<QWidget*>(&Form->Browse().Grid()) }) {
        const QList<QAction*> entries = area->actions();
        EXPECT_EQ(entries.mid(entries.size() - 3), (QList<QAction*> { openWith, showInFolder, wallpaper }));
    }
}
