// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "catalogue/OriginalNames.h"
#include "catalogue/CatalogueStore.h"
#include "catalogue/MirrorRecords.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

#include <sys/stat.h>

namespace vdx {
namespace {

// Every entry of a section, in order, with what next() gives for it.
std::vector<std::string> OriginalsFor(MirrorNames& names, const std::vector<std::string>& section)
{
    // A stored path without an original is shown with "=" in front, so a kept name cannot be
    // mistaken for an original that happens to read the same.
    std::vector<std::string> shown;
    // next() counts the occurrences of each path as it goes; restart() sets the counts back, and
    // without it a second reading with the same reader would begin past the last occurrence.
    names.restart();
    for (const std::string& stored : section) {
        const std::string* original = names.next(stored);
        shown.push_back(original ? *original : "=" + stored);
    }
    return shown;
}

TEST(OriginalNamesTest, TwoOriginalsOfOneStoredFormKeepTheirOrderBesideOneThatKeptItsName)
{
    // Occurrences count from 0 per stored path. The list has :\a? at 1 and 2, so the first :\a? of
    // the section kept its name and the next two get a☃ and a★. The list's own order need not
    // follow the section's: d☃/b.txt is last here and first there.
    MirrorNames names(OriginalNames{{":\\a?", 1, "a☃"}, {":\\a?", 2, "a★"}, {":\\d?\\b.txt", 0, "d☃/b.txt"}});
    const std::vector<std::string> section = {":\\d?\\b.txt", ":\\a?", ":\\a?", ":\\a?", ":\\c.txt"};
    const std::vector<std::string> expected = {"d☃/b.txt", "=:\\a?", "a☃", "a★", "=:\\c.txt"};
    EXPECT_EQ(OriginalsFor(names, section), expected);
    EXPECT_EQ(names.unmet(), 0u);
    EXPECT_EQ(OriginalsFor(names, section), expected) << "a second reading counts afresh";
}

TEST(OriginalNamesTest, EntriesTheSectionLacksAreUnmet)
{
    // The section has :\a? once, which uses occurrence 0; a★ at 1 and 雪.txt are not asked for,
    // giving 2 unmet.
    MirrorNames names(OriginalNames{{":\\a?", 0, "a☃"}, {":\\a?", 1, "a★"}, {":\\?.txt", 0, "雪.txt"}});
    EXPECT_EQ(OriginalsFor(names, {":\\a?"}), std::vector<std::string>{"a☃"});
    EXPECT_EQ(names.unmet(), 2u);
}

TEST(OriginalNamesTest, OccurrencesOutOfOrderFarAwayOrRepeatedAreSafe)
{
    // Names in any order; an occurrence no section reaches; one given twice
    // (the first answers).
    MirrorNames names(OriginalNames{
        {":\\a?", 4294967295u, "far"}, {":\\a?", 2, "a★"}, {":\\a?", 0, "a☃"}, {":\\a?", 0, "again"}});
    const std::vector<std::string> section = {":\\a?", ":\\a?", ":\\a?", ":\\a?"};
    EXPECT_EQ(OriginalsFor(names, section), (std::vector<std::string>{"a☃", "=:\\a?", "a★", "=:\\a?"}));
    // "far" alone is unmet: the repeated entry for occurrence 0 is not counted, though it was not
    // given either.
    EXPECT_EQ(names.unmet(), 1u);
}

TEST(OriginalNamesTest, AnEmptyMapGivesNothing)
{
    MirrorNames names;
    EXPECT_TRUE(names.empty());
    EXPECT_EQ(names.next(":\\?.txt"), nullptr);
}

TEST(OriginalNamesTest, StoredPathsAreRecordedAsAScanRecordsThem)
{
    // Each letter the code page lacks becomes one "?", so words of six and four letters give six
    // and four marks; "/" becomes "\", and ":\" goes in front.
    EXPECT_EQ(StoredPathOf("Привет/Файл.txt"), ":\\??????\\????.txt");
    // A backslash inside a name would read as a folder separator, so it is recorded as "-".
    EXPECT_EQ(StoredPathOf("x\\y.txt"), ":\\x-y.txt");
    // "a" with the combining ring U+030A is composed to the single letter å first and so has a
    // byte, 0xE5, instead of a "?".
    EXPECT_EQ(StoredPathOf("la\u030Age.txt"), ":\\l\xE5ge.txt");
}

TEST(OriginalNamesTest, TheJsonFormRoundTrips)
{
    OriginalNames names{{":\\sn\xF6?.txt", 0, "snö☃.txt"}, {":\\a?", 3, "a★"}};
    // Folders, the separator and its escape, a line break, a name the code
    // page holds between two that share a folder.
    for (const char* original : {"Привет/Файл.txt", "Привет/a|b%7C%.txt", "Привет/x/y☃", "Привет/z☃",
                                 "new\nline☃.txt", "p|q/r☃", "p|q/s☃"})
        names.push_back({StoredPathOf(original), 0, original});
    size_t malformed = 0;
    // The names just added include "%7C" as plain text beside a real "|", so the escape character
    // must be escaped as well, or %7C would come back as "|".
    const QJsonValue json = OriginalNamesToJson(names);
    EXPECT_TRUE(json.isString());
    EXPECT_TRUE(OriginalNamesFromJson(json, malformed) == names);
    EXPECT_EQ(malformed, 0u);
    EXPECT_TRUE(OriginalNamesFromJson(OriginalNamesToJson({}), malformed).empty());
    EXPECT_EQ(malformed, 0u);
}

TEST(OriginalNamesTest, MalformedEntriesAreLeftOutAndCounted)
{
    struct Case {
        const char* json;
        size_t kept;
        size_t malformed;
    };
    const Case cases[] = {
        {R"([[":\\?.txt", 0, "雪.txt"]])", 1, 0},
        {R"({"x": 1})", 0, 1},  // neither form
        {R"([[":\\?.txt", 0]])", 0, 1},  // too short
        {R"([[":\\?.txt", -1, "雪.txt"]])", 0, 1},  // no occurrence
        {R"([[":\\?.txt", 0.5, "雪.txt"]])", 0, 1},
        {R"([[":\\?.txt", 0, 7]])", 0, 1},
        {R"([[":\\?.txt", 0, "雪雪.txt"]])", 0, 1},  // does not give its stored path
        {R"([[":\\?.txt", 0, ""]])", 0, 1},
        {R"([[":\\?.txt", 0, "雪.txt"], "junk", [":\\b?", 0, "b☃"]])", 2, 1},
        // The text: "stored|occurrence|original|..."
        {R"("?.txt|0|雪.txt")", 1, 0},
        {R"("d/?.txt|2|d/雪.txt|d/?|0|d/★")", 2, 0},
        {R"("?.txt|x|雪.txt")", 0, 1},  // no occurrence
        {R"("?.txt|-1|雪.txt")", 0, 1},
        {R"("?.txt||雪.txt")", 0, 1},
        {R"("?.txt|0|")", 0, 1},
        {R"("?.txt|0")", 0, 1},  // too short
        {R"("?.txt|0|雪雪.txt")", 0, 1},  // does not give its stored path
        {R"("e/?.txt|0|d/雪.txt")", 0, 1},
        {R"("?.txt|0|雪.txt|")", 1, 1},
    };
    for (const Case& c : cases) {
        // QJsonDocument takes an object or an array at the top, so the value is wrapped to let a
        // bare string through.
        const QJsonDocument document = QJsonDocument::fromJson(QByteArray("{\"v\": ") + c.json + "}");
        ASSERT_TRUE(document.isObject()) << c.json;
        size_t malformed = 0;
        EXPECT_EQ(OriginalNamesFromJson(document.object().value(QStringLiteral("v")), malformed).size(),
                  c.kept)
            << c.json;
        EXPECT_EQ(malformed, c.malformed) << c.json;
    }
}

TEST(OriginalNamesTest, ARecordKeepsItsOriginalsAndCountsMalformedOnes)
{
    // "no" would be recorded under that very name and not as ?.txt, so A has one good entry and
    // one malformed; B has no list at all and so no names in the index.
    const QByteArray json = R"({"format": "Vellumdex mirror records", "version": 1, "mirrors": {
        "A": {"originalNames": [[":\\?.txt", 0, "雪.txt"], [":\\?.txt", 1, "no"]]},
        "B": {"note": "x"}}})";
    Expected<MirrorRecords> records = MirrorRecordsFromJson(json);
    ASSERT_TRUE(records) << records.error().message;
    EXPECT_EQ(records->at("A").originalNames.size(), 1u);
    EXPECT_EQ(records->at("A").malformedNames, 1u);
    const OriginalNameIndex index = OriginalNamesOf(*records);
    EXPECT_EQ(index.mappedCount(), 1u);
    EXPECT_EQ(index.malformed(), 1u);
    EXPECT_EQ(index.namesOf("B"), nullptr);
    // Written back without the malformed entry.
    Expected<MirrorRecords> again = MirrorRecordsFromJson(MirrorRecordsToJson(*records));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->at("A").originalNames.size(), 1u);
    EXPECT_EQ(again->at("A").malformedNames, 0u);
}

