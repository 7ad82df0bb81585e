// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/Application.h"
#include "app/HelpWindow.h"
#include "app/MainWindow.h"
#include "support/PlatformDoubles.h"
#include "support/TestFiles.h"

#include <QAction>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace vdx {
namespace {

using testing::ScriptedPlatform;
using testing::TempDir;
using testing::WriteBytes;
using Outcome = ProcessStarter::Outcome;

// A program folder whose path holds blanks and characters a shell would
// act on.
class HelpAndAboutTest : public ::testing::Test {
protected:
    // Each text has its own wording so that a test can tell the outcomes apart: 57 when the viewer
    // can't start, 58 when it fails, 15 when the help file can't be read.
    HelpAndAboutTest()
    {
        std::filesystem::create_directories(folder / "language");
        WriteBytes(folder / "language" / "English.lng",
                   "[Controls]\r\nForm1.Men11=&Help text\r\n"
                   "[Vars]\r\n15=no help\r\n17=Status: \r\n18=ready\r\n57=no xdg-open\r\n58=no viewer\r\n");
        // C5 is a single Windows-1252 byte and not valid UTF-8 here, so the help window shows the
        // right letter only if the file is decoded as Windows-1252.
        WriteBytes(folder / "help.txt", "Help\r\nfor \xC5sa\r\n");
    }

    // Gives a new program on the same folder and the same doubles. The caller owns it and must let
    // it go before the fixture ends, as the doubles belong to the fixture.
    std::unique_ptr<Application> start()
    {
        AppState state;
        state.appFolder = folder;
        auto program = std::make_unique<Application>(doubles.platform(), std::move(state));
        EXPECT_TRUE(program->startUp());
        return program;
    }

    void help(Application& program)
    {
        program.mainWindow().findChild<QAction*>(QStringLiteral("Men11"))->trigger();
    }

    // Null means that no help window has been created at all, which is stronger than one that is
    // hidden.
    static HelpWindow* helpWindow(Application& program)
    {
        return program.mainWindow().findChild<HelpWindow*>();
    }

    static QString statusLine(Application& program)
    {
        // Other windows below the main window may have a "Text1" too, so the box must belong to
        // the main window itself.
        for (auto* box : program.mainWindow().findChildren<QLineEdit*>(QStringLiteral("Text1")))
            if (box->window() == &program.mainWindow())
                return box->text();
        return {};
    }

    TempDir dir;
    std::filesystem::path folder = dir / "my programs; $(rm -rf x) & 'Vellumdex'";
    ScriptedPlatform doubles;
};

TEST_F(HelpAndAboutTest, HelpStartsOneViewerPerClickWithThePathAsOneArgument)
{
    std::unique_ptr<Application> program = start();
    help(*program);
    help(*program);
    const QString helpFile = QString::fromStdString((folder / "help.txt").string());
    // Both starts are recorded before either is answered, so the second click doesn't wait for the
    // first viewer. The ASSERT stops the test here, as the answers below need both.
    ASSERT_EQ(doubles.processes.started.size(), 2u);
    for (const auto& start : doubles.processes.started) {
        EXPECT_EQ(start.program, QStringLiteral("xdg-open"));
        // The list must hold exactly one element, the unquoted path. Splitting at the blanks or
        // adding quotes would change the list and fail.
        EXPECT_EQ(start.arguments, QStringList{helpFile});
    }
    // A viewer that opened the text leaves the program as it was.
    EXPECT_TRUE(doubles.processes.answer(Outcome::Started));
    EXPECT_TRUE(doubles.processes.answer(Outcome::Started));
    EXPECT_EQ(helpWindow(*program), nullptr);
    EXPECT_EQ(statusLine(*program), QStringLiteral("Status: ready"));
    EXPECT_TRUE(doubles.messages.shown.empty());
}

TEST_F(HelpAndAboutTest, WithoutAViewerTheHelpShowsInItsOwnWindowAndTheStatusLineSaysWhy)
{
    struct Case {
        Outcome outcome;
        const char* status;
    } const cases[] = {
        {Outcome::CannotStart, "Status: no xdg-open"},
        {Outcome::Failed, "Status: no viewer"},
    };
    // Each outcome gets a new program, so the window made for the first case can't be found in the
    // second.
    for (const Case& c : cases) {
        std::unique_ptr<Application> program = start();
        help(*program);
        // Nothing shows before the viewer's fate is known.
        EXPECT_EQ(helpWindow(*program), nullptr);
        // The outcome arrives only at this call, which makes the moment between the click and the
        // result testable without a real process.
        ASSERT_TRUE(doubles.processes.answer(c.outcome));

        HelpWindow* window = helpWindow(*program);
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->isVisible());
        // The title comes from the menu text "&Help text" without the "&" that marks its shortcut
        // key.
        EXPECT_EQ(window->windowTitle(), QStringLiteral("Help text"));
        // The line ends CR LF of the file arrive as plain newlines, and the byte C5 as U+00C5.
        EXPECT_EQ(window->textView()->toPlainText(), QStringLiteral("Help\nfor \u00C5sa\n"));
        EXPECT_TRUE(window->textView()->isReadOnly());
        EXPECT_EQ(statusLine(*program), QLatin1String(c.status));
        EXPECT_TRUE(doubles.messages.shown.empty());

        // Asked again, the same window comes forward, not a second one.
        window->hide();
        // The second request goes through the viewer again, and the window returns only after that
        // one has failed as well.
        help(*program);
        ASSERT_TRUE(doubles.processes.answer(c.outcome));
        EXPECT_EQ(program->mainWindow().findChildren<HelpWindow*>().size(), 1);
        EXPECT_TRUE(window->isVisible());
    }
}

