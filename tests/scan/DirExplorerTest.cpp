// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "scan/DirExplorer.h"

#include "scan/ScanTrees.h"
#include "support/SmallDisk.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vdx {
namespace {

using testing::CrLfLinesOf;
using testing::MakeFile;
using testing::MakeScannerExample;
using testing::ReadBytes;
using testing::SmallDisk;
using testing::TempDir;
using testing::WriteBytes;

// Builds small folder trees on disk, walks them with DirExplorer and checks the lines written, the
// counts and the callbacks. Most tests go through Explore(), which lets the walk write to a
// scratch file, closes that, reads it back and returns lines and counts together. The scratch file
// lies beside the walked folder, not in it, so the walk does not meet its own output. A line is
// ":", the path below the root with backslashes, "/" and the size in bytes. The test of unreadable
// folders walks through ExploreAsAUser() instead, since root would be able to read them.
struct Walk {
    std::vector<std::string> lines;
    ScanCounts counts;
};

class DirExplorerTest : public ::testing::Test {
protected:
    // Walks the drive folder into a scratch file beside it.
    Walk Explore(const ExploreOptions& options = {})
    {
        LineWriter scratch;
        EXPECT_FALSE(testing::CreateForWriting(scratch, m_scratch));
        Expected<ScanCounts> counts = DirExplorer(m_drive, scratch, options);
        // Has to come before the file is read below, so that lines the writer may still hold have
        // reached it.
        EXPECT_FALSE(scratch.close());
        // The message is evaluated only when the check fails, so error() is not asked of a good
        // result.
        EXPECT_TRUE(counts) << counts.error().message;
        return {CrLfLinesOf(ReadBytes(m_scratch)), counts ? *counts : ScanCounts{}};
    }
    Walk Explore(const char* patterns) { return Explore(ExploreOptions{FilePattern(patterns), {}, {}}); }

    TempDir m_dir;
    // Built from m_dir, which therefore has to be declared first.
    std::filesystem::path m_drive = m_dir / "E";
    std::filesystem::path m_scratch = m_dir / "tfile";

