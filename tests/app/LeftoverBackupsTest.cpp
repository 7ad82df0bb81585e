#include "app/Application.h"
#include "support/PlatformDoubles.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

namespace vdx {
namespace {

using vdx::testing::ScriptedPlatform;
using vdx::testing::TempDir;
using vdx::testing::WriteBytes;

AppState StateIn(const std::filesystem::path& folder)
{
    AppState state;
    state.appFolder = folder;
    return state;
}

// Copies an interrupted rewrite left in the program folder are named at the
// next start, with the folder; a scan's scratch file, an empty reserved name
// and the program's own files are not.
TEST(LeftoverBackups, TheNextStartSaysWhereTheyAre)
{
    TempDir dir;
    std::filesystem::create_directories(dir / "language");
    WriteBytes(dir / "language" / "English.lng", "[Vars]\r\n55=Copies were left in %1.\r\n");
    WriteBytes(dir / "45296.39", "/vdx11/\r\n</end of file/>\r\n");
    WriteBytes(dir / "61200_2", "/vdx11/\r\n<a>\r\n");
    WriteBytes(dir / "3600", "");
    WriteBytes(dir / "tfile", ":\\a.txt/1\r\n");

    ScriptedPlatform doubles;
    Application program(doubles.platform(), StateIn(dir.path()));
    ASSERT_TRUE(program.startUp());
    ASSERT_EQ(doubles.messages.shown.size(), 1u);
    const QString folder = QString::fromStdString(dir.path().string());
    EXPECT_EQ(doubles.messages.shown[0], QStringLiteral("Copies were left in ") + folder + QStringLiteral(".\n\n") +
                                             folder + QStringLiteral("/45296.39\n") + folder +
                                             QStringLiteral("/61200_2"));
}

TEST(LeftoverBackups, NoneMeansNoMessage)
{
    TempDir dir;
    std::filesystem::create_directories(dir / "language");
    WriteBytes(dir / "language" / "English.lng", "[Vars]\r\n55=Copies were left in %1.\r\n");
    ScriptedPlatform doubles;
    Application program(doubles.platform(), StateIn(dir.path()));
    ASSERT_TRUE(program.startUp());
    EXPECT_TRUE(doubles.messages.shown.empty());
}

} // namespace
} // namespace vdx
