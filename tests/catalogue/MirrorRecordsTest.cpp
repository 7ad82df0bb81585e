// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "catalogue/MirrorRecords.h"

#include "catalogue/CatalogueStore.h"
#include "catalogue/CatalogueTestFiles.h"
#include "catalogue/ExampleMirrorRecord.h"
#include "support/StoreFiles.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace vdx {
namespace {

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// Compares member by member, so a failure shows which one differs and the rest are still checked.
// A member that the round trip must keep needs its own line here; originalNames is checked where a
// companion is taken into the store.
void ExpectSameRecord(const MirrorRecord& got, const MirrorRecord& want)
{
    EXPECT_EQ(got.scanStarted, want.scanStarted);
    EXPECT_EQ(got.scanEnded, want.scanEnded);
    EXPECT_EQ(got.scannedFolder, want.scannedFolder);
    EXPECT_EQ(got.filePattern, want.filePattern);
    EXPECT_EQ(got.volumeMountPoint, want.volumeMountPoint);
    EXPECT_EQ(got.volumeLabel, want.volumeLabel);
    EXPECT_EQ(got.volumeUuid, want.volumeUuid);
    EXPECT_EQ(got.fileSystemType, want.fileSystemType);
    EXPECT_EQ(got.volumeTotalBytes, want.volumeTotalBytes);
    EXPECT_EQ(got.volumeFreeBytes, want.volumeFreeBytes);
    EXPECT_EQ(got.filesRecorded, want.filesRecorded);
    EXPECT_EQ(got.bytesRecorded, want.bytesRecorded);
    EXPECT_EQ(got.foldersSkipped, want.foldersSkipped);
    EXPECT_EQ(got.filesSkipped, want.filesSkipped);
    EXPECT_EQ(got.programVersion, want.programVersion);
    EXPECT_EQ(got.note, want.note);
    EXPECT_EQ(got.location, want.location);
    EXPECT_EQ(got.otherMembers, want.otherMembers);
}

TEST(MirrorRecordsJson, RoundTripKeepsEveryMemberAndCodePageNames)
{
    MirrorRecords records;
    // "Åsa's disk" and "Café" in Windows-1252, and a byte the code page has
    // no character for.
    records["\xC5sa's disk"] = ExampleMirrorRecord();
    records["Caf\xE9 \x81"].note = QStringLiteral("only a note");
    records["Plain"];  // nothing known

    const QByteArray json = MirrorRecordsToJson(records);
    // The names are Unicode in the file.
    EXPECT_TRUE(json.contains("\"Åsa's disk\"")) << json.toStdString();
    // E9 becomes U+00E9, which is C3 A9 in UTF-8. Byte 81 is written as U+0081, or C2 81, so that
    // it can be turned back into the same byte.
    EXPECT_TRUE(json.contains("\"Caf\xC3\xA9 \xC2\x81\"")) << json.toStdString();

    Expected<MirrorRecords> back = MirrorRecordsFromJson(json);
    ASSERT_TRUE(back) << back.error().message;
    ASSERT_EQ(back->size(), 3u);
    // The lookup uses the original Windows-1252 bytes, so it finds a record only if its name was
    // converted back exactly.
    for (const auto& [name, record] : records) {
        ASSERT_EQ(back->count(name), 1u) << name;
        ExpectSameRecord(back->at(name), record);
    }
    EXPECT_TRUE(back->at("Plain").empty());
    // A note alone makes a record that is not empty, yet does not count as scanned.
    EXPECT_FALSE(back->at("Caf\xE9 \x81").scanned());
    EXPECT_TRUE(back->at("\xC5sa's disk").scanned());
}

// Members a later version adds, and known members of an unexpected type,
// come back as they were.
TEST(MirrorRecordsJson, UnknownMembersAreKept)
{
    // "filesRecorded" should be a number and "volumeLabel" a text, so both have the wrong type
    // here; "colour" and "shelf" are names this version does not know.
    const QByteArray json = R"({"format": "Vellumdex mirror records", "version": 1, "future": [1, 2],
        "mirrors": {"A": {"note": "n", "colour": "red", "shelf": {"row": 3}, "filesRecorded": "many",
                          "volumeLabel": 7, "bytesRecorded": 12}}})";
    Expected<MirrorRecords> records = MirrorRecordsFromJson(json);
    ASSERT_TRUE(records) << records.error().message;
    const MirrorRecord& record = records->at("A");
    EXPECT_EQ(record.note, QStringLiteral("n"));
    EXPECT_EQ(record.bytesRecorded, 12);
    // A member of the wrong type reads as if it were absent: -1 for a count, an empty string for a
    // text.
    EXPECT_EQ(record.filesRecorded, -1);
    EXPECT_EQ(record.volumeLabel, QString());
    EXPECT_EQ(record.otherMembers.value(QStringLiteral("colour")).toString(), QStringLiteral("red"));

    // Only the object of "A" is compared, as parsed values, so spacing and member order do not
    // matter. "many" and 7 must be in it again although the typed fields above read as unknown.
    const QJsonObject written = QJsonDocument::fromJson(MirrorRecordsToJson(*records))
                                    .object()[QStringLiteral("mirrors")]
                                    .toObject()[QStringLiteral("A")]
                                    .toObject();
    const QJsonObject original = QJsonDocument::fromJson(json)
                                     .object()[QStringLiteral("mirrors")]
                                     .toObject()[QStringLiteral("A")]
                                     .toObject();
    EXPECT_EQ(written, original);
}

