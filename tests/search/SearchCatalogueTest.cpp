// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "search/SearchCatalogue.h"

#include "io/LineReader.h"
#include "scan/ScanTrees.h"
#include "support/TestFiles.h"
#include "text/CodePage.h"

#include <gtest/gtest.h>

#include <thread>

namespace vdx {
namespace {

using vdx::testing::TempDir;
using vdx::testing::WriteLines;

// Copies the hits out in their stored order, so that a test can compare them with a plain vector.
// The comparison then checks order and duplicates as well as content.
std::vector<std::string> HitsOf(const SearchHits& hits)
{
    std::vector<std::string> out;
    for (size_t i = 0; i < hits.size(); ++i)
        out.emplace_back(hits.hit(i));
    return out;
}

// A pattern is left alone only if it has a star at the front and another at the back. "*" is one
// star and cannot serve as both, so it becomes "***", while "**" stays. "mp3*" has a star at one
// end only and still gets two more. The star in "[*]" stands inside brackets, not at an end.
TEST(WrapSearchPattern, WrapsUnlessStarsStandAtBothEnds)
{
    struct Case {
        const char* text;
        const char* wrapped;
    } cases[] = {
        {"mp3", "*mp3*"}, {"*.mp3", "**.mp3*"}, {"*mp3*", "*mp3*"}, {"", "**"},
        {"*", "***"},     {"**", "**"},         {"mp3*", "*mp3**"}, {"[*]", "*[*]*"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WrapSearchPattern(c.text), c.wrapped) << c.text;
}

TEST(MirrorInScope, FollowsTheMainWindowsList)
{
    // CD1 is unselected, and "cd3" is selected but spelt in lower case. The last argument of
    // MirrorInScope is the decision made for the mirror before, which counts only when this list
    // is empty.
    std::vector<MirrorListItem> list = {{"CD1", false}, {"CD2", true}, {"cd3", true}};
    EXPECT_TRUE(MirrorInScope("CD1", MirrorScope::AllMirrors, list, false));
    EXPECT_TRUE(MirrorInScope("anything", MirrorScope::AllMirrors, list, false));
    EXPECT_TRUE(MirrorInScope("CD2", MirrorScope::SelectedMirrors, list, false));
    // The previous decision is true here and the answer is still false: once the list has items,
    // the mirror's own selection decides.
    EXPECT_FALSE(MirrorInScope("CD1", MirrorScope::SelectedMirrors, list, true));
    EXPECT_FALSE(MirrorInScope("CD3", MirrorScope::SelectedMirrors, list, true));  // case differs
    std::vector<MirrorListItem> none = {{"CD1", false}};
    EXPECT_FALSE(MirrorInScope("CD1", MirrorScope::SelectedMirrors, none, true));
    // An empty list leaves the decision as it was.
    EXPECT_FALSE(MirrorInScope("CD1", MirrorScope::AllMirrors, {}, false));
    // With no items to consult, the previous decision comes back even against the scope: false for
    // AllMirrors above, true for SelectedMirrors here.
    EXPECT_TRUE(MirrorInScope("CD1", MirrorScope::SelectedMirrors, {}, true));
}

class SearchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The sizes run from 1 to 5 in file order, so a size also identifies its entry. The bytes
        // E5 and C5 are å and Å in Windows-1252, and the empty line between two mirrors must not
        // count as an entry.
        m_catalogue =
            WriteLines(m_dir / "c.bup",
                       {"/vdx11/", "<CD1>", ":\\music\\A.mp3/1", ":\\mp3s\\notes.txt/2", ":\\a.mp3.bak/3", "",
                        "<CD2>", ":\\\xE5ngest\\\xC5SA.MP3/4", "<CD3>", ":\\x.txt/5", "</end of file/>"});
    }
    // The hook holds the fixture by pointer and the scope by value. Changes to m_list therefore
    // reach hooks that were already made, but the hooks must not outlive the fixture.
    SearchHooks Hooks(MirrorScope scope = MirrorScope::AllMirrors)
    {
        SearchHooks hooks;
        hooks.mirrorInScope = [this, scope](std::string_view name, bool previous) {
            return MirrorInScope(name, scope, m_list, previous);
        };
        return hooks;
    }
    // Wraps the text before searching, so "mp3" is searched as "*mp3*" and "" as "**". Tests that
    // need the result value or a raw pattern call SearchCatalogue themselves.
    std::vector<std::string> Search(const std::string& text, const SearchHooks& hooks)
    {
        SearchHits hits;
        auto result = SearchCatalogue(m_catalogue, WrapSearchPattern(text), hooks, hits);
        EXPECT_TRUE(result);
        return HitsOf(hits);
    }
    TempDir m_dir;
    std::filesystem::path m_catalogue;
    // Nothing is selected at first, so a search with SelectedMirrors finds nothing until a test
    // selects a mirror.
    std::vector<MirrorListItem> m_list = {{"CD1", false}, {"CD2", false}, {"CD3", false}};
};

TEST_F(SearchTest, MatchesPathsCaseBlindAnywhere)
{
    // The match covers folders too: notes.txt is a hit because its folder is called mp3s.
    EXPECT_EQ(Search("MP3", Hooks()),
              (std::vector<std::string>{"CD1:\\music\\A.mp3", "CD1:\\mp3s\\notes.txt", "CD1:\\a.mp3.bak",
                                        "CD2:\\\xE5ngest\\\xC5SA.MP3"}));
    // The pattern becomes "**.mp3*", so text may follow the extension and a.mp3.bak is still a
    // hit. notes.txt drops out, as no dot stands before the "mp3" of its folder.
    EXPECT_EQ(
        Search("*.mp3", Hooks()),
        (std::vector<std::string>{"CD1:\\music\\A.mp3", "CD1:\\a.mp3.bak", "CD2:\\\xE5ngest\\\xC5SA.MP3"}));
    // å and Å are one letter to the search.
    EXPECT_EQ(Search("\xC5NGEST\\\xE5sa", Hooks()),
              (std::vector<std::string>{"CD2:\\\xE5ngest\\\xC5SA.MP3"}));
    // The empty pattern lists every entry; the magic and end lines never.
    EXPECT_EQ(Search("", Hooks()).size(), 5u);
}

TEST_F(SearchTest, SizeBoundsAreInclusive)
{
    // Sizes in the catalogue: A.mp3 1, notes.txt 2, a.mp3.bak 3, ÅSA.MP3 4, x.txt 5.
    const std::optional<uint64_t> none;
    // Both bounds belong to the range: 2 to 4 keeps sizes 2, 3 and 4, and 3 to 3 keeps one entry.
    // Crossed bounds such as 4 to 3 give no hits rather than an error from the search.
    struct Case {
        std::optional<uint64_t> atLeast, atMost;
        size_t hits;
    } cases[] = {
        {none, none, 5}, {2, none, 4}, {3, none, 3}, {5, none, 1}, {6, none, 0}, {none, 4, 4},
        {none, 3, 3},    {none, 0, 0}, {2, 4, 3},    {3, 3, 1},    {4, 3, 0},
    };
    // In a failure message, 99 stands for a bound that is not set.
    for (const Case& c : cases) {
        SearchHooks hooks = Hooks();
        hooks.sizes = {c.atLeast, c.atMost};
        EXPECT_EQ(Search("", hooks).size(), c.hits)
            << c.atLeast.value_or(99) << ".." << c.atMost.value_or(99);
    }
    // Bounds and pattern must both hold. "mp3" alone matches the sizes 1, 2, 3 and 4, and a lower
    // bound of 3 leaves the last two.
    SearchHooks hooks = Hooks();
    hooks.sizes.atLeast = 3;
    EXPECT_EQ(Search("mp3", hooks),
              (std::vector<std::string>{"CD1:\\a.mp3.bak", "CD2:\\\xE5ngest\\\xC5SA.MP3"}));
}

TEST_F(SearchTest, AnEntryWithoutANumberForItsSizePassesOnlyWithoutBounds)
{
    // Four forms of the size field: absent, a word, a negative number, and a number followed by a
    // further field. Only the last has a size, 7, because the number ends at the next slash.
    m_catalogue = WriteLines(
        m_dir / "odd.bup",
        {"/vdx11/", "<A>", ":\\nosize", ":\\word/big", ":\\neg/-1", ":\\ok/7/more", "</end of file/>"});
    EXPECT_EQ(Search("", Hooks()).size(), 4u);
    SearchHooks hooks = Hooks();
    // The bound is far above the one readable size, so the other three entries are dropped for
    // having no size, not for being too large.
    hooks.sizes.atMost = uint64_t(1) << 62;
    EXPECT_EQ(Search("", hooks), (std::vector<std::string>{"A:\\ok"}));
    // The sizes are also collected without bounds, to show that "-1" is reported as no size and is
    // not turned into a huge unsigned number.
    std::vector<std::optional<uint64_t>> sizes;
    ASSERT_TRUE(SearchCatalogueWithSizes(m_catalogue, "**", Hooks(),
                                         [&sizes](std::string_view, std::string_view,
                                                  std::optional<uint64_t> size) { sizes.push_back(size); }));
    EXPECT_EQ(sizes, (std::vector<std::optional<uint64_t>>{std::nullopt, std::nullopt, std::nullopt, 7}));
}

// Equal bounds are valid, since they still admit one size, and a missing bound cannot cross the
// other.
TEST(SizeBounds, CrossedBoundsAreInvalid)
{
    EXPECT_TRUE((SizeBounds{}).valid());
    EXPECT_TRUE((SizeBounds{5, 5}).valid());
    EXPECT_TRUE((SizeBounds{5, std::nullopt}).valid());
    EXPECT_FALSE((SizeBounds{6, 5}).valid());
}

TEST_F(SearchTest, AnEmptyCatalogueHasNoHitsAndNoHeaders)
{
    m_catalogue = WriteLines(m_dir / "empty.bup", {"/vdx11/", "</end of file/>"});
    int yields = 0;
    SearchHooks hooks = Hooks();
    // The hook is called once for each mirror header, and returning true lets the reading go on.
    // This catalogue has no header, so the count must stay at 0.
    hooks.letEventQueueRun = [&] { return ++yields > 0; };
    EXPECT_TRUE(Search("", hooks).empty());
    EXPECT_EQ(yields, 0);
}

TEST_F(SearchTest, ScopeComesFromTheMainWindowsList)
{
    EXPECT_TRUE(Search("", Hooks(MirrorScope::SelectedMirrors)).empty());
    // The second item is CD2, so its single entry is the whole result.
    m_list[1].selected = true;
    EXPECT_EQ(Search("", Hooks(MirrorScope::SelectedMirrors)),
              (std::vector<std::string>{"CD2:\\\xE5ngest\\\xC5SA.MP3"}));
    // Mirror names are compared with their case, unlike paths: a selected "cd2" does not bring CD2
    // into scope.
    m_list = {{"cd2", true}};
    EXPECT_TRUE(Search("", Hooks(MirrorScope::SelectedMirrors)).empty());
    // An empty list keeps the previous decision, and a search begins with "not in scope". Even
    // AllMirrors therefore finds nothing here.
    m_list.clear();
    EXPECT_TRUE(Search("", Hooks(MirrorScope::AllMirrors)).empty());
}

// A cancel made while the first mirror is read is seen at the second header,
// after which the event queue has run: the second mirror is still searched,
// and the search stops at the third header.
TEST_F(SearchTest, CancelIsSeenAtTheHeaderAfterTheClickIsHandled)
{
    bool cancelRequested = false;
    bool clickPending = false;
    int headers = 0;
    SearchHooks hooks = Hooks();
    hooks.cancelRequested = [&] { return cancelRequested; };
    // At header 1 the click becomes pending, and at header 2 it is handled and sets the flag. The
    // search reads the flag before it lets the queue run, so CD2 is still searched and the stop
    // comes at header 3. The two conditions must stay in this order, or the click would be handled
    // at the header where it was made.
    hooks.letEventQueueRun = [&] {
        ++headers;
        if (clickPending)
            cancelRequested = true;  // the click is handled now
        if (headers == 1)
            clickPending = true;  // the user clicks while CD1 is read
        return true;
    };
    SearchHits hits;
    auto cancelled = SearchCatalogue(m_catalogue, "**", hooks, hits);
    // The result has two layers: whether the search worked at all, and inside it whether it was
    // cancelled. A cancelled search is a success and keeps the hits found so far.
    ASSERT_TRUE(cancelled);
    EXPECT_TRUE(*cancelled);
    EXPECT_EQ(HitsOf(hits),
              (std::vector<std::string>{"CD1:\\music\\A.mp3", "CD1:\\mp3s\\notes.txt", "CD1:\\a.mp3.bak",
                                        "CD2:\\\xE5ngest\\\xC5SA.MP3"}));
}

// The program ending while the queue runs stops the reading there and then,
// before the mirror of that header is looked at.
TEST_F(SearchTest, ProgramEndingDuringTheQueueRunStopsAtOnce)
{
    int yields = 0;
    SearchHooks hooks = Hooks();
    // True at CD1's header and false at CD2's. A false answer ends the reading as cancelled, and
    // the hook is not asked a third time.
    hooks.letEventQueueRun = [&] { return ++yields < 2; };
    SearchHits hits;
    auto cancelled = SearchCatalogue(m_catalogue, "**", hooks, hits);
    ASSERT_TRUE(cancelled);
    EXPECT_TRUE(*cancelled);
    EXPECT_EQ(yields, 2);
    EXPECT_EQ(hits.size(), 3u);  // CD1's entries only
}

TEST_F(SearchTest, InvalidPatternSearchesNothing)
{
    // "[abc" is never closed and "[z-a]" runs backwards. "[Z-a]" would run forwards by character
    // code, 90 to 97, but upper-cased it is "[Z-A]" and runs backwards as well.
    for (const char* text : {"[abc", "[z-a]", "[Z-a]"}) {
        SearchHits hits;
        auto result = SearchCatalogue(m_catalogue, WrapSearchPattern(text), Hooks(), hits);
        ASSERT_FALSE(result) << text;
        EXPECT_EQ(hits.size(), 0u);
        // Compiling the pattern alone gives the same verdict, so a caller can test a pattern
        // without reading a catalogue.
        EXPECT_FALSE(CompileSearchPattern(WrapSearchPattern(text))) << text;
    }
    // Judged upper-cased, as it is matched: "[a-Z]" is "[A-Z]".
    EXPECT_EQ(Search("\\[a-Z].txt", Hooks()), (std::vector<std::string>{"CD3:\\x.txt"}));
}

// A catalogue of many mirrors, so a reading in two parts has a header
// line near its middle.
class TwoPartSearchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::vector<std::string> lines = {"/vdx11/"};
        // Each mirror has 30 entries, and those whose number divides by 3 are .txt files. That
        // leaves 20 .mp3 files per mirror, 800 in the catalogue.
        for (int mirror = 0; mirror < 40; ++mirror) {
            lines.push_back("<CD" + std::to_string(mirror) + ">");
            for (int entry = 0; entry < 30; ++entry)
                lines.push_back(":\\f" + std::to_string(entry) + (entry % 3 ? ".mp3/" : ".txt/") +
                                std::to_string(entry));
        }
        lines.emplace_back("</end of file/>");
        m_catalogue = WriteLines(m_dir / "c.bup", lines);
    }
    // The hits in the order the sinks give them once the second part's hits
    // follow the first part's.
    std::vector<std::string> SearchInTwoParts(const SearchHooks& hooks, size_t& secondPartHits,
                                              std::vector<bool>& ends)
    {
        std::vector<std::string> first;
        std::vector<std::string> second;
        TwoPartSinks sinks;
        // Makes a sink that appends to the given vector, which must outlive the search. The two
        // parts can be read at the same time, so each has a vector of its own and no lock is
        // needed.
        const auto into = [](std::vector<std::string>& hits) {
            return [&hits](std::string_view mirror, std::string_view path, std::optional<uint64_t> size,
                           const std::string*, int64_t) {
                hits.push_back(std::string(mirror) + std::string(path) + "/" +
                               std::to_string(size.value_or(0)));
            };
        };
        sinks.first = into(first);
        sinks.second = into(second);
        sinks.firstPartEnded = [&ends](bool whole) { ends.push_back(whole); };
        // The closing 0 is the catalogue size from which a search is split. It lets even this
        // small file be read in two parts.
        Expected<bool> searched = SearchCatalogueInTwoParts(m_catalogue, "*MP3*", hooks, true, sinks, 0);
        EXPECT_TRUE(searched);
        secondPartHits = second.size();
        first.insert(first.end(), second.begin(), second.end());
        return first;
    }
    // Writes each hit in the same form as SearchInTwoParts, including 0 for a missing size, so
    // that the two results can be compared directly.
    std::vector<std::string> SearchInOnePart(const SearchHooks& hooks)
    {
        std::vector<std::string> hits;
        EXPECT_TRUE(SearchCatalogueWithSizes(
            m_catalogue, "*MP3*", hooks,
            [&hits](std::string_view mirror, std::string_view path, std::optional<uint64_t> size) {
                hits.push_back(std::string(mirror) + std::string(path) + "/" +
                               std::to_string(size.value_or(0)));
            }));
        return hits;
    }
    TempDir m_dir;
    std::filesystem::path m_catalogue;
};

