/*
 * Checks that a catalogue is rewritten in place by way of a backup copy, and what remains when
 * that fails. RewriteThroughBackup gives a callback a reader on the backup copy and a writer on
 * the catalogue. After success the copy is deleted, after a failure the old content is put back
 * first, and if that fails too the copy stays. The fixture supplies the paths of a catalogue and a
 * separate backup folder, and the tests provoke failures with throwing callbacks, a file size
 * limit and a tiny file system. Further tests cover how backup copies are named and how leftover
 * ones are recognised.
 */
#include "catalogue/CatalogueRewrite.h"

#include "catalogue/CatalogueFormat.h"
#include "catalogue/CatalogueTestFiles.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <sys/resource.h>
#include <sys/stat.h>

namespace vdx {
namespace {

// The order of a directory iterator is unspecified, so callers rely on the number of entries or on
// a single entry, not on their order. Subfolders are listed too, and a missing folder throws.
std::vector<std::filesystem::path> FilesIn(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        files.push_back(entry.path());
    return files;
}

// The closing quote is part of the search, so a longer path that merely begins with this one does
// not match.
bool Mentions(const Error& error, const std::filesystem::path& file)
{
    return error.message.find("\"" + file.string() + "\"") != std::string::npos;
}

// Copies the old content and then adds `extraBytes` of entry lines.
WriteNewContent CopyAndGrow(size_t extraBytes)
{
    // The size is captured by value because the callback runs after CopyAndGrow has returned.
    return [extraBytes](LineReader& backupCopy, LineWriter& catalogue) {
        std::string_view line;
        while (backupCopy.next(line))
            catalogue.writeLine(line);
        const std::string entry = ":\\filler\\" + std::string(100, 'x') + ".dat/1";
        // The 2 stands for the CR LF that ends a line. An entry has 9 + 100 + 6 = 115 characters,
        // so a line adds 117 bytes, and 64 KiB takes 561 lines, or 65637 bytes.
        for (size_t written = 0; written < extraBytes; written += entry.size() + 2)
            catalogue.writeLine(entry);
    };
}

class CatalogueRewriteTest : public TempFolderTest {
protected:
    void SetUp() override
    {
        // The base class sets m_dir, so it has to run before the paths below are built from it.
        TempFolderTest::SetUp();
        m_catalogue = m_dir / "disks.bup";
        m_backups = m_dir / "app";
        std::filesystem::create_directories(m_backups);
    }

    // A rewrite that failed part-way: the catalogue holds its old content
    // again, the backup copy is gone and the message names the catalogue.
    void ExpectRestored(const MaybeError& error, const std::string& oldContent,
                        const std::string& reason)
    {
        // Guards the dereferences below. A fatal failure leaves only this helper, not the calling
        // test, so the tests call it as their last step.
        ASSERT_TRUE(error);
        EXPECT_TRUE(Mentions(*error, m_catalogue)) << error->message;
        EXPECT_NE(error->message.find(reason), std::string::npos) << error->message;
        EXPECT_EQ(ReadFile(m_catalogue), oldContent);
        EXPECT_TRUE(FilesIn(m_backups).empty());
    }