// Gives each test a catalogue holding kWorkedExample and the paths of the companion and the store
// that belong to it. Neither of those two exists at the start, so a test that needs one makes it,
// either directly or through Change.
class MirrorRecordsFileTest : public TempFolderTest {
protected:
    void SetUp() override
    {
        // The base class has to go first, as the paths below are built on its folder.
        TempFolderTest::SetUp();
        m_catalogue = m_dir / "discs.bup";
        m_companion = m_dir / "discs.bup.info";
        m_store = m_dir / "discs.bup.db";
        m_work = m_dir / "work";
        // The folder must exist before a test asks whether it is empty: is_empty throws on a
        // missing path.
        std::filesystem::create_directories(m_work);
        m_settings.workFolder = m_work;
        WriteFile(m_catalogue, kWorkedExample);
    }

    // Runs one change with the fixture's work folder. The edit gets the current records and alters
    // them in place; an empty result means success, which is why callers use ASSERT_FALSE.
    MaybeError Change(const std::function<void(MirrorRecords&)>& edit)
    {
        return ChangeMirrorRecords(m_catalogue, edit, m_settings);
    }

    // Set in SetUp, once the folder is known.
    std::filesystem::path m_catalogue, m_companion, m_store, m_work;
    ChangeSettings m_settings;
};

TEST_F(MirrorRecordsFileTest, TheCompanionIsTheCatalogueNameWithInfo)
{
    EXPECT_EQ(CompanionPath(m_catalogue), m_companion);
    // The suffix goes after the whole file name, so the extension stays and keeps its case.
    EXPECT_EQ(CompanionPath("a.b/c.BUP"), std::filesystem::path("a.b/c.BUP.info"));
}

TEST_F(MirrorRecordsFileTest, NoCompanionFileIsNoRecordsAndNoProblem)
{
    const LoadedRecords loaded = LoadMirrorRecords(m_catalogue);
    EXPECT_TRUE(loaded.records.empty());
    EXPECT_FALSE(loaded.problem);
}