TEST_F(TwoPartSearchTest, HitsComeInTheOrderOfOneReading)
{
    // One unselected item is enough for AllMirrors. The list must not be empty, because an empty
    // one would keep the initial decision and nothing would be found.
    std::vector<MirrorListItem> everyMirror = {{"CD0", false}};
    std::vector<MirrorListItem> someMirrors;
    // Selects 0, 7, 14, 21, 28, 35 and also 25, so mirrors in scope lie in both halves of the
    // catalogue with gaps between them.
    for (int mirror = 0; mirror < 40; ++mirror)
        someMirrors.push_back({"CD" + std::to_string(mirror), mirror % 7 == 0 || mirror == 25});
    const std::pair<MirrorScope, std::vector<MirrorListItem>*> scopes[] = {
        {MirrorScope::AllMirrors, &everyMirror}, {MirrorScope::SelectedMirrors, &someMirrors}};
    for (const auto& [scope, list] : scopes) {
        SearchHooks hooks;
        // The structured bindings are copied into named captures, as C++17 does not let a lambda
        // capture them directly. The hook may be called from both parts, which works because it
        // only reads the list.
        hooks.mirrorInScope = [scope = scope, list = list](std::string_view name, bool previous) {
            return MirrorInScope(name, scope, *list, previous);
        };
        size_t secondPartHits = 0;
        std::vector<bool> ends;
        const std::vector<std::string> hits = SearchInTwoParts(hooks, secondPartHits, ends);
        EXPECT_EQ(hits, SearchInOnePart(hooks));
        // With a single processor, or when the number is unknown and reported as 0, the search
        // need not split. The order of the hits must hold there too.
        if (std::thread::hardware_concurrency() >= 2) {
            EXPECT_GT(secondPartHits, 0U);
        }
        EXPECT_EQ(ends, std::vector<bool>{true});
    }
}