TEST_F(HelpAndAboutTest, AHelpFileThatCannotBeReadSaysSo)
{
    // The file is gone before the program starts, so the failed viewer leads to a fallback with
    // nothing to show.
    std::filesystem::remove(folder / "help.txt");
    std::unique_ptr<Application> program = start();
    help(*program);
    ASSERT_TRUE(doubles.processes.answer(Outcome::Failed));
    EXPECT_EQ(helpWindow(*program), nullptr);
    ASSERT_EQ(doubles.messages.shown.size(), 1u);
    // The message opens with text 15 and a blank line, and what follows has to name the file.
    EXPECT_TRUE(doubles.messages.shown[0].startsWith(QStringLiteral("no help\n\n")));
    EXPECT_TRUE(doubles.messages.shown[0].contains(QStringLiteral("help.txt")));
}

TEST_F(HelpAndAboutTest, AViewerThatFailsAfterTheProgramEndedChangesNothing)
{
    // The unique_ptr from start() is a temporary and dies at the end of this statement. The
    // program is therefore destroyed while its viewer is still pending, and the answer below
    // arrives after it. Keeping the result in a variable would defeat the test.
    start()->mainWindow().findChild<QAction*>(QStringLiteral("Men11"))->trigger();
    EXPECT_TRUE(doubles.processes.answer(Outcome::Failed));
    EXPECT_TRUE(doubles.messages.shown.empty());
}

TEST(HelpWindow, CtrlFFindsTheNextMatchWithoutRegardToCaseAndWraps)
{
    HelpWindow window;
    window.showText(QStringLiteral("Help"), QStringLiteral("Scan a drive.\nThen SCAN another.\nEnd"));
    // A widget has keyboard focus only in an active window, so without this wait the hasFocus()
    // check below could fail.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_FALSE(window.findBox()->isVisible());

    QTest::keyClick(window.textView(), Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(window.findBox()->isVisible());
    EXPECT_TRUE(window.findBox()->hasFocus());

    QPlainTextEdit* text = window.textView();
    // Reads the cursor afresh at each call, since textCursor() returns a copy that would not
    // follow later searches.
    auto selection = [text] {
        const QTextCursor cursor = text->textCursor();
        return std::make_pair(cursor.selectionStart(), cursor.selectedText());
    };
    // The letters arrive one by one and each changes the search. The selection shows "Sca" as it
    // stands in the text, not the "sca" that was typed.
    QTest::keyClicks(window.findBox(), QStringLiteral("sca"));
    EXPECT_EQ(selection(), std::make_pair(0, QStringLiteral("Sca")));
    // Typing on keeps the match where it is while it still matches.
    QTest::keyClick(window.findBox(), Qt::Key_N);
    EXPECT_EQ(selection(), std::make_pair(0, QStringLiteral("Scan")));
    // The first line has 13 characters and a newline, and "Then " takes five more, so the next
    // match starts at 13 + 1 + 5 = 19.
    QTest::keyClick(window.findBox(), Qt::Key_Return);
    EXPECT_EQ(selection(), std::make_pair(19, QStringLiteral("SCAN")));
    // There is no third match, so the search wraps to the start at 0.
    QTest::keyClick(window.findBox(), Qt::Key_Return);
    EXPECT_EQ(selection(), std::make_pair(0, QStringLiteral("Scan")));

    // No match leaves the selection alone.
    window.findBox()->setText(QStringLiteral("missing"));
    EXPECT_FALSE(window.findNext());
    EXPECT_EQ(selection(), std::make_pair(0, QStringLiteral("Scan")));

    // Escape in the find box closes just the box; the help window has to stay.
    QTest::keyClick(window.findBox(), Qt::Key_Escape);
    EXPECT_FALSE(window.findBox()->isVisible());
    EXPECT_TRUE(window.isVisible());
}

TEST_F(HelpAndAboutTest, TheAboutBoxHidesOnOk)
{
    std::unique_ptr<Application> program = start();
    program->mainWindow().findChild<QAction*>(QStringLiteral("Men12"))->trigger();
    QWidget* about = program->window(FormNumber::About);
    ASSERT_TRUE(about->isVisible());
    // The dialog blocks input to the other windows, yet trigger() above has already returned. If
    // it ran an event loop of its own until closed, the test would never get here to press OK.
    EXPECT_EQ(about->windowModality(), Qt::ApplicationModal);
    about->findChild<QPushButton*>(QStringLiteral("Command1"))->click();
    EXPECT_FALSE(about->isVisible());
}

}  // namespace
}  // namespace vdx
