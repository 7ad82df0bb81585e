// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/Application.h"
#include "app/MainWindow.h"
#include "platform/DesignedForm.h"
#include "platform/NativePath.h"
#include "support/PlatformDoubles.h"
#include "support/TestFiles.h"

#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <tuple>

namespace vdx {
namespace {

using testing::ScriptedPlatform;
using testing::TempDir;
using testing::WriteBytes;
using testing::WriteWorkedExample;

// The program with two languages and a catalogue open.
class DialogKeysTest : public ::testing::Test {
protected:
    DialogKeysTest()
    {
        std::filesystem::create_directories(folder / "language");
        // Both files give text 15 different words, so the Settings case can tell which language is
        // in use.
        WriteBytes(folder / "language" / "English.lng", "[Vars]\r\n15=no help\r\n");
        WriteBytes(folder / "language" / "Svenska.lng", "[Vars]\r\n15=ingen hj\xE4lp\r\n");
        WriteBytes(folder / "language" / "alllngs.dat", "English\r\nSvenska\r\n");
        AppState state;
        state.appFolder = folder;
        program = std::make_unique<Application>(doubles.platform(), std::move(state));
        // The ASSERT macros return from the function and can't be used in a constructor. A failed
        // start is recorded here, but the test body still runs.
        EXPECT_TRUE(program->startUp());
        program->mainWindow().openCatalogue(DisplayPath(WriteWorkedExample(dir / "disks.bup")));
    }

    // The cast gives null for a window that is not a DesignedForm, and control() uses the result
    // unchecked, so both are meant for form numbers of designed forms.
    DesignedForm* form(FormNumber number) { return qobject_cast<DesignedForm*>(program->window(number)); }
    template<class T = QWidget>
    T* control(FormNumber number, const char* name)
    {
        return form(number)->control<T>(name);
    }

    // Members are built in this order and destroyed in reverse: folder needs dir, and program goes
    // first while the doubles it was given still exist.
    TempDir dir;
    std::filesystem::path folder = dir / "program";
    ScriptedPlatform doubles;
    std::unique_ptr<Application> program;
};

// Escape and the frame's close button do what the button that closes the
// dialog does, side effects included.
TEST_F(DialogKeysTest, EscapeAndTheFramesCloseButtonPressTheClosingButton)
{
    // before prepares the open dialog and after checks the side effect of closing it. Either may
    // be empty.
    struct Case {
        FormNumber form;
        std::function<void()> before;
        std::function<void()> after;
    };
    const Case cases[] = {
        {FormNumber::About, {}, {}},
        {FormNumber::Search, {}, {}},
        {FormNumber::NewMirror, {}, {}},
        {FormNumber::Converter, {}, {}},
        {FormNumber::ListExport, {}, {}},
        // Stäng empties the report.
        {FormNumber::CatalogueInfo,
         [this] {
             control<QPushButton>(FormNumber::CatalogueInfo, "Command2")->click();
             // Inside a lambda an ASSERT leaves only the lambda; the loop below carries on with
             // closing the dialog.
             ASSERT_FALSE(
                 control<QPlainTextEdit>(FormNumber::CatalogueInfo, "Text1")->toPlainText().isEmpty());
         },
         [this] {
             EXPECT_TRUE(
                 control<QPlainTextEdit>(FormNumber::CatalogueInfo, "Text1")->toPlainText().isEmpty());
         }},
        // Cancel writes no note.
        {FormNumber::MirrorInfo,
         [this] { control<QPlainTextEdit>(FormNumber::MirrorInfo, "Text2")->setPlainText("typed"); },
         [this] { EXPECT_FALSE(std::filesystem::exists(dir / "disks.bup.info")); }},
        // OK applies the chosen language and remembers it.
        {FormNumber::Settings,
         [this] {
             // Rows count from 0, so row 1 is Svenska, the second line of alllngs.dat.
             auto* languages = control<QListView>(FormNumber::Settings, "List1");
             languages->setCurrentIndex(languages->model()->index(1, 0));
         },
         [this] {
             EXPECT_EQ(doubles.settings.text(QStringLiteral("Vellumdex"), QStringLiteral("settings"),
                                             QStringLiteral("lng"), QString()),
                       QStringLiteral("Svenska"));
             // The text is compared in its Windows-1252 form, with the single byte E4 as it stands
             // in Svenska.lng.
             EXPECT_EQ(program->state().texts.text(15), "ingen hj\xE4lp");
         }},
    };
    for (const Case& c : cases) {
        // Each of the eight dialogs is shown and closed twice, once in each way, so 16 rounds run
        // on one program. State left by one round, such as the chosen language, is there in the
        // next.
        for (const char* how : {"Escape", "frame"}) {
            program->showModeless(c.form);
            DesignedForm* dialog = form(c.form);
            ASSERT_TRUE(dialog->isVisible()) << dialog->objectName().toStdString();
            // Calling an empty std::function throws, hence the test here and before after().
            if (c.before)
                c.before();
            // how is a char pointer, and == on two pointers would compare addresses; the
            // std::string makes it compare text. In the other branch close() sends the same close
            // event as the frame's button.
            if (std::string(how) == "Escape")
                QTest::keyClick(dialog, Qt::Key_Escape);
            else
                dialog->close();
            EXPECT_FALSE(dialog->isVisible()) << dialog->objectName().toStdString() << ", " << how;
            if (c.after)
                c.after();
        }
    }
    // Checked once for all rounds: closing a dialog in either way may not bring up a message.
    EXPECT_TRUE(doubles.messages.shown.empty());
}

// The progress window has no button that closes it: neither Escape nor the
// frame hides it while a scan runs.
TEST_F(DialogKeysTest, TheProgressWindowStaysOpen)
{
    program->showModeless(FormNumber::ScanProgress);
    DesignedForm* progress = form(FormNumber::ScanProgress);
    QTest::keyClick(progress, Qt::Key_Escape);
    EXPECT_TRUE(progress->isVisible());
    // QWidget::close() returns false when the window ignores its close event, so the refusal shows
    // in the result as well as in the visibility.
    EXPECT_FALSE(progress->close());
    EXPECT_TRUE(progress->isVisible());
    // hide() sends no close event, so it works on a window that refuses to close.
    progress->hide();
}

}  // namespace
}  // namespace vdx