    void SetUp() override { std::filesystem::create_directories(m_drive); }
};

using Lines = std::vector<std::string>;

TEST_F(DirExplorerTest, WorkedExampleGivesThreeLinesInOrder)
{
    MakeScannerExample(m_drive);
    Walk walk = Explore();
    // Each folder gives its subfolders before its own files: "old" comes before "b.txt" in "docs",
    // and the root's "a.txt" comes last.
    EXPECT_EQ(walk.lines, (Lines{":\\docs\\old\\c.txt/5", ":\\docs\\b.txt/10", ":\\a.txt/3"}));
    EXPECT_EQ(walk.counts.recorded, 3u);
    EXPECT_EQ(walk.counts.skipped, 0u);
}

TEST_F(DirExplorerTest, SubtreesFirstThenOwnFilesEachInByteOrder)
{
    for (const char* file : {"b", "B", "a", "x/z", "x/y/2", "x/y/1", "A/q", "_/u"})
        MakeFile(m_drive / file, 1);
    Walk walk = Explore();
    // Byte order puts capitals before "_" and "_" before small letters, so the folders come as A,
    // _, x and the files as B, a, b. Inside "x" the subfolder "y" still goes ahead of the file
    // "z".
    EXPECT_EQ(walk.lines,
              (Lines{":\\A\\q/1", ":\\_\\u/1", ":\\x\\y\\1/1", ":\\x\\y\\2/1", ":\\x\\z/1", ":\\B/1",
                     ":\\a/1", ":\\b/1"}));
}

TEST_F(DirExplorerTest, FoldersWithoutSelectedFilesLeaveNothing)
{
    std::filesystem::create_directories(m_drive / "empty" / "deeper");
    MakeFile(m_drive / "texts" / "a.txt", 4);
    MakeFile(m_drive / "b.txt", 4);
    Walk walk = Explore("*.mp3");
    EXPECT_TRUE(walk.lines.empty());
    EXPECT_EQ(ReadBytes(m_scratch), "");
    EXPECT_EQ(walk.counts.recorded, 0u);

    // Only the empty folders are left now, so even the default pattern has nothing to write.
    std::filesystem::remove_all(m_drive / "texts");
    std::filesystem::remove(m_drive / "b.txt");
    EXPECT_TRUE(Explore().lines.empty());
}

TEST_F(DirExplorerTest, HiddenFilesAndFoldersAreRecordedAndZeroLengthsWritten)
{
    MakeFile(m_drive / ".config" / "app.ini", 0);
    MakeFile(m_drive / ".hidden", 7);
    EXPECT_EQ(Explore().lines, (Lines{":\\.config\\app.ini/0", ":\\.hidden/7"}));
}

TEST_F(DirExplorerTest, PatternsSelectFilesOnlyWithoutRegardToCase)
{
    for (const char* file : {"README", "song.MP3", "tune.flac", "notes.txt", "deep.txt/inner.mp3"})
        MakeFile(m_drive / file, 2);
    // "*.*" also takes "README", which has no dot. The order is that of the bytes, so "README"
    // comes before "notes.txt".
    EXPECT_EQ(Explore("*.*").lines,
              (Lines{":\\deep.txt\\inner.mp3/2", ":\\README/2", ":\\notes.txt/2", ":\\song.MP3/2",
                     ":\\tune.flac/2"}));
    // A folder is entered whatever the pattern, even one whose name fails it.
    EXPECT_EQ(Explore("*.mp3;*.FLAC").lines,
              (Lines{":\\deep.txt\\inner.mp3/2", ":\\song.MP3/2", ":\\tune.flac/2"}));
}

TEST_F(DirExplorerTest, SizesAreTheRealLengthBeyond32Bits)
{
    const std::filesystem::path big = m_drive / "big.img";
    int fd = ::open(big.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    // 5 × 2³⁰ + 3 is 5,368,709,123. Cut to 32 bits it would read 1,073,741,827, so a narrowed size
    // shows up in the line.
    const off_t length = (off_t(5) << 30) + 3;  // sparse: no disk space taken
    ASSERT_EQ(::ftruncate(fd, length), 0);
    ::close(fd);
    EXPECT_EQ(Explore().lines, (Lines{":\\big.img/5368709123"}));
}

TEST_F(DirExplorerTest, LinksFifosAndLoopsAreNotFollowedNorRecorded)
{
    MakeFile(m_drive / "a.txt", 3);
    MakeFile(m_drive / "sub" / "b.txt", 1);
    // Points from "sub" back to the drive folder; a walk that followed it would go round in
    // circles.
    std::filesystem::create_directory_symlink("..", m_drive / "sub" / "loop");
    // Following this one would record "b.txt" a second time under "alias".
    std::filesystem::create_directory_symlink(m_drive / "sub", m_drive / "alias");
    std::filesystem::create_symlink(m_drive / "a.txt", m_drive / "link.txt");
    std::filesystem::create_symlink(m_drive / "missing", m_drive / "dangling");
    ASSERT_EQ(::mkfifo((m_drive / "pipe").c_str(), 0644), 0);
    Walk walk = Explore();
    EXPECT_EQ(walk.lines, (Lines{":\\sub\\b.txt/1", ":\\a.txt/3"}));
    // Links and pipes are passed over without a count; skipped is for what could not be read.
    EXPECT_EQ(walk.counts.skipped, 0u);
}

TEST_F(DirExplorerTest, NamesKeepTheLineForm)
{
    MakeFile(m_drive / "back\\slash" / "a\\b.txt", 1);
    MakeFile(m_drive / "new\nline.txt", 2);
    MakeFile(m_drive / "\xC3\xA5r \xE2\x82\xAC.txt", 3);  // "år €.txt"
    // A backslash in a name would read as a folder separator and a line feed would split the line,
    // so they become "-" and "?". The rest turns from UTF-8 into code-page bytes: å is E5 and € is
    // 80.
    EXPECT_EQ(Explore().lines,
              (Lines{":\\back-slash\\a-b.txt/1", ":\\new?line.txt/2", ":\\\xE5r \x80.txt/3"}));
}

TEST_F(DirExplorerTest, ProgressNamesEachFolderAndCountsAsItGoes)
{
    MakeFile(m_drive / "sub" / "a", 1);
    // Numbers from 1000 to 1299 have equal width, so byte order is also number order.
    for (int i = 0; i < 300; ++i)
        MakeFile(m_drive / "many" / ("f" + std::to_string(1000 + i)), 1);
    std::vector<std::pair<uint64_t, std::string>> calls;
    ExploreOptions options;
    options.progress = [&](const ScanCounts& soFar, std::string_view folder) {
        // The folder arrives as a view, so its text is copied into the list instead of being
        // referred to after the call.
        calls.emplace_back(soFar.recorded, folder);
    };
    Walk walk = Explore(options);
    EXPECT_EQ(walk.counts.recorded, 301u);
    EXPECT_EQ(walk.counts.folders, 3u);
    const std::string drive = m_drive.string();
    // One call on entering each folder, with the count up to then, and one more when 256 files are
    // recorded. "many" ends at 300, which is the count that "sub" starts with.
    EXPECT_EQ(calls,
              (std::vector<std::pair<uint64_t, std::string>>{
                  {0, drive}, {0, drive + "/many"}, {256, drive + "/many"}, {300, drive + "/sub"}}));
}

// A cancel is looked for right after each progress call and stops the walk
// there: what was written stays, nothing more is.
TEST_F(DirExplorerTest, ACancelStopsTheWalkAtTheProgressCallThatSawIt)
{
    MakeFile(m_drive / "sub" / "a", 1);
    for (int i = 0; i < 300; ++i)
        MakeFile(m_drive / "many" / ("f" + std::to_string(1000 + i)), 1);
    struct Case {
        int cancelAtCall;  // 0: never
        size_t lines;
        // Calls 1 and 2 come on entering the root and "many", before any line. Call 3 comes at 256
        // files, and call 4 on entering "sub", after the 300 files of "many" but before its own
        // file. Without a cancel all 301 are written.
        bool cancelled;
    } const cases[] = {{1, 0, true}, {2, 0, true}, {3, 256, true}, {4, 300, true}, {0, 301, false}};
    for (const Case& c : cases) {
        int calls = 0;
        ExploreOptions options;
        options.progress = [&](const ScanCounts&, std::string_view) { ++calls; };
        // Compares with the number of progress calls made so far. The first call comes before the
        // first look for a cancel, so 0 never matches.
        options.cancelled = [&] { return calls == c.cancelAtCall; };
        Walk walk = Explore(options);
        EXPECT_EQ(walk.lines.size(), c.lines) << c.cancelAtCall;
        EXPECT_EQ(walk.counts.recorded, c.lines) << c.cancelAtCall;
        EXPECT_EQ(walk.counts.cancelled, c.cancelled) << c.cancelAtCall;
        EXPECT_EQ(calls, c.cancelled ? c.cancelAtCall : 4) << c.cancelAtCall;
    }
}

TEST_F(DirExplorerTest, ALeftOutFileIsNotRecorded)
{
    MakeFile(m_drive / "a.txt", 3);
    MakeFile(m_drive / "tfile", 9);
    struct stat info {};
    ASSERT_EQ(::stat((m_drive / "tfile").c_str(), &info), 0);
    ExploreOptions options;
    // The file is known by device and inode, not by its name or path.
    options.leaveOut = FileIdentity{info.st_dev, info.st_ino};
    EXPECT_EQ(Explore(options).lines, (Lines{":\\a.txt/3"}));
}

TEST_F(DirExplorerTest, ARootThatCannotBeListedIsAnError)
{
    LineWriter scratch;
    ASSERT_FALSE(testing::CreateForWriting(scratch, m_scratch));
    // One root that does not exist and one that is a plain file: both must fail as a whole instead
    // of giving an empty walk. The same open writer serves both turns.
    for (const std::filesystem::path& root : {m_dir / "missing", MakeFile(m_dir / "file", 1)}) {
        Expected<ScanCounts> counts = DirExplorer(root, scratch, {});
        ASSERT_FALSE(counts);
        EXPECT_NE(counts.error().message.find("\"" + root.string() + "\""), std::string::npos)
            << counts.error().message;
        EXPECT_FALSE(CanListFolder(root)) << root;
    }
    EXPECT_TRUE(CanListFolder(m_drive));
}

// The largest 64-bit value, which no real count reaches, so it can serve as a marker inside the
// counts.
constexpr uint64_t kNoUser = ~uint64_t(0);

// In the child's case this crosses a pipe: first the counts as raw bytes, then the text up to the
// end of the stream.
struct UserWalk {
    ScanCounts counts;
    std::string skipped;  // a line "PATH: ERRNO" per path skipped
};

// Root reads every folder whatever its permissions, so as root the walk runs
// in a child process that has become the "nobody" user. The counts say
// kNoUser when the child could not become it.
Expected<UserWalk> ExploreAsAUser(const std::filesystem::path& drive,
                                  const std::filesystem::path& scratchFile)
{
    // Shared by both ways out: called directly by an ordinary user, or inside the child once it
    // has given up root.
    auto walk = [&]() -> Expected<UserWalk> {
        LineWriter scratch;
        if (MaybeError error = testing::CreateForWriting(scratch, scratchFile))
            return *error;
        UserWalk result;
        ExploreOptions options;
        options.skipped = [&result](std::string_view path, int errorNumber) {
            result.skipped += std::string(path) + ": " + std::to_string(errorNumber) + "\n";
        };
        Expected<ScanCounts> counts = DirExplorer(drive, scratch, options);
        scratch.close();
        if (!counts)
            return counts.error();
        result.counts = *counts;
        return result;
    };
    if (::geteuid() != 0)
        return walk();
    int ends[2];
    if (::pipe(ends) != 0)
        return Error{"no pipe"};
    pid_t child = ::fork();
    if (child == 0) {
        // Two markers are in use: kNoUser in recorded means the user could not be changed, and
        // kNoUser in skipped means the walk itself failed.
        UserWalk result{{kNoUser, 0}, {}};
        // The group has to go first: once the user id is no longer root's, the process may not
        // change its group any more.
        if (::setgid(65534) == 0 && ::setuid(65534) == 0) {
            Expected<UserWalk> walked = walk();
            result = walked ? *walked : UserWalk{{0, kNoUser}, {}};
        }
        // Raw bytes will do because both ends are the same program, but ScanCounts has to stay
        // trivially copyable. The child then leaves through _exit(), so it runs none of the test
        // program's exit handlers and no further tests.
        bool put = ::write(ends[1], &result.counts, sizeof result.counts) == ssize_t(sizeof result.counts) &&
            ::write(ends[1], result.skipped.data(), result.skipped.size()) == ssize_t(result.skipped.size());
        ::_exit(put ? 0 : 1);
    }
    ::close(ends[1]);
    // Starts out marked as failed, so a child that dies without writing is not taken for an empty
    // walk.
    UserWalk result{{0, kNoUser}, {}};
    ssize_t got = ::read(ends[0], &result.counts, sizeof result.counts);
    char buffer[4096];
    // read() returns 0 only when no write end is open, which is why the parent closed its own
    // above. Reading comes before waitpid(): a child with more text than the pipe holds would
    // otherwise block while the parent waits for it.
    for (ssize_t more; (more = ::read(ends[0], buffer, sizeof buffer)) > 0;)
        result.skipped.append(buffer, size_t(more));
    ::close(ends[0]);
    ::waitpid(child, nullptr, 0);
    // Catches a child that wrote too little as well as one that reported a failed walk. A child
    // that could not change its user passes through, and the caller skips the test.
    if (got != ssize_t(sizeof result.counts) || result.counts.skipped == kNoUser)
        return Error{"the walk as another user failed"};
    return result;
}

// Each path skipped is told with its reason, so a caller can name it.
TEST_F(DirExplorerTest, UnreadableFoldersAreSkippedCountedAndNamed)
{
    MakeFile(m_drive / "closed" / "secret.txt", 1);
    MakeFile(m_drive / "open" / "b.txt", 2);
    MakeFile(m_drive / "a.txt", 3);
    ::chmod((m_drive / "closed").c_str(), 0);
    ::chmod(m_dir.path().c_str(), 0777);  // where the scratch file goes
    Expected<UserWalk> walk = ExploreAsAUser(m_drive, m_scratch);
    ::chmod((m_drive / "closed").c_str(), 0755);
    // The folder was opened up again just above, before this check can leave the test early, so a
    // failure does not leave it closed.
    ASSERT_TRUE(walk) << walk.error().message;
    if (walk->counts.recorded == kNoUser)
        GTEST_SKIP() << "cannot give up root here";
    EXPECT_EQ(walk->counts.recorded, 2u);
    EXPECT_EQ(walk->counts.skipped, 1u);
    EXPECT_EQ(walk->counts.skippedFolders, 1u);
    // "closed" is counted as skipped and not among the folders walked.
    EXPECT_EQ(walk->counts.folders, 2u);  // the root and "open"
    // The path appears exactly once and with the system's own error number, here the one for a
    // refused permission.
    EXPECT_EQ(walk->skipped, (m_drive / "closed").string() + ": " + std::to_string(EACCES) + "\n");
    EXPECT_EQ(CrLfLinesOf(ReadBytes(m_scratch)), (Lines{":\\open\\b.txt/2", ":\\a.txt/3"}));
}

// Each mounted file system is a drive of its own. Mounting needs root.
TEST_F(DirExplorerTest, TheWalkStaysOnTheRootsFileSystem)
{
    MakeFile(m_drive / "a.txt", 3);
    const std::filesystem::path mountPoint = m_drive / "other";
    SmallDisk other;
    // mount() returns the reason for a failure, and an empty string when it worked.
    if (std::string why = other.mount(mountPoint, 64 * 1024); !why.empty())
        GTEST_SKIP() << why;
    // Written after mounting, so it lies on the other file system and not in the folder
    // underneath.
    MakeFile(mountPoint / "elsewhere.txt", 1);
    std::vector<std::string> entered;
    ExploreOptions options;
    options.progress = [&](const ScanCounts&, std::string_view folder) { entered.emplace_back(folder); };
    Walk walk = Explore(options);
    // Unmounted before the checks, which need only what the walk has already returned.
    other.unmount();
    EXPECT_EQ(walk.lines, (Lines{":\\a.txt/3"}));
    // A mount point is left out by design, so it does not count as something that could not be
    // read.
    EXPECT_EQ(walk.counts.skipped, 0u);
    // Progress names each folder entered, so the root alone in the list shows that the mounted
    // folder was not even opened for walking.
    EXPECT_EQ(entered, (std::vector<std::string>{m_drive.string()}));
}

}  // namespace
}  // namespace vdx