TEST(OriginalNamesTest, NameListsAreReadAlikeWhateverElseTheFileHolds)
{
    // Name lists are read from the file's bytes apart from the rest; texts
    // that look like one, escapes and marks must not lead that astray.
    struct Case {
        const char* what;
        QByteArray json;
    };
    const Case cases[] = {
        {"plain", R"({"format": "Vellumdex mirror records", "version": 1, "mirrors": {
            "A": {"note": "n", "originalNames": "?.txt|0|雪.txt"},
            "B": {"originalNames" :
                  "a?|1|a★"}}})"},
        {"a note that looks like a list",
         R"({"format": "Vellumdex mirror records", "version": 1, "mirrors": {
            "A": {"note": "n", "originalNames": "?.txt|0|雪.txt"},
            "B": {"location": "\"originalNames\": \"x|0|y\"", "originalNames": "a?|1|a★"}}})"},
        {"an escape in a list", R"({"format": "Vellumdex mirror records", "version": 1, "mirrors": {
            "A": {"note": "n", "originalNames": "?.txt|0|\u96EA.txt"},
            "B": {"originalNames": "a?|1|a★"}}})"},
        {"a text like a mark", R"({"format": "Vellumdex mirror records", "version": 1, "mirrors": {
            "A": {"note": "n", "originalNames": "?.txt|0|雪.txt"},
            "B": {"location": "\u00010", "originalNames": "a?|1|a★"}}})"},
        {"a list in a member not known", R"({"format": "Vellumdex mirror records", "version": 1, "mirrors": {
            "A": {"note": "n", "originalNames": "?.txt|0|雪.txt"},
            "B": {"later": {"originalNames": "kept|as|it is"}, "originalNames": "a?|1|a★"}}})"},
    };
    for (const Case& c : cases) {
        Expected<MirrorRecords> records = MirrorRecordsFromJson(c.json);
        ASSERT_TRUE(records) << c.what << ": " << records.error().message;
        EXPECT_EQ(records->at("A").originalNames, (OriginalNames{{":\\?.txt", 0, "雪.txt"}})) << c.what;
        EXPECT_EQ(records->at("A").note, QStringLiteral("n")) << c.what;
        EXPECT_EQ(records->at("B").originalNames, (OriginalNames{{":\\a?", 1, "a★"}})) << c.what;
        EXPECT_EQ(records->at("A").malformedNames + records->at("B").malformedNames, 0u) << c.what;
    }
    // The cases are taken by position here, 1 and 4, so a case added before them would shift these
    // checks to another.
    EXPECT_EQ(MirrorRecordsFromJson(cases[1].json)->at("B").location,
              QStringLiteral("\"originalNames\": \"x|0|y\""));
    // A member this version does not know is kept as it was, lists and all.
    EXPECT_EQ(MirrorRecordsFromJson(cases[4].json)
                  ->at("B")
                  .otherMembers.value("later")
                  .toObject()
                  .value("originalNames"),
              QStringLiteral("kept|as|it is"));
    // A broken file is refused, its fault placed in the whole file.
    const QByteArray broken =
        R"({"format": "Vellumdex mirror records", "mirrors": {"A": {"originalNames": "?|0|x"}})";
    // One of three closing braces is missing, so the fault lies at the very end. Its offset must
    // be the size of the whole text, with the bytes of the name list counted, although lists are
    // read apart.
    Expected<MirrorRecords> refused = MirrorRecordsFromJson(broken);
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().message.find("at byte " + std::to_string(broken.size())), std::string::npos)
        << refused.error().message;
}