TEST_F(TwoPartSearchTest, HooksThatNeedTheCallingThreadKeepOneReading)
{
    SearchHooks hooks;
    // A cancel hook is enough to rule out the split, even one that always answers false. The first
    // sink then gets every hit, and firstPartEnded still reports true, once.
    hooks.cancelRequested = [] { return false; };
    size_t secondPartHits = 0;
    std::vector<bool> ends;
    EXPECT_EQ(SearchInTwoParts(hooks, secondPartHits, ends), SearchInOnePart(hooks));
    EXPECT_EQ(secondPartHits, 0U);
    EXPECT_EQ(ends, std::vector<bool>{true});
}

TEST_F(TwoPartSearchTest, AnErrorInTheFirstPartIsTheSearchsError)
{
    // A line over the reader's limit early on: the first part ends with an
    // error, and the caller hears the first part was not read whole.
    std::vector<std::string> lines = {"/vdx11/", "<CD0>",
                                      ":\\" + std::string(LineReader::kDefaultMaxLineLength, 'a') + "/1"};
    // These later mirrors do contain matches, so hits from a second part cannot hide the error of
    // the first.
    for (int mirror = 1; mirror < 40; ++mirror) {
        lines.push_back("<CD" + std::to_string(mirror) + ">");
        lines.emplace_back(":\\x.mp3/1");
    }
    m_catalogue = WriteLines(m_dir / "long.bup", lines);
    TwoPartSinks sinks;
    sinks.first = [](std::string_view, std::string_view, std::optional<uint64_t>, const std::string*,
                     int64_t) {};
    sinks.second = sinks.first;
    std::vector<bool> ends;
    sinks.firstPartEnded = [&ends](bool whole) { ends.push_back(whole); };
    Expected<bool> searched = SearchCatalogueInTwoParts(m_catalogue, "*MP3*", SearchHooks{}, false, sinks, 0);
    ASSERT_FALSE(searched);
    EXPECT_NE(searched.error().message.find("longer than"), std::string::npos) << searched.error().message;
    // False tells the caller that the first part is incomplete and that the second part's hits
    // must not be joined to it.
    EXPECT_EQ(ends, std::vector<bool>{false});
}

