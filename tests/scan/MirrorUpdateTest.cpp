// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "scan/MirrorUpdate.h"

#include "catalogue/MirrorRecords.h"
#include "catalogue/MirrorRemoval.h"
#include "scan/ScanTrees.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

namespace vdx {
namespace {

using testing::MakeFile;
using testing::MakeScannerExample;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

// Three mirrors and a line after the end line; the middle one was scanned
// from the scanner's example before a.txt kept its size, docs\b.txt grew
// from 7 bytes and gone.txt went; docs\old\c.txt is new.
const std::string kFirst = "<First>\r\n:\\x.txt/1\r\n";
const std::string kLast = "<Last>\r\n:\\y.txt/2\r\n</end of file/>\r\n<Hidden>\r\n";
// Put together from the parts around the middle section, so a test can build its expected bytes
// from the same parts and replace only that section. It must follow them, since it copies their
// contents when it is initialized.
const std::string kThreeMirrors =
    "/vdx11/\r\n" + kFirst + "<Middle>\r\n:\\a.txt/3\r\n:\\docs\\b.txt/7\r\n:\\gone.txt/4\r\n" + kLast;

// Writes one line per change: a sign, the path, the old size and the new size. A missing size
// leaves its place empty, so an added file has two blanks before its size and a removed one has a
// blank at the end. The sign ~ stands for both Resized and Retimed; tests that must tell them
// apart look at the kind.
std::string Describe(const PreparedUpdate& update)
{
    std::string text;
    for (size_t i = 0; i < update.changeCount(); ++i) {
        const EntryChange change = update.change(i);
        text += change.kind == ChangeKind::Added ? "+ " : change.kind == ChangeKind::Removed ? "- " : "~ ";
        text.append(change.path)
            .append(" ")
            .append(change.oldSize)
            .append(" ")
            .append(change.newSize)
            .append("\n");
    }
    return text;
}

// Prepares updates against a catalogue of three mirrors, where only the section named in the
// request may change.
class MirrorUpdateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(m_work);
        MakeScannerExample(m_drive);
        WriteBytes(m_catalogue, kThreeMirrors);
        // Gives the middle mirror a note, which an update must keep, and an old scan time, which
        // it must replace. This also creates the records' file, so the catalogue has to be written
        // first.
        ASSERT_FALSE(ChangeMirrorRecords(m_catalogue, [](MirrorRecords& records) {
            records["Middle"].note = QStringLiteral("blue box");
            records["Middle"].scanStarted = QStringLiteral("2020-01-01T00:00:00Z");
        }));
    }

    // Leaves the file pattern at its default, which ends up in the record as *.*. Tests change the
    // returned copy for other folders, patterns or callbacks.
    UpdateRequest Request(const std::string& name = "Middle") const
    {
        UpdateRequest request;
        request.catalogue = m_catalogue;
        request.mirrorName = name;
        request.root = m_drive;
        request.workFolder = m_work;
        return request;
    }

    bool WorkFolderEmpty() const { return std::filesystem::is_empty(m_work); }

    // Declared first because the paths below are built from it.
    TempDir m_dir;
    std::filesystem::path m_drive = m_dir / "E";
    std::filesystem::path m_work = m_dir / "app";
    std::filesystem::path m_catalogue = m_dir / "disks.bup";
};

TEST_F(MirrorUpdateTest, ReplacesTheMiddleSectionInPlace)
{
    // Preparing walks the folder and compares it with the section; only commit writes. a.txt has 3
    // bytes on both sides and so is not a change.
    Expected<PreparedUpdate> update = PrepareMirrorUpdate(Request());
    ASSERT_TRUE(update) << update.error().message;
    ASSERT_FALSE(update->cancelled());
    // Added and changed files come first, in the order of the walk, and removed ones follow in the
    // order of the section.
    EXPECT_EQ(Describe(*update),
              "+ :\\docs\\old\\c.txt  5\n"
              "~ :\\docs\\b.txt 7 10\n"
              "- :\\gone.txt 4 \n");
    EXPECT_EQ(update->counts().added, 1u);
    EXPECT_EQ(update->counts().removed, 1u);
    EXPECT_EQ(update->counts().resized, 1u);
    EXPECT_EQ(ReadBytes(m_catalogue), kThreeMirrors) << "nothing is written before the commit";

    Expected<UpdateOutcome> outcome = update->commit();
    ASSERT_TRUE(outcome) << outcome.error().message;
    EXPECT_FALSE(outcome->recordProblem);
    // The walk's lines in the walk's order; every other byte as it was.
    EXPECT_EQ(ReadBytes(m_catalogue),
              "/vdx11/\r\n" + kFirst +
                  "<Middle>\r\n:\\docs\\old\\c.txt/5\r\n:\\docs\\b.txt/10\r\n:\\a.txt/3\r\n" + kLast);
    EXPECT_TRUE(WorkFolderEmpty());

    const LoadedRecords loaded = LoadMirrorRecords(m_catalogue);
    ASSERT_EQ(loaded.records.count("Middle"), 1u);
    const MirrorRecord& record = loaded.records.at("Middle");
    EXPECT_EQ(record.note, QStringLiteral("blue box"));
    EXPECT_EQ(record.filesRecorded, 3);
    EXPECT_EQ(record.filePattern, QStringLiteral("*.*"));
    EXPECT_EQ(record.scannedFolder, QString::fromStdString(m_drive.string()));
    // Only the difference is checked, because the new time depends on when the test runs.
    EXPECT_NE(record.scanStarted, QStringLiteral("2020-01-01T00:00:00Z"));
}

