// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "common/AppFolder.h"

#include "catalogue/CatalogueTestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace vdx {
namespace {

// Checks how the program finds its own folder, picks the folder that holds its data, and turns
// names written with backslashes into paths on disk. The first test compares canonical paths, so
// links or dots in either spelling don't matter, but both folders must exist. The other two build
// small trees in a temporary folder and run a table of inputs against expected paths.
TEST(ProgramFolder, IsTheFolderOfTheRunningProgram)
{
    EXPECT_EQ(std::filesystem::canonical(ProgramFolder()), std::filesystem::canonical(VELLUMDEX_PROGRAM_DIR));
}

class ProgramFolderForTest : public TempFolderTest {};

TEST_F(ProgramFolderForTest, BuildTreeBesideTheBinaryElseInstalledShareFolder)
{
    const std::filesystem::path build = m_dir / "build" / "bin";
    std::filesystem::create_directories(build / "language");
    std::filesystem::create_directories(m_dir / "build" / "share" / "vellumdex");
    const std::filesystem::path installed = m_dir / "usr" / "bin";
    std::filesystem::create_directories(installed);
    // From usr/bin the expected answer is usr/share/vellumdex, the parent of language and not
    // language itself.
    std::filesystem::create_directories(m_dir / "usr" / "share" / "vellumdex" / "language");
    const std::filesystem::path alone = m_dir / "alone";
    std::filesystem::create_directories(alone);

    const std::pair<std::filesystem::path, std::filesystem::path> cases[] = {
        {build, build},  // data beside the binary wins over a share folder
        {installed, m_dir / "usr" / "share" / "vellumdex"},
        {alone, alone},  // neither: messages then name the binary's folder
    };
    for (const auto& [binaryFolder, expected] : cases)
        EXPECT_EQ(ProgramFolderFor(binaryFolder), expected) << binaryFolder;
}

class ResolveInFolderTest : public TempFolderTest {};

TEST_F(ResolveInFolderTest, MatchesEachComponentExactlyOrElseCaseBlind)
{
    std::filesystem::create_directories(m_dir / "language");
    std::filesystem::create_directories(m_dir / "Listdata");
    // Empty files are enough, since only their names are matched.
    WriteFile(m_dir / "language" / "English.lng", "");
    WriteFile(m_dir / "language" / "alllngs.dat", "");
    WriteFile(m_dir / "Listdata" / "put.dat", "");
    WriteFile(m_dir / "help.txt", "");
    // Two names that differ only in case need a file system that tells them apart.
    WriteFile(m_dir / "HELP.txt", "");
    WriteFile(m_dir / "\xC3\x85r.lng", "");  // "År" in UTF-8

    // Help.TXT has no exact match, and H (0x48) sorts before h (0x68), so HELP.txt is taken. Once
    // a component is missing, the rest is kept as written: below Nope, Language keeps its capital.
    // A doubled backslash counts as one separator.
    const std::pair<std::string, std::filesystem::path> cases[] = {
        {"Language\\alllngs.dat", m_dir / "language" / "alllngs.dat"},
        {"language\\English.lng", m_dir / "language" / "English.lng"},
        {"LANGUAGE\\english.LNG", m_dir / "language" / "English.lng"},
        {"Listdata\\put.dat", m_dir / "Listdata" / "put.dat"},
        {"help.txt", m_dir / "help.txt"},  // the exact name wins
        {"HELP.txt", m_dir / "HELP.txt"},
        {"Help.TXT", m_dir / "HELP.txt"},  // of several, the first by byte order
        {"\xC3\xA5r.LNG", m_dir / "\xC3\x85r.lng"},  // not only ASCII letters
        {"Listdata\\missing.dat", m_dir / "Listdata" / "missing.dat"},
        {"Nope\\Language\\x.dat", m_dir / "Nope" / "Language" / "x.dat"},
        {"language\\\\English.lng", m_dir / "language" / "English.lng"},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(ResolveInFolder(m_dir, name), expected) << name;
}

}  // namespace
}  // namespace vdx
