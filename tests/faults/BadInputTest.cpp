// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Catalogues no scan would write: a line of 100 MB, NUL bytes, lone CR and
// LF, and sizes that are empty, negative, no number or beyond 64 bits.

#include "browse/MirrorTree.h"
#include "catalogue/CatalogueCommands.h"
#include "catalogue/CatalogueTestFiles.h"
#include "catalogue/MirrorRemoval.h"
#include "convert/LegacyConverter.h"
#include "io/LineReader.h"
#include "lang/LanguageFile.h"
#include "reports/CatalogueInfo.h"
#include "reports/HtmlListExport.h"
#include "scan/MirrorInsertion.h"
#include "search/SearchCatalogue.h"
#include "support/SmallDisk.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vdx {
namespace {

// Feeds damaged catalogues to the code that reads, rewrites, exports and converts them, and checks
// that the results agree or that an error names the file. The readers return different types, so
// small adapters reduce each to an optional error and one table can drive them all. For the 100 MB
// lines every reader runs in a forked child, which sends its memory growth and message back
// through a pipe. The control byte and size tests run in the test process and compare the results
// directly.
ChangeSettings InWork(const std::filesystem::path& folder)
{
    ChangeSettings settings;
    settings.workFolder = folder;
    return settings;
}

// Blank, since the tests look only at the counts, the total size and the errors.
const CatalogueInfoTexts kInfoTexts = {"", "", "", "", "", "", "", ""};

// The row template puts file name, mirror name and size on lines of their own, and the tests
// search for that sequence, for example "f.txt", "m", "2Mb".
HtmlListRequest ListRequest(const std::filesystem::path& catalogue, const std::filesystem::path& target)
{
    HtmlListRequest request;
    request.catalogue = catalogue;
    request.filters = {"*"};
    request.templates = HtmlListTemplates::FromText("[LISTINPUT]", "{|}file{|}drive{|}sizemb{|}");
    request.target = target;
    return request;
}

// Only Unreadable carries an error. NotACatalogue gives none here, so the test that expects it
// looks at the outcome itself.
MaybeError ErrorOf(const OpenedCatalogue& opened)
{
    if (opened.outcome == OpenedCatalogue::Outcome::Unreadable)
        return opened.error;
    return std::nullopt;
}

// Drops the value of a success and keeps just the error.
template<class T>
MaybeError ErrorOf(const Expected<T>& result)
{
    if (result)
        return std::nullopt;
    return result.error();
}

// Claims to find every control and form and discards the texts, so the result depends on the
// language file's lines alone.
class NoWindows final : public LanguageTarget {
public:
    Lookup setControlCaption(int, std::string_view, std::string_view) override { return Lookup::Found; }
    bool setFormCaption(int, std::string_view) override { return true; }
    void setText(int, std::string_view) override {}
};

// A digest read in blocks, to compare files of 100 MB without holding them.
uint64_t Digest(const std::filesystem::path& file)
{
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    // EXPECT, since gtest's ASSERT returns without a value and can't be used in a function that
    // returns one.
    EXPECT_GE(fd, 0);
    std::vector<char> block(1 << 20);
    uint64_t hash = 1469598103934665603ull;
    ssize_t got;
    while ((got = ::read(fd, block.data(), block.size())) > 0) {
        // The cast to uint8_t keeps a negative char from being sign-extended over the upper bits
        // of the hash.
        for (ssize_t i = 0; i < got; ++i)
            hash = (hash ^ uint8_t(block[size_t(i)])) * 1099511628211ull;
    }
    ::close(fd);
    return hash;
}

void WriteWithLongLine(const std::filesystem::path& file, const std::string& before, size_t longLineBytes,
                       const std::string& after)
{
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, before.data(), before.size()), ssize_t(before.size()));
    const std::vector<char> block(1 << 20, 'x');
    // Writes whole blocks, so a length that is no multiple of 1 MiB is rounded up. The filler
    // holds no CR, so it stays one line.
    for (size_t done = 0; done < longLineBytes; done += block.size())
        ASSERT_EQ(::write(fd, block.data(), block.size()), ssize_t(block.size()));
    ASSERT_EQ(::write(fd, after.data(), after.size()), ssize_t(after.size()));
    ::close(fd);
}

// What a reader did, measured in a child process so that the growth of its
// memory is its own.
struct ChildOutcome {
    // Stays at -1 when no report came back, which the test's lower bound of 0 then catches.
    long growthKb = -1;
    std::string message;  // the Error's, or empty
};