TEST_F(MirrorUpdateTest, NamesakesAreMatchedInTheSectionsOrder)
{
    // "a☃" and "a★" are both stored as "a?": the walk's first namesake
    // meets the section's first, its second the second; the third is gone.
    const std::filesystem::path drive = m_dir / "F";
    MakeFile(drive / "a☃", 1);
    MakeFile(drive / "a★", 3);
    MakeFile(drive / "b.txt", 4);
    WriteBytes(m_catalogue,
               "/vdx11/\r\n<Twins>\r\n:\\a?/1\r\n:\\b.txt/4\r\n:\\a?/2\r\n:\\a?/5\r\n</end of file/>\r\n");
    UpdateRequest request = Request("Twins");
    request.root = drive;
    Expected<PreparedUpdate> update = PrepareMirrorUpdate(request);
    ASSERT_TRUE(update) << update.error().message;
    // The walk gives a? with 1, a? with 3 and b.txt with 4. The first pair is 1 and 1, no change;
    // the second is 2 and 3, a new size; the entry with 5 finds no partner and counts as removed.
    EXPECT_EQ(Describe(*update), "~ :\\a? 2 3\n- :\\a? 5 \n");
}

TEST_F(MirrorUpdateTest, AnUnchangedFolderGivesNoChangesAndTheSameBytes)
{
    const std::string scanned = "/vdx11/\r\n<Only>\r\n:\\docs\\old\\c.txt/5\r\n:\\docs\\b.txt/10\r\n:\\a.txt/"
                                "3\r\n</end of file/>\r\n";
    WriteBytes(m_catalogue, scanned);
    Expected<PreparedUpdate> update = PrepareMirrorUpdate(Request("Only"));
    ASSERT_TRUE(update) << update.error().message;
    EXPECT_EQ(update->changeCount(), 0u);
    // Committing an update without changes is allowed and succeeds.
    ASSERT_TRUE(update->commit());
    EXPECT_EQ(ReadBytes(m_catalogue), scanned);
}

TEST_F(MirrorUpdateTest, TheRecordsFileTypesAreTheOnesWalked)
{
    // a.txt and docs\b.txt are still in the folder, but the pattern leaves them out of the walk,
    // so their entries count as removed just like gone.txt, which does not exist.
    MakeFile(m_drive / "song.mp3", 8);
    UpdateRequest request = Request();
    request.filePattern = QStringLiteral("*.mp3");
    Expected<PreparedUpdate> update = PrepareMirrorUpdate(request);
    ASSERT_TRUE(update) << update.error().message;
    EXPECT_EQ(Describe(*update),
              "+ :\\song.mp3  8\n"
              "- :\\a.txt 3 \n"
              "- :\\docs\\b.txt 7 \n"
              "- :\\gone.txt 4 \n");
}

TEST_F(MirrorUpdateTest, ANameThatOccursTwiceUpdatesItsFirstSection)
{
    // Its entry second.txt is not in the folder. If the second section were compared as well, it
    // would count as removed, but the count below stays at 0.
    const std::string second = "<Middle>\r\n:\\second.txt/9\r\n";
    WriteBytes(m_catalogue, "/vdx11/\r\n<Middle>\r\n:\\a.txt/3\r\n" + second + "</end of file/>\r\n");
    Expected<PreparedUpdate> update = PrepareMirrorUpdate(Request());
    ASSERT_TRUE(update) << update.error().message;
    // The first section already has a.txt at its right size, so only c.txt and b.txt are new.
    EXPECT_EQ(update->counts().added, 2u);
    EXPECT_EQ(update->counts().removed, 0u);
    ASSERT_TRUE(update->commit());
    EXPECT_EQ(ReadBytes(m_catalogue),
              "/vdx11/\r\n<Middle>\r\n:\\docs\\old\\c.txt/5\r\n:\\docs\\b.txt/10\r\n"
              ":\\a.txt/3\r\n" +
                  second + "</end of file/>\r\n");
}

