// SPDX-License-Identifier: GPL-2.0-or-later
// The table of commands: each id and key once, every menu item a row's, every row where it says,
// and the help that lists them.

#include "app/Commands.h"
#include "browse/BrowseController.h"
#include "Exceptions.h"
#include "help/AboutBox.h"
#include "help/HelpCommands.h"
#include "help/ShortcutsWindow.h"
#include "JPEGImage.h"
#include "thumbnails/ThumbnailView.h"
#include "ViewerFixtures.h"
#include "window/Form1.h"
#include "window/Menus.h"

#include <QAction>
#include <QActionGroup>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPrintDialog>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

TCommand Row(const char* id, QList<QKeySequence> keys, QList<QKeySequence> windowKeys = {})
{
    TCommand command;
    command.Id = QString::fromLatin1(id);
    command.Text = command.Id;
    command.Keys = std::move(keys);
    command.WindowKeys = std::move(windowKeys);
    command.Run = [] {};
    return command;
}

// Every action the menu shows, its submenus' too, with the menu path before it.
void WalkMenu(const QMenu& menu, const QString& path, const std::function<void(QAction*, const QString&)>& visit)
{
    for (QAction* item : menu.actions()) {
        if (item->isSeparator())
            continue;
        if (item->menu())
            WalkMenu(*item->menu(), path + QStringLiteral("/") + item->text(), visit);
        else
            visit(item, path);
    }
}

} // namespace

