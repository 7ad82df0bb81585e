// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "reports/ListExportDialog.h"

#include "app/MainWindow.h"
#include "catalogue/MirrorListModel.h"
#include "common/AppState.h"
#include "lang/TextIds.h"
#include "platform/NativePath.h"
#include "support/PlatformDoubles.h"
#include "support/TestFiles.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vdx {
namespace {

using testing::ReadBytes;
using testing::WriteBytes;
using testing::WriteLines;

// Small templates: each row is the file name and the mirror name, one line each.
const std::string kFrame = "<table>\r\n[LISTINPUT]\r\n</table>";
// Two tokens, so a row takes two lines of the page. The lists passed to Page therefore alternate
// file name and mirror name.
const std::string kRow = "file{|}drive";

// Builds the whole expected page from its row lines. The empty line after "<table>" and the one
// before "</table>" come from the line breaks around the marker in kFrame, on top of the CR LF
// that ends each write.
std::string Page(const std::vector<std::string>& rowLines)
{
    std::string page = "<table>\r\n\r\n<b>File:</b>\r\n<b>Drive:</b>\r\n";
    for (const std::string& line : rowLines)
        page += line + "\r\n";
    return page + "\r\n</table>\r\n";
}

class ListExportDialogTest : public ::testing::Test {
protected:
    ListExportDialogTest()
        : window(state, doubles.platform()),
          dialog(
              state, doubles.platform(), [this] { return window.mirrorListItems(); }, &window)
    {
        // Folder, templates and texts are set up only after the dialog has been built, so the
        // tests rely on it looking them up when a button is pressed.
        state.appFolder = dir.path();
        std::filesystem::create_directories(dir / "Listdata");
        WriteBytes(dir / "Listdata" / "listbase.dat", kFrame);
        WriteBytes(dir / "Listdata" / "put.dat", kRow);
        state.texts.setText(kTextNoFilters, "No filters.");
        state.texts.setText(kTextNoListTarget, "No target.");
        state.texts.setText(kTextListSaveTitle, "Save the list as");
        state.texts.setText(kTextInvalidFilter, "This filter cannot be used.");
        state.texts.setText(kTextListNotWritten, "The list could not be written.");
        state.texts.setText(kTextWaitForReader, "Wait for the export.");
        state.texts.setText(kTextStatusStart, "Status: ");
        state.texts.setText(kTextListWritten, "list written to %1");
        dialog.setStatusHook([this](const QString& text) { statusLines.push_back(text); });
        // Three of the four files match "*.mp3", one in each mirror; a.txt must never reach a
        // page.
        state.currentCatalogue = WriteLines(dir / "c.bup",
                                            {"/vdx11/", "<CD1>", ":\\a.mp3/1", ":\\a.txt/1", "<CD2>",
                                             ":\\x\\b.mp3/1", "<CD3>", ":\\c.mp3/1", "</end of file/>"});
        // The names equal the headers of the catalogue in the same order, so rows 0 to 2 of the
        // list stand for CD1 to CD3.
        window.mirrorList().setNames({"CD1", "CD2", "CD3"});
    }

    template<class T>
    T* control(const char* name)
    {
        return dialog.control<T>(name);
    }

    // The click runs its handler before it returns, a whole export included, so results can be
    // checked on the next line. Qt ignores click() on a disabled button.
    void click(const char* name) { control<QPushButton>(name)->click(); }

    void addFilter(const QString& filter)
    {
        control<QLineEdit>("Text1")->setText(filter);
        click("Command1");
    }

    // Reads the rows of the list's model, which is what the user sees; dialog.filters() gives the
    // same filters as the byte strings used for matching.
    QStringList listedFilters()
    {
        QStringList listed;
        QAbstractItemModel* model = control<QListView>("List1")->model();
        for (int row = 0; row < model->rowCount(); ++row)
            listed << model->index(row, 0).data().toString();
        return listed;
    }

    // The answer must be queued before the click, as the scripted file dialog takes it during the
    // click. The dialog adds ".htm" where it is lacking.
    void chooseTarget(const std::filesystem::path& path)
    {
        doubles.fileDialogs.answers.push_back(DisplayPath(path));
        click("Command2");
    }