TEST_F(TwoPartSearchTest, OriginalNamesAreFoundAndShownAsInOneReading)
{
    // The second part starts at the second "DUP", which its reader meets
    // long before the first part's reader, past many lines of "A", meets the
    // first: the names belong to that first section all the same.
    std::vector<std::string> lines = {"/vdx11/", "<A>"};
    for (int entry = 0; entry < 60000; ++entry)
        lines.push_back(":\\a" + std::to_string(entry) + ".txt/1");
    OriginalNames names;
    // "A" and "B" are about equally long, so the middle of the file falls inside the first "DUP",
    // and the next header after it is the second. Both sections use the same paths, so the path
    // alone cannot tell which section a name belongs to.
    for (const auto& [mirror, entries] : {std::pair{"DUP", 20000}, std::pair{"DUP", 300}}) {
        lines.push_back(std::string("<") + mirror + ">");
        for (int entry = 0; entry < entries; ++entry) {
            const std::string number = std::to_string(entry);
            lines.push_back(":\\dir\\?" + number + ".mp3/" + std::string(40, '1'));
            // The limit is reached exactly at the end of the first section, so the 300 entries of
            // the second get no original names.
            if (names.size() < 20000)
                names.push_back({":\\dir\\?" + number + ".mp3", 0, "dir/雪" + number + ".mp3"});
        }
    }
    lines.emplace_back("<B>");
    for (int entry = 0; entry < 60000; ++entry)
        lines.push_back(":\\b" + std::to_string(entry) + ".txt/1");
    lines.emplace_back(":\\dir\\?7.mp3/1");
    lines.emplace_back("</end of file/>");
    m_catalogue = WriteLines(m_dir / "originals.bup", lines);
    OriginalNameIndex originals;
    originals.add("DUP", names);
    originals.add("B", OriginalNames{{":\\dir\\?7.mp3", 0, "dir/★7.mp3"}});

    // The first pattern matches stored paths. The other two contain characters outside
    // Windows-1252, so their hits can come only from the original names through originalPattern.
    for (const QString& typed : {QStringLiteral("*MP3*"), QStringLiteral("*雪17*"), QStringLiteral("*★*")}) {
        SearchHooks hooks;
        hooks.originals = &originals;
        hooks.originalPattern = typed;
        const std::string pattern = EncodeCp1252(typed);
        const auto into = [](std::vector<std::string>& hits) {
            // Also without the time, for the search in one part.
            return [&hits](std::string_view mirror, std::string_view path, std::optional<uint64_t>,
                           const std::string* original, auto...) {
                hits.push_back(std::string(mirror) + "|" + OriginalDisplayPath(original, path).toStdString());
            };
        };
        std::vector<std::string> inOnePart;
        ASSERT_TRUE(SearchCatalogueWithOriginals(m_catalogue, pattern, hooks, into(inOnePart)));
        // How far each reader has got when it meets its "DUP" varies from run to run, so the
        // comparison is repeated to cover different timings.
        for (int round = 0; round < 5; ++round) {
            std::vector<std::string> first;
            std::vector<std::string> second;
            bool secondFollows = false;
            TwoPartSinks sinks;
            sinks.first = into(first);
            sinks.second = into(second);
            sinks.firstPartEnded = [&secondFollows](bool whole) { secondFollows = whole; };
            ASSERT_TRUE(SearchCatalogueInTwoParts(m_catalogue, pattern, hooks, false, sinks, 0));
            // The second part's hits count only once the first part is known to have been read
            // whole.
            if (secondFollows)
                first.insert(first.end(), second.begin(), second.end());
            EXPECT_EQ(first, inOnePart) << typed.toStdString();
        }
        EXPECT_EQ(originals.malformed(), 0u);
    }
    // The originals of the first "DUP" only, and B's.
    std::vector<std::string> hits;
    // In the pattern, "?" stands for any one character, so it matches both a stored "?" and the 雪
    // or ★ of an original. Entry 17 does not match, as two characters stand before its 7. A hit
    // without an original is shown by its stored path.
    SearchHooks hooks;
    hooks.originals = &originals;
    hooks.originalPattern = QStringLiteral("*dir\\?7.mp3*");
    ASSERT_TRUE(SearchCatalogueWithOriginals(
        m_catalogue, "*dir\\?7.mp3*", hooks,
        [&hits](std::string_view mirror, std::string_view path, std::optional<uint64_t>,
                const std::string* original) {
            hits.push_back(std::string(mirror) + "|" + OriginalDisplayPath(original, path).toStdString());
        }));
    EXPECT_EQ(hits,
              (std::vector<std::string>{"DUP|:\\dir\\雪7.mp3", "DUP|:\\dir\\?7.mp3", "B|:\\dir\\★7.mp3"}));
}