// Whatever is wrong with it, the file is named with the reason and left
// exactly as it was.
TEST_F(MirrorRecordsFileTest, AMalformedCompanionIsAProblemAndLeftAsItIs)
{
    // The first two contents fail as JSON text. The next three parse but lack the expected
    // "format" value. The last three have it, but their "mirrors" member, one record or the
    // version number is not acceptable.
    const struct {
        const char* content;
        const char* reason;
    } cases[] = {
        {"{\"format\": \"Vellumdex mirror records\", \"mirrors\": {", "at byte"},
        {"", "at byte"},
        {"[1, 2]", "not a file of mirror records"},
        {R"({"format": "something else", "version": 1, "mirrors": {}})", "not a file of mirror records"},
        {R"({"version": 1, "mirrors": {}})", "not a file of mirror records"},
        {R"({"format": "Vellumdex mirror records", "version": 1, "mirrors": []})", "no \"mirrors\" object"},
        {R"({"format": "Vellumdex mirror records", "version": 1, "mirrors": {"A": {}, "B": "text"}})",
         "the record of \"B\" is not an object"},
        {R"({"format": "Vellumdex mirror records", "version": 9, "mirrors": {}})",
         "written by a later version (format 9)"},
    };
    for (const auto& [content, reason] : cases) {
        WriteFile(m_companion, content);
        const LoadedRecords loaded = LoadMirrorRecords(m_catalogue);
        // One bad record rejects the whole file: with "B" a text, the well-formed "A" is not
        // returned either.
        EXPECT_TRUE(loaded.records.empty()) << content;
        ASSERT_TRUE(loaded.problem) << content;
        EXPECT_TRUE(Contains(loaded.problem->message, m_companion.string())) << loaded.problem->message;
        EXPECT_TRUE(Contains(loaded.problem->message, reason)) << loaded.problem->message;
        EXPECT_EQ(ReadFile(m_companion), content);
    }
}

// Something exists under the companion's name but cannot be read as a file, which must not pass
// for the harmless case of no companion.
TEST_F(MirrorRecordsFileTest, ACompanionThatCannotBeReadIsAProblem)
{
    std::filesystem::create_directories(m_companion);  // a folder by that name
    const LoadedRecords loaded = LoadMirrorRecords(m_catalogue);
    EXPECT_TRUE(loaded.records.empty());
    ASSERT_TRUE(loaded.problem);
    EXPECT_TRUE(Contains(loaded.problem->message, m_companion.string())) << loaded.problem->message;
}

TEST_F(MirrorRecordsFileTest, ChangesCreateReplaceAndEraseRecords)
{
    ASSERT_FALSE(Change([](MirrorRecords& records) { records["Holiday"] = ExampleMirrorRecord(); }));
    ASSERT_TRUE(std::filesystem::exists(m_store));
    // New records go into the store; no companion is written for them.
    EXPECT_FALSE(std::filesystem::exists(m_companion));
    EXPECT_EQ(ReadFile(m_catalogue), kWorkedExample);  // the catalogue is never touched

    // The edit starts from what the previous change stored, so it sees one record. It adds two and
    // one of them has no section, which leaves "Holiday" and "Music".
    ASSERT_FALSE(Change([](MirrorRecords& records) {
        EXPECT_EQ(records.size(), 1u);
        records["Music"].location = QStringLiteral("shelf 2");
        records["Holiday"].note = QStringLiteral("replaced");
        records["Gone"].note = QStringLiteral("no section of that name: not kept");
    }));
    LoadedRecords loaded = LoadMirrorRecords(m_catalogue);
    ASSERT_FALSE(loaded.problem) << loaded.problem->message;
    ASSERT_EQ(loaded.records.size(), 2u);
    EXPECT_EQ(loaded.records["Holiday"].note, QStringLiteral("replaced"));
    // The edit set only the note, so the other members must still be those of the example record.
    EXPECT_EQ(loaded.records["Holiday"].volumeUuid, QStringLiteral("1234-ABCD"));
    EXPECT_EQ(loaded.records["Music"].location, QStringLiteral("shelf 2"));

    ASSERT_FALSE(Change([](MirrorRecords& records) { records.erase("Holiday"); }));
    loaded = LoadMirrorRecords(m_catalogue);
    ASSERT_EQ(loaded.records.size(), 1u);
    EXPECT_EQ(loaded.records.count("Music"), 1u);
    EXPECT_TRUE(std::filesystem::is_empty(m_work));  // no backup copy stays
}