    // Select adds the row to those already selected, so calls build up a multiple selection. The
    // list is sought from the main window, because the dialog has a "List1" of its own for
    // filters.
    void selectMirror(int row)
    {
        QListView* list = window.findChild<QListView*>(QStringLiteral("List1"));
        list->selectionModel()->select(list->model()->index(row, 0), QItemSelectionModel::Select);
    }

    std::string exported() { return ReadBytes(dir / "list.htm"); }

    // The order of these members matters. The window uses state and doubles, and the dialog uses
    // all three, so each is declared after what it needs and destroyed before it.
    testing::TempDir dir;
    AppState state;
    testing::ScriptedPlatform doubles;
    MainWindow window;
    ListExportDialog dialog;
    std::vector<QString> statusLines;
};

TEST_F(ListExportDialogTest, AddsEachFilterOnceAndRefusesAnInvalidOne)
{
    struct Step {
        QString typed;
        QStringList listed;
        bool refused;
    } const steps[] = {
        {QStringLiteral("*.mp3"), {"*.mp3"}, false},
        {QString(), {"*.mp3"}, false},
        {QStringLiteral("*.MP3"), {"*.mp3"}, false},  // a case-blind repeat
        {QStringLiteral("[abc"), {"*.mp3"}, true},  // an unclosed "["
        {QStringLiteral("*.jpg"), {"*.mp3", "*.jpg"}, false},
        {QStringLiteral("*ÅÄÖ*"), {"*.mp3", "*.jpg", "*ÅÄÖ*"}, false},
        {QStringLiteral("*åäö*"), {"*.mp3", "*.jpg", "*ÅÄÖ*"}, false},
    };
    // The steps build on each other: each expected list includes what the earlier steps added.
    for (const Step& step : steps) {
        // Forgets the messages of earlier steps, so that the count below belongs to this one.
        doubles.messages.shown.clear();
        addFilter(step.typed);
        EXPECT_EQ(listedFilters(), step.listed) << step.typed.toStdString();
        EXPECT_EQ(control<QLineEdit>("Text1")->text(), step.typed) << "the box keeps its text";
        if (step.refused) {
            ASSERT_EQ(doubles.messages.shown.size(), 1u);
            EXPECT_TRUE(
                doubles.messages.shown[0].startsWith(QStringLiteral("This filter cannot be used.\n\n")));
            // Behind the fixed text and an empty line the message gives details, which must
            // include the filter as typed.
            EXPECT_TRUE(doubles.messages.shown[0].contains(step.typed))
                << doubles.messages.shown[0].toStdString();
        } else {
            EXPECT_TRUE(doubles.messages.shown.empty()) << step.typed.toStdString();
        }
    }
    // The spelling first typed is kept, and letters outside ASCII become one byte each: "Å", "Ä"
    // and "Ö" are C5, C4 and D6, as in the catalogue.
    EXPECT_EQ(dialog.filters(), (std::vector<std::string>{"*.mp3", "*.jpg", "*\xC5\xC4\xD6*"}));
}

TEST_F(ListExportDialogTest, DoubleClickRemovesTheSelectedFilter)
{
    for (const char* filter : {"*.mp3", "*.jpg", "*.txt"})
        addFilter(QString::fromLatin1(filter));
    // The list needs a real layout before visualRect can tell where a row is, hence the shown and
    // exposed window.
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QListView* list = control<QListView>("List1");
    const QModelIndex second = list->model()->index(1, 0);
    list->selectionModel()->select(second, QItemSelectionModel::ClearAndSelect);
    // Item views take mouse events on their viewport, and visualRect uses its coordinates, so the
    // event goes there and not to the list.
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualRect(second).center());

    EXPECT_EQ(listedFilters(), (QStringList{"*.mp3", "*.txt"}));
    // The row must go from the visible list and from the filters used by the export alike.
    EXPECT_EQ(dialog.filters(), (std::vector<std::string>{"*.mp3", "*.txt"}));

    // Below the filters: nothing selected, nothing removed.
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                       QPoint(5, list->viewport()->height() - 5));
    EXPECT_EQ(dialog.filters(), (std::vector<std::string>{"*.mp3", "*.txt"}));
}

