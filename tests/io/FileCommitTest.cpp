// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "io/FileCommit.h"

#include "catalogue/CatalogueFormat.h"
#include "catalogue/CatalogueTestFiles.h"
#include "catalogue/FileSizeLimit.h"
#include "io/WorkFiles.h"
#include "support/SmallDisk.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

namespace vdx {
namespace {

using testing::NamesIn;

// A rewrite that drops 'Holiday' the way removal does.
MaybeError DropHoliday(LineReader* oldContent, LineWriter& out)
{
    // It starts out false, so the "/vdx11/" line and whatever else stands before 'Holiday' is
    // copied.
    bool dropping = false;
    std::string_view line;
    while (oldContent->next(line)) {
        if (PassesExactTest(line, "Holiday"))
            dropping = true;
        else if (PassesWholeLineTest(line))
            dropping = false;
        // The flag is settled before this test, so the line that names 'Holiday' goes with its
        // section, while the next whole-line match, such as "<Music>", has already cleared the
        // flag and is written.
        if (!dropping)
            out.writeLine(line);
    }
    return std::nullopt;
}

const std::string kWithoutHoliday = "/vdx11/\r\n<Music>\r\n:\\rock\\song.mp3/4194304\r\n</end of file/>\r\n";

// Tells the two ways apart: a rename puts another inode under the name, while a rewrite in place
// keeps the one there was.
ino_t InodeOf(const std::filesystem::path& file)
{
    struct stat info {};
    ::stat(file.c_str(), &info);
    return info.st_ino;
}

// The quotes are part of the search, so a longer path that merely contains this one does not
// count.
bool Mentions(const Error& error, const std::filesystem::path& file)
{
    return error.message.find("\"" + file.string() + "\"") != std::string::npos;
}

// The two ways a change reaches the disk: a new file renamed over the
// catalogue, or (for a catalogue with a second name) a rewrite in place
// through a backup copy.
enum class Way { Renamed, InPlace };

// Each TEST_P below runs once per Way. SetUp picks the way by giving the catalogue a second hard
// link or not; the change itself is asked for in the same words both times.
class FileCommitTest : public TempFolderTest, public ::testing::WithParamInterface<Way> {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        // Only now is the test's own folder known.
        m_catalogue = m_dir / "disks.bup";
        m_work = m_dir / "work";
        std::filesystem::create_directories(m_work);
        WriteFile(m_catalogue, kWorkedExample);
        ::chmod(m_catalogue.c_str(), 0640);
        // With two names on one inode, a rename would leave "second name.bup" showing the old
        // content, so the change has to go in place.
        if (GetParam() == Way::InPlace)
            std::filesystem::create_hard_link(m_catalogue, m_dir / "second name.bup");
        // Taken last, when the work folder and any second name exist, so a later difference can
        // only come from the change under test.
        m_namesBefore = NamesIn(m_dir);
        m_inodeBefore = InodeOf(m_catalogue);
    }

    // readsOldContent must be set for DropHoliday, which uses its reader without testing it for
    // null.
    FileChange change() const
    {
        FileChange change;
        change.target = m_catalogue;
        change.mustExist = true;
        change.readsOldContent = true;
        change.settings.workFolder = m_work;
        return change;
    }