TEST(OriginalNamesTest, AReadingAsTextLeavesEachListToItsReader)
{
    testing::TempDir dir;
    const std::filesystem::path catalogue = dir / "c.bup";
    testing::WriteBytes(CompanionPath(catalogue),
                        R"({"format": "Vellumdex mirror records", "version": 1, "mirrors": {
        "A": {"note": "a", "originalNames": "?.txt|0|雪.txt"},
        "B": {"note": "b", "originalNames": "?.txt|0|x.txt"}}})");
    const OriginalNames a = {{":\\?.txt", 0, "雪.txt"}};
    // Every checks the entries while loading, AsText keeps the list as text for later, None leaves
    // it out. The other members, such as the note, load alike in all three.
    for (const NamesRead names : {NamesRead::Every, NamesRead::AsText, NamesRead::None}) {
        const LoadedRecords loaded = LoadMirrorRecords(catalogue, names);
        ASSERT_FALSE(loaded.problem);
        const MirrorRecord& recordA = loaded.records.at("A");
        EXPECT_EQ(recordA.originalNames, names == NamesRead::Every ? a : OriginalNames());
        EXPECT_EQ(recordA.originalNamesText.text, names == NamesRead::AsText ? "?.txt|0|雪.txt" : "");
        // "x.txt" is not recorded as "?.txt": malformed where it is checked.
        EXPECT_EQ(loaded.records.at("B").malformedNames, names == NamesRead::Every ? 1u : 0u);
        EXPECT_EQ(recordA.note, QStringLiteral("a"));
        // Members not known are kept here, so a list that was passed over must not end up among
        // them.
        EXPECT_TRUE(recordA.otherMembers.isEmpty());
        if (names == NamesRead::None)
            continue;
        // From here both remaining ways must agree: the index gives the same names for A and the
        // same malformed count, whether the entries were checked at loading or are parsed now.
        const OriginalNameIndex index = OriginalNamesOf(loaded.records);
        ASSERT_NE(index.namesOf("A"), nullptr);
        EXPECT_EQ(*index.namesOf("A"), a);
        const OriginalNames* namesOfB = index.namesOf("B");
        EXPECT_TRUE(!namesOfB || namesOfB->empty());
        EXPECT_EQ(index.malformed(), 1u);
    }
}