TEST_F(ListExportDialogTest, ChoosesTheTargetWithTheHtmRule)
{
    struct Case {
        // No value stands for a cancelled dialog, an empty string for one accepted without a name.
        std::optional<QString> chosen;
        QString shown;
    } const cases[] = {
        {QStringLiteral("/lists/music"), QStringLiteral("/lists/music.htm")},
        {QStringLiteral("/lists/music.HTM"), QStringLiteral("/lists/music.HTM.htm")},
        {QStringLiteral("/lists/music.htm"), QStringLiteral("/lists/music.htm")},
        {std::nullopt, QStringLiteral("/lists/music.htm")},  // cancelled: unchanged
        {QString(), QStringLiteral("/lists/music.htm")},
    };
    // The cases share one dialog, so the last two expect the name left by the third.
    for (const Case& c : cases) {
        doubles.fileDialogs.answers.push_back(c.chosen);
        click("Command2");
        EXPECT_EQ(control<QLineEdit>("Text2")->text(), c.shown)
            << c.chosen.value_or("(cancelled)").toStdString();
    }
    // Looks at the first request, made while no target had been chosen yet.
    const auto& [save, request] = doubles.fileDialogs.requests.front();
    EXPECT_TRUE(save);
    EXPECT_EQ(request.purpose, FileDialogPurpose::ListTarget);
    EXPECT_EQ(request.title, QStringLiteral("Save the list as"));
    EXPECT_EQ(request.presetName, QStringLiteral("noname"));
    EXPECT_EQ(request.filter, QStringLiteral("htm file|*.htm"));
    EXPECT_EQ(request.defaultExtension, QStringLiteral("*.htm"));
}

TEST_F(ListExportDialogTest, StartaRefusesBeforeTouchingAnyFile)
{
    // The checks come in a fixed order: filters, then target, then an open catalogue. Each step
    // below supplies what the one before it lacked.
    click("Command4");
    EXPECT_EQ(doubles.messages.shown, (std::vector<QString>{QStringLiteral("No filters.")}));

    addFilter(QStringLiteral("*.mp3"));
    click("Command4");
    EXPECT_EQ(doubles.messages.shown.back(), QStringLiteral("No target."));

    // With the catalogue closed in the main window, nothing and no message.
    chooseTarget(dir / "list");
    state.currentCatalogue.clear();
    click("Command4");
    // Still the two messages from before, so the closed catalogue added none.
    EXPECT_EQ(doubles.messages.shown.size(), 2u);

    // The event queue never ran, so the refusals come before the export gets under way.
    EXPECT_EQ(doubles.events.yields, 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "list.htm"));
}

TEST_F(ListExportDialogTest, ExportsTheMirrorsInScopeWithoutAMessage)
{
    addFilter(QStringLiteral("*.mp3"));
    chooseTarget(dir / "list");
    // Left standing, the flag would end the reading at a header and cut the page short.
    state.cancelRequested = true;  // left from an earlier search: cleared
    click("Command4");
    EXPECT_EQ(exported(), Page({"a.mp3", "CD1", "b.mp3", "CD2", "c.mp3", "CD3"}));
    EXPECT_TRUE(doubles.messages.shown.empty());
    // The status line names the file written.
    EXPECT_EQ(statusLines, std::vector<QString>{"Status: list written to " + DisplayPath(dir / "list.htm")});

    // Check1 sorts the rows and Option2 limits the export to mirrors selected in the main window.
    control<QCheckBox>("Check1")->setChecked(true);
    control<QRadioButton>("Option2")->setChecked(true);
    click("Command4");
    // The page of the first export is replaced even when there are no rows: frame and heading are
    // written all the same.
    EXPECT_EQ(exported(), Page({})) << "no mirror selected";

    // Selected in reverse, to show that the order of selection has no effect on the rows.
    selectMirror(2);
    selectMirror(0);
    click("Command4");
    EXPECT_EQ(exported(), Page({"a.mp3", "CD1", "c.mp3", "CD3"}));
}

