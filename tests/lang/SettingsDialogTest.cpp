// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "lang/SettingsDialog.h"

#include "app/Application.h"
#include "app/MainWindow.h"
#include "platform/DesignedForm.h"
#include "support/PlatformDoubles.h"
#include "support/TestFiles.h"

#include <QAction>
#include <QGroupBox>
#include <QListView>
#include <QPushButton>
#include <QTextDocumentFragment>

#include <gtest/gtest.h>

namespace vdx {
namespace {

using testing::ScriptedPlatform;
using testing::TempDir;
using testing::WriteBytes;

// Drives the settings dialog inside a whole program: a test writes the language index, starts the
// program on it, opens the dialog through the main window's menu action, picks a row and presses
// OK. The results are read from outside the dialog, in the search button's caption, the main
// list's tool tip, the stored setting and the messages shown. These three constants are the place
// of that setting. Calls to start must come before the other helpers, since it fills in the
// pointers they use.
const QString kApplication = QStringLiteral("Vellumdex");
const QString kSection = QStringLiteral("settings");
const QString kKey = QStringLiteral("lng");

// A program folder with the languages "First" and "Second"; each sets the
// search button's caption and its own tool tip text.
class SettingsDialogTest : public ::testing::Test {
protected:
    SettingsDialogTest()
    {
        std::filesystem::create_directories(dir / "language");
        WriteBytes(dir / "language" / "First.lng",
                   "[Controls]\r\nForm3.Command1=Find\r\n[Vars]\r\n14=first tip\r\n"
                   "53=not changed\r\n54=no languages\r\n");
        WriteBytes(dir / "language" / "Second.lng",
                   "[Controls]\r\nForm3.Command1=Hitta\r\n[Vars]\r\n14=second tip\r\n");
        // There is no form 99, so this file opens and reads but fails while it is being applied.
        WriteBytes(dir / "language" / "Bad.lng", "[Controls]\r\nForm99.Label1=x\r\n");
        // Stored before any start, so the program comes up in "First" and the tests see a change
        // against "Find" and "first tip".
        remember("First");
    }

    void remember(const char* language) { doubles.settings.setText(kApplication, kSection, kKey, language); }
    QString remembered() const
    {
        return doubles.settings.text(kApplication, kSection, kKey, QStringLiteral("-"));
    }

    // Starts the program on that language index (nullptr: none).
    void start(const char* index)
    {
        // A null index writes nothing but does not delete an index from an earlier call; a test
        // that starts twice has to remove it itself.
        if (index)
            WriteBytes(dir / "language" / "alllngs.dat", index);
        AppState state;
        state.appFolder = dir.path();
        // On a second call the new program is built before the assignment destroys the old one.
        // The pointers below are fetched again each time, as the earlier ones belong to the old
        // program's windows.
        program = std::make_unique<Application>(doubles.platform(), std::move(state));
        ASSERT_TRUE(program->startUp());
        settings = program->window<SettingsDialog>();
        // A failed ASSERT leaves only this function, not the test that called it.
        ASSERT_NE(settings, nullptr);
        list = settings->control<QListView>("List1");
        mainList = program->mainWindow().findChild<QListView*>(QStringLiteral("List1"));
    }

    QStringList items() const
    {
        QStringList shown;
        for (int row = 0; row < list->model()->rowCount(); ++row)
            shown << list->model()->index(row, 0).data().toString();
        return shown;
    }

    void openSettings() { program->mainWindow().findChild<QAction*>(QStringLiteral("Men9"))->trigger(); }
    void choose(int row) { list->setCurrentIndex(list->model()->index(row, 0)); }
    void ok() { settings->control<QPushButton>("Command1")->click(); }
    QString searchButton()
    {
        return CaptionOf(FindControl(program->window(FormNumber::Search), QStringLiteral("Command1")));
    }
    // The tool tip is held as HTML, so it is turned back into plain text before it is compared
    // with the text from the language file.
    QString mainListTip() const { return QTextDocumentFragment::fromHtml(mainList->toolTip()).toPlainText(); }

