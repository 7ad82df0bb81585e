// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "search/EntryScan.h"

#include "search/SearchCatalogue.h"
#include "support/TestFiles.h"
#include "text/CaseFold.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vdx {
namespace {

using vdx::testing::TempDir;
using vdx::testing::WriteBytes;

// Lines that the literal prefilter and the header skipping could get wrong:
// the run in sizes, in mirror names and in "<" lines that are no headers,
// case pairs of the code page, CR-only ends, a lone LF inside a line, the
// end line in the middle, lines before the first header, a line without
// "/" and a last line without terminator.
const std::string kCatalogue = "/vdx11/\r\n"
                               ":\\before\\first.mp3/1\r\n"
                               "<MP3 Disc>\r\n"
                               ":\\music\\A.mp3/1\r\n"
                               ":\\mp3s\\notes.txt/2\r"
                               ":\\a.mp3.bak/3\r\n"
                               "\r\n"
                               ":\\sizes\\x.txt/3333\r\n"
                               ":\\two\\mp3 and MP3.Mp3/4\r\n"
                               ":\\lf\\in\nname.mp3/5\r\n"
                               "<a/b.mp3>\r\n"
                               ":\\after a slashed header.MP3/6\r\n"
                               "<CD2>\r"
                               ":\\\xE5ngest\\\xC5SA.MP3/7\r\n"
                               ":\\\x9Akoda\\\xFF.mp3/8\r\n"
                               ":\\stra\xDF"
                               "e\\STRASSE.mp3/9\r\n"
                               ":\\no size mp3\r\n"
                               "</end of file/>\r\n"
                               ":\\after the end line.mp3/10\r\n"
                               "<skip me>\r\n"
                               ":\\skipped.mp3/11\r\n"
                               "<CD3>\r\n"
                               ":\\x\\\xE9t\xE9.MP3/12\r\n"
                               ":\\last without terminator.mp3/13";

const char* const kPatterns[] = {
    "*MP3*",   "**.mp3*",    "*.mp3", "*.MP3", ":\\MUSIC*", ":\\x\\\xC9T\xC9.mp3",
    "*[M]P3*", "*M?3*",      "*#*",   "**",    "*\xC5SA*",  "*\x8A*",
    "*\x9F*",  "*\xDF*",     "*SS*",  "*/*",   "*<*",       "*END*",
    "*\n*",    "*IN\nNAME*", "[!:]*", "*3",    "*A.MP3*",   "*MP3 AND*",
    "*.BAK*",
};

struct Hit {
    std::string mirror;
    std::string path;
    bool operator==(const Hit& other) const { return mirror == other.mirror && path == other.path; }
};

std::ostream& operator<<(std::ostream& out, const Hit& hit)
{
    return out << hit.mirror << " | " << hit.path;
}

// The rule as written: every line, field 0 upper-cased, the full match.
std::vector<Hit> PlainSearch(const std::filesystem::path& file, std::string_view pattern,
                             bool (*inScope)(std::string_view))
{
    WildcardPattern compiled = *WildcardPattern::Compile(Upper(pattern));
    LineReader reader;
    EXPECT_FALSE(reader.open(file));
    std::vector<Hit> hits;
    bool scope = false;
    std::string mirror;
    std::string_view line;
    while (reader.next(line)) {
        std::string_view path = FirstField(line);
        if (PassesWholeLineTest(path)) {
            mirror = NameOfHeader(path);
            scope = inScope(mirror);
        } else if (scope && !line.empty() && line != kEndLine && compiled.matches(Upper(path))) {
            hits.push_back({mirror, std::string(path)});
        }
    }
    return hits;
}

std::vector<Hit> ScannedSearch(const std::filesystem::path& file, std::string_view pattern,
                               bool (*inScope)(std::string_view), size_t blockSize, bool prefilter = true)
{
    EntryPattern compiled(*WildcardPattern::Compile(Upper(pattern)));
    LineReader reader(blockSize);
    EXPECT_FALSE(reader.open(file));
    std::vector<Hit> hits;
    std::string mirror;
    UpperCasedPath entry;
    ScanEntries(
        reader, prefilter ? compiled.finder() : nullptr,
        [&](std::string_view header) -> std::optional<bool> {
            mirror = NameOfHeader(header);
            return inScope(mirror);
        },
        [&](std::string_view line, size_t runAt) {
            entry.reset(FirstField(line));
            if (compiled.matches(entry, runAt))
                hits.push_back({mirror, std::string(entry.path())});
        });
    return hits;
}

bool EveryMirror(std::string_view)
{
    return true;
}

bool NotSkipMe(std::string_view name)
{
    return name != "skip me" && name != "CD2";
}

// The prefilter and the header skipping change nothing: for every pattern,
// scope and block size the hits are those of the plain line-by-line rule.
TEST(EntryScan, FindsWhatThePlainMatchFinds)
{
    TempDir dir;
    const auto file = WriteBytes(dir / "c.bup", kCatalogue);
    for (const char* pattern : kPatterns) {
        for (auto scope : {&EveryMirror, &NotSkipMe}) {
            const std::vector<Hit> expected = PlainSearch(file, pattern, scope);
            for (size_t blockSize : {size_t(1), size_t(7), size_t(64), LineReader::kDefaultBlockSize})
                EXPECT_EQ(ScannedSearch(file, pattern, scope, blockSize), expected)
                    << "pattern '" << pattern << "', block " << blockSize;
            // As the export reads with several filters: every line, no run position.
            EXPECT_EQ(ScannedSearch(file, pattern, scope, 64, false), expected)
                << "pattern '" << pattern << "'";
        }
    }
    // The table is not vacuous.
    EXPECT_EQ(PlainSearch(file, "*MP3*", &EveryMirror).size(), 14u);
}

// A hit as a reader that looks up facts by line needs it: where its
// mirror's header starts and its number among the lines after that header.
struct PlacedHit {
    std::string path;
    uint64_t headerOffset;
    uint64_t line;
    bool operator==(const PlacedHit& other) const
    {
        return path == other.path && headerOffset == other.headerOffset && line == other.line;
    }
};

std::ostream& operator<<(std::ostream& out, const PlacedHit& hit)
{
    return out << hit.path << " @" << hit.headerOffset << ":" << hit.line;
}

std::vector<PlacedHit> PlainPlaces(const std::filesystem::path& file, std::string_view pattern)
{
    WildcardPattern compiled = *WildcardPattern::Compile(Upper(pattern));
    LineReader reader;
    EXPECT_FALSE(reader.open(file));
    std::vector<PlacedHit> hits;
    bool inMirror = false;
    uint64_t header = 0;
    uint64_t line = 0;
    uint64_t lineStart = reader.position();
    std::string_view text;
    for (; reader.next(text); lineStart = reader.position(), ++line) {
        const std::string_view path = FirstField(text);
        if (PassesWholeLineTest(path)) {
            inMirror = true;
            header = lineStart;
            line = uint64_t(-1);  // the next line is 0
        } else if (inMirror && !text.empty() && text != kEndLine && compiled.matches(Upper(path))) {
            hits.push_back({std::string(path), header, line});
        }
    }
    return hits;
}

std::vector<PlacedHit> ScannedPlaces(const std::filesystem::path& file, std::string_view pattern,
                                     size_t blockSize, bool prefilter)
{
    EntryPattern compiled(*WildcardPattern::Compile(Upper(pattern)));
    LineReader reader(blockSize);
    EXPECT_FALSE(reader.open(file));
    std::vector<PlacedHit> hits;
    UpperCasedPath entry;
    EntryPlace place;
    ScanEntries(
        reader, prefilter ? compiled.finder() : nullptr,
        [](std::string_view) -> std::optional<bool> { return true; },
        [&](std::string_view line, size_t runAt) {
            entry.reset(FirstField(line));
            if (compiled.matches(entry, runAt))
                hits.push_back({std::string(entry.path()), place.headerOffset, place.line});
        },
        &place);
    return hits;
}

// Lines are counted as the line reader splits them, empty ones and those
// the prefilter passes over included, across block ends.
TEST(EntryScan, PlacesEachEntryByItsHeaderAndLine)
{
    TempDir dir;
    const auto file = WriteBytes(dir / "c.bup", kCatalogue);
    for (const char* pattern : kPatterns) {
        const std::vector<PlacedHit> expected = PlainPlaces(file, pattern);
        for (size_t blockSize : {size_t(1), size_t(7), size_t(64), LineReader::kDefaultBlockSize})
            for (bool prefilter : {true, false})
                EXPECT_EQ(ScannedPlaces(file, pattern, blockSize, prefilter), expected)
                    << "pattern '" << pattern << "', block " << blockSize;
    }
    const std::vector<PlacedHit> mp3 = PlainPlaces(file, "*MP3*");
    ASSERT_EQ(mp3.size(), 14u);
    EXPECT_EQ(mp3[0], (PlacedHit{":\\music\\A.mp3", 31, 0}));
    EXPECT_EQ(mp3[4], (PlacedHit{":\\lf\\in\nname.mp3", 31, 6}));
}

// A larger file, so the wide compare loop and whole blocks are used, with
// the runs at every offset of a line.
TEST(EntryScan, AgreesOnALargeCatalogue)
{
    TempDir dir;
    std::string content = "/vdx11/\r\n";
    for (int mirror = 0; mirror < 5; ++mirror) {
        content += "<m" + std::to_string(mirror) + (mirror == 3 ? "mp3>\r\n" : ">\r\n");
        for (int entry = 0; entry < 3000; ++entry) {
            std::string path = ":\\" + std::string(size_t(entry % 41), 'a' + char(entry % 26));
            path += entry % 3 == 0 ? ".mP3" : entry % 5 == 0 ? "mp.3" : ".txt";
            content += path + "/" + std::to_string(entry * 37) + (entry % 4 == 0 ? "\r" : "\r\n");
        }
    }
    content += "</end of file/>\r\n";
    const auto file = WriteBytes(dir / "big.bup", content);
    for (const char* pattern : {"*MP3*", "*.mp3", "*P.3*", "*3*", "*A.M*"}) {
        const std::vector<Hit> expected = PlainSearch(file, pattern, &EveryMirror);
        EXPECT_EQ(ScannedSearch(file, pattern, &EveryMirror, 4096), expected) << pattern;
        EXPECT_EQ(ScannedSearch(file, pattern, &EveryMirror, LineReader::kDefaultBlockSize), expected)
            << pattern;
    }
}

}  // namespace
}  // namespace vdx