    // SetUp only chooses this path. A test that needs the file writes it.
    std::filesystem::path m_catalogue;
    std::filesystem::path m_backups;
};

TEST_F(CatalogueRewriteTest, RebuildsTheContentFromTheBackupCopy)
{
    WriteFile(m_catalogue, kWorkedExample);
    ::chmod(m_catalogue.c_str(), 0640);
    std::vector<std::filesystem::path> backupsDuringRewrite;
    MaybeError error = RewriteThroughBackup(
        m_catalogue, m_backups, [&](LineReader& backupCopy, LineWriter& catalogue) {
            // The listing has to be taken inside the callback, since the backup copy exists only
            // while the rewrite is running.
            backupsDuringRewrite = FilesIn(m_backups);
            // Drop 'Holiday' the way removal does.
            bool dropping = false;
            std::string_view line;
            while (backupCopy.next(line)) {
                // "<Holiday>" switches dropping on, and its three entries go with it. "<Music>"
                // switches it off and is itself written. The end line also passes the whole-line
                // test, so it would survive even if the dropped mirror stood last.
                if (PassesExactTest(line, "Holiday"))
                    dropping = true;
                else if (PassesWholeLineTest(line))
                    dropping = false;
                if (!dropping)
                    catalogue.writeLine(line);
            }
        });
    ASSERT_FALSE(error) << error->message;
    EXPECT_EQ(ReadFile(m_catalogue),
              "/vdx11/\r\n<Music>\r\n:\\rock\\song.mp3/4194304\r\n</end of file/>\r\n");
    EXPECT_EQ(std::filesystem::status(m_catalogue).permissions(),
              std::filesystem::perms(0640));  // rewritten in place

    // The backup copy was named by the time of day and is gone afterwards.
    ASSERT_EQ(backupsDuringRewrite.size(), 1u);
    std::string name = backupsDuringRewrite[0].filename().string();
    char* rest = nullptr;
    // strtod leaves `rest` at the first character it could not use, so a NUL there means that the
    // whole name is a number. The range is that of the seconds in a day, 24 * 3600 = 86400.
    double seconds = std::strtod(name.c_str(), &rest);
    EXPECT_EQ(*rest, '\0') << name;
    EXPECT_GE(seconds, 0.0);
    EXPECT_LT(seconds, 86400.0);
    EXPECT_TRUE(FilesIn(m_backups).empty());
}

// A taken name gets a count that starts at 2. The test never creates "45296.39_2" itself, so the
// third name can only be reached if reserving a name also creates its file.
TEST_F(CatalogueRewriteTest, BackupNamesNeverReplaceALeftover)
{
    WriteFile(m_backups / "45296.39", "left over");
    Expected<std::filesystem::path> second = ReserveBackupName(m_backups, "45296.39");
    ASSERT_TRUE(second);
    EXPECT_EQ(*second, m_backups / "45296.39_2");
    Expected<std::filesystem::path> third = ReserveBackupName(m_backups, "45296.39");
    ASSERT_TRUE(third);
    EXPECT_EQ(*third, m_backups / "45296.39_3");
    EXPECT_EQ(ReadFile(m_backups / "45296.39"), "left over");

    Expected<std::filesystem::path> nowhere = ReserveBackupName(m_dir / "missing", "1");
    ASSERT_FALSE(nowhere);
    EXPECT_TRUE(Mentions(nowhere.error(), m_dir / "missing" / "1")) << nowhere.error().message;
}

// A backup name is a plain decimal number with a point or a comma, perhaps followed by "_" and
// digits. The fraction may stand alone, as in ".5", but a separator with no digits after it is
// refused, and so are signs, exponents and blanks.
TEST(BackupName, IsATimeOfDayWithPerhapsACount)
{
    struct Case {
        const char* name;
        bool backup;
    } const cases[] = {
        {"45296.39", true}, {"45296,39", true}, {"45296", true}, {"0.5", true}, {".5", true},
        {"45296.39_2", true}, {"45296_12", true},
        {"tfile", false}, {"tfile_2", false}, {"", false}, {".", false}, {"45296.", false},
        {"45296.39_", false}, {"45296.39.1", false}, {"1e5", false}, {"-3", false},
        {"disks.bup", false}, {"list.htm.part", false}, {"12 ", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsBackupName(c.name), c.backup) << c.name;
}

// Only copies that hold something, carry a backup name and belong to no
// running rewrite are leftovers.
TEST_F(CatalogueRewriteTest, LeftoverBackupsAreTheCopiesNoRewriteHolds)
{
    WriteFile(m_backups / "45296.39", kWorkedExample);
    WriteFile(m_backups / "100_2", kEmptyCatalogue);
    WriteFile(m_backups / "3600", "");             // reserved, never filled
    WriteFile(m_backups / "tfile", "scan lines");  // a scan's scratch file
    WriteFile(m_backups / "notes.txt", "mine");
    // The name would do for a backup, but this is a folder, not a copy.
    std::filesystem::create_directory(m_backups / "12345");
    // Sorted by path rather than by age: "100_2" is written second but expected first.
    const std::vector<std::filesystem::path> before = {m_backups / "100_2", m_backups / "45296.39"};
    EXPECT_EQ(FindLeftoverBackups(m_backups), before);
    // A missing folder gives an empty list, not an error.
    EXPECT_TRUE(FindLeftoverBackups(m_dir / "missing").empty());

    // The copy of a rewrite under way is no leftover, though it is whole.
    WriteFile(m_catalogue, kWorkedExample);
    std::vector<std::filesystem::path> seenDuringRewrite;
    MaybeError error = RewriteThroughBackup(m_catalogue, m_backups, [&](LineReader& backupCopy, LineWriter& out) {
        seenDuringRewrite = FindLeftoverBackups(m_backups);
        std::string_view line;
        while (backupCopy.next(line))
            out.writeLine(line);
    });
    ASSERT_FALSE(error) << error->message;
    EXPECT_EQ(seenDuringRewrite, before);
    // The rewrite removed its own copy and left the two older ones alone.
    EXPECT_EQ(FindLeftoverBackups(m_backups), before);
}

TEST_F(CatalogueRewriteTest, NoBackupCopyMeansNoChange)
{
    WriteFile(m_catalogue, kWorkedExample);
    struct Case {
        std::filesystem::path catalogue;
        std::filesystem::path backupFolder;
    } const cases[] = {
        {m_catalogue, m_dir / "missing folder"},
        {m_dir / "missing.bup", m_backups},
    };
    for (const Case& c : cases) {
        // The callback writes to the catalogue, so it must not run until the old content is held
        // in a backup copy.
        bool called = false;
        MaybeError error = RewriteThroughBackup(c.catalogue, c.backupFolder,
                                                [&](LineReader&, LineWriter&) { called = true; });
        ASSERT_TRUE(error);
        EXPECT_TRUE(Mentions(*error, c.catalogue)) << error->message;
        EXPECT_NE(error->message.find("was not changed"), std::string::npos) << error->message;
        EXPECT_FALSE(called);
        EXPECT_TRUE(FilesIn(m_backups).empty());
        EXPECT_EQ(ReadFile(m_catalogue), kWorkedExample);
    }
    // The failed attempt on a missing catalogue must not have created one.
    EXPECT_FALSE(std::filesystem::exists(m_dir / "missing.bup"));
}

TEST_F(CatalogueRewriteTest, ACallbackErrorRestoresTheCatalogue)
{
    WriteFile(m_catalogue, kWorkedExample);
    MaybeError error = RewriteThroughBackup(
        m_catalogue, m_backups, [](LineReader&, LineWriter& catalogue) {
            // Writing a line before the throw makes sure that there is something to undo. The
            // thrown Error comes back as the result of the rewrite.
            catalogue.writeLine("/vdx11/");
            throw Error{"Cannot read \"tfile\": Input/output error"};
        });
    ExpectRestored(error, kWorkedExample, "Cannot read \"tfile\"");
}

// A file size limit makes writes past 64 KiB fail with EFBIG, as a full disk would.
TEST_F(CatalogueRewriteTest, AWriteFailurePartWayRestoresTheCatalogue)
{
    WriteFile(m_catalogue, kWorkedExample);
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Crossing the limit raises SIGXFSZ, which ends the process by default. With the signal
    // ignored, the write itself fails and the error can be reported.
    auto savedHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    // Only the soft limit goes down. The hard limit keeps its value, so the soft one can be raised
    // again without privileges.
    limited.rlim_cur = 64 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    // The old content is far below 64 KiB, so making the backup copy and restoring from it stay
    // within the limit. Only the added entries cross it.
    MaybeError error = RewriteThroughBackup(m_catalogue, m_backups, CopyAndGrow(256 * 1024));
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, savedHandler);
    ExpectRestored(error, kWorkedExample, "File too large");
}

class FullDiskRewriteTest : public CatalogueRewriteTest {
protected:
    void SetUp() override
    {
        CatalogueRewriteTest::SetUp();
        std::filesystem::path disk = m_dir / "disk";
        std::filesystem::create_directories(disk);
        std::string mount = "mount -t tmpfs -o size=64k tmpfs '" + disk.string() + "' 2>/dev/null";
        if (std::system(mount.c_str()) != 0)
            GTEST_SKIP() << "mounting a small tmpfs needs root";
        // Set only after the mount has succeeded. TearDown also runs for a skipped test and uses
        // this path to tell whether there is anything to unmount.
        m_mounted = disk;
        m_catalogue = disk / "disks.bup";
        m_backups = disk / "app";
        std::filesystem::create_directories(m_backups);
    }
    void TearDown() override
    {
        if (!m_mounted.empty())
            std::system(("umount '" + m_mounted.string() + "'").c_str());
        // Has to follow the unmount, because the base class deletes m_dir and a folder cannot be
        // removed while something is mounted on it.
        CatalogueRewriteTest::TearDown();
    }

