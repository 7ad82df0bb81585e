// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/Application.h"
#include "app/MainWindow.h"
#include "convert/ConverterDialog.h"
#include "reports/ListExportDialog.h"
#include "support/PlatformDoubles.h"
#include "support/TestFiles.h"

#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace vdx {
namespace {

using testing::ScriptedPlatform;
using testing::TempDir;
using testing::WriteBytes;

// The converter and the list export end with a line in the main window's
// status line naming the file they wrote, whole even where the code page
// lacks its characters.
class DialogStatusLineTest : public ::testing::Test {
protected:
    // The texts supply what the tests compare: 17 is the prefix of the line, and 59 and 60 carry
    // %1 where the file name goes. With 60 and a target "x.bup" the line reads "Status: catalogue
    // converted to x.bup".
    DialogStatusLineTest()
    {
        std::filesystem::create_directories(dir / "language");
        WriteBytes(dir / "language" / "English.lng",
                   "[Vars]\r\n17=Status: \r\n18=ready\r\n59=list written to %1\r\n"
                   "60=catalogue converted to %1\r\n");
        std::filesystem::create_directories(dir / "Listdata");
        WriteBytes(dir / "Listdata" / "listbase.dat", "<table>\r\n[LISTINPUT]\r\n</table>");
        WriteBytes(dir / "Listdata" / "put.dat", "file");
        AppState state;
        // The temporary folder is the program folder itself here, so the catalogues and lists of
        // the tests lie beside "language" and "Listdata".
        state.appFolder = dir.path();
        program = std::make_unique<Application>(doubles.platform(), std::move(state));
        EXPECT_TRUE(program->startUp());
    }

    QString statusLine()
    {
        // findChildren() also goes down into dialogs that are children of the main window, and
        // those can have a "Text1" of their own. Comparing window() keeps only the box that sits
        // in the main window. With no such box the result is empty and the comparison in the test
        // fails.
        for (auto* box : program->mainWindow().findChildren<QLineEdit*>(QStringLiteral("Text1")))
            if (box->window() == &program->mainWindow())
                return box->text();
        return {};
    }

    QString at(const std::string& name) const { return QString::fromStdString((dir / name).string()); }

    TempDir dir;
    ScriptedPlatform doubles;
    std::unique_ptr<Application> program;
};

TEST_F(DialogStatusLineTest, ConversionNamesTheNewCatalogue)
{
    WriteBytes(dir / "old.bup", "/qt2/\r\n<D>\r\n:\\a\r\n</end of file/>\r\n");
    // Windows-1252 has none of these Japanese characters, so a name that passed through that code
    // page would not come out whole.
    const QString target = at("新しい.bup");
    auto* converter = program->window<ConverterDialog>();
    // The answers stand in the order of the calls below, source before target.
    doubles.fileDialogs.answers = {at("old.bup"), target};
    converter->chooseSource();
    converter->chooseTarget();
    converter->start();
    EXPECT_TRUE(std::filesystem::exists(dir / "新しい.bup"));
    EXPECT_EQ(statusLine(), "Status: catalogue converted to " + target);
}

TEST_F(DialogStatusLineTest, ExportNamesTheList)
{
    // The catalogue is set directly in the state, without opening it in the main window, and
    // before the dialog is fetched.
    program->state().currentCatalogue =
        testing::WriteLines(dir / "c.bup", {"/vdx11/", "<CD1>", ":\\a.mp3/1", "</end of file/>"});
    auto* lists = program->window<ListExportDialog>();
    lists->control<QLineEdit>("Text1")->setText(QStringLiteral("*.mp3"));
    lists->control<QPushButton>("Command1")->click();
    // The answer has to be waiting before the remaining clicks, since the scripted file dialog has
    // no user to ask.
    doubles.fileDialogs.answers = {at("list.htm")};
    lists->control<QPushButton>("Command2")->click();
    lists->control<QPushButton>("Command4")->click();
    // Checked first, because a message shown here explains a missing file or a wrong status line
    // below.
    EXPECT_TRUE(doubles.messages.shown.empty());
    EXPECT_TRUE(std::filesystem::exists(dir / "list.htm"));
    EXPECT_EQ(statusLine(), "Status: list written to " + at("list.htm"));
}

}  // namespace
}  // namespace vdx