    std::filesystem::path m_catalogue;
    std::filesystem::path m_work;
    std::vector<std::string> m_namesBefore;
    ino_t m_inodeBefore = 0;
};

TEST_P(FileCommitTest, RebuildsTheContentFromTheOldOne)
{
    // Has to be noted while the content is being made: a finished change leaves the work folder
    // empty, as checked further down.
    std::vector<std::string> workDuringChange;
    Expected<bool> changed = CommitFileChange(change(), [&](LineReader* oldContent, LineWriter& out) {
        workDuringChange = NamesIn(m_work);
        return DropHoliday(oldContent, out);
    });
    ASSERT_TRUE(changed) << changed.error().message;
    EXPECT_TRUE(*changed);
    EXPECT_EQ(ReadFile(m_catalogue), kWithoutHoliday);
    // A renamed file is a new one, so it has 0640 only if the commit carries the old mode over.
    EXPECT_EQ(std::filesystem::status(m_catalogue).permissions(), std::filesystem::perms(0640));
    EXPECT_EQ(NamesIn(m_dir), m_namesBefore);  // nothing left beside it
    EXPECT_TRUE(NamesIn(m_work).empty());

    if (GetParam() == Way::Renamed) {
        // The new file is complete while the old one still exists, so the two cannot share an
        // inode number.
        EXPECT_NE(InodeOf(m_catalogue), m_inodeBefore);
        EXPECT_TRUE(workDuringChange.empty());
        return;
    }
    // In place: the same file, seen under both names, and meanwhile a
    // complete backup copy named by the time of day with its record.
    EXPECT_EQ(InodeOf(m_catalogue), m_inodeBefore);
    EXPECT_EQ(ReadFile(m_dir / "second name.bup"), kWithoutHoliday);
    // An ASSERT, since both elements are indexed next. The copy is expected first because its name
    // is the beginning of its record's name and so sorts before it.
    ASSERT_EQ(workDuringChange.size(), 2u);
    const std::string copy = workDuringChange[0];
    EXPECT_TRUE(IsBackupName(copy)) << copy;
    EXPECT_EQ(workDuringChange[1], copy + ".catalogue");
}

TEST_P(FileCommitTest, AFailureKeepsTheOldContent)
{
    // 9 + 100 + 6 = 115 bytes, or 117 with CR LF.
    const std::string entry = ":\\filler\\" + std::string(100, 'x') + ".dat/1";
    struct Case {
        const char* what;
        rlim_t sizeLimit;  // 0: none
        bool contentError;
        const char* reason;
    } const cases[] = {
        {"the content cannot be made", 0, true, "Cannot read \"tfile\": Input/output error"},
        {"a write fails part-way", 64 * 1024, false, "File too large"},
    };
    // Both cases use the same catalogue, so the second also relies on the first having left
    // everything as it was.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts as a success holding false. ASSERT_FALSE(changed) below asks whether an error is
        // held, not what the bool is, so it passes only once the commit has failed.
        Expected<bool> changed = false;
        {
            // Optional, so that a case can run without a limit; the inner scope destroys it before
            // the results are checked.
            std::optional<testing::FileSizeLimit> limit;
            if (c.sizeLimit)
                limit.emplace(c.sizeLimit);
            changed = CommitFileChange(change(), [&](LineReader*, LineWriter& out) -> MaybeError {
                // One line goes out before the error, so there is half-made content that must not
                // reach the catalogue.
                out.writeLine("/vdx11/");
                if (c.contentError)
                    return Error{"Cannot read \"tfile\": Input/output error"};
                // Stops after 2241 lines of 117 bytes, 262197 in all, about four times the limit
                // of 65536.
                for (size_t written = 0; written < 256 * 1024; written += entry.size() + 2)
                    out.writeLine(entry);
                // Reports success even when writes have failed, so the error has to come from the
                // commit's own check of its writer.
                return std::nullopt;
            });
        }
        ASSERT_FALSE(changed);
        const std::string& message = changed.error().message;
        EXPECT_NE(message.find(c.reason), std::string::npos) << message;
        EXPECT_TRUE(Mentions(changed.error(), m_catalogue)) << message;
        // A rename that never happened leaves the catalogue untouched; in place, writing may have
        // begun, so the old content is put back from the backup copy.
        EXPECT_NE(message.find(GetParam() == Way::Renamed ? "was not changed" : "restored unchanged"),
                  std::string::npos)
            << message;
        EXPECT_EQ(ReadFile(m_catalogue), kWorkedExample);
        EXPECT_EQ(InodeOf(m_catalogue), m_inodeBefore);
        EXPECT_EQ(NamesIn(m_dir), m_namesBefore);
        EXPECT_TRUE(NamesIn(m_work).empty());
    }
}

TEST_P(FileCommitTest, DecliningLeavesTheFileAsItIs)
{
    bool written = false;
    // The third argument is asked first, with a reader on the old content. Its false means the
    // content maker is never called, and the result is a success holding false rather than an
    // error.
    Expected<bool> changed = CommitFileChange(
        change(),
        [&](LineReader*, LineWriter&) -> MaybeError {
            written = true;
            return std::nullopt;
        },
        [](LineReader& oldContent) -> Expected<bool> {
            std::string_view line;
            EXPECT_TRUE(oldContent.next(line));
            EXPECT_EQ(line, "/vdx11/");
            return false;
        });
    ASSERT_TRUE(changed) << changed.error().message;
    EXPECT_FALSE(*changed);
    EXPECT_FALSE(written);
    EXPECT_EQ(ReadFile(m_catalogue), kWorkedExample);
    EXPECT_EQ(InodeOf(m_catalogue), m_inodeBefore);
    EXPECT_EQ(NamesIn(m_dir), m_namesBefore);
}

// The last argument names the runs, so a failure reads ".../Renamed" or ".../InPlace" instead of a
// bare index.
INSTANTIATE_TEST_SUITE_P(Ways, FileCommitTest, ::testing::Values(Way::Renamed, Way::InPlace),
                         [](const ::testing::TestParamInfo<Way>& info) {
                             return info.param == Way::Renamed ? "Renamed" : "InPlace";
                         });