// Each part of a search reads the times of its own sections: a hit has its
// file's time wherever the catalogue is split, and none where the store has
// none or none is asked for.
TEST(TimedSearch, EachHitHasItsFilesTimeInBothParts)
{
    TempDir dir;
    const std::filesystem::path drive = dir / "E";
    const std::filesystem::path catalogue =
        WriteLines(dir / "c.bup", {"/vdx11/", "<Typed>", ":\\a.txt/3", "</end of file/>"});
    // The mirrors M1 to M4 are scans of this one folder and so share their paths. "Typed" is
    // written by hand without a scan, so no times are stored for it.
    testing::MakeScannerExample(drive);
    // Scanned later, listed first: M4, M3, M2, M1, then Typed.
    for (int mirror = 1; mirror <= 4; ++mirror) {
        // Sets the general time first and a.txt's afterwards, as the other order would overwrite
        // it. The times differ from mirror to mirror, so a time read from the wrong section shows
        // up in the comparison.
        testing::SetEveryModificationTime(drive, testing::SomeTimeAfter(mirror));
        testing::SetModificationTime(drive / "a.txt", testing::SomeTimeAfter(mirror, 7));
        testing::ScanAsMirror(catalogue, drive, "M" + std::to_string(mirror), dir / "work");
    }
    std::vector<std::string> expected;
    for (int mirror = 4; mirror >= 1; --mirror) {
        const std::string name = "M" + std::to_string(mirror);
        // Within a mirror the deepest folder comes first and the files of the root come last.
        for (const char* path : {":\\docs\\old\\c.txt ", ":\\docs\\b.txt "})
            expected.push_back(name + path + std::to_string(testing::SomeTimeAfter(mirror)));
        expected.push_back(name + ":\\a.txt " + std::to_string(testing::SomeTimeAfter(mirror, 7)));
    }
    expected.push_back("Typed:\\a.txt " + std::to_string(kNoTime));

    const auto search = [&catalogue](uint64_t twoPartFrom, bool timesWanted, size_t& secondHits) {
        std::vector<std::string> first;
        std::vector<std::string> second;
        const auto into = [](std::vector<std::string>& hits) {
            return [&hits](std::string_view mirror, std::string_view path, std::optional<uint64_t>,
                           const std::string*, int64_t modified) {
                hits.push_back(std::string(mirror) + std::string(path) + " " + std::to_string(modified));
            };
        };
        TwoPartSinks sinks;
        sinks.first = into(first);
        sinks.second = into(second);
        sinks.timesWanted = timesWanted;
        bool secondFollows = false;
        sinks.firstPartEnded = [&secondFollows](bool whole) { secondFollows = whole; };
        // Without a mirrorInScope hook, every mirror is searched.
        EXPECT_TRUE(SearchCatalogueInTwoParts(catalogue, "*.TXT*", SearchHooks{}, false, sinks, twoPartFrom));
        secondHits = second.size();
        if (secondFollows)
            first.insert(first.end(), second.begin(), second.end());
        return first;
    };
    // The same hits and times are expected whether the threshold is 0 or the regular minimum. Only
    // with 0 must the second part have hits of its own.
    for (const uint64_t twoPartFrom : {uint64_t(0), kTwoPartMinimumBytes}) {
        size_t secondHits = 0;
        EXPECT_EQ(search(twoPartFrom, true, secondHits), expected) << twoPartFrom;
        if (twoPartFrom == 0 && std::thread::hardware_concurrency() >= 2) {
            EXPECT_GT(secondHits, 0u);
        }
        const std::vector<std::string> unasked = search(twoPartFrom, false, secondHits);
        // The count is checked first, because the loop below would pass on an empty result.
        ASSERT_EQ(unasked.size(), expected.size());
        for (const std::string& hit : unasked)
            EXPECT_EQ(hit.substr(hit.find(' ') + 1), std::to_string(kNoTime)) << hit;
    }
}

TEST(SplitSearchHit, SplitsAtTheFirstDriveColon)
{
    // The split is at the first colon followed by a backslash, so the colon within "A:B" stays in
    // the mirror name. The key is the hit without the colon at the split: "A:B:\x.txt" gives
    // "A:B\x.txt".
    struct Case {
        const char* hit;
        const char* mirror;
        const char* key;
    } cases[] = {
        {"CD1:\\music\\a.mp3", "CD1", "CD1\\music\\a.mp3"},
        {"A:B:\\x.txt", "A:B", "A:B\\x.txt"},
        {"CD1:\\a.txt", "CD1", "CD1\\a.txt"},
    };
    for (const Case& c : cases) {
        SplitHit split = SplitSearchHit(c.hit);
        EXPECT_EQ(split.mirrorName, c.mirror);
        EXPECT_EQ(split.nodeKey, c.key);
    }
}

}  // namespace
}  // namespace vdx
