/*
 * Runs ReplaceFile, and CreateEmptyCatalogue through a symbolic link, on real files in a temporary
 * folder and then reads the disk back. ReplaceFile's callback writes the new content to a
 * LineWriter and returns nothing, which lets that content take the target's name, or an Error,
 * which leaves the target as it was. Two tests also count the folder's entries, so a temporary
 * file left behind fails them.
 */
#include "catalogue/FileReplace.h"

#include "catalogue/CatalogueFormat.h"
#include "catalogue/CatalogueTestFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace vdx {
namespace {

class FileReplaceTest : public TempFolderTest {};

TEST_F(FileReplaceTest, TheNewContentTakesTheOldFilesPlaceAndPermissions)
{
    const std::filesystem::path target = m_dir / "disks.bup";
    WriteFile(target, kWorkedExample);
    ::chmod(target.c_str(), 0604);
    // 0604 is a mode that a usual umask would not give a new file, so finding it afterwards shows
    // it was carried over.
    MaybeError error = ReplaceFile(target, [](LineWriter& out) -> MaybeError {
        out.writeLine("new");
        return std::nullopt;
    });
    ASSERT_FALSE(error) << error->message;
    // writeLine ends the line with CR LF, so three characters become five bytes.
    EXPECT_EQ(ReadFile(target), "new\r\n");
    EXPECT_EQ(std::filesystem::status(target).permissions(), std::filesystem::perms(0604));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir), std::filesystem::directory_iterator()),
              1);
}

// Whatever fails, the old file stays as it was and nothing else is left.
TEST_F(FileReplaceTest, AFailureLeavesTheOldFileAndNoPartialOne)
{
    struct Case {
        const char* what;
        bool targetExists;
        const char* outcome;
    } const cases[] = {
        {"replacing", true, "was not changed"},
        {"creating", false, "was not created"},
    };
    for (const Case& c : cases) {
        const std::filesystem::path target = m_dir / "disks.bup";
        // The first case leaves its file in place; the second needs it gone.
        std::filesystem::remove(target);
        if (c.targetExists)
            WriteFile(target, kWorkedExample);
        // The callback fails after writing a line, so there is output to discard.
        MaybeError error = ReplaceFile(target, [](LineWriter& out) -> MaybeError {
            out.writeLine("half of it");
            return Error{"Cannot read \"old.bup\": Input/output error"};
        });
        ASSERT_TRUE(error) << c.what;
        EXPECT_NE(error->message.find("Input/output error"), std::string::npos) << error->message;
        // The message must hold both the callback's reason and what became of the target.
        EXPECT_NE(error->message.find("\"" + target.string() + "\" " + c.outcome), std::string::npos)
            << error->message;
        EXPECT_EQ(std::filesystem::exists(target), c.targetExists) << c.what;
        if (c.targetExists) {
            EXPECT_EQ(ReadFile(target), kWorkedExample);
        }
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir), std::filesystem::directory_iterator()),
                  c.targetExists ? 1 : 0)
            << c.what;
    }
}

TEST_F(FileReplaceTest, ALinkKeepsLinkingToTheNewContent)
{
    std::filesystem::create_directories(m_dir / "real");
    WriteFile(m_dir / "real" / "disks.bup", kWorkedExample);
    std::filesystem::create_symlink(m_dir / "real" / "disks.bup", m_dir / "link.bup");
    // Putting a new file in place of the link itself would leave the old content under "real".
    ASSERT_FALSE(CreateEmptyCatalogue(m_dir / "link.bup"));
    EXPECT_TRUE(std::filesystem::is_symlink(m_dir / "link.bup"));
    EXPECT_EQ(ReadFile(m_dir / "real" / "disks.bup"), kEmptyCatalogue);
}

// A name such as "disks.bup.part" that is in use is never overwritten.
TEST_F(FileReplaceTest, AnotherFileOfThePartialNameIsLeftAlone)
{
    WriteFile(m_dir / "disks.bup.part", "someone else's");
    ASSERT_FALSE(ReplaceFile(m_dir / "disks.bup", [](LineWriter& out) -> MaybeError {
        out.writeLine("x");
        return std::nullopt;
    }));
    EXPECT_EQ(ReadFile(m_dir / "disks.bup.part"), "someone else's");
    EXPECT_EQ(ReadFile(m_dir / "disks.bup"), "x\r\n");
}

} // namespace
} // namespace vdx