class FileCommitPlacesTest : public TempFolderTest {};

// When the catalogue cannot be written back, the backup copy is the only
// whole old content: it stays, with its record, and the message names it.
TEST_F(FileCommitPlacesTest, AFailedRestoreKeepsTheBackupCopyAndSaysWhere)
{
    const std::filesystem::path catalogue = m_dir / "disks.bup";
    WriteFile(catalogue, kWorkedExample);
    // The second name forces the rewrite in place, the way that makes a backup copy.
    std::filesystem::create_hard_link(catalogue, m_dir / "second name.bup");
    FileChange change;
    change.target = catalogue;
    change.mustExist = true;
    change.settings.workFolder = m_dir / "work";
    std::filesystem::create_directories(change.settings.workFolder);
    Expected<bool> changed = false;
    {
        // No bound yet, because the backup copy must first be written whole; the content maker
        // lowers the limit after that.
        testing::FileSizeLimit limit(RLIM_INFINITY);
        changed = CommitFileChange(change, [](LineReader*, LineWriter& out) -> MaybeError {
            // From now on no write gets through, the restore's neither.
            rlimit tiny{};
            ::getrlimit(RLIMIT_FSIZE, &tiny);
            // Only the soft limit drops. The hard one keeps the value just read, since an
            // unprivileged process could not raise it again.
            tiny.rlim_cur = 16;
            ::setrlimit(RLIMIT_FSIZE, &tiny);
            // 35 bytes and CR LF make 37, past the limit of 16.
            out.writeLine("/vdx11/ and more than sixteen bytes");
            return std::nullopt;
        });
    }
    ASSERT_FALSE(changed);
    SCOPED_TRACE(changed.error().message);
    const std::vector<LeftoverBackup> kept = FindLeftoverBackups(change.settings.workFolder);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(ReadFile(kept[0].copy), kWorkedExample);
    EXPECT_EQ(kept[0].original, std::filesystem::absolute(catalogue));
    EXPECT_TRUE(Mentions(changed.error(), catalogue)) << changed.error().message;
    EXPECT_TRUE(Mentions(changed.error(), kept[0].copy)) << changed.error().message;
}

TEST_F(FileCommitPlacesTest, TemporariesOfAKilledChangeAreClearedAway)
{
    const std::filesystem::path catalogue = m_dir / "disks.bup";
    WriteFile(catalogue, kWorkedExample);
    WriteFile(m_dir / ".disks.bup.vdx-AbC123", "a killed change's");
    WriteFile(m_dir / ".disks.bup.vdx-AbC1234", "someone's own");
    WriteFile(m_dir / ".other.bup.vdx-AbC123", "another file's");
    WriteFile(m_dir / "disks.bup.part", "someone's own");
    // Has the same form of name as the killed change's file and differs only in being held, so it
    // must stay alive until the last check.
    Expected<WorkFile> running = WorkFile::Create(m_dir, ".disks.bup.vdx-");
    ASSERT_TRUE(running);

    // ReplaceFile returns an error or nothing, so ASSERT_FALSE means it succeeded. The clearing
    // happens as part of this ordinary change: six characters after the dash match, the seven of
    // "AbC1234" do not.
    ASSERT_FALSE(ReplaceFile(catalogue, [](LineWriter& out) -> MaybeError {
        out.writeLine("x");
        return std::nullopt;
    }));
    EXPECT_EQ(ReadFile(catalogue), "x\r\n");
    EXPECT_FALSE(std::filesystem::exists(m_dir / ".disks.bup.vdx-AbC123"));
    for (const char* kept : {".disks.bup.vdx-AbC1234", ".other.bup.vdx-AbC123", "disks.bup.part"})
        EXPECT_TRUE(std::filesystem::exists(m_dir / kept)) << kept;
    EXPECT_TRUE(std::filesystem::exists(running->path()));  // held by a change under way
}