// A record belongs to its section as it was written: a section changed by
// another program shows none, and says so.
TEST_F(MirrorRecordsFileTest, ARecordIsShownOnlyForItsSectionAsWritten)
{
    ASSERT_FALSE(Change([](MirrorRecords& records) { records["Music"].note = QStringLiteral("mine"); }));
    std::string edited = kWorkedExample;
    const size_t music = edited.find("<Music>\r\n");
    ASSERT_NE(music, std::string::npos);
    // "<Music>" and its CR LF are 7 + 2 = 9 characters, so the new entry becomes the first line of
    // that section and the other sections stay as they were.
    edited.insert(music + 9, ":\\added.txt/1\r\n");
    WriteFile(m_catalogue, edited);
    const LoadedRecords loaded = LoadMirrorRecords(m_catalogue);
    // A record whose section has changed is no problem with the file; its name is listed in
    // unmatched instead.
    EXPECT_FALSE(loaded.problem);
    EXPECT_EQ(loaded.records.count("Music"), 0u);
    EXPECT_EQ(loaded.unmatched, std::vector<std::string>{"Music"});

    WriteFile(m_catalogue, kWorkedExample);  // as it was: the record is true again
    // Loading did not discard the unmatched record, so it is found again once the section has its
    // old content.
    EXPECT_EQ(LoadMirrorRecords(m_catalogue).records.at("Music").note, QStringLiteral("mine"));
}

// A change that changes nothing writes nothing; with no store and no
// records, none is made, and an older version's file is left as it is.
TEST_F(MirrorRecordsFileTest, AChangeOfNothingWritesNothing)
{
    // Erasing a name that is not there leaves the records equal to what was loaded, which counts
    // as no change.
    ASSERT_FALSE(Change([](MirrorRecords& records) { records.erase("Holiday"); }));
    EXPECT_FALSE(std::filesystem::exists(m_store));
    ASSERT_FALSE(Change([](MirrorRecords&) {}));
    EXPECT_FALSE(std::filesystem::exists(m_store));

    // Written without any spaces, so that even a rewrite with the same meaning but another layout
    // would show in the comparison.
    const std::string compact =
        R"({"format":"Vellumdex mirror records","version":1,"mirrors":{"Music":{"note":"n"}}})";
    WriteFile(m_companion, compact);
    ASSERT_FALSE(Change([](MirrorRecords& records) { records.erase("Holiday"); }));
    EXPECT_EQ(ReadFile(m_companion), compact);
    EXPECT_FALSE(std::filesystem::exists(m_store));
}

// The first change takes an older version's companion file in: each
// record goes to the section its name shows, and the file is left under a
// name that says it is no longer used.
TEST_F(MirrorRecordsFileTest, TheFirstChangeMovesTheCompanionIntoTheStore)
{
    WriteFile(m_companion,
              R"({"format":"Vellumdex mirror records","version":1,"mirrors":{)"
              R"("Music":{"note":"old note","originalNames":"a?|0|a\u2603"},)"
              R"("Gone":{"note":"of no section"}}})");
    // Until a change is made, loading reads the companion itself.
    EXPECT_EQ(LoadMirrorRecords(m_catalogue).records.at("Music").note, QStringLiteral("old note"));
    // The edit does not touch "Music", so that record can reach the store only by being taken over
    // from the companion.
    ASSERT_FALSE(Change([](MirrorRecords& records) { records["Holiday"].location = QStringLiteral("box"); }));
    EXPECT_FALSE(std::filesystem::exists(m_companion));
    EXPECT_TRUE(std::filesystem::exists(RetiredCompanionPath(m_catalogue)));
    const LoadedRecords loaded = LoadMirrorRecords(m_catalogue);
    ASSERT_FALSE(loaded.problem) << loaded.problem->message;
    // "Music" comes from the companion and "Holiday" from the edit; "Gone" has no section and is
    // dropped on the way.
    EXPECT_EQ(loaded.records.size(), 2u);
    EXPECT_EQ(loaded.records.at("Music").note, QStringLiteral("old note"));
    ASSERT_EQ(loaded.records.at("Music").originalNames.size(), 1u);
    // The name comes back as UTF-8, in which U+2603 is E2 98 83; the Windows-1252 used for mirror
    // names has no such character.
    EXPECT_EQ(loaded.records.at("Music").originalNames[0].original, "a\xE2\x98\x83");
    EXPECT_EQ(loaded.records.at("Holiday").location, QStringLiteral("box"));
}