TEST_F(ListExportDialogTest, ReadsTheSelectionAfreshAtEachHeader)
{
    addFilter(QStringLiteral("*.mp3"));
    chooseTarget(dir / "list");
    control<QRadioButton>("Option2")->setChecked(true);
    // The user selects CD2 while CD1 is read; it counts from the next header.
    doubles.events.onYield = [&] {
        // The first yield comes before reading starts and the second at CD1's header. CD1 has been
        // ruled out by then, while CD2 is judged at the next header and finds itself selected.
        if (doubles.events.yields == 2)
            selectMirror(1);
    };
    click("Command4");
    EXPECT_EQ(exported(), Page({"b.mp3", "CD2"}));
}

TEST_F(ListExportDialogTest, RunsDisabledUnderTheBusyPointerHoldingTheCatalogue)
{
    addFilter(QStringLiteral("*.mp3"));
    chooseTarget(dir / "list");
    bool closeRefused = false;
    struct Seen {
        bool enabled;
        Qt::CursorShape pointer;
        bool readerHeld;
    };
    std::vector<Seen> seen;
    // Each yield is a moment at which the user could act, so the state is recorded there and
    // checked after the export.
    doubles.events.onYield = [&] {
        seen.push_back({dialog.isEnabled(), dialog.cursor().shape(), state.catalogueBeingRead()});
        if (doubles.events.yields == 2) {
            // Tries to close the catalogue from the main window's menu in the middle of reading.
            // That must be refused with a message, as the export still holds the file.
            window.findChild<QAction*>(QStringLiteral("Men3"))->trigger();
            closeRefused = state.catalogueOpen() && doubles.messages.shown.size() == 1 &&
                doubles.messages.shown[0] == QStringLiteral("Wait for the export.");
            // Removes the refusal just provoked, so that the last check sees only messages of the
            // export itself.
            doubles.messages.shown.clear();
        }
    };
    click("Command4");

    // Once before the dialog is disabled, then at each of the three headers.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_TRUE(seen[0].enabled);
    for (size_t i = 0; i < seen.size(); ++i) {
        // The dialog is enabled only at the first yield; the pointer and the hold on the catalogue
        // are already in place by then.
        EXPECT_EQ(seen[i].enabled, i == 0) << i;
        EXPECT_EQ(seen[i].pointer, Qt::WaitCursor) << i;
        EXPECT_TRUE(seen[i].readerHeld) << i;
    }
    EXPECT_TRUE(closeRefused);
    // All that was changed for the run is put back: the dialog, its pointer and the hold on the
    // catalogue.
    EXPECT_TRUE(dialog.isEnabled());
    EXPECT_EQ(dialog.cursor().shape(), Qt::ArrowCursor);
    EXPECT_FALSE(state.catalogueBeingRead());
    EXPECT_TRUE(doubles.messages.shown.empty());
}

TEST_F(ListExportDialogTest, CancelAtAHeaderStillWritesACompletePage)
{
    addFilter(QStringLiteral("*.mp3"));
    chooseTarget(dir / "list");
    // The second round starts with cancelRequested still set by the first, so it also depends on
    // the button clearing the flag.
    for (bool sorted : {false, true}) {
        control<QCheckBox>("Check1")->setChecked(sorted);
        // The cancel button is pressed while CD1 is read: handled when the
        // queue runs at CD1's header, seen at CD2's header.
        doubles.events.yields = 0;
        doubles.events.onYield = [&] {
            if (doubles.events.yields == 2)
                state.cancelRequested = true;
        };
        click("Command4");
        // CD1's header had been accepted when the flag was set, so its file is still written,
        // followed by the tail.
        EXPECT_EQ(exported(), Page({"a.mp3", "CD1"})) << sorted;
        // At CD2's header the flag is looked at before the queue would run again, so there is no
        // third yield.
        EXPECT_EQ(doubles.events.yields, 2) << sorted;
    }
}

// Closing the main window during an export ends the program: reading stops
// after the queue ran, and the page is finished with the rows so far.
TEST_F(ListExportDialogTest, EndingTheProgramStopsTheExport)
{
    addFilter(QStringLiteral("*.mp3"));
    chooseTarget(dir / "list");
    // The window is closed while the queue runs at CD1's header.
    doubles.events.onYield = [&] {
        if (doubles.events.yields == 2)
            window.endProgram();
    };
    click("Command4");
    // Unlike a cancel, the end of the program is noticed directly after the queue ran, so not even
    // CD1's file gets a row. Heading and tail are still written.
    EXPECT_EQ(exported(), Page({}));
    EXPECT_FALSE(state.catalogueBeingRead());
}