TEST_F(FileCommitPlacesTest, ANewFileGetsTheUsualModeAndAFailureLeavesNothing)
{
    // Fixes the mask so that the expected mode does not depend on who runs the test: 0666 without
    // 022 is 0644.
    const mode_t savedMask = ::umask(022);
    ASSERT_FALSE(ReplaceFile(m_dir / "new.bup", [](LineWriter& out) -> MaybeError {
        out.writeLine("x");
        return std::nullopt;
    }));
    EXPECT_EQ(std::filesystem::status(m_dir / "new.bup").permissions(), std::filesystem::perms(0644));

    MaybeError error = ReplaceFile(m_dir / "never.bup", [](LineWriter& out) -> MaybeError {
        out.writeLine("half of it");
        return Error{"Cannot read \"old.bup\": Input/output error"};
    });
    ::umask(savedMask);
    ASSERT_TRUE(error);
    // There was no old file here, hence "not created" where a failed change of an existing one
    // says "was not changed".
    EXPECT_NE(error->message.find("\"" + (m_dir / "never.bup").string() + "\" was not created"),
              std::string::npos)
        << error->message;
    EXPECT_EQ(NamesIn(m_dir), std::vector<std::string>{"new.bup"});
}

TEST_F(FileCommitPlacesTest, ADanglingLinkGetsItsFileMade)
{
    std::filesystem::create_directories(m_dir / "real");
    // A relative target counts from the link's own folder, not from the working directory.
    std::filesystem::create_symlink("real/disks.bup", m_dir / "link.bup");
    ASSERT_FALSE(CreateEmptyCatalogue(m_dir / "link.bup"));
    // A rename onto the link's own path would have replaced the link with a plain file.
    EXPECT_TRUE(std::filesystem::is_symlink(m_dir / "link.bup"));
    EXPECT_EQ(ReadFile(m_dir / "real" / "disks.bup"), kEmptyCatalogue);
}

// Copies a killed in-place rewrite left are listed with their catalogue;
// what never holds the only copy of anything is cleared away; a copy a
// change under way holds is no leftover.
TEST_F(FileCommitPlacesTest, LeftoverBackupsAreTheWholeCopiesNoChangeHolds)
{
    const std::filesystem::path work = m_dir / "work";
    std::filesystem::create_directories(work);
    WriteFile(work / "45296.39", kWorkedExample);
    WriteFile(work / "45296.39.catalogue", "/home/u/disks.bup\n");
    WriteFile(work / "100_2", kEmptyCatalogue);  // its record was lost
    WriteFile(work / "7.catalogue", "/home/u/finished.bup\n");  // its change finished
    WriteFile(work / "tfile.AbC123", ":\\a.txt/1\r\n");  // a scan's scratch file
    WriteFile(work / "3600.XyZ789.part", "/vdx11/\r\n");  // a copy not yet complete
    WriteFile(work / "record.XyZ789.part", "/home/u/x.bup\n");
    WriteFile(work / "notes.txt", "mine");
    // A folder whose name would suit a backup copy is neither listed nor removed.
    std::filesystem::create_directory(work / "12345");
    // Takes the steps of a copy under way: made as ".part", then renamed while still held. "555"
    // is a valid backup name, so only the hold keeps it off the list.
    Expected<WorkFile> running = WorkFile::Create(work, "555.", ".part");
    ASSERT_TRUE(running);
    ASSERT_FALSE(running->renameTo(work / "555"));

    const std::vector<LeftoverBackup> found = FindLeftoverBackups(work);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].copy, work / "100_2");
    // Without its record the copy is still listed, but with no catalogue to name.
    EXPECT_TRUE(found[0].original.empty());
    EXPECT_EQ(found[1].copy, work / "45296.39");
    EXPECT_EQ(found[1].original, "/home/u/disks.bup");
    // Four of the ten entries are gone: the record without a copy, the scratch file and the two
    // ".part" files.
    EXPECT_EQ(
        NamesIn(work),
        (std::vector<std::string>{"100_2", "12345", "45296.39", "45296.39.catalogue", "555", "notes.txt"}));
    EXPECT_TRUE(FindLeftoverBackups(m_dir / "missing").empty());
}

TEST(BackupName, IsATimeOfDayWithPerhapsACount)
{
    // The number is seconds since midnight: 45296.39 is 12:34:56.39. Either a point or a comma may
    // stand before the fraction, and a count may follow "_". A sign or an exponent is refused
    // though a number parser would take it, and so is a copy's ".catalogue" record.
    struct Case {
        const char* name;
        bool backup;
    } const cases[] = {
        {"45296.39", true},   {"45296,39", true},
        {"45296", true},      {"0.5", true},
        {".5", true},         {"45296.39_2", true},
        {"45296_12", true},   {"tfile", false},
        {"tfile_2", false},   {"", false},
        {".", false},         {"45296.", false},
        {"45296.39_", false}, {"45296.39.1", false},
        {"1e5", false},       {"-3", false},
        {"disks.bup", false}, {"list.htm.part", false},
        {"12 ", false},       {"45296.39.catalogue", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsBackupName(c.name), c.backup) << c.name;
}

}  // namespace
}  // namespace vdx