ChildOutcome RunInChild(const std::function<MaybeError()>& reader)
{
    int pipeFds[2];
    EXPECT_EQ(::pipe(pipeFds), 0);
    // The child gets its own copy of the memory but shares the file system, so whatever a reader
    // does to files is visible to the parent afterwards.
    pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        // Taken after the fork, so that what the test process already held is not counted.
        // ru_maxrss is a peak that never falls, which is why each reader needs a fresh process.
        rusage before{};
        ::getrusage(RUSAGE_SELF, &before);
        MaybeError error = reader();
        rusage after{};
        ::getrusage(RUSAGE_SELF, &after);
        // The growth, a newline, then the message: "1200\nsome error" is split at the first
        // newline into 1200 and "some error", and later newlines stay in the message.
        std::string report = std::to_string(after.ru_maxrss - before.ru_maxrss) + "\n" +
            (error ? error->message : std::string());
        // The result is stored only to quiet the unused-result warning. The child then leaves by
        // _exit, so it neither flushes stdio buffers copied from the parent nor goes on running
        // tests.
        ssize_t ignored = ::write(pipeFds[1], report.data(), report.size());
        (void)ignored;
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    std::string report;
    char buffer[4096];
    ssize_t got;
    // The read ends only when no write end is open any more, so the parent had to close its own
    // above or it would wait forever.
    while ((got = ::read(pipeFds[0], buffer, sizeof buffer)) > 0)
        report.append(buffer, size_t(got));
    ::close(pipeFds[0]);
    // The child is waited for after the pipe is drained; the other way round, a report larger than
    // the pipe's buffer would block both processes.
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the reader did not end normally";
    ChildOutcome outcome;
    size_t newline = report.find('\n');
    if (newline == std::string::npos)
        return outcome;
    outcome.growthKb = std::stol(report.substr(0, newline));
    outcome.message = report.substr(newline + 1);
    return outcome;
}

class HugeLineTest : public TempFolderTest {};

// Every reader stops at a line of 100 MB with a message instead of holding
// it: memory grows by a few megabytes at most, and a rewrite leaves the
// catalogue as it was.
TEST_F(HugeLineTest, EveryReaderStopsWithAMessageAndLittleMemory)
{
    const size_t kHundredMb = size_t(100) << 20;
    const std::filesystem::path singleLine = m_dir / "single.bup";
    const std::filesystem::path longHeader = m_dir / "header.bup";
    WriteWithLongLine(singleLine, "", kHundredMb, "");
    WriteWithLongLine(longHeader, "/vdx11/\r\n<", kHundredMb, ">\r\n</end of file/>\r\n");
    const std::filesystem::path work = m_dir / "work";
    std::filesystem::create_directories(work);
    // The scratch entries for the insertion case; later also the only file allowed to remain in
    // the work folder.
    WriteFile(work / "tfile", ":\\new.txt/1\r\n");

    struct Case {
        const char* what;
        std::function<MaybeError(const std::filesystem::path&)> read;
    } const cases[] = {
        {"search",
         [](const std::filesystem::path& file) {
             SearchHits hits;
             return ErrorOf(SearchCatalogue(file, "*x*", {}, hits));
         }},
        {"tree", [](const std::filesystem::path& file) { return ErrorOf(BuildMirrorTree(file, "x")); }},
        {"statistics",
         [](const std::filesystem::path& file) {
             return ErrorOf(GatherCatalogueInfo(file, "", kInfoTexts, '.'));
         }},
        {"list export",
         [this](const std::filesystem::path& file) {
             // The list and the converted catalogue get targets that don't exist yet, so the
             // checks after the loop can tell whether a failed run left one behind.
             return ExportHtmlList(ListRequest(file, m_dir / "list.htm"), {});
         }},
        {"conversion",
         [this](const std::filesystem::path& file) {
             return ConvertLegacyCatalogue(file, m_dir / "converted.bup", LegacyGeneration::First);
         }},
        {"language file",
         [](const std::filesystem::path& file) -> MaybeError {
             NoWindows windows;
             LanguageSection section = LanguageSection::Vars;
             return ApplyLanguageFile(file, section, windows);
         }},
        {"removal",
         [work](const std::filesystem::path& file) { return RemoveMirror(file, "x", InWork(work)); }},
        {"insertion",
         [work](const std::filesystem::path& file) -> MaybeError {
             // If opening the scratch file failed, the error would come from tfile and not from
             // the catalogue, and the check for the catalogue's path below would fail.
             LineReader scratch;
             if (MaybeError error = scratch.open(work / "tfile"))
                 return error;
             return InsertMirror(file, scratch, "New", InWork(work));
         }},
    };
    for (const std::filesystem::path& file : {singleLine, longHeader}) {
        // Taken once for all cases: removal and insertion rewrite this same file, so a change by
        // either shows in the comparison after the loop.
        const uint64_t before = Digest(file);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " of " + file.filename().string());
            ChildOutcome outcome = RunInChild([&] { return c.read(file); });
            // A language file stops at the magic line, which is no definition.
            const bool stopsEarlier = file == longHeader && std::string_view(c.what) == "language file";
            EXPECT_NE(outcome.message.find(stopsEarlier ? "line 1: the line has no" : "is longer than 4 MiB"),
                      std::string::npos)
                << outcome.message;
            EXPECT_NE(outcome.message.find(file.string()), std::string::npos) << outcome.message;
            EXPECT_GE(outcome.growthKb, 0);
            // In kilobytes, so 48 MiB: less than half of the long line, which a reader therefore
            // can't have held in memory.
            EXPECT_LT(outcome.growthKb, 48 * 1024);
        }
        EXPECT_EQ(Digest(file), before);
        // A rewrite that gave up must also have removed its temporary files.
        EXPECT_EQ(testing::NamesIn(work), std::vector<std::string>{"tfile"});
        EXPECT_FALSE(std::filesystem::exists(m_dir / "list.htm"));
        EXPECT_FALSE(std::filesystem::exists(m_dir / "converted.bup"));
    }

    // Open: a first line that long is no magic line; a header that long
    // cannot be listed.
    ChildOutcome notACatalogue = RunInChild([&]() -> MaybeError {
        OpenedCatalogue opened = ReadMirrorNames(singleLine);
        // A failed EXPECT in the child would never reach the parent's results, so the outcome
        // travels as an error message, and an empty one means the file was refused as expected.
        if (opened.outcome != OpenedCatalogue::Outcome::NotACatalogue)
            return Error{"not refused"};
        return std::nullopt;
    });
    EXPECT_EQ(notACatalogue.message, "");
    EXPECT_LT(notACatalogue.growthKb, 48 * 1024);
    ChildOutcome unreadable = RunInChild([&] { return ErrorOf(ReadMirrorNames(longHeader)); });
    EXPECT_NE(unreadable.message.find("line 2 is longer than 4 MiB"), std::string::npos)
        << unreadable.message;
    EXPECT_LT(unreadable.growthKb, 48 * 1024);
}