    // Members are destroyed in reverse order, so the program goes before the folder and the
    // doubles it works on.
    TempDir dir;
    ScriptedPlatform doubles;
    std::unique_ptr<Application> program;
    SettingsDialog* settings = nullptr;
    QListView* list = nullptr;
    QListView* mainList = nullptr;
};

TEST_F(SettingsDialogTest, ListsTheIndexWholeInFileOrder)
{
    // Lines are taken as they are: blank ones and surrounding spaces stay, a lone \r also ends a
    // line, and the last line needs no line end. A line end at the very end adds no empty row, so
    // "Second\r\nFirst\r\n" gives two items.
    struct Case {
        const char* index;
        QStringList items;
    } const cases[] = {
        {"Second\r\nFirst\r\n", {"Second", "First"}},
        {"Second\r\n\r\n First \r\nLast", {"Second", "", " First ", "Last"}},
        {"One\rTwo\r\n", {"One", "Two"}},
    };
    for (const Case& c : cases) {
        start(c.index);
        EXPECT_EQ(items(), c.items) << c.index;
        // Nothing is preselected, although "First" is the remembered language and appears in the
        // first two lists.
        EXPECT_FALSE(list->selectionModel()->hasSelection());
        EXPECT_EQ(list->selectionMode(), QAbstractItemView::SingleSelection);
    }
}

TEST_F(SettingsDialogTest, TheUpdateFrameIsThereAndDisabled)
{
    start("First\r\n");
    auto* frame = settings->control<QGroupBox>("Frame2");
    ASSERT_NE(frame, nullptr);
    EXPECT_FALSE(frame->isEnabled());
    EXPECT_FALSE(settings->control<QPushButton>("Command2")->isEnabled());
}

TEST_F(SettingsDialogTest, OkWithoutASelectionOnlyHidesAndRefreshesTheTip)
{
    start("First\r\nSecond\r\n");
    // Overwritten so that the refresh by OK shows; otherwise the tip would already read "first
    // tip".
    mainList->setToolTip(QStringLiteral("something else"));
    openSettings();
    ASSERT_TRUE(settings->isVisible());
    ok();
    EXPECT_FALSE(settings->isVisible());
    EXPECT_EQ(mainListTip(), QStringLiteral("first tip"));
    EXPECT_EQ(remembered(), QStringLiteral("First"));
    EXPECT_EQ(searchButton(), QStringLiteral("Find"));
    EXPECT_TRUE(doubles.messages.shown.empty());
}

TEST_F(SettingsDialogTest, OkSwitchesRemembersAndKeepsTheSelection)
{
    start("First\r\nSecond\r\n");
    // With the search window open during the switch, the loop below also proves that OK hides
    // other dialogs and not just the settings.
    program->showModeless(FormNumber::Search);
    openSettings();
    choose(1);
    ok();
    EXPECT_EQ(searchButton(), QStringLiteral("Hitta"));
    EXPECT_EQ(remembered(), QStringLiteral("Second"));
    EXPECT_EQ(mainListTip(), QStringLiteral("second tip"));
    for (FormNumber form : kDialogForms)
        EXPECT_FALSE(program->window(form)->isVisible()) << NumberOf(form);

    // The list keeps its current row while hidden, so the second OK acts on "Second" without a new
    // choice.
    openSettings();
    EXPECT_EQ(list->selectionModel()->selectedRows(), QModelIndexList{list->model()->index(1, 0)});

    // The language in use loads again.
    WriteBytes(dir / "language" / "Second.lng", "[Controls]\r\nForm3.Command1=Leta\r\n");
    // The file was rewritten while its language was in use. Only a real reload can turn "Hitta"
    // into "Leta"; skipping a language already loaded would fail here.
    ok();
    EXPECT_EQ(searchButton(), QStringLiteral("Leta"));
    EXPECT_EQ(remembered(), QStringLiteral("Second"));
    EXPECT_TRUE(doubles.messages.shown.empty());
}

// An empty name stands for 'language\.lng'. It does not exist, so nothing
// has changed: the program says so and goes on, and the setting stays.
TEST_F(SettingsDialogTest, ALanguageFileThatCannotBeReadChangesNothing)
{
    // The blank second line becomes row 1 with an empty name, which can be chosen like the others.
    start("First\r\n\r\n");
    openSettings();
    choose(1);
    ok();
    ASSERT_EQ(doubles.messages.shown.size(), 1u);
    // "not changed" is text 53 of First.lng; the detail after the blank line names the file that
    // was tried.
    EXPECT_TRUE(doubles.messages.shown[0].startsWith(QStringLiteral("not changed\n\n")));
    EXPECT_TRUE(doubles.messages.shown[0].contains(QStringLiteral("/.lng")))
        << doubles.messages.shown[0].toStdString();
    EXPECT_FALSE(program->mainWindow().programEnded());
    EXPECT_EQ(remembered(), QStringLiteral("First"));
    EXPECT_EQ(searchButton(), QStringLiteral("Find"));
    EXPECT_EQ(mainListTip(), QStringLiteral("first tip"));
}

// A file that breaks off part-way ends the program, as at start-up; the
// setting keeps the old language for the next start.
TEST_F(SettingsDialogTest, ALanguageFileThatFailsPartWayEndsTheProgramAndKeepsTheSetting)
{
    start("First\r\nBad\r\n");
    openSettings();
    choose(1);
    ok();
    // Unlike a file that cannot be read, this one may already have changed some captions when it
    // fails, so the program does not go on.
    EXPECT_TRUE(program->mainWindow().programEnded());
    ASSERT_EQ(doubles.messages.shown.size(), 1u);
    EXPECT_TRUE(doubles.messages.shown[0].contains(QStringLiteral("Form no. 99 not found.")));
    // The name may be stored only after the load has succeeded; stored earlier, "Bad" would meet
    // the next start as well.
    EXPECT_EQ(remembered(), QStringLiteral("First"));
}

TEST_F(SettingsDialogTest, AMissingOrEmptyIndexGivesAnEmptyListAndSaysWhy)
{
    struct Case {
        const char* index;  // nullptr: no file
        const char* detail;
    } const cases[] = {{nullptr, "alllngs.dat"}, {"", "is empty"}};
    for (const Case& c : cases) {
        // The folder and the doubles live through both rounds, so the index and the messages of
        // the round before are cleared first.
        std::filesystem::remove(dir / "language" / "alllngs.dat");
        doubles.messages.shown.clear();
        start(c.index);
        EXPECT_TRUE(items().isEmpty());
        // A poor index does not disturb the start; the message, text 54 of First.lng, waits until
        // the dialog is opened.
        EXPECT_TRUE(doubles.messages.shown.empty());
        openSettings();
        ASSERT_EQ(doubles.messages.shown.size(), 1u);
        EXPECT_TRUE(doubles.messages.shown[0].startsWith(QStringLiteral("no languages\n\n")));
        EXPECT_TRUE(doubles.messages.shown[0].contains(QLatin1String(c.detail)))
            << doubles.messages.shown[0].toStdString();
        // With no rows there can be no selection, so OK must leave the setting alone.
        ok();
        EXPECT_EQ(remembered(), QStringLiteral("First"));
    }
}

}  // namespace
}  // namespace vdx