TEST(OriginalNamesTest, AReaderTakesEntriesByOccurrenceAndChecksThoseItMeets)
{
    // Out of order, with a repeated occurrence, a damaged entry and one the
    // section lacks.
    const std::string list = "a?|2|a★|a?|0|a☃|b?|0|bad|a?|1|a❄|a?|1|a✈|c?|0|c☂";
    MirrorNames reader(NameListText(nullptr, list));
    // The four :\a? count 0 to 3: a☃ at 0, a❄ at 1 as the first of the two given for it, a★ at 2,
    // nothing at 3. "bad" would not be recorded as :\b?, so that entry gives null.
    const std::pair<const char*, const char*> section[] = {
        {":\\x", nullptr}, {":\\a?", "a☃"}, {":\\b?", nullptr},
        {":\\a?", "a❄"},   {":\\a?", "a★"}, {":\\a?", nullptr},
    };
    for (int reading = 0; reading < 2; ++reading) {
        reader.restart();
        for (const auto& [stored, original] : section) {
            const std::string* given = reader.next(stored);
            EXPECT_EQ(given ? *given : "(none)", original ? original : "(none)") << stored;
        }
        EXPECT_EQ(reader.malformed(), 1u);  // "bad", checked once
        EXPECT_EQ(reader.unmet(), 1u);  // "c☂"
    }
    // Of six entries five are good, the repeated one among them. names() covers the whole list,
    // with "bad" already met in the readings, and the count stays 1.
    EXPECT_EQ(reader.names().size(), 5u);
    EXPECT_EQ(reader.malformed(), 1u);
}