// Unlike a later version's file, one that cannot be understood does not block a change: the edit
// starts with no records and its result is stored.
TEST_F(MirrorRecordsFileTest, AChangeReplacesAMalformedCompanion)
{
    WriteFile(m_companion, "{not json");
    ASSERT_FALSE(Change([](MirrorRecords& records) {
        EXPECT_TRUE(records.empty());
        records["Music"].note = QStringLiteral("new");
    }));
    const LoadedRecords loaded = LoadMirrorRecords(m_catalogue);
    ASSERT_FALSE(loaded.problem) << loaded.problem->message;
    ASSERT_EQ(loaded.records.size(), 1u);
    EXPECT_EQ(loaded.records.at("Music").note, QStringLiteral("new"));

    // Also when the change leaves no records: the broken file goes.
    WriteFile(m_companion, "[]");
    ASSERT_FALSE(Change([](MirrorRecords& records) { records.erase("Music"); }));
    // If "[]" were still being read, loading would report it as not a file of mirror records.
    EXPECT_FALSE(LoadMirrorRecords(m_catalogue).problem);
}

// A later version's file is whole: it is not this version's to rewrite,
// nor to take in.
TEST_F(MirrorRecordsFileTest, AChangeRefusesALaterVersionsCompanionOrStore)
{
    // Version 2 is just one above the version 1 used elsewhere in these tests, and that is enough
    // to be refused.
    const std::string later = R"({"format": "Vellumdex mirror records", "version": 2, "mirrors": {}})";
    WriteFile(m_companion, later);
    // The edit really alters the records, so the refusal cannot be confused with a change of
    // nothing, which writes nothing either.
    MaybeError error = Change([](MirrorRecords& records) { records["Music"].note = QStringLiteral("x"); });
    ASSERT_TRUE(error);
    EXPECT_TRUE(Contains(error->message, m_companion.string())) << error->message;
    EXPECT_TRUE(Contains(error->message, "later version")) << error->message;
    EXPECT_EQ(ReadFile(m_companion), later);
    EXPECT_FALSE(std::filesystem::exists(m_store));

    // With the companion gone, the second refusal can only come from the store, and the message
    // has to name the store's path.
    std::filesystem::remove(m_companion);
    testing::MakeStoreOfALaterVersion(m_catalogue);
    // The bytes are taken before the attempt, as the store is compared whole afterwards.
    const std::string store = ReadFile(m_store);
    error = Change([](MirrorRecords& records) { records["Music"].note = QStringLiteral("x"); });
    ASSERT_TRUE(error);
    EXPECT_TRUE(Contains(error->message, m_store.string())) << error->message;
    EXPECT_TRUE(Contains(error->message, "later version")) << error->message;
    EXPECT_EQ(ReadFile(m_store), store);
    // Loading reports such a store as well, so its records do not just seem to be absent.
    EXPECT_TRUE(LoadMirrorRecords(m_catalogue).problem);
}

}  // namespace
}  // namespace vdx