// Cancelled during the walk, or walked and then discarded: the catalogue,
// its companion file and the work folder are as before.
TEST_F(MirrorUpdateTest, CancelAndDiscardChangeNothing)
{
    // The file exists because SetUp has stored a record.
    const std::string companion = ReadBytes(CompanionPath(m_catalogue));
    for (bool cancel : {true, false}) {
        UpdateRequest request = Request();
        request.progress = [](const ScanCounts&, std::string_view) {};
        // The flag is captured by value: the first round cancels at the first ask, the second
        // never does and walks to the end.
        request.cancelled = [cancel] { return cancel; };
        Expected<PreparedUpdate> update = PrepareMirrorUpdate(request);
        ASSERT_TRUE(update) << update.error().message;
        EXPECT_EQ(update->cancelled(), cancel);
        // A cancelled update has nothing to write, so commit returns an error. A complete one is
        // dropped by discard, which must also clear the work folder.
        if (cancel)
            EXPECT_FALSE(update->commit()) << "nothing to commit";
        else
            update->discard();
        EXPECT_EQ(ReadBytes(m_catalogue), kThreeMirrors) << cancel;
        EXPECT_EQ(ReadBytes(CompanionPath(m_catalogue)), companion) << cancel;
        EXPECT_TRUE(WorkFolderEmpty()) << cancel;
    }
}

TEST_F(MirrorUpdateTest, ACatalogueChangedSincePreparedIsNotOverwritten)
{
    Expected<PreparedUpdate> update = PrepareMirrorUpdate(Request());
    ASSERT_TRUE(update) << update.error().message;
    // Changes the catalogue between preparing and committing. The removed section stands before
    // the middle one, so the middle section's own lines are the same but now lie at another place
    // in the file.
    ASSERT_FALSE(RemoveMirror(m_catalogue, "First"));
    const std::string changed = ReadBytes(m_catalogue);

    Expected<UpdateOutcome> outcome = update->commit();
    ASSERT_FALSE(outcome);
    EXPECT_NE(outcome.error().message.find("changed after"), std::string::npos) << outcome.error().message;
    EXPECT_NE(outcome.error().message.find(m_catalogue.string()), std::string::npos);
    EXPECT_EQ(ReadBytes(m_catalogue), changed);
    // The refused commit still clears the work folder.
    EXPECT_TRUE(WorkFolderEmpty());
}

// Nobody is not in the catalogue at all, Hidden stands after the end line, and middle differs from
// Middle only in case, so names are compared exactly.
TEST_F(MirrorUpdateTest, AMirrorTheListLacksIsRefusedBeforeAnyWalk)
{
    // Only names before the end line are listed.
    for (const char* name : {"Nobody", "Hidden", "middle"}) {
        Expected<PreparedUpdate> update = PrepareMirrorUpdate(Request(name));
        ASSERT_FALSE(update) << name;
        EXPECT_EQ(update.error().kind, Error::Kind::NotFound);
        EXPECT_NE(update.error().message.find(m_catalogue.string()), std::string::npos);
    }
    EXPECT_EQ(ReadBytes(m_catalogue), kThreeMirrors);
    EXPECT_TRUE(WorkFolderEmpty());
}

