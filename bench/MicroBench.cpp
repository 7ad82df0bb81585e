// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Micro-benchmarks of the inner pieces every catalogue reader runs per line:
// line splitting, the wildcard match and its literal prefilter, the
// upper-case table and number text.
#include "io/LineBlock.h"
#include "io/LineReader.h"
#include "reports/HtmlListExport.h"
#include "search/EntryScan.h"
#include "text/CaseBlindFinder.h"
#include "text/CaseFold.h"
#include "text/NumberText.h"
#include "text/WildcardPattern.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace vdx;

// About 4 MB of entry lines shaped like the generated catalogues: folders
// two to six deep, blanks and accented letters, 28% ending in ".mp3".
const std::string& Catalogue()
{
    // Built on the first call and kept for the rest of the run, so views into the text stay valid
    // after the caller returns, as those of Paths() must.
    static const std::string text = [] {
        // Windows-1252 bytes. A hex escape takes in every hex digit after it, so a word where a
        // letter from a to f follows an accented one has to be split into two literals. The count
        // of ten is repeated in the modulus below.
        const char* const words[] = {"Musik", "R\xE9sum\xE9", "\xC5land",  "Backup", "old stuff",
                                     "2019",  "Vacker dag",   "Str\xE4ng", "demo",   "Episode 12"};
        std::string out = "/vdx11/\r\n<Disk 01>\r\n";
        // A fixed seed gives the same text in each run, so timings can be compared between runs.
        uint64_t state = 7;
        auto next = [&state] {
            state = state * 6364136223846793005ull + 1442695040888963407ull;
            // The low bits of such a generator repeat after short periods, so only the upper 31
            // are used.
            return state >> 33;
        };
        // The size is tested before a line is added, so the text passes 4 MiB by less than one
        // line, plus the closing line.
        while (out.size() < (4u << 20)) {
            std::string line = ":";
            // The last word becomes the file name, since the extension follows it without a
            // backslash: a count of 2 can give ":\Musik\demo.mp3/4711".
            for (uint64_t depth = 2 + next() % 5; depth > 0; --depth)
                line.append("\\").append(words[next() % 10]);
            line.append(next() % 100 < 28 ? ".mp3/" : ".jpg/").append(std::to_string(next() % 9000000));
            out.append(line).append("\r\n");
        }
        return out.append("</end of file/>\r\n");
    }();
    return text;
}

// Field 0 of every line.
std::vector<std::string_view> Paths()
{
    std::vector<std::string_view> paths;
    const std::string_view block = Catalogue();
    // Every line counts, so the two header lines and the closing line are among the paths too.
    for (size_t from = 0; from < block.size();) {
        const size_t end = LineEndIn(block, from);
        paths.push_back(FirstField(block.substr(from, end - from)));
        from = NextLineStart(block, end);
    }
    return paths;
}