// The store's lists name a stored path by its hash: the original gives the
// path, which the reader checks, so an edited original or hash damages
// only its own entry.
TEST(OriginalNamesTest, TheStoresListsNameStoredPathsByTheirHash)
{
    const OriginalNames names{{StoredPathOf("Привет/Файл.txt"), 0, "Привет/Файл.txt"},
                              {":\\a?", 1, "a★"},
                              {StoredPathOf("x|y%/z☃"), 0, "x|y%/z☃"}};
    const NameListText list = NameListTextOf(names);
    const std::string text(list.text);
    // Привет would be six "?" if its stored path were written out, so their absence shows that it
    // is not.
    EXPECT_EQ(text.find("??????"), std::string::npos) << text;
    {
        MirrorNames reader(NameListText(nullptr, text));
        EXPECT_EQ(reader.names(), names);
        EXPECT_EQ(reader.malformed(), 0u);
        reader.restart();
        const std::string* original = reader.next(":\\??????\\????.txt");
        ASSERT_NE(original, nullptr);
        EXPECT_EQ(*original, "Привет/Файл.txt");
    }
    // b★ would be stored as :\b?, which does not fit the hash kept for :\a?. The other two edits
    // touch the 17th character, a digit of the first entry's hash: one drops it, one puts "g"
    // there.
    const struct {
        const char* what;
        std::string from, to;
    } edits[] = {
        {"an original edited", "a★", "b★"},
        {"a hash digit gone", text.substr(0, 17), text.substr(0, 16)},
        {"a hash digit not hex", text.substr(0, 17), text.substr(0, 16) + "g"},
    };
    for (const auto& edit : edits) {
        std::string edited = text;
        // If the text to replace were not found, replace() would throw std::out_of_range, so an
        // edit cannot silently do nothing.
        edited.replace(edited.find(edit.from), edit.from.size(), edit.to);
        MirrorNames reader(NameListText(nullptr, edited));
        EXPECT_EQ(reader.names().size(), 2u) << edit.what;
        EXPECT_EQ(reader.malformed(), 1u) << edit.what;
    }
}

TEST(OriginalNamesTest, BrokenUtf8InAListDamagesOnlyItsEntry)
{
    // The byte 0xFF would be recorded as "ÿ", but an original is UTF-8.
    const QByteArray json = QByteArray(R"({"format": "Vellumdex mirror records", "version": 1, "mirrors": {
        "A": {"note": "n", "originalNames": "?.txt|0|雪.txt|bÿ|0|b)") +
        "\xff" + R"("}}})";
    // The byte comes from an ordinary literal, since a raw string would hold the four characters
    // of \xff. The file must still load, and the good entry before the broken one must survive.
    Expected<MirrorRecords> records = MirrorRecordsFromJson(json);
    ASSERT_TRUE(records) << records.error().message;
    EXPECT_EQ(records->at("A").originalNames, (OriginalNames{{":\\?.txt", 0, "雪.txt"}}));
    EXPECT_EQ(records->at("A").malformedNames, 1u);
    EXPECT_EQ(records->at("A").note, QStringLiteral("n"));
}

TEST(OriginalNamesTest, OnlyTheFirstSectionOfANameGetsItsOriginals)
{
    // A has a list and B has none. The second A in one reading stands for another section of that
    // name, to which the occurrences of the first do not apply.
    OriginalNameIndex index;
    index.add("A", {{":\\?.txt", 0, "雪.txt"}});
    EXPECT_NE(index.enter("A"), nullptr);
    EXPECT_EQ(index.enter("B"), nullptr);
    EXPECT_EQ(index.enter("A"), nullptr);
    // Forgets which names were entered, so the first A of the next reading has its originals
    // again.
    index.restartReading();
    EXPECT_NE(index.enter("A"), nullptr);
}