// Copies the hits in their order into strings, which compare by length and so see past a NUL.
std::vector<std::string> HitsOf(const SearchHits& hits)
{
    std::vector<std::string> out;
    for (size_t i = 0; i < hits.size(); ++i)
        out.emplace_back(hits.hit(i));
    return out;
}

// Takes the direct children only, in row order, without going down into folders.
std::vector<std::string> ChildTexts(const MirrorTree& tree, MirrorTree::NodeId node)
{
    std::vector<std::string> texts;
    for (size_t row = 0; row < tree.childCount(node); ++row)
        texts.emplace_back(tree.text(tree.child(node, row)));
    return texts;
}

using namespace std::string_literals;

class ControlBytesTest : public TempFolderTest {};

// NUL bytes are ordinary bytes of a name or path; a lone CR ends a line as
// CR LF does; a lone LF stays inside its line. Every reader agrees, and a
// rewrite keeps NUL and LF bytes as they were.
TEST_F(ControlBytesTest, NulLoneCrAndLoneLfReadTheSameEverywhere)
{
    const std::filesystem::path catalogue = m_dir / "odd.bup";
    // The s suffix covers the whole joined literal; without it the string would end at the first
    // NUL. The header "<Cr>" and the entry after it end in a lone CR, and the name "lf\nname.txt"
    // contains a lone LF.
    WriteFile(catalogue,
              "/vdx11/\r\n<Nul\0Name>\r\n:\\a\0b.txt/5\r\n:\\lf\nname.txt/7\r\n"
              "<Cr>\r:\\c.txt/1\r</end of file/>\r\n"s);

    OpenedCatalogue opened = ReadMirrorNames(catalogue);
    ASSERT_EQ(opened.outcome, OpenedCatalogue::Outcome::Opened);
    EXPECT_EQ(opened.mirrorNames, (std::vector<std::string>{"Nul\0Name"s, "Cr"}));

    SearchHits hits;
    // The pattern is in capitals and the names are not, so this also relies on matching that
    // ignores case.
    ASSERT_TRUE(SearchCatalogue(catalogue, "*.TXT*", {}, hits));
    // A hit is the mirror name followed by the path, with the size cut off: ":\\c.txt/1" under
    // "<Cr>" gives "Cr:\\c.txt".
    EXPECT_EQ(HitsOf(hits),
              (std::vector<std::string>{"Nul\0Name:\\a\0b.txt"s, "Nul\0Name:\\lf\nname.txt"s, "Cr:\\c.txt"}));

    Expected<MirrorTree> tree = BuildMirrorTree(catalogue, "Nul\0Name"s);
    ASSERT_TRUE(tree);
    // c.txt is absent because it belongs to the other mirror.
    EXPECT_EQ(ChildTexts(*tree, MirrorTree::kRoot), (std::vector<std::string>{"a\0b.txt"s, "lf\nname.txt"}));

    Expected<CatalogueInfo> info = GatherCatalogueInfo(catalogue, "", kInfoTexts, '.');
    ASSERT_TRUE(info);
    EXPECT_EQ(info->mirrorCount, 2);
    // A reader that took the lone LF for a line end would split one entry in two and count four
    // files.
    EXPECT_EQ(info->fileCount, 3);

    ASSERT_FALSE(ExportHtmlList(ListRequest(catalogue, m_dir / "list.htm"), {}));
    EXPECT_NE(ReadFile(m_dir / "list.htm").find("a\0b.txt\r\nNul\0Name\r\n"s), std::string::npos);

    const std::filesystem::path work = m_dir / "work";
    std::filesystem::create_directories(work);
    // Removing "Cr" takes out both lines that ended in a lone CR, and the rest must come back byte
    // for byte.
    ASSERT_FALSE(RemoveMirror(catalogue, "Cr", InWork(work)));
    EXPECT_EQ(ReadFile(catalogue),
              "/vdx11/\r\n<Nul\0Name>\r\n:\\a\0b.txt/5\r\n:\\lf\nname.txt/7\r\n</end of file/>\r\n"s);
}

