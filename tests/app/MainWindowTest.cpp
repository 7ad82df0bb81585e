// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/MainWindow.h"

#include "catalogue/MirrorListModel.h"
#include "common/AppFolder.h"
#include "common/AppState.h"
#include "lang/TextIds.h"
#include "platform/DesignedForm.h"
#include "support/PlatformDoubles.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFrame>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace vdx {
namespace {

using testing::ScriptedPlatform;

// Checks the window through its named controls: captions and menu order, start-up, which command
// opens which window or refuses to, the keys and mouse buttons of the list, and the mapping from
// twips to pixels. Tests find a control or menu entry by its object name, trigger it or send it an
// event, and then read what the hooks and the scripted messages recorded. Most set the shared
// state by hand instead of opening a file. Mouse events are delivered straight to the receiver
// before the call returns; "button" is the one that caused the event, "buttons" those held down.
void SendMouse(QWidget* receiver, QEvent::Type type, double x, Qt::MouseButton button,
               Qt::MouseButtons buttons)
{
    const QPointF local(x, 5);
    QMouseEvent event(type, local, receiver->mapToGlobal(local), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(receiver, &event);
}

class MainWindowTest : public ::testing::Test {
protected:
    // The window is neither started nor shown here, so the tests that use this fixture see the
    // design texts until they call startUp() or show() themselves.
    MainWindowTest() : window(state, doubles.platform()) {}

    template<class T = QWidget>
    T* child(const char* name)
    {
        return window.findChild<T*>(QLatin1String(name));
    }

    QAction* action(const char* name) { return child<QAction>(name); }
    QListView* list() { return child<QListView>("List1"); }

    AppState state;
    ScriptedPlatform doubles;
    // Last, because it is built from the state and the doubles above and has to be destroyed
    // before them.
    MainWindow window;
};

TEST_F(MainWindowTest, NamesItsControlsAndMenusForTheLanguageFiles)
{
    EXPECT_EQ(window.objectName(), QStringLiteral("Form1"));
    EXPECT_EQ(window.caption(), QStringLiteral("Form1(Vellumdex)"));

    const char* controls[] = {"List1", "Image1", "Tree1", "Text1"};
    // The lookup goes by name, so exactly one object may carry each. With two of a kind it would
    // be unclear which one a language file changes.
    for (const char* name : controls)
        EXPECT_EQ(window.findChildren<QObject*>(QLatin1String(name)).size(), 1) << name;

    struct Menu {
        const char* name;
        const char* caption;
        const char* shortcut;
    } const menus[] = {
        {"Men0", "Men0(Arkiv)", ""},
        {"Men1", "Men1(Nytt)", ""},
        {"Men2", "Men2(Öppna)", "Ctrl+O"},
        {"Men3", "Men3(Stäng)", ""},
        {"Men4", "Men4(Avsluta)", "Ctrl+X"},
        {"Men5", "Men5(Verktyg)", ""},
        {"Men6", "Men6(Skanna en enhet)", ""},
        {"Men7", "Men7(Ta bort en spegling)", ""},
        {"Men8", "Men8(inställningar)", ""},
        {"Men9", "Men9(Alternativ)", ""},
        {"Men10", "Men10(Hjälp)", ""},
        {"Men11", "Men11(Hjälp)", ""},
        {"Men12", "Men12(Om)", ""},
        {"Men13", "Men13(Sök)", ""},
        {"Men14", "Men14(konvertera)", ""},
        {"Men15", "Men15(Skapa listor)", ""},
        {"Men16", "Men16(Databas info)", ""},
    };
    for (const Menu& menu : menus) {
        const QList<QObject*> found = window.findChildren<QObject*>(QLatin1String(menu.name));
        ASSERT_EQ(found.size(), 1) << menu.name;
        // The name belongs to the menu where an entry opens a submenu, and to the action where it
        // is a command. Shortcuts are compared for commands alone.
        if (auto* submenu = qobject_cast<QMenu*>(found.front())) {
            // The captions hold letters outside ASCII, so the literals have to be read as UTF-8.
            EXPECT_EQ(submenu->title(), QString::fromUtf8(menu.caption)) << menu.name;
        } else {
            auto* command = qobject_cast<QAction*>(found.front());
            ASSERT_NE(command, nullptr) << menu.name;
            EXPECT_EQ(command->text(), QString::fromUtf8(menu.caption)) << menu.name;
            EXPECT_EQ(command->shortcut().toString(), QLatin1String(menu.shortcut)) << menu.name;
        }
    }
}

TEST_F(MainWindowTest, OrdersTheMenus)
{
    // Joins the object names into one string, so a single comparison covers the order and also a
    // lacking or additional entry. An action without a name, such as a separator, would show as a
    // double space.
    auto names = [](const QList<QAction*>& actions) {
        QStringList names;
        for (const QAction* action : actions)
            names << (action->menu() ? action->menu()->objectName() : action->objectName());
        return names.join(QLatin1Char(' '));
    };
    EXPECT_EQ(names(window.menuBar()->actions()), QStringLiteral("Men0 Men5 Men13 Men8 Men10"));
    EXPECT_EQ(names(child<QMenu>("Men0")->actions()), QStringLiteral("Men1 Men2 Men3 Men4"));
    EXPECT_EQ(names(child<QMenu>("Men5")->actions()),
              QStringLiteral("Men6 Men7 Men18 Men15 Men14 Men16 Men17 Men19 Men20"));
    EXPECT_EQ(names(child<QMenu>("Men8")->actions()), QStringLiteral("Men9"));
    EXPECT_EQ(names(child<QMenu>("Men10")->actions()), QStringLiteral("Men11 Men12"));
}

TEST_F(MainWindowTest, HasItsDesignedControls)
{
    EXPECT_EQ(list()->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_EQ(child<QFrame>("Image1")->cursor().shape(), Qt::SizeHorCursor);
    // The splitter has no frame at rest; one appears while it is dragged.
    EXPECT_EQ(child<QFrame>("Image1")->frameShape(), QFrame::NoFrame);
    auto* status = child<QLineEdit>("Text1");
    EXPECT_TRUE(status->isReadOnly());
    EXPECT_EQ(status->palette().color(QPalette::Base), QColor(224, 224, 224));
    EXPECT_EQ(child<QTreeView>("Tree1")->model()->rowCount(), 0);
}

TEST_F(MainWindowTest, StartUpLoadsTheRememberedLanguage)
{
    // The expected path is a byte string with one byte for "ç". Its literal is cut in two because
    // a hex escape takes in as many hex digits as follow, and the "a" of "ais" is one.
    struct Case {
        std::optional<QString> remembered;
        std::string path;
    } const cases[] = {
        {std::nullopt, "language\\English.lng"},
        {QStringLiteral("Svenska"), "language\\Svenska.lng"},
        {QStringLiteral("Français"),
         "language\\Fran\xE7"
         "ais.lng"},
    };
    for (const Case& c : cases) {
        AppState caseState;
        ScriptedPlatform caseDoubles;
        // With nothing remembered the setting is not written at all, which is the case that has to
        // fall back to English.
        if (c.remembered)
            caseDoubles.settings.setText(QStringLiteral("Vellumdex"), QStringLiteral("settings"),
                                         QStringLiteral("lng"), *c.remembered);
        MainWindow caseWindow(caseState, caseDoubles.platform());
        std::vector<std::string> loaded;
        MainWindowHooks hooks;
        hooks.loadStartupLanguage = [&](const std::string& path) { loaded.push_back(path); };
        caseWindow.setHooks(hooks);
        caseWindow.startUp();
        // Compares the whole vector, so start-up has to call the hook exactly once.
        EXPECT_EQ(loaded, std::vector<std::string>{c.path});
    }
}

TEST_F(MainWindowTest, StartUpTakesTheCaptionTheLanguageSet)
{
    state.texts.setText(kTextMirrorListTip, "Double-click a mirror");
    state.texts.setText(kTextStatusStart, "Status: ");
    state.texts.setText(kTextStatusReady, "ready <b>now</b>");
    MainWindowHooks hooks;
    // The caption changes while startUp() is running. The base caption below can match only if
    // startUp() reads the caption after the language has been loaded.
    hooks.loadStartupLanguage = [&](const std::string&) {
        window.setCaption(QStringLiteral("Vellumdex \xE9"));
    };
    window.setHooks(hooks);
    window.startUp();

    EXPECT_EQ(state.appFolder, ProgramFolder());
    // The state holds the caption as bytes, where "é" is the single byte E9.
    EXPECT_EQ(state.baseCaption, "Vellumdex \xE9");
    EXPECT_FALSE(state.catalogueOpen());
    // The markup comes out as plain characters: a line edit does not interpret it.
    EXPECT_EQ(child<QLineEdit>("Text1")->text(), QStringLiteral("Status: ready <b>now</b>"));
    EXPECT_TRUE(list()->toolTip().contains(QStringLiteral("Double-click a mirror")));
    EXPECT_EQ(list()->model()->rowCount(), 0);
}

class MenuDispatchTest : public MainWindowTest {
protected:
    MenuDispatchTest()
    {
        // Each text spells out its own number, so a test that compares a message also proves which
        // text was chosen.
        for (int index : {4, 6, 7, 20, 35, 160})
            state.texts.setText(index, "text " + std::to_string(index));
        // Each hook records a word in place of opening a window. The order and number of entries
        // in "shown" are thus the order and number of windows asked for.
        hooks.showNewMirrorWizard = [this] { shown.push_back("wizard"); };
        hooks.showListExport = [this] { shown.push_back("export"); };
        hooks.showConverter = [this] { shown.push_back("converter"); };
        hooks.showStatistics = [this] { shown.push_back("statistics"); };
        hooks.showSearch = [this] { shown.push_back("search"); };
        hooks.showDuplicates = [this] { shown.push_back("duplicates"); };
        hooks.showSettings = [this] { shown.push_back("settings"); };
        hooks.showHelp = [this] { shown.push_back("help"); };
        hooks.showAbout = [this] { shown.push_back("about"); };
        hooks.showMirrorTree = [this](const std::string& name) { shown.push_back("tree " + name); };
        hooks.showMirrorInformation = [this](const std::string& name) { shown.push_back("info " + name); };
        window.setHooks(hooks);
    }

    MainWindowHooks hooks;
    std::vector<std::string> shown;
};

TEST_F(MenuDispatchTest, RefusesCommandsThatNeedACatalogue)
{
    struct Case {
        const char* menu;
        const char* refusal;
        const char* window;
    } const cases[] = {
        {"Men13", "text 4", "search"},       {"Men15", "text 20", "export"},
        {"Men16", "text 35", "statistics"},  {"Men6", "text 6", "wizard"},
        {"Men19", "text 160", "duplicates"},
    };
    for (const Case& c : cases) {
        // Each command is tried twice. With an empty path it has to show its refusal and open
        // nothing; with a path set it has to open its window and say nothing.
        state.currentCatalogue.clear();
        doubles.messages.shown.clear();
        shown.clear();
        action(c.menu)->trigger();
        EXPECT_EQ(doubles.messages.shown, std::vector<QString>{QLatin1String(c.refusal)}) << c.menu;
        EXPECT_TRUE(shown.empty()) << c.menu;

        // The test creates no such file. For these commands a path in the state is what makes a
        // catalogue count as open.
        state.currentCatalogue = "/catalogues/x.bup";
        doubles.messages.shown.clear();
        action(c.menu)->trigger();
        EXPECT_TRUE(doubles.messages.shown.empty()) << c.menu;
        EXPECT_EQ(shown, std::vector<std::string>{c.window}) << c.menu;
    }
}

TEST_F(MenuDispatchTest, RunsTheOtherCommandsWithoutACatalogue)
{
    // These four run with the state's path still empty, and without a message.
    const std::pair<const char*, const char*> cases[] = {
        {"Men14", "converter"}, {"Men9", "settings"}, {"Men11", "help"}, {"Men12", "about"}};
    for (const auto& [menu, expected] : cases) {
        shown.clear();
        action(menu)->trigger();
        EXPECT_EQ(shown, std::vector<std::string>{expected}) << menu;
    }
    EXPECT_TRUE(doubles.messages.shown.empty());
}

TEST_F(MenuDispatchTest, RemovalNeedsACatalogueAndACurrentEntryAndAsksAboutIt)
{
    state.texts.setText(kTextRemoveQuestion, "text 8");
    // Without a catalogue the command ends silently. The message comes in the next step, where a
    // catalogue is open but no entry is current.
    action("Men7")->trigger();
    EXPECT_TRUE(doubles.messages.shown.empty());

    state.currentCatalogue = "/catalogues/x.bup";
    window.mirrorList().setNames({"Holiday", "Music", "Work"});
    action("Men7")->trigger();
    EXPECT_EQ(doubles.messages.shown, std::vector<QString>{QStringLiteral("text 7")});

    // Only the current entry counts, not the other selected ones. No answer
    // is No: nothing else happens.
    doubles.messages.shown.clear();
    list()->setCurrentIndex(list()->model()->index(1, 0));
    // Selecting all three leaves the current entry on "Music", so the question has to name that
    // one.
    list()->selectAll();
    action("Men7")->trigger();
    EXPECT_EQ(doubles.messages.shown, std::vector<QString>{QStringLiteral("text 8 Music?")});
    EXPECT_EQ(window.mirrorList().count(), 3);
}

// The information of a mirror is chosen as a removal is: the current entry
// of an open catalogue's list, else nothing is shown and the user is told.
TEST_F(MenuDispatchTest, MirrorInformationShowsTheCurrentEntry)
{
    // One text serves both refusals, no open catalogue and no current entry. The messages are not
    // cleared in between, so the count goes from 1 to 2 and has to stay there once the command
    // succeeds.
    state.texts.setText(kTextMirrorInfoNeedsMirror, "text 128");
    action("Men17")->trigger();
    EXPECT_EQ(doubles.messages.shown, std::vector<QString>{QStringLiteral("text 128")});

    state.currentCatalogue = "/catalogues/x.bup";
    window.mirrorList().setNames({"Holiday", "Music", "Work"});
    action("Men17")->trigger();
    EXPECT_EQ(doubles.messages.shown.size(), 2u);
    EXPECT_TRUE(shown.empty());

    list()->setCurrentIndex(list()->model()->index(2, 0));
    list()->selectAll();
    action("Men17")->trigger();
    EXPECT_EQ(shown, std::vector<std::string>{"info Work"});
    EXPECT_EQ(doubles.messages.shown.size(), 2u);
}

TEST_F(MenuDispatchTest, DoubleClickShowsTheCurrentMirror)
{
    QWidget* viewport = list()->viewport();
    // The clicks land on the same point throughout; what changes is the content of the list, its
    // current entry and the button. Neither an empty list nor one without a current entry shows
    // anything. The state names no catalogue here, so the double click does not depend on one.
    SendMouse(viewport, QEvent::MouseButtonDblClick, 5, Qt::LeftButton, Qt::LeftButton);
    EXPECT_TRUE(shown.empty());

    window.mirrorList().setNames({"Holiday", "Music"});
    SendMouse(viewport, QEvent::MouseButtonDblClick, 5, Qt::LeftButton, Qt::LeftButton);
    EXPECT_TRUE(shown.empty());

    list()->setCurrentIndex(list()->model()->index(1, 0));
    // A double click with the right button is ignored even though an entry is current.
    SendMouse(viewport, QEvent::MouseButtonDblClick, 5, Qt::RightButton, Qt::RightButton);
    EXPECT_TRUE(shown.empty());
    SendMouse(viewport, QEvent::MouseButtonDblClick, 5, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(shown, std::vector<std::string>{"tree Music"});
}

// Enter, either key, does what a double click does; Delete asks what Men7
// asks, through the same command, so it also waits for a reader.
TEST_F(MenuDispatchTest, EnterShowsTheCurrentMirrorAndDeleteAsksToRemoveIt)
{
    state.texts.setText(kTextRemoveQuestion, "text 8");
    state.texts.setText(kTextWaitForReader, "wait");
    state.currentCatalogue = "/catalogues/x.bup";
    window.mirrorList().setNames({"Holiday", "Music"});
    // With no current entry Enter does nothing, while Delete gives the same message as Men7.
    QTest::keyClick(list(), Qt::Key_Return);
    QTest::keyClick(list(), Qt::Key_Delete);
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(doubles.messages.shown, std::vector<QString>{QStringLiteral("text 7")});

    list()->setCurrentIndex(list()->model()->index(1, 0));
    doubles.messages.shown.clear();
    QTest::keyClick(list(), Qt::Key_Return);
    // The Enter key of the number pad arrives with the keypad modifier set. That one has to be let
    // through, whereas Control with Return and Shift with Delete below have to do nothing, which
    // leaves two entries and no message.
    QTest::keyClick(list(), Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyClick(list(), Qt::Key_Return, Qt::ControlModifier);
    QTest::keyClick(list(), Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(shown, (std::vector<std::string>{"tree Music", "tree Music"}));
    EXPECT_TRUE(doubles.messages.shown.empty());

    QTest::keyClick(list(), Qt::Key_Delete);
    {
        // Counts as a reader for as long as the block lasts. The second Delete gets the waiting
        // text in place of the question.
        CatalogueReading reading(state);
        QTest::keyClick(list(), Qt::Key_Delete);
    }
    EXPECT_EQ(doubles.messages.shown,
              (std::vector<QString>{QStringLiteral("text 8 Music?"), QStringLiteral("wait")}));
    // The question got no answer, and that counts as No.
    EXPECT_EQ(window.mirrorList().count(), 2);
}

TEST_F(MainWindowTest, RightClickOnTheListOpensTheToolsMenu)
{
    window.show();
    window.mirrorList().setNames({"Holiday", "Music"});
    list()->setCurrentIndex(list()->model()->index(0, 0));
    auto* tools = child<QMenu>("Men5");

    // A left press with the right button held as well. The menu has to go by the button that
    // caused the event, not by those held down.
    SendMouse(list()->viewport(), QEvent::MouseButtonPress, 5, Qt::LeftButton,
              Qt::LeftButton | Qt::RightButton);
    EXPECT_FALSE(tools->isVisible());

    SendMouse(list()->viewport(), QEvent::MouseButtonPress, 5, Qt::RightButton, Qt::RightButton);
    EXPECT_TRUE(tools->isVisible());
    // The right click opens the menu for the entry that was current and does not move it.
    EXPECT_EQ(list()->currentIndex().row(), 0);
    // An open popup takes the mouse and the keyboard, so it is closed before the test ends.
    tools->hide();
}

TEST_F(MainWindowTest, EndingClosesEveryWindow)
{
    for (const char* how : {"Men4", "close"}) {
        // Ending cannot be undone, so each way gets a state and a window of its own.
        AppState caseState;
        ScriptedPlatform caseDoubles;
        MainWindow caseWindow(caseState, caseDoubles.platform());
        // Has no parent, so closing the main window would not by itself take it along. That it is
        // gone afterwards shows that ending closes the other windows too.
        QDialog modeless;
        caseWindow.show();
        modeless.show();
        if (std::string(how) == "close")
            caseWindow.close();
        else
            caseWindow.findChild<QAction*>(QStringLiteral("Men4"))->trigger();
        EXPECT_TRUE(caseWindow.programEnded()) << how;
        EXPECT_FALSE(caseWindow.isVisible()) << how;
        EXPECT_FALSE(modeless.isVisible()) << how;
    }
}

class MainWindowShownTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        // The events are handled before the scale is read, so that the window is on its screen and
        // has its final frame when the tests measure it.
        window.show();
        QCoreApplication::processEvents();
        scale = ScreenScale(window);
    }

    // For widths and x positions; heights go through yToPixels(), as the two directions have
    // scales of their own. An inch is 1440 twips, so at 96 dots per inch a pixel is 15 twips and
    // 7740 become 516.
    int px(int twips) const { return scale.xToPixels(twips); }

    TwipsScale scale;
};

TEST_F(MainWindowShownTest, MapsTwipsToPixels)
{
    // The design size is that of the frame, with border and title bar, not of the client area.
    EXPECT_EQ(window.frameGeometry().width(), px(7740));
    EXPECT_EQ(window.frameGeometry().height(), scale.yToPixels(5565));
    const QPoint offCentre = window.frameGeometry().center() - window.screen()->availableGeometry().center();
    EXPECT_LE(offCentre.manhattanLength(), 2);  // odd sizes have no middle pixel

    const QWidget* client = window.centralWidget();
    EXPECT_EQ(list()->geometry(), QRect(0, 0, px(3495), client->height() - scale.yToPixels(285)));
    EXPECT_EQ(child("Tree1")->x(), px(3585));
    // QRect::right() is the last pixel inside, one less than x plus width; bottom() below works
    // the same way.
    EXPECT_EQ(child("Tree1")->geometry().right(), client->width() - 1);
    EXPECT_EQ(child("Text1")->geometry().bottom(), client->height() - 1);
    EXPECT_EQ(child("Text1")->width(), client->width());
}

TEST_F(MainWindowShownTest, DraggingTheSplitterMovesTheListEdge)
{
    QWidget* splitter = child("Image1");
    // The first move has no button down and sets the grab point that the drag is measured from.
    SendMouse(splitter, QEvent::MouseMove, 3, Qt::NoButton, Qt::NoButton);
    SendMouse(splitter, QEvent::MouseButtonPress, 3, Qt::LeftButton, Qt::LeftButton);
    // 40 pixels to the left of the grab point. The position is relative to the splitter and so
    // becomes negative.
    SendMouse(splitter, QEvent::MouseMove, 3 - 40, Qt::NoButton, Qt::LeftButton);
    // Measured from the splitter's 3480 and not from the list's design width of 3495, because the
    // list takes over the splitter's position with the first move.
    EXPECT_EQ(list()->width(), px(3480) - 40);
    EXPECT_EQ(child<QFrame>("Image1")->frameShape(), QFrame::Box);

    SendMouse(splitter, QEvent::MouseButtonRelease, 3 - 40, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(child<QFrame>("Image1")->frameShape(), QFrame::NoFrame);

    // Still dragging: a left-button move over the tree carries the splitter.
    QWidget* tree = child<QTreeView>("Tree1")->viewport();
    SendMouse(tree, QEvent::MouseMove, 30, Qt::NoButton, Qt::LeftButton);
    // Compares the controls with each other, not with a fixed place: wherever the move ended, the
    // tree starts one splitter width to the right of the splitter, and the list ends where the
    // splitter begins.
    EXPECT_EQ(child("Image1")->x(), child("Tree1")->x() - px(105));
    EXPECT_EQ(list()->width(), child("Image1")->x());
}

TEST_F(MainWindowShownTest, NarrowingWidensTheWindowBack)
{
    // 2000 twips is well below the 3835 that the window needs.
    window.resize(px(2000), window.height());
    QCoreApplication::processEvents();
    // Rounded up, since a width rounded down would still be short of the limit. At 96 dots per
    // inch 3835 twips are 255.67 pixels, so the frame has to be 256 wide.
    EXPECT_EQ(window.frameGeometry().width(), int(std::ceil((3585 + 250) * scale.dpiX / 1440)));
}

}  // namespace
}  // namespace vdx

namespace vdx {
namespace {

// While a search or a list export reads the catalogue, the commands that
// would replace or rewrite it wait; the others go on.
TEST(MainWindowReaderGuard, CommandsThatChangeTheCatalogueWaitForReaders)
{
    AppState state;
    state.texts.setText(kTextWaitForReader, "Wait for the search.");
    state.currentCatalogue = "/tmp/open.bup";
    // No file dialog is given an answer, as none of the waiting commands should get as far as
    // showing one.
    testing::ScriptedPlatform doubles;
    MainWindow window(state, doubles.platform());
    int searches = 0;
    int wizards = 0;
    MainWindowHooks hooks;
    hooks.showSearch = [&] { ++searches; };
    hooks.showNewMirrorWizard = [&] { ++wizards; };
    window.setHooks(hooks);
    auto trigger = [&](const char* menu) { window.findChild<QAction*>(QLatin1String(menu))->trigger(); };

    {
        // Marks the catalogue as being read until the end of the block.
        CatalogueReading reading(state);
        for (const char* menu : {"Men1", "Men2", "Men3", "Men6", "Men7", "Men14"})
            trigger(menu);
        // One message for each of the six commands, and the two checks below show that none of
        // them went on after it.
        EXPECT_EQ(doubles.messages.shown.size(), 6u);
        EXPECT_EQ(doubles.messages.shown.front(), QStringLiteral("Wait for the search."));
        EXPECT_EQ(state.currentCatalogue, "/tmp/open.bup");
        EXPECT_EQ(wizards, 0);
        // A search reads and changes nothing, so it may start while another reader is at work.
        trigger("Men13");
        EXPECT_EQ(searches, 1);
    }
    // The reader is gone with the end of the block, and the same commands run again: the wizard
    // opens, and Close empties the path.
    trigger("Men6");
    EXPECT_EQ(wizards, 1);
    trigger("Men3");
    EXPECT_TRUE(state.currentCatalogue.empty());
}

}  // namespace
}  // namespace vdx
