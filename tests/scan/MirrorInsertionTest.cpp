// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "scan/MirrorInsertion.h"

#include "catalogue/FileSizeLimit.h"
#include "catalogue/MirrorRecords.h"
#include "platform/DriveList.h"
#include "scan/ScanTrees.h"
#include "support/StoreFiles.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

namespace vdx {
namespace {

using testing::MakeScannerExample;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteLines;

// Scans a small example tree into a catalogue file and checks the catalogue byte for byte,
// together with the mirror records kept for it. Tests that need the walk and the insertion go
// through ScanIntoCatalogue, usually by way of the fixture's Scan; InsertFrom leaves out the walk
// and hands InsertMirror a prepared scratch file. Failure tests break one thing first, such as the
// folder, the catalogue or the store, and then expect the old bytes back. FilesIn lists the work
// folder, where an empty result shows that no temporary file stayed behind.
std::vector<std::filesystem::path> FilesIn(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        files.push_back(entry.path());
    return files;
}

// GoogleTest builds a new fixture for each test, so a test may redirect m_work or delete m_drive
// without affecting the next one.
class MirrorInsertionTest : public ::testing::Test {
protected:
    // The catalogue starts with just its magic line and end line, so whatever else a test finds in
    // it came from its own scans. The work folder must exist even if nothing is written to it,
    // because FilesIn throws on a missing folder.
    void SetUp() override
    {
        std::filesystem::create_directories(m_work);
        MakeScannerExample(m_drive);
        WriteLines(m_catalogue, {"/vdx11/", "</end of file/>"});
    }

    // The request is filled by position, so the values must follow the field order of ScanRequest.
    // The paths are read at the call, which lets a test change them beforehand. failedStep is
    // handed on and tells a failed walk from a failed insertion.
    Expected<ScanResult> Scan(const std::string& name, const char* patterns = "*.*",
                              ScanStep* failedStep = nullptr)
    {
        return ScanIntoCatalogue({m_catalogue, m_drive, name, FilePattern(patterns), m_work, {}}, failedStep);
    }

    // Returns an empty MaybeError on success, hence the ASSERT_FALSE around successful calls. If
    // the scratch file cannot be opened, that error comes back before InsertMirror is reached.
    MaybeError InsertFrom(const std::filesystem::path& scratch, const char* name)
    {
        LineReader lines;
        if (MaybeError error = lines.open(scratch))
            return error;
        ChangeSettings settings;
        settings.workFolder = m_work;
        return InsertMirror(m_catalogue, lines, name, settings);
    }