class EntrySizeTest : public TempFolderTest {};

// A size is read as a whole decimal number; anything else adds nothing to
// the statistics and shows as 0Mb in a list, and the entry still counts as
// a file.
TEST_F(EntrySizeTest, SizesThatAreNoNumbersCountAsNothing)
{
    struct Case {
        const char* size;
        // 2048000 / 1,024,000,000 = 0.002.
        double totalSize;  // in the statistics' units of 1,024,000,000 bytes
        // The list divides by 1,024,000 and shows at most two decimals: -2147483648 gives
        // -2097.152, shown as "-2097.15Mb". A negative size is a valid number and counts as such.
        const char* listed;
    } const cases[] = {
        {"2048000", 0.002, "2Mb"},
        {"-2147483648", -2147483648.0 / 1024000000.0, "-2097.15Mb"},
        {"", 0, "0Mb"},
        {"abc", 0, "0Mb"},
        {"12abc", 0, "0Mb"},
        {" 5", 0, "0Mb"},
        {"+5", 0, "0Mb"},
        {"1.5", 0, "0Mb"},
        {"-", 0, "0Mb"},
        {"18446744073709551616", 0, "0Mb"},  // 2 to the 64th
        {"99999999999999999999999999", 0, "0Mb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("size \"") + c.size + "\"");
        const std::filesystem::path catalogue = m_dir / "sizes.bup";
        // The file is written anew for each row, with a single entry, so the total is that entry's
        // size alone.
        WriteFile(catalogue, "/vdx11/\r\n<m>\r\n:\\f.txt/" + std::string(c.size) + "\r\n</end of file/>\r\n");
        Expected<CatalogueInfo> info = GatherCatalogueInfo(catalogue, "", kInfoTexts, '.');
        ASSERT_TRUE(info);
        EXPECT_EQ(info->fileCount, 1);
        EXPECT_DOUBLE_EQ(info->totalSize, c.totalSize);
        ASSERT_FALSE(ExportHtmlList(ListRequest(catalogue, m_dir / "list.htm"), {}));
        // The lines before and the CR LF after pin the whole size field; a bare "0Mb" would also
        // be found inside "10Mb".
        EXPECT_NE(ReadFile(m_dir / "list.htm").find("f.txt\r\nm\r\n" + std::string(c.listed) + "\r\n"),
                  std::string::npos)
            << ReadFile(m_dir / "list.htm");
    }
}

}  // namespace
}  // namespace vdx
