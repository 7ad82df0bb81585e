#include "app/Application.h"
#include "app/MainWindow.h"
#include "support/PlatformDoubles.h"
#include "support/TestFiles.h"

#include <QAction>
#include <QPushButton>

#include <gtest/gtest.h>

namespace vdx {
namespace {

using testing::ScriptedPlatform;
using testing::TempDir;
using testing::WriteBytes;

// A program folder whose path holds blanks and characters a shell would
// act on.
class HelpAndAboutTest : public ::testing::Test {
protected:
    HelpAndAboutTest()
    {
        std::filesystem::create_directories(folder / "language");
        WriteBytes(folder / "language" / "English.lng", "[Vars]\r\n15=no help\r\n");
    }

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
    ASSERT_EQ(doubles.processes.started.size(), 2u);
    for (const auto& start : doubles.processes.started) {
#ifdef Q_OS_WIN
        EXPECT_EQ(start.program, QStringLiteral("notepad.exe"));
#else
        EXPECT_EQ(start.program, QStringLiteral("xdg-open"));
#endif
        EXPECT_EQ(start.arguments, QStringList{helpFile});
    }
    // A missing help file is the viewer's business.
    EXPECT_TRUE(doubles.messages.shown.empty());
}

TEST_F(HelpAndAboutTest, HelpThatCannotStartSaysSo)
{
    std::unique_ptr<Application> program = start();
    doubles.processes.succeed = false;
    help(*program);
    EXPECT_EQ(doubles.messages.shown, std::vector<QString>{QStringLiteral("no help")});
}

TEST_F(HelpAndAboutTest, TheAboutBoxHidesOnOk)
{
    std::unique_ptr<Application> program = start();
    program->mainWindow().findChild<QAction*>(QStringLiteral("Men12"))->trigger();
    QWidget* about = program->window(FormNumber::About);
    ASSERT_TRUE(about->isVisible());
    EXPECT_EQ(about->windowModality(), Qt::ApplicationModal);
    about->findChild<QPushButton*>(QStringLiteral("Command1"))->click();
    EXPECT_FALSE(about->isVisible());
}

}  // namespace
}  // namespace vdx
