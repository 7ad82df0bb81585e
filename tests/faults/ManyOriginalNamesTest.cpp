// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "catalogue/CatalogueStore.h"
#include "catalogue/CatalogueTestFiles.h"
#include "catalogue/MirrorRecords.h"
#include "cli/Cli.h"
#include "cli/CliRun.h"
#include "support/StoreFiles.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace vdx {
namespace {

// A drive with a million files whose names the code page cannot hold:
// every command goes on working, and another mirror's names stay right.
class ManyOriginalNamesTest : public TempFolderTest {
protected:
    // The product of these two is the file count every later check rests on: 1000 * 1000 =
    // 1000000, well within int.
    static constexpr int kFolders = 1000;
    static constexpr int kFilesPerFolder = 1000;

    void SetUp() override
    {
        TempFolderTest::SetUp();
        m_catalogue = m_dir / "c.bup";
        WriteFile(m_catalogue, kEmptyCatalogue);
        MakeTree(m_dir / "big", kFolders, kFilesPerFolder);
        // Two folders of three files give the 6 matches expected of this mirror throughout the
        // test.
        MakeTree(m_dir / "small", 2, 3);
    }

    // FOLDER/Папка_N/Привет_M.txt, empty: made without opening them, the
    // quickest way to a million files.
    static void MakeTree(const std::filesystem::path& root, int folders, int files)
    {
        for (int folder = 0; folder < folders; ++folder) {
            const std::filesystem::path dir = root / ("Папка_" + std::to_string(folder));
            std::filesystem::create_directories(dir);
            // One descriptor per folder lets each file be made by its bare name, with no full path
            // to resolve a thousand times over.
            const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ASSERT_GE(dirFd, 0) << dir;
            for (int file = 0; file < files; ++file) {
                const std::string name = "Привет_" + std::to_string(file) + ".txt";
                // Fails if the name exists already. A failed assertion leaves only this helper,
                // but the test body is still skipped, since SetUp then has a fatal failure.
                ASSERT_EQ(::mknodat(dirFd, name.c_str(), S_IFREG | 0644, 0), 0) << name;
            }
            ::close(dirFd);
        }
    }

    using Run = testing::CliRun;
    Run Invoke(std::vector<std::string> args) const
    {
        // The catalogue goes in after the command word: {"tree", "Big"} runs as tree, catalogue,
        // Big. The list must therefore hold at least the command.
        args.insert(args.begin() + 1, m_catalogue.string());
        return testing::InvokeCli(args);
    }
    std::string Count(const std::string& mirror) const
    {
        // The lower-case word has to match names that begin with a capital. Folder names do not
        // contain it, so the result counts files alone.
        const Run run = Invoke({"search", "привет", "--mirror", mirror, "--count"});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return run.out;
    }

    std::filesystem::path m_catalogue;
};

TEST_F(ManyOriginalNamesTest, EveryCommandWorksAtAMillionNames)
{
    const std::string million = std::to_string(kFolders * kFilesPerFolder) + "\n";
    ASSERT_EQ(Invoke({"scan", (m_dir / "small").string(), "--name", "Small"}).exitCode, 0);
    ASSERT_EQ(Count("Small"), "6\n");

    const Run scanned = Invoke({"scan", (m_dir / "big").string(), "--name", "Big"});
    ASSERT_EQ(scanned.exitCode, 0) << scanned.err;
    // The line break is cut off the number to reuse it here: "1000000 entries recorded". The 1000
    // folders are not in that figure.
    EXPECT_EQ(scanned.out, million.substr(0, million.size() - 1) + " entries recorded\n");
    EXPECT_EQ(Count("Big"), million);
    EXPECT_EQ(Count("Small"), "6\n");
    const Run tree = Invoke({"tree", "Big", "--count"});
    EXPECT_EQ(tree.exitCode, 0) << tree.err;
    // Here folders count too, and the root as one: 1 + 1000 + 1000000 = 1001001.
    EXPECT_EQ(tree.out, std::to_string(1 + kFolders + kFolders * kFilesPerFolder) + "\n");
    const Run shown = Invoke({"tree", "Small"});
    EXPECT_NE(shown.out.find("Привет_2.txt"), std::string::npos) << shown.out;

    ASSERT_EQ(Invoke({"note", "Big", "--note", "a million"}).exitCode, 0);
    const Run updated = Invoke({"update", "Big"});
    EXPECT_EQ(updated.exitCode, 0) << updated.err;
    // Nothing on disk changed since the scan, so the summary must begin with zeros; whatever
    // follows them is left unchecked.
    EXPECT_EQ(updated.out.rfind("0 added, 0 removed, 0 changed in size", 0), 0u) << updated.out;
    EXPECT_EQ(Count("Big"), million);
    // Read after the update, so this also shows that updating a mirror keeps its note.
    EXPECT_EQ(LoadMirrorRecords(m_catalogue, NamesRead::None).records.at("Big").note,
              QStringLiteral("a million"));

    ASSERT_EQ(Invoke({"remove", "Big"}).exitCode, 0);
    EXPECT_EQ(Count("Small"), "6\n");
    // The one row left is Small's.
    EXPECT_EQ(testing::StoreRows(m_catalogue, "sections"), 1);
}

}  // namespace
}  // namespace vdx