TEST(OriginalNamesTest, AListReadWhenUsedIsHeldWhileAReadingIsInItsMirror)
{
    int reads[2] = {0, 0};
    // Weak pointers do not keep the bytes alive, so expired() tells whether anything else still
    // holds them.
    std::weak_ptr<const std::string> held[2];
    const auto listOf = [&reads, &held](int mirror, std::string text) {
        NameListText list;
        // text is captured by value, because the parameter is gone by the time read runs; reads
        // and held are captured by reference and are declared before the index, so they outlive
        // it.
        list.read = [&reads, &held, mirror, text] {
            ++reads[mirror];
            auto bytes = std::make_shared<const std::string>(text);
            held[mirror] = bytes;
            return NameListText(bytes, *bytes);
        };
        return list;
    };
    OriginalNameIndex index;
    index.add("A", listOf(0, "?.txt|0|雪.txt"));
    index.add("B", listOf(1, "?.txt|0|雨.txt"));
    EXPECT_EQ(reads[0] + reads[1], 0) << "nothing is read before a reading enters a mirror";
    // Reading 1 reads A, then B, and lets A go. Reading 2 reads A again, as its list is gone, but
    // finds that of B still held, so the counts end at 2 and 1.
    for (int reading = 1; reading <= 2; ++reading) {
        index.restartReading();
        MirrorNames* a = index.enter("A");
        ASSERT_NE(a, nullptr);
        const std::string* original = a->next(":\\?.txt");
        ASSERT_NE(original, nullptr);
        EXPECT_EQ(*original, "雪.txt");
        MirrorNames* b = index.enter("B");
        ASSERT_NE(b, nullptr);
        EXPECT_TRUE(held[0].expired()) << "A's list is let go when the reading leaves A";
        original = b->next(":\\?.txt");
        ASSERT_NE(original, nullptr);
        EXPECT_EQ(*original, "雨.txt");
        EXPECT_EQ(reads[0], reading);
        // The last mirror a reading entered keeps its list for the next one.
        EXPECT_EQ(reads[1], 1);
        EXPECT_FALSE(held[1].expired());
    }
    EXPECT_EQ(index.malformed(), 0u);
}

TEST(OriginalNamesTest, AStoresListsAreLeftInItUntilAReaderUsesThem)
{
    testing::TempDir dir;
    const std::filesystem::path catalogue = dir / "c.bup";
    // Both sections hold the same stored path, so a list given to the wrong mirror would show as
    // the wrong original.
    testing::WriteBytes(catalogue,
                        "/vdx11/\r\n<A>\r\n:\\?.txt/1\r\n<B>\r\n:\\?.txt/2\r\n</end of file/>\r\n");
    Expected<std::vector<SectionOnDisk>> sections = DigestSections(catalogue);
    ASSERT_TRUE(sections);
    struct stat info {};
    ASSERT_EQ(::stat(catalogue.c_str(), &info), 0);
    {
        // Two layers are tested: the Expected may hold an error, and the optional within may be
        // empty. The block ends the store's change before the records are loaded.
        Expected<std::optional<StoreChange>> store = StoreChange::Begin(catalogue, info, true, *sections);
        ASSERT_TRUE(store && *store);
        for (const SectionOnDisk& section : *sections) {
            NewSectionFacts facts;
            facts.digest = section.digest;
            facts.name = section.name;
            facts.record.originalNames = {{":\\?.txt", 0, section.name == "A" ? "雪.txt" : "雨.txt"}};
            ASSERT_FALSE((*store)->put(facts));
        }
        ASSERT_FALSE((*store)->commit());
    }
    for (const NamesRead names : {NamesRead::AsText, NamesRead::NamesOnly}) {
        const LoadedRecords loaded = LoadMirrorRecords(catalogue, names);
        ASSERT_FALSE(loaded.problem) << loaded.problem->message;
        ASSERT_EQ(loaded.records.size(), 2u);
        for (const auto& [name, record] : loaded.records) {
            // The list is known to exist though its text is still empty; empty() on the list and
            // on its text do not mean the same.
            EXPECT_FALSE(record.originalNamesText.empty()) << name;
            EXPECT_TRUE(record.originalNamesText.text.empty()) << name << ": read only when used";
        }
        OriginalNameIndex index = OriginalNamesOf(loaded.records);
        for (const auto& [name, original] : {std::pair("A", "雪.txt"), std::pair("B", "雨.txt")}) {
            MirrorNames* reader = index.enter(name);
            ASSERT_NE(reader, nullptr) << name;
            const std::string* shown = reader->next(":\\?.txt");
            ASSERT_NE(shown, nullptr) << name;
            EXPECT_EQ(*shown, original);
        }
        const OriginalNames a = {{":\\?.txt", 0, "雪.txt"}};
        // The reading has gone on to B by now, yet the names of A can still be asked for.
        ASSERT_NE(index.namesOf("A"), nullptr);
        EXPECT_EQ(*index.namesOf("A"), a);
    }
}

}  // namespace
}  // namespace vdx