TEST(CommandTable, RefusesATakenIdOrKey)
{
    TCommandTable table;
    table.Add({ {}, { Row("a.one", { Qt::Key_F3 }), Row("a.two", {}, { Qt::CTRL | Qt::Key_P }) } });
    const struct {
        const char* Name;
        TCommand Command;
    } cases[] = {
        { "an id taken", Row("a.one", {}) },
        { "a key taken", Row("b.key", { Qt::Key_F3 }) },
        { "a window key taken as a key", Row("b.window", { Qt::CTRL | Qt::Key_P }) },
        { "a key taken as a window key", Row("b.windowKey", {}, { Qt::Key_F3 }) },
        { "no id", Row("", {}) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_THROW(table.Add({ {}, { c.Command } }), Exception);
    }
    EXPECT_THROW(table.Add({ { { QStringLiteral("a.one"), QStringLiteral("Menu"), {} } }, {} }), Exception)
        << "a menu's id is a command's";
    EXPECT_EQ(table.Commands().size(), 2);
}

TEST(CommandTable, ARowsStateIsItsActionsAndItRunsOnceItsTriggered)
{
    bool enabled = false, checked = true;
    int runs = 0;
    TCommandTable table;
    TCommand command = Row("a.toggle", { Qt::Key_F4 }, { Qt::Key_F6 });
    command.Enabled = [&] { return enabled; };
    command.Checked = [&] { return checked; };
    command.Run = [&] {
        ++runs;
        checked = !checked;
        throw Exception(QStringLiteral("told, never thrown into Qt"));
    };
    table.Add({ {}, { command } });
    table.UpdateStates();
    QAction* action = table.Action(QStringLiteral("a.toggle"));
    EXPECT_FALSE(action->isEnabled());
    EXPECT_FALSE(table.WindowKeysAction(QStringLiteral("a.toggle"))->isEnabled());
    EXPECT_TRUE(action->isChecked());
    enabled = true;
    table.UpdateStates();
    ASSERT_TRUE(action->isEnabled());
    ErrorBoxCapture box;
    action->trigger();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(action->isChecked()) << "the row's state after it ran, not the toggle of the action";
    EXPECT_EQ(box.Messages, QStringList { QStringLiteral("told, never thrown into Qt") });
}

// A menu of the moment: its entries, asked as it is about to show, come before its rows and
// replace those of its last showing; an entry runs as a row does; the menu's state is its row's.
TEST(CommandTable, AMenuOfTheMomentIsFilledEachTimeItIsAboutToShow)
{
    QStringList names { QStringLiteral("A & B"), QStringLiteral("C") };
    QStringList ran;
    bool enabled = true;
    TMenuRow menu { .Id = QStringLiteral("m"), .Text = QStringLiteral("&Menu"), .Places = { { menus::Bar, 100 } } };
    menu.Items = [&] {
        QList<TMenuItem> items;
        for (const QString& name : names)
            items.append({ .Text = name, .Run = [&ran, name] {
                ran << name;
                if (name == QLatin1String("C"))
                    throw Exception(QStringLiteral("told"));
            } });
        return items;
    };
    menu.Enabled = [&] { return enabled; };
    TCommand fixed = Row("m.fixed", {});
    fixed.Places = { { QStringLiteral("m"), 100 } };
    fixed.Enabled = [&] { return !ran.isEmpty(); };
    TCommandTable table;
    table.Add({ { menu }, { fixed } });
    QMenuBar bar;
    TMenus menus(table, bar);
    QMenu* shown = menus.Menu(QStringLiteral("m"));
    const auto entries = [shown] {
        QStringList texts;
        for (const QAction* action : shown->actions())
            texts << (action->isSeparator() ? QStringLiteral("|") : action->text());
        return texts;
    };
    EXPECT_EQ(entries(), QStringList { "m.fixed" }) << "filled only as it shows";
    emit shown->aboutToShow();
    EXPECT_EQ(entries(), (QStringList { "A && B", "C", "|", "m.fixed" })) << "a name's '&' is no access key";
    EXPECT_FALSE(table.Action(QStringLiteral("m.fixed"))->isEnabled());
    shown->actions()[0]->trigger();
    EXPECT_EQ(ran, QStringList { "A & B" });
    EXPECT_TRUE(table.Action(QStringLiteral("m.fixed"))->isEnabled()) << "the states follow what the entry did";
    {
        ErrorBoxCapture box;
        shown->actions()[1]->trigger();
        EXPECT_EQ(box.Messages, QStringList { "told" });
    }
    names = { QStringLiteral("D") };
    emit shown->aboutToShow();
    EXPECT_EQ(entries(), (QStringList { "D", "|", "m.fixed" })) << "the last showing's entries are gone";
    names.clear();
    enabled = false;
    emit shown->aboutToShow();
    EXPECT_EQ(entries(), QStringList { "m.fixed" }) << "no separator without entries";
    EXPECT_FALSE(shown->menuAction()->isEnabled());
}

// The whole window's table: every row once, every item of every menu a row's, every row in the
// menus it names, in the order and sections they give.
TEST_F(WindowTest, EveryMenuItemIsARowOfTheTableAndEveryRowIsWhereItSays)
{
    const TCommandTable& table = Form->Commands();
    QSet<QString> ids;
    QList<QKeySequence> keys;
    for (const TCommand* command : table.Commands()) {
        SCOPED_TRACE(command->Id.toStdString());
        EXPECT_FALSE(ids.contains(command->Id));
        ids.insert(command->Id);
        for (const QKeySequence& key : command->Keys + command->WindowKeys) {
            EXPECT_FALSE(keys.contains(key)) << key.toString().toStdString();
            keys.append(key);
        }
        for (const TPlace& place : command->Places) {
            const QMenu* menu = Form->Menu(place.Menu);
            if (place.Menu == menus::PictureArea)
                EXPECT_TRUE(Form->Image1->actions().contains(table.Action(command->Id)));
            else if (place.Menu == menus::Grid)
                EXPECT_TRUE(Form->Browse().Grid().actions().contains(table.Action(command->Id)));
            else if (menu)
                EXPECT_TRUE(menu->actions().contains(table.Action(command->Id)));
            else
                ADD_FAILURE() << "no menu " << place.Menu.toStdString();
        }
    }
    int items = 0;
    for (QAction* top : Form->MainMenu1->actions()) {
        ASSERT_NE(top->menu(), nullptr) << "the menu bar holds menus only";
        WalkMenu(*top->menu(), top->text(), [&](QAction* item, const QString& path) {
            ++items;
            EXPECT_TRUE(ids.contains(item->objectName())) << (path + QStringLiteral(": ") + item->text()).toStdString();
            EXPECT_EQ(table.Action(item->objectName()), item);
        });
    }
    EXPECT_GT(items, 50);
    // The sections of a menu are apart; one of choices shows as choices.
    const QList<QAction*> sort = Form->Menu(QStringLiteral("view/sort"))->actions();
    ASSERT_EQ(sort.size(), 9);
    EXPECT_TRUE(sort[5]->isSeparator());
    EXPECT_TRUE(sort[7]->isSeparator());
    EXPECT_TRUE(sort[0]->actionGroup() && sort[0]->actionGroup()->isExclusive());
    EXPECT_EQ(sort[0]->actionGroup(), sort[4]->actionGroup());
    EXPECT_EQ(sort[6]->actionGroup(), nullptr);
    EXPECT_EQ(sort[8]->actionGroup(), nullptr);
}

// F1 lists every command with its keys, finds them by any part of their text or keys; Ctrl+P
// prints without showing beside the print item.
TEST_F(WindowTest, TheHelpMenuListsEveryCommandAndTellsOfTheProgram)
{
    EXPECT_EQ(Form->Menu(QStringLiteral("help"))->title(), QString::fromUtf8("&Yardım"));
    QTest::keyClick(Form.get(), Qt::Key_F1);
    TShortcutsWindow* shortcuts = Form->Help().Shortcuts();
    ASSERT_NE(shortcuts, nullptr);
    EXPECT_TRUE(shortcuts->isVisible());
    QStringList all;
    for (const TCommand* command : Form->Commands().Commands())
        all.append(PlainMenuText(command->Text));
    EXPECT_EQ(shortcuts->Shown(), all);
    const struct {
        const char* Search;
        QStringList Found;
    } searches[] = {
        { "F11", { QStringLiteral("Tam Ekran") } },
        { "ctrl+p", { QString::fromUtf8("Yazdır") } },
        { "Ctrl+Shift+P", { QString::fromUtf8("Baskı Önizleme") } },
        { "kaydet", { QStringLiteral("Kaydet"), QString::fromUtf8("Farklı Kaydet..."),
                      QString::fromUtf8("Değişiklikleri Sormadan Kaydet") } },
        { "sıra", {} }, // a menu's name finds the commands in it
        { "no such command", {} },
    };
    for (const auto& s : searches) {
        SCOPED_TRACE(s.Search);
        shortcuts->Search().setText(QString::fromUtf8(s.Search));
        if (QString::fromUtf8(s.Search) == QString::fromUtf8("sıra"))
            EXPECT_EQ(shortcuts->Shown().size(), 7) << "the order's six commands and the sub-folders";
        else
            EXPECT_EQ(shortcuts->Shown(), s.Found);
    }
    shortcuts->close();

    Form->Command(QStringLiteral("help.about"))->trigger();
    TAboutBox* about = Form->Help().About();
    ASSERT_NE(about, nullptr);
    const QString text = about->Text();
    for (const QString& part : { QStringLiteral("Zarvenko Tavlimo"), QStringLiteral("Version " ZARVENKO_VERSION),
             QStringLiteral("GNU General Public License, version 2 or later"), QStringLiteral("Qt\n") + qVersion(),
             QStringLiteral("libjpeg-turbo\n") + JPEGLibrary().Version, QStringLiteral("LittleCMS\n") })
        EXPECT_TRUE(text.contains(part)) << part.toStdString() << " in " << text.toStdString();
    about->close();

    EXPECT_TRUE(Form->Print1->shortcut().isEmpty()) << "the designed item shows no key";
    QString dialog;
    QTimer::singleShot(0, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            dialog = QString::fromLatin1(modal->metaObject()->className());
            static_cast<QDialog*>(modal)->reject();
        }
    });
    QTest::keyClick(Form.get(), Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(dialog, QStringLiteral("QPrintDialog"));
}