    // Must stay the first member: the paths below are initialized from it, and members are
    // initialized in the order of their declaration.
    TempDir m_dir;
    std::filesystem::path m_drive = m_dir / "E";
    std::filesystem::path m_work = m_dir / "app";
    std::filesystem::path m_catalogue = m_dir / "disks.bup";
};

// Entries stand in the order of the walk, deepest folder first: docs\old, then docs, then the
// root. Each line is the path, a slash and the size in bytes.
TEST_F(MirrorInsertionTest, ANewCatalogueGetsMagicHeaderEntriesEnd)
{
    Expected<ScanResult> counts = Scan("Docs");
    ASSERT_TRUE(counts) << counts.error().message;
    EXPECT_EQ(counts->recorded, 3u);
    EXPECT_EQ(ReadBytes(m_catalogue),
              "/vdx11/\r\n<Docs>\r\n:\\docs\\old\\c.txt/5\r\n:\\docs\\b.txt/10\r\n"
              ":\\a.txt/3\r\n</end of file/>\r\n");
    EXPECT_TRUE(FilesIn(m_work).empty());  // neither scratch file nor backup copy stays
}

TEST_F(MirrorInsertionTest, ALaterScanStandsFirst)
{
    // Each scan goes in directly after the magic line and pushes the earlier ones down, so Zeta,
    // Alpha, Mid end up as Mid, Alpha, Zeta. The names are chosen so that neither sorting nor
    // appending would give this order.
    ASSERT_TRUE(Scan("Zeta"));
    ASSERT_TRUE(Scan("Alpha", "*.mp3"));  // nothing matches: a header without entries
    ASSERT_TRUE(Scan("Mid", "c.*"));
    EXPECT_EQ(ReadBytes(m_catalogue),
              "/vdx11/\r\n<Mid>\r\n:\\docs\\old\\c.txt/5\r\n<Alpha>\r\n<Zeta>\r\n"
              ":\\docs\\old\\c.txt/5\r\n:\\docs\\b.txt/10\r\n:\\a.txt/3\r\n"
              "</end of file/>\r\n");
}

TEST_F(MirrorInsertionTest, AFailedWalkLeavesTheCatalogueUntouched)
{
    WriteLines(m_catalogue, {"/vdx11/", "<Old>", ":\\x/1", "</end of file/>"});
    const std::string before = ReadBytes(m_catalogue);
    std::filesystem::remove_all(m_drive);
    // Starts with the other step, so the check for Walk passes only if the scan really sets it.
    ScanStep failedStep = ScanStep::Insertion;
    Expected<ScanResult> counts = Scan("New", "*.*", &failedStep);
    ASSERT_FALSE(counts);
    EXPECT_EQ(failedStep, ScanStep::Walk);
    EXPECT_NE(counts.error().message.find(m_drive.string()), std::string::npos) << counts.error().message;
    EXPECT_EQ(ReadBytes(m_catalogue), before);
    EXPECT_FALSE(std::filesystem::exists(CompanionPath(m_catalogue)));
    EXPECT_TRUE(FilesIn(m_work).empty());
}

// Cancelled during the walk, or only once the walk has ended (the cancel
// came with its last progress call): no insertion, and no scratch file stays.
TEST_F(MirrorInsertionTest, ACancelledScanLeavesTheCatalogueUntouched)
{
    WriteLines(m_catalogue, {"/vdx11/", "<Old>", ":\\x/1", "</end of file/>"});
    const std::string before = ReadBytes(m_catalogue);
    for (bool afterTheWalk : {false, true}) {
        // Counted by the two callbacks below. In the first round the first ask already cancels,
        // after one progress call. In the second round asks and calls stay level up to 4 and 4,
        // and the fifth ask, 5 > 4, is the one that cancels.
        int calls = 0;
        int asks = 0;
        ScanRequest request{m_catalogue, m_drive, "New", FilePattern(), m_work, {}};
        request.progress = [&](const ScanCounts&, std::string_view) { ++calls; };
        // The walk asks once after each progress call; a further ask comes after it.
        request.cancelled = [&] { return ++asks > calls || !afterTheWalk; };
        Expected<ScanResult> counts = ScanIntoCatalogue(request);
        // Cancelling is no error: the call succeeds and the result carries a flag, so callers must
        // look at both.
        ASSERT_TRUE(counts) << counts.error().message;
        EXPECT_TRUE(counts->cancelled) << afterTheWalk;
        EXPECT_EQ(calls, afterTheWalk ? 4 : 1);  // four folders
        EXPECT_EQ(ReadBytes(m_catalogue), before) << afterTheWalk;
        EXPECT_TRUE(FilesIn(m_work).empty()) << afterTheWalk;
        EXPECT_FALSE(std::filesystem::exists(CompanionPath(m_catalogue))) << afterTheWalk;
    }
}

TEST_F(MirrorInsertionTest, TheScratchFileInsideTheTreeIsNotRecorded)
{
    // The work folder now lies inside the scanned tree, and the default pattern takes every file.
    // A scratch file that was not left out would show up as an entry under :\app.
    m_work = m_drive / "app";
    std::filesystem::create_directories(m_work);
    ASSERT_TRUE(Scan("Self"));
    EXPECT_EQ(ReadBytes(m_catalogue),
              "/vdx11/\r\n<Self>\r\n:\\docs\\old\\c.txt/5\r\n:\\docs\\b.txt/10\r\n"
              ":\\a.txt/3\r\n</end of file/>\r\n");
    EXPECT_TRUE(FilesIn(m_work).empty());
}

TEST_F(MirrorInsertionTest, InsertionDropsOnlyTheOldMagicLine)
{
    // Line 1 of the old catalogue goes unexamined, whatever it holds.
    WriteLines(m_catalogue, {"/VDX11/", "<Old>", ":\\x/1"});
    const std::filesystem::path scratch = WriteLines(m_dir / "tfile", {":\\new/2"});
    // The name is written as it is, so the > inside it stays and the header reads <a>b>. The old
    // catalogue has no end line, and the insertion does not add one.
    ASSERT_FALSE(InsertFrom(scratch, "a>b"));
    EXPECT_EQ(ReadBytes(m_catalogue), "/vdx11/\r\n<a>b>\r\n:\\new/2\r\n<Old>\r\n:\\x/1\r\n");
}

TEST_F(MirrorInsertionTest, AnInsertionThatBreaksOffRestoresTheCatalogue)
{
    WriteLines(m_catalogue, {"/vdx11/", "<Old>", ":\\x/1", "</end of file/>"});
    const std::string before = ReadBytes(m_catalogue);
    // Builds more than 256 KiB of entries, four times the limit set below, so writing stops
    // partway and not at the first byte. The current length serves as a unique number: the first
    // name is file0.dat, its line takes 24 bytes, and the next is file24.dat.
    std::string lines;
    while (lines.size() < 256 * 1024)
        lines += ":\\folder\\file" + std::to_string(lines.size()) + ".dat/123\r\n";
    const std::filesystem::path scratch = testing::WriteBytes(m_dir / "tfile", lines);

    MaybeError error;
    {
        testing::FileSizeLimit limit(64 * 1024);
        error = InsertFrom(scratch, "New");
    }
    ASSERT_TRUE(error);
    // This is the system's text for a write beyond the file size limit, so it shows that the
    // insertion failed for the intended reason.
    EXPECT_NE(error->message.find("File too large"), std::string::npos) << error->message;
    EXPECT_EQ(ReadBytes(m_catalogue), before);
    EXPECT_TRUE(FilesIn(m_work).empty());
}

TEST_F(MirrorInsertionTest, AFailedInsertionSaysSo)
{
    // The tree is still there, so the walk succeeds and only the insertion finds no catalogue. It
    // must not create one in its place.
    std::filesystem::remove(m_catalogue);
    ScanStep failedStep = ScanStep::Walk;
    Expected<ScanResult> counts = Scan("New", "*.*", &failedStep);
    ASSERT_FALSE(counts);
    EXPECT_EQ(failedStep, ScanStep::Insertion);
    EXPECT_FALSE(std::filesystem::exists(m_catalogue));
    EXPECT_FALSE(std::filesystem::exists(CompanionPath(m_catalogue)));
    EXPECT_TRUE(FilesIn(m_work).empty());
}

TEST_F(MirrorInsertionTest, AMissingScratchFileChangesNothing)
{
    const std::string before = ReadBytes(m_catalogue);
    // The file tfile was never written, so opening it fails and the error has to name it.
    MaybeError error = InsertFrom(m_dir / "tfile", "New");
    ASSERT_TRUE(error);
    EXPECT_NE(error->message.find("tfile"), std::string::npos) << error->message;
    EXPECT_EQ(ReadBytes(m_catalogue), before);
}

// The record says what was scanned, when, from which volume, and what the
// walk found; the volume's facts are whatever the system reports for the
// test folder (label and UUID may be unknown there).
TEST_F(MirrorInsertionTest, AScanWritesTheMirrorsRecord)
{
    // The folder sub must exist for the system to resolve the ".." in the path below. The record
    // is expected to hold the plain path, without the detour.
    std::filesystem::create_directories(m_dir / "sub");
    const std::filesystem::path roundabout = m_dir / "sub" / ".." / "E";
    // One second of slack on both sides allows for times stored in whole seconds: a scan begun at
    // 12:00:05.7 and noted as 12:00:05 would otherwise seem to start too early.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    Expected<ScanResult> result =
        ScanIntoCatalogue({m_catalogue, roundabout, "Caf\xE9", FilePattern(" *.TXT; c.* "), m_work, {}});
    const QDateTime after = QDateTime::currentDateTimeUtc().addSecs(1);
    ASSERT_TRUE(result) << result.error().message;
    // A record that could not be written is reported here and not as a failed scan. The message is
    // read only if the check fails, that is, when there is a problem to read it from.
    EXPECT_FALSE(result->recordProblem) << result->recordProblem->message;

    const LoadedRecords loaded = LoadMirrorRecords(m_catalogue);
    ASSERT_FALSE(loaded.problem) << loaded.problem->message;
    ASSERT_EQ(loaded.records.count("Caf\xE9"), 1u);
    const MirrorRecord& record = loaded.records.at("Caf\xE9");
    const QDateTime started = QDateTime::fromString(record.scanStarted, Qt::ISODate);
    const QDateTime ended = QDateTime::fromString(record.scanEnded, Qt::ISODate);
    EXPECT_TRUE(record.scanStarted.endsWith(QLatin1Char('Z'))) << record.scanStarted.toStdString();
    EXPECT_TRUE(before <= started && started <= ended && ended <= after) << record.scanStarted.toStdString();
    EXPECT_EQ(record.scannedFolder.toStdString(), m_drive.string());
    // The pattern is kept as typed, with its blanks and capitals, although matching ignores both.
    EXPECT_EQ(record.filePattern, QStringLiteral(" *.TXT; c.* "));
    EXPECT_EQ(record.filesRecorded, 3);
    // The sizes 5, 10 and 3 added up. c.txt fits both patterns but counts once.
    EXPECT_EQ(record.bytesRecorded, 18);
    EXPECT_EQ(record.foldersSkipped, 0);
    EXPECT_EQ(record.filesSkipped, 0);
    EXPECT_EQ(record.programVersion, QStringLiteral(VELLUMDEX_VERSION));

    // Asked again by the test for comparison. Free space can change between the two queries, so it
    // is only checked for not being negative.
    const VolumeFacts volume = VolumeFactsOf(QString::fromStdString(m_drive.string()));
    EXPECT_EQ(record.volumeMountPoint, volume.mountPoint);
    EXPECT_EQ(record.volumeLabel, volume.label);
    EXPECT_EQ(record.volumeUuid, volume.uuid);
    EXPECT_EQ(record.fileSystemType, volume.fileSystemType);
    EXPECT_FALSE(record.volumeMountPoint.isEmpty());
    EXPECT_GT(record.volumeTotalBytes, 0);
    EXPECT_GE(record.volumeFreeBytes, 0);
    EXPECT_TRUE(FilesIn(m_work).empty());
}

// The user's note and location stay with the name; another mirror's record
// is left alone.
TEST_F(MirrorInsertionTest, AScanKeepsTheNamesNoteAndTheOtherRecords)
{
    ASSERT_TRUE(Scan("Docs"));
    ASSERT_TRUE(Scan("Other"));
    ASSERT_FALSE(ChangeMirrorRecords(m_catalogue, [](MirrorRecords& records) {
        records["Docs"].note = QStringLiteral("old note");
        records["Docs"].location = QStringLiteral("shelf 3");
        records["Other"].note = QStringLiteral("other");
    }));
    const std::string scannedBefore =
        LoadMirrorRecords(m_catalogue).records.at("Docs").scanStarted.toStdString();
    // The second scan under the same name renews that name's record and adds none, so two records
    // remain.
    ASSERT_TRUE(Scan("Docs"));
    const LoadedRecords loaded = LoadMirrorRecords(m_catalogue);
    ASSERT_EQ(loaded.records.size(), 2u);
    EXPECT_TRUE(loaded.records.at("Docs").scanned());
    EXPECT_EQ(loaded.records.at("Docs").note, QStringLiteral("old note"));
    EXPECT_EQ(loaded.records.at("Docs").location, QStringLiteral("shelf 3"));
    EXPECT_EQ(loaded.records.at("Other").note, QStringLiteral("other"));
    EXPECT_FALSE(scannedBefore.empty());
}

// The store changes with the catalogue or neither does: one of a later
// version refuses the scan as a whole.
TEST_F(MirrorInsertionTest, AStoreThatCannotBeChangedRefusesTheScan)
{
    const std::string catalogue = ReadBytes(m_catalogue);
    testing::MakeStoreOfALaterVersion(m_catalogue);
    // Read after the store is replaced and before the scan, so that both files can be compared
    // with their state just before the refusal.
    const std::string store = ReadBytes(StorePath(m_catalogue));
    Expected<ScanResult> result = Scan("Docs");
    ASSERT_FALSE(result);
    EXPECT_NE(result.error().message.find(StorePath(m_catalogue).string()), std::string::npos)
        << result.error().message;
    EXPECT_NE(result.error().message.find("later version"), std::string::npos) << result.error().message;
    EXPECT_EQ(ReadBytes(m_catalogue), catalogue);
    EXPECT_EQ(ReadBytes(StorePath(m_catalogue)), store);
}

}  // namespace
}  // namespace vdx
