// The program killed in the middle of an insertion: the backup copy holds
// the old catalogue whole, and it is found as a leftover afterwards.

#include "catalogue/CatalogueRewrite.h"
#include "catalogue/CatalogueTestFiles.h"
#include "scan/MirrorInsertion.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vdx {
namespace {

class KilledRewriteTest : public TempFolderTest {};

// The child inserts a mirror whose scratch lines come through a pipe. Once
// it has written more than a block of the new catalogue (so the catalogue
// on disk is neither old nor new) it waits for more lines, and is killed.
TEST_F(KilledRewriteTest, TheBackupCopyKeepsTheOldCatalogueWhole)
{
    const std::filesystem::path catalogue = m_dir / "disks.bup";
    const std::filesystem::path work = m_dir / "work";
    const std::filesystem::path scratch = m_dir / "tfile";
    std::filesystem::create_directories(work);
    WriteFile(catalogue, kWorkedExample);
    ASSERT_EQ(::mkfifo(scratch.c_str(), 0600), 0);

    // A child that ended early must fail the test, not kill it.
    std::signal(SIGPIPE, SIG_IGN);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        InsertMirror(catalogue, work, scratch, "New");
        ::_exit(0);  // not reached while the pipe stays open
    }

    int lines = ::open(scratch.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(lines, 0);
    const std::string entry = ":\\new\\" + std::string(200, 'n') + ".dat/1\r\n";
    std::string block;
    while (block.size() < (size_t(1) << 20))
        block += entry;
    // Two blocks: the pipe takes little, so the child has consumed more
    // than one block, and written it, before the second write returns.
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(::write(lines, block.data(), block.size()), ssize_t(block.size()));
    for (int tries = 0; tries < 1000 && std::filesystem::file_size(catalogue) < (size_t(1) << 20); ++tries)
        ::usleep(10000);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(lines);
    ASSERT_TRUE(WIFSIGNALED(status));

    // The catalogue was cut off part-way through its new content...
    const std::string cutOff = ReadFile(catalogue);
    EXPECT_EQ(cutOff.rfind("/vdx11/\r\n<New>\r\n" + entry, 0), 0u);
    EXPECT_EQ(cutOff.find("</end of file/>"), std::string::npos);
    // ...and the backup copy holds the old catalogue, found at the next start.
    std::vector<std::filesystem::path> leftovers = FindLeftoverBackups(work);
    ASSERT_EQ(leftovers.size(), 1u);
    EXPECT_EQ(ReadFile(leftovers[0]), kWorkedExample);
}

} // namespace
} // namespace vdx