// Once the store holds the section's times, a file rewritten at its old
// size is told by its time (to the nanosecond); every change carries the
// times its sides have.
TEST_F(MirrorUpdateTest, AFileOfTheSameSizeWithAnotherTimeIsChanged)
{
    using testing::SetModificationTime;
    using testing::SomeTimeAfter;
    MakeFile(m_drive / "docs" / "gone.txt", 4);
    testing::SetEveryModificationTime(m_drive, testing::kSomeTime);
    // Without the old times only sizes tell: docs\b.txt grew, the rest are new.
    Expected<PreparedUpdate> first = PrepareMirrorUpdate(Request());
    ASSERT_TRUE(first) << first.error().message;
    // a.txt keeps its size and the section has no time for it yet, so it cannot count as retimed.
    // The commit below stores the times that the next comparison needs.
    EXPECT_EQ(first->counts().retimed, 0u);
    ASSERT_TRUE(first->commit());

    // Changes the time but not the size, so the time alone has to give the change away.
    SetModificationTime(m_drive / "a.txt", SomeTimeAfter(60));
    // A difference of a single nanosecond, which would be lost if times were cut to whole seconds
    // or microseconds.
    SetModificationTime(m_drive / "docs" / "old" / "c.txt", SomeTimeAfter(0, 1));
    // Writing the file gives it the current time, so the chosen time must be set afterwards. The
    // size goes from 10 to 11 and the time changes too; such a file counts as Resized, not as
    // Retimed.
    MakeFile(m_drive / "docs" / "b.txt", 11);
    SetModificationTime(m_drive / "docs" / "b.txt", SomeTimeAfter(120));
    std::filesystem::remove(m_drive / "docs" / "gone.txt");
    MakeFile(m_drive / "new.txt", 2);
    SetModificationTime(m_drive / "new.txt", SomeTimeAfter(180));
    Expected<PreparedUpdate> update = PrepareMirrorUpdate(Request());
    ASSERT_TRUE(update) << update.error().message;
    EXPECT_EQ(Describe(*update),
              "~ :\\docs\\old\\c.txt 5 5\n"
              "~ :\\docs\\b.txt 10 11\n"
              "~ :\\a.txt 3 3\n"
              "+ :\\new.txt  2\n"
              "- :\\docs\\gone.txt 4 \n");
    // What each change should be, in the same order as the lines above. An added file has no old
    // time and a removed one no new time, so that side holds kNoTime.
    struct Want {
        ChangeKind kind;
        int64_t oldTime;
        int64_t newTime;
    } const expected[] = {
        {ChangeKind::Retimed, testing::kSomeTime, SomeTimeAfter(0, 1)},
        {ChangeKind::Resized, testing::kSomeTime, SomeTimeAfter(120)},
        {ChangeKind::Retimed, testing::kSomeTime, SomeTimeAfter(60)},
        {ChangeKind::Added, kNoTime, SomeTimeAfter(180)},
        {ChangeKind::Removed, testing::kSomeTime, kNoTime},
    };
    // Stops the test if the counts differ, as the loop would otherwise read past the end of the
    // expected list.
    ASSERT_EQ(update->changeCount(), std::size(expected));
    for (size_t i = 0; i < update->changeCount(); ++i) {
        const EntryChange change = update->change(i);
        EXPECT_EQ(change.kind, expected[i].kind) << change.path;
        EXPECT_EQ(change.oldTime, expected[i].oldTime) << change.path;
        EXPECT_EQ(change.newTime, expected[i].newTime) << change.path;
    }
    // Change 2 is a.txt, the third in the list. Its line has the form that Describe writes,
    // without the line break.
    EXPECT_EQ(ChangeLine(update->change(2)), "~ :\\a.txt 3 3");
    EXPECT_EQ(update->counts().resized, 1u);
    // c.txt and a.txt; b.txt is counted under resized alone.
    EXPECT_EQ(update->counts().retimed, 2u);
    ASSERT_TRUE(update->commit());

    // The times of the walk are the section's now: nothing more to tell.
    Expected<PreparedUpdate> again = PrepareMirrorUpdate(Request());
    ASSERT_TRUE(again) << again.error().message;
    EXPECT_EQ(again->changeCount(), 0u);
}

// A section whose lines another program changed has no times that fit
// it: its files are compared by size alone.
TEST_F(MirrorUpdateTest, TimesThatNoLongerFitTheSectionAreNotCompared)
{
    testing::SetEveryModificationTime(m_drive, testing::kSomeTime);
    // The update is a temporary that lives until the end of this statement, long enough for the
    // commit, which stores a time for each file of the section.
    ASSERT_TRUE(PrepareMirrorUpdate(Request())->commit());
    std::string bytes = ReadBytes(m_catalogue);
    // The commit has just written the line for a.txt, so find succeeds; without that line, insert
    // would throw.
    bytes.insert(bytes.find(":\\a.txt/3"), ":\\typed by hand.txt/1\r\n");
    WriteBytes(m_catalogue, bytes);
    // a.txt is now one minute newer at the same size. With times that fit the section it would be
    // reported as retimed, but the line added by hand rules out the times of the whole section,
    // not just its own.
    testing::SetModificationTime(m_drive / "a.txt", testing::SomeTimeAfter(60));
    Expected<PreparedUpdate> update = PrepareMirrorUpdate(Request());
    ASSERT_TRUE(update) << update.error().message;
    EXPECT_EQ(Describe(*update), "- :\\typed by hand.txt 1 \n");
    EXPECT_EQ(update->change(0).oldTime, kNoTime);
}

TEST_F(MirrorUpdateTest, AFolderThatCannotBeListedChangesNothing)
{
    UpdateRequest request = Request();
    // This folder is never created, so the walk fails at its root. The failure must not pass for
    // an empty folder, which would turn every entry into a removed one.
    request.root = m_dir / "unplugged";
    Expected<PreparedUpdate> update = PrepareMirrorUpdate(request);
    ASSERT_FALSE(update);
    EXPECT_NE(update.error().message.find("unplugged"), std::string::npos) << update.error().message;
    EXPECT_EQ(ReadBytes(m_catalogue), kThreeMirrors);
    EXPECT_TRUE(WorkFolderEmpty());
}

}  // namespace
}  // namespace vdx
