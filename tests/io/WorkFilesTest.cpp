// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "io/WorkFiles.h"

#include "catalogue/CatalogueTestFiles.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace vdx {
namespace {

// Checks the private work folder and the work files a run makes, inside a temporary directory that
// the base class supplies as m_dir. The first test points the state home into that directory, then
// has the folder made, closed again after its mode was opened, and refused once a link stands in
// its place. The second makes two work files in an inner scope and looks after it that neither is
// left on disk.
class WorkFilesTest : public TempFolderTest {};

TEST_F(WorkFilesTest, TheWorkFolderIsTheUsersOwn)
{
    testing::ScopedStateHome state(m_dir / "state");
    Expected<std::filesystem::path> folder = PrivateWorkFolder();
    ASSERT_TRUE(folder) << folder.error().message;
    EXPECT_EQ(*folder, m_dir / "state" / "vellumdex");
    EXPECT_EQ(std::filesystem::status(*folder).permissions(), std::filesystem::perms(0700));

    // Opened to others meanwhile: closed again.
    ::chmod(folder->c_str(), 0777);
    // The folder exists by now, so setting the mode only at creation would not be enough: 0777 has
    // to come back as 0700.
    ASSERT_TRUE(PrivateWorkFolder());
    EXPECT_EQ(std::filesystem::status(*folder).permissions(), std::filesystem::perms(0700));

    // A link in its place is refused, wherever it leads.
    std::filesystem::remove(*folder);
    std::filesystem::create_directories(m_dir / "elsewhere");
    std::filesystem::create_directory_symlink(m_dir / "elsewhere", *folder);
    Expected<std::filesystem::path> linked = PrivateWorkFolder();
    ASSERT_FALSE(linked);
    EXPECT_NE(linked.error().message.find("not a folder of its own"), std::string::npos)
        << linked.error().message;
}

TEST_F(WorkFilesTest, AWorkFileIsNewPrivateHeldAndGoesAway)
{
    // Declared outside the inner scope, so the path is still known once the work file that owned
    // it is gone.
    std::filesystem::path made;
    {
        Expected<WorkFile> first = WorkFile::Create(m_dir, "tfile.");
        Expected<WorkFile> second = WorkFile::Create(m_dir, "tfile.");
        ASSERT_TRUE(first && second);
        EXPECT_NE(first->path(), second->path());
        made = first->path();
        EXPECT_EQ(made.filename().string().size(), std::string("tfile.").size() + 6);
        EXPECT_EQ(std::filesystem::status(made).permissions(), std::filesystem::perms(0600));
        EXPECT_TRUE(HeldByARun(made));

        // A new name never replaces a file.
        WriteFile(m_dir / "taken", "someone's");
        // A MaybeError that tests true holds an error, so this rename must fail, while the one to
        // "free" must succeed.
        MaybeError refused = first->renameTo(m_dir / "taken");
        ASSERT_TRUE(refused);
        EXPECT_EQ(ReadFile(m_dir / "taken"), "someone's");
        ASSERT_FALSE(second->renameTo(m_dir / "free"));
        EXPECT_TRUE(std::filesystem::exists(m_dir / "free"));
    }
    EXPECT_FALSE(std::filesystem::exists(made));
    // The second file was renamed, so its clean-up has to follow the new name and not the one it
    // was created with.
    EXPECT_FALSE(std::filesystem::exists(m_dir / "free"));
}

}  // namespace
}  // namespace vdx