    std::filesystem::path m_mounted;
};

TEST_F(FullDiskRewriteTest, ADiskFullPartWayRestoresTheCatalogue)
{
    std::string oldContent = "/vdx11/\r\n<Old>\r\n";
    // Just over 20 KiB of old content leaves room for its backup copy on the 64 KiB disk, about 40
    // KiB together. The new content would need over 84 KiB by itself, so space runs out during the
    // rewrite and not during the backup.
    while (oldContent.size() < 20 * 1024)
        oldContent += ":\\old\\file" + std::to_string(oldContent.size()) + ".txt/12345\r\n";
    oldContent += "</end of file/>\r\n";
    WriteFile(m_catalogue, oldContent);
    MaybeError error = RewriteThroughBackup(m_catalogue, m_backups, CopyAndGrow(64 * 1024));
    ExpectRestored(error, oldContent, "No space left on device");
}

TEST_F(CatalogueRewriteTest, AFailedRestoreKeepsTheBackupCopyAndSaysWhere)
{
    WriteFile(m_catalogue, kWorkedExample);
    MaybeError error = RewriteThroughBackup(
        m_catalogue, m_backups, [this](LineReader&, LineWriter&) {
            // Something takes the catalogue's name away, so restoring cannot write there.
            std::filesystem::remove(m_catalogue);
            // A folder under the catalogue's name cannot be opened for writing, so the restore
            // fails as well.
            std::filesystem::create_directory(m_catalogue);
            throw Error{"Cannot write \"disks.bup\": Input/output error"};
        });
    ASSERT_TRUE(error);
    std::vector<std::filesystem::path> kept = FilesIn(m_backups);
    ASSERT_EQ(kept.size(), 1u);
    // The kept copy is now the only place that holds the old content, so the message has to name
    // it along with the catalogue.
    EXPECT_EQ(ReadFile(kept[0]), kWorkedExample);
    EXPECT_TRUE(Mentions(*error, m_catalogue)) << error->message;
    EXPECT_TRUE(Mentions(*error, kept[0])) << error->message;
}

} // namespace
} // namespace vdx
