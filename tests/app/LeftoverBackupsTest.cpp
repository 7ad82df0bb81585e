// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/Application.h"
#include "support/PlatformDoubles.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

namespace vdx {
namespace {

using vdx::testing::ScopedStateHome;
using vdx::testing::ScriptedPlatform;
using vdx::testing::TempDir;
using vdx::testing::WriteBytes;

AppState StateIn(const std::filesystem::path& folder)
{
    AppState state;
    state.appFolder = folder;
    return state;
}

// Copies an interrupted in-place rewrite left in the work folder are named
// at the next start, each with its catalogue; what never holds the only
// copy of anything (a scan's scratch file, a copy not yet complete) is
// cleared away unasked.
TEST(LeftoverBackups, TheNextStartNamesEachWithItsCatalogue)
{
    TempDir dir;
    ScopedStateHome state(dir / "state");
    const std::filesystem::path work = dir / "state" / "vellumdex";
    std::filesystem::create_directories(work);
    std::filesystem::create_directories(dir / "language");
    WriteBytes(dir / "language" / "English.lng",
               "[Vars]\r\n55=Copies were left in %1.\r\n56=%1 copies %2\r\n");
    WriteBytes(work / "45296.39", "/vdx11/\r\n</end of file/>\r\n");
    WriteBytes(work / "45296.39.catalogue", "/home/u/disks.bup\n");
    WriteBytes(work / "61200_2", "/vdx11/\r\n<a>\r\n");
    WriteBytes(work / "tfile.AbC123", ":\\a.txt/1\r\n");
    WriteBytes(work / "3600.XyZ789.part", "/vdx11/\r\n");

    ScriptedPlatform doubles;
    Application program(doubles.platform(), StateIn(dir.path()));
    ASSERT_TRUE(program.startUp());
    ASSERT_EQ(doubles.messages.shown.size(), 1u);
    const QString folder = QString::fromStdString(work.string());
    EXPECT_EQ(doubles.messages.shown[0],
              QStringLiteral("Copies were left in ") + folder + QStringLiteral(".\n\n") + folder +
                  QStringLiteral("/45296.39 copies /home/u/disks.bup\n") + folder +
                  QStringLiteral("/61200_2"));
    EXPECT_FALSE(std::filesystem::exists(work / "tfile.AbC123"));
    EXPECT_FALSE(std::filesystem::exists(work / "3600.XyZ789.part"));
    EXPECT_TRUE(std::filesystem::exists(work / "45296.39"));
}

TEST(LeftoverBackups, NoneMeansNoMessage)
{
    TempDir dir;
    ScopedStateHome state(dir / "state");
    std::filesystem::create_directories(dir / "language");
    WriteBytes(dir / "language" / "English.lng", "[Vars]\r\n55=Copies were left in %1.\r\n");
    ScriptedPlatform doubles;
    Application program(doubles.platform(), StateIn(dir.path()));
    ASSERT_TRUE(program.startUp());
    EXPECT_TRUE(doubles.messages.shown.empty());
}

}  // namespace
}  // namespace vdx