void LineByLine(benchmark::State& state)
{
    // Reading uses the reader up, so each pass opens a new one and its set-up is part of the time.
    for (auto _ : state) {
        LineReader reader;
        reader.openBuffer(Catalogue());
        size_t lines = 0;
        std::string_view line;
        while (reader.next(line))
            ++lines;
        // Makes the count look used; otherwise the compiler could drop the work that leads to it.
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(int64_t(state.iterations() * Catalogue().size()));
}
BENCHMARK(LineByLine);

// Counts the same lines as LineByLine but walks each block itself, so the difference between the
// two is the price of one reader call per line.
void LinesOfBlocks(benchmark::State& state)
{
    for (auto _ : state) {
        LineReader reader;
        reader.openBuffer(Catalogue());
        size_t lines = 0;
        std::string_view block;
        while (reader.nextBlock(block)) {
            for (size_t from = 0; from < block.size(); ++lines)
                from = NextLineStart(block, LineEndIn(block, from));
        }
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(int64_t(state.iterations() * Catalogue().size()));
}
BENCHMARK(LinesOfBlocks);

// Only the lines that begin with "<", as Open and the tree's header search do.
void HeaderLinesOnly(benchmark::State& state)
{
    const std::string_view block = Catalogue();
    for (auto _ : state) {
        size_t headers = 0;
        // The search runs in the condition, and a result at the end of the block stops the loop.
        // Stepping past the found line keeps it from being found again. This text has two such
        // lines, "<Disk 01>" and the closing one.
        for (size_t at = 0; (at = NextLineBeginningWith(block, at, '<')) < block.size(); ++headers)
            at = NextLineStart(block, LineEndIn(block, at));
        benchmark::DoNotOptimize(headers);
    }
    state.SetBytesProcessed(int64_t(state.iterations() * block.size()));
}
BENCHMARK(HeaderLinesOnly);

void LoneCrCheck(benchmark::State& state)
{
    // Each CR in this text has its LF, so no early find cuts the check short and the whole text is
    // read.
    const std::string_view block = Catalogue();
    for (auto _ : state)
        benchmark::DoNotOptimize(FirstLoneCr(block, 0, block.size()));
    state.SetBytesProcessed(int64_t(state.iterations() * block.size()));
}
BENCHMARK(LoneCrCheck);

// Picked by the benchmark's argument, 0 to 4: a pattern added here runs only if both DenseRange
// calls are widened. They are in upper case because the paths are upper-cased before matching. The
// last one has no plain run of characters at all.
const char* const kPatterns[] = {"*MP3*", "**.MP3*", "*.MP3", "*R?SUM*", "*[0-9][0-9]*"};

// The full match of every upper-cased path, as the search did per line.
void MatchEveryPath(benchmark::State& state)
{
    // Dereferenced without a test, so each entry of kPatterns has to compile.
    const WildcardPattern pattern = *WildcardPattern::Compile(kPatterns[state.range(0)]);
    // Split before the clock starts; here only upper-casing and matching are timed, while
    // MatchWithPrefilter pays for finding and splitting lines as well.
    const std::vector<std::string_view> paths = Paths();
    std::string upper;
    for (auto _ : state) {
        size_t hits = 0;
        for (std::string_view path : paths) {
            UpperInto(path, upper);
            hits += pattern.matches(upper);
        }
        benchmark::DoNotOptimize(hits);
    }
    state.SetLabel(kPatterns[state.range(0)]);
    // A rate in paths, where MatchWithPrefilter gives one in bytes: compare the two by time per
    // pass.
    state.SetItemsProcessed(int64_t(state.iterations() * paths.size()));
}
BENCHMARK(MatchEveryPath)->DenseRange(0, 4);

// The same lines through the literal prefilter: only lines holding the
// pattern's plain run are split and matched.
void MatchWithPrefilter(benchmark::State& state)
{
    const EntryPattern pattern(*WildcardPattern::Compile(kPatterns[state.range(0)]));
    const std::string_view block = Catalogue();
    UpperCasedPath entry;
    for (auto _ : state) {
        size_t hits = 0;
        LineReader reader;
        reader.openBuffer(block);
        ScanEntries(
            reader, pattern.finder(), [](std::string_view) -> std::optional<bool> { return true; },
            [&](std::string_view line, size_t runAt) {
                entry.reset(FirstField(line));
                hits += pattern.matches(entry, runAt);
            });
        benchmark::DoNotOptimize(hits);
    }
    state.SetLabel(kPatterns[state.range(0)]);
    state.SetBytesProcessed(int64_t(state.iterations() * block.size()));
}
BENCHMARK(MatchWithPrefilter)->DenseRange(0, 4);

// A one-off MatchesPattern, compiling each time (new-catalogue names, targets).
void MatchesPatternOnce(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(MatchesPattern("/home/me/lists/music.htm", "*.htm"));
}
BENCHMARK(MatchesPatternOnce);

void CaseBlindFind(benchmark::State& state)
{
    const CaseBlindFinder finder("MP3");
    const std::string_view block = Catalogue();
    for (auto _ : state) {
        size_t found = 0;
        // The step of 3 is the length of "MP3" and must change with it. A hit at 100 resumes the
        // search at 103. None of the words holds "mp3", so the hits are the endings of about 28%
        // of the entries.
        for (size_t at = 0; (at = finder.find(block, at, block.size())) != CaseBlindFinder::npos; at += 3)
            ++found;
        benchmark::DoNotOptimize(found);
    }
    state.SetBytesProcessed(int64_t(state.iterations() * block.size()));
}
BENCHMARK(CaseBlindFind);

// The upper-casing half of MatchEveryPath on the same paths; what that takes beyond this is the
// cost of matching.
void UpperCaseTable(benchmark::State& state)
{
    const std::vector<std::string_view> paths = Paths();
    std::string upper;
    for (auto _ : state) {
        for (std::string_view path : paths)
            UpperInto(path, upper);
        benchmark::DoNotOptimize(upper.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations() * paths.size()));
}
BENCHMARK(UpperCaseTable);

void EqualsIgnoringCaseNames(benchmark::State& state)
{
    // The names differ in case alone, accented letters included (E5 against C5), so no early
    // difference can end the comparison.
    for (auto _ : state)
        benchmark::DoNotOptimize(EqualsIgnoringCase("Skivor \xE5\xE4\xF6 2019", "SKIVOR \xC5\xC4\xD6 2019"));
}
BENCHMARK(EqualsIgnoringCaseNames);

void NumberTextSingle(benchmark::State& state)
{
    float seconds = 45296.39f;
    // The value moves on each time, so the result can't be computed once and reused. Floats near
    // 45296 lie 1/256 apart, so adding 0.01 really adds three steps, about 0.0117; an increment
    // under half a step would change nothing.
    for (auto _ : state)
        benchmark::DoNotOptimize(FormatSingle(seconds += 0.01f, '.'));
}
BENCHMARK(NumberTextSingle);

void NumberTextDouble(benchmark::State& state)
{
    double total = 1234.56789;
    // Rounding is timed together with the formatting, again on a value that changes each time.
    for (auto _ : state)
        benchmark::DoNotOptimize(FormatDouble(RoundHalfEven(total += 0.1, 1), '.'));
}
BENCHMARK(NumberTextDouble);

// The export's size text, per row.
void SizeText(benchmark::State& state)
{
    int64_t bytes = 3500000;
    std::string text;
    for (auto _ : state) {
        // The size text is appended, so without this the string would grow with every pass.
        // Clearing normally keeps the storage, which spares later passes an allocation.
        text.clear();
        AppendSizeMbText(bytes += 4099, '.', text);
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(SizeText);

void ElapsedText(benchmark::State& state)
{
    double seconds = 0.123456;
    for (auto _ : state)
        benchmark::DoNotOptimize(ElapsedSecondsText(seconds += 0.001, '.'));
}
BENCHMARK(ElapsedText);

}  // namespace

// Defines main, so it has to stand outside the unnamed namespace; it runs the benchmarks
// registered above.
BENCHMARK_MAIN();