TEST_F(ListExportDialogTest, FailuresNameTheFileAndLeaveNoPage)
{
    addFilter(QStringLiteral("*.mp3"));
    struct Case {
        const char* what;
        std::function<void()> arrange;
        // The target is given as typed, without extension; "named" is the file the message has to
        // mention, with ".htm" where that file is the page.
        std::filesystem::path target;
        std::filesystem::path named;
    } const cases[] = {
        {"frame template missing", [&] { std::filesystem::remove(dir / "Listdata" / "listbase.dat"); },
         dir / "list", dir / "Listdata" / "listbase.dat"},
        {"row template missing", [&] { std::filesystem::remove(dir / "Listdata" / "put.dat"); }, dir / "list",
         dir / "Listdata" / "put.dat"},
        {"target folder missing", [] {}, dir / "gone" / "list", dir / "gone" / "list.htm"},
        {"catalogue gone", [&] { std::filesystem::remove(state.currentCatalogue); }, dir / "list",
         dir / "c.bup"},
    };
    // Each round restores both templates and the catalogue, since the case before may have removed
    // one of them, and only then breaks its own part.
    for (const Case& c : cases) {
        WriteBytes(dir / "Listdata" / "listbase.dat", kFrame);
        WriteBytes(dir / "Listdata" / "put.dat", kRow);
        state.currentCatalogue = WriteLines(dir / "c.bup", {"/vdx11/", "<CD1>", ":\\a.mp3/1"});
        c.arrange();
        chooseTarget(c.target);
        doubles.messages.shown.clear();
        click("Command4");

        ASSERT_EQ(doubles.messages.shown.size(), 1u) << c.what;
        const QString& message = doubles.messages.shown[0];
        EXPECT_TRUE(message.startsWith(QStringLiteral("The list could not be written.\n\n"))) << c.what;
        // The quotes on both sides pin down the whole path, so a scratch name ending in ".part"
        // would not pass.
        EXPECT_TRUE(message.contains(QLatin1Char('"') + DisplayPath(c.named) + QLatin1Char('"')))
            << c.what << ": " << message.toStdString();
        EXPECT_FALSE(std::filesystem::exists(dir / "list.htm")) << c.what;
        EXPECT_FALSE(std::filesystem::exists(dir / "list.htm.part")) << c.what;
        // A failure must release everything as a success does, or the dialog would stay disabled
        // and the catalogue could not be closed.
        EXPECT_TRUE(dialog.isEnabled()) << c.what;
        EXPECT_FALSE(state.catalogueBeingRead()) << c.what;
        // The status line is written only for a finished page. No round adds to it, so the list
        // stays empty throughout.
        EXPECT_TRUE(statusLines.empty()) << c.what;
    }
}

TEST_F(ListExportDialogTest, StangHidesAndKeepsEveryField)
{
    addFilter(QStringLiteral("*.mp3"));
    chooseTarget(dir / "list");
    control<QRadioButton>("Option2")->setChecked(true);
    control<QCheckBox>("Check1")->setChecked(true);
    dialog.show();
    // Command3 only hides the dialog. The same object is shown again below, which is how its
    // fields keep their contents.
    click("Command3");
    EXPECT_FALSE(dialog.isVisible());

    dialog.show();
    EXPECT_EQ(listedFilters(), QStringList{"*.mp3"});
    // The box still holds the filter because adding one does not clear it.
    EXPECT_EQ(control<QLineEdit>("Text1")->text(), QStringLiteral("*.mp3"));
    EXPECT_EQ(control<QLineEdit>("Text2")->text(), DisplayPath(dir / "list.htm"));
    EXPECT_TRUE(control<QRadioButton>("Option2")->isChecked());
    EXPECT_TRUE(control<QCheckBox>("Check1")->isChecked());
}

}  // namespace
}  // namespace vdx
