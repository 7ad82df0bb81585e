/*
 * Checks where the program finds its own folder, how names with backslashes are resolved to real
 * files below a folder, and which folder it picks to work in. The resolving and work folder tests
 * build their files under the m_dir of TempFolderTest. The work folder tests also point
 * XDG_DATA_HOME into m_dir, and put the old value back afterwards.
 */
#include "app/AppFolder.h"

#include "catalogue/CatalogueTestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace vdx {
namespace {

TEST(ProgramFolder, IsTheFolderOfTheRunningProgram)
{
    // Both sides go through canonical() so that a symbolic link in either path makes no
    // difference.
    EXPECT_EQ(std::filesystem::canonical(ProgramFolder()),
              std::filesystem::canonical(VELLUMDEX_PROGRAM_DIR));
}

class ResolveInFolderTest : public TempFolderTest {};

TEST_F(ResolveInFolderTest, MatchesEachComponentExactlyOrElseCaseBlind)
{
    std::filesystem::create_directories(m_dir / "language");
    std::filesystem::create_directories(m_dir / "Listdata");
    WriteFile(m_dir / "language" / "English.lng", "");
    WriteFile(m_dir / "language" / "alllngs.dat", "");
    WriteFile(m_dir / "Listdata" / "put.dat", "");
    WriteFile(m_dir / "help.txt", "");
    WriteFile(m_dir / "HELP.txt", "");
    WriteFile(m_dir / "\xC3\x85r.lng", "");  // "År" in UTF-8

    // Where a component isn't found, the rest is kept as given: "Listdata\missing.dat" still gets
    // its folder, and "Nope" leaves "Language" in its own case. "Help.TXT" picks HELP.txt because
    // 'H' (0x48) sorts before 'h' (0x68).
    const std::pair<std::string, std::filesystem::path> cases[] = {
        {"Language\\alllngs.dat", m_dir / "language" / "alllngs.dat"},
        {"language\\English.lng", m_dir / "language" / "English.lng"},
        {"LANGUAGE\\english.LNG", m_dir / "language" / "English.lng"},
        {"Listdata\\put.dat", m_dir / "Listdata" / "put.dat"},
        {"help.txt", m_dir / "help.txt"},          // the exact name wins
        {"HELP.txt", m_dir / "HELP.txt"},
        {"Help.TXT", m_dir / "HELP.txt"},          // of several, the first by byte order
        {"\xC3\xA5r.LNG", m_dir / "\xC3\x85r.lng"},  // not only ASCII letters
        {"Listdata\\missing.dat", m_dir / "Listdata" / "missing.dat"},
        {"Nope\\Language\\x.dat", m_dir / "Nope" / "Language" / "x.dat"},
        {"language\\\\English.lng", m_dir / "language" / "English.lng"},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(ResolveInFolder(m_dir, name), expected) << name;
}

class WorkFolderTest : public TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        // The optional keeps "not set" apart from "set to an empty string", which TearDown() needs
        // to restore either state.
        if (const char* old = std::getenv("XDG_DATA_HOME"))
            m_savedDataHome = old;
        ::setenv("XDG_DATA_HOME", (m_dir / "data").c_str(), 1);
    }
    void TearDown() override
    {
        if (m_savedDataHome)
            ::setenv("XDG_DATA_HOME", m_savedDataHome->c_str(), 1);
        else
            ::unsetenv("XDG_DATA_HOME");
        TempFolderTest::TearDown();
    }

    std::optional<std::string> m_savedDataHome;
};

TEST_F(WorkFolderTest, IsTheProgramFolderWhenWritable)
{
    EXPECT_EQ(WorkFolder(m_dir), m_dir);
}

TEST_F(WorkFolderTest, FallsBackToTheUserDataFolder)
{
    // Root may write anywhere, so a folder that does not exist stands in for a read-only one.
    std::filesystem::path folder = WorkFolder(m_dir / "read-only");
    // The closing slash makes the prefix test stop at a folder boundary; without it a sibling such
    // as "data2" would pass too.
    std::string dataHome = (m_dir / "data").string() + "/";
    EXPECT_EQ(folder.string().compare(0, dataHome.size(), dataHome), 0) << folder;
    // The test never creates the data folder, so its existence shows that WorkFolder() made it.
    EXPECT_TRUE(std::filesystem::is_directory(folder));
}

} // namespace
} // namespace vdx
