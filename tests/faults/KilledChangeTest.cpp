// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A change of a large catalogue stopped at a chosen step of the file layer:
// killed outright (SIGKILL), or interrupted (SIGINT, noted by the handlers).
// A kill leaves the old or the new content whole, or, for an in-place
// rewrite, one backup copy of the old content that names its catalogue; the
// next run clears what the killed one left. An interrupt ends the change at
// once with a message, the old content and no work files.

#include "catalogue/CatalogueTestFiles.h"
#include "catalogue/MirrorRemoval.h"
#include "faults/ChildProcess.h"
#include "io/FileCommit.h"
#include "io/Interrupts.h"
#include "io/LineReader.h"
#include "io/WriteHooks.h"
#include "scan/MirrorInsertion.h"
#include "support/SmallDisk.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace vdx {
namespace {

using testing::Child;
using testing::ChildEnd;
using testing::NamesIn;
using testing::RunChild;

constexpr int kMirrorCount = 5;
constexpr size_t kMirrorBytes = size_t(21) << 19;  // 10.5 MB, so the catalogue passes 50 MB
const std::string kRemoved = "Mirror3";  // the one in the middle
const std::string kInserted = "New";
const std::string kMagic = "/vdx11/\r\n";
const std::string kEnd = "</end of file/>\r\n";
// The lines a scan of a small folder would insert.
const std::string kScratchLines =
    ":\\albums\\photo0.jpg/0\r\n:\\albums\\photo5.jpg/5\r\n:\\albums\\photo11.jpg/11\r\n:\\readme.txt/5\r\n";

std::string MirrorName(int number)
{
    return "Mirror" + std::to_string(number);
}

std::string Section(int number)
{
    std::string section = "<" + MirrorName(number) + ">\r\n";
    section.reserve(kMirrorBytes + 64);
    for (size_t i = 0; section.size() < kMirrorBytes; ++i) {
        section += ":\\disc" + std::to_string(number) + "\\folder" + std::to_string(i / 64) + "\\file" +
            std::to_string(i) + ".dat/" + std::to_string((i * 7919) % 1000003) + "\r\n";
    }
    return section;
}

// The file holds exactly these bytes: the size first, then the content.
bool SameBytes(const std::filesystem::path& file, const std::string& bytes)
{
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info {};
    bool same = ::fstat(fd, &info) == 0 && uint64_t(info.st_size) == bytes.size();
    const size_t blockSize = size_t(1) << 20;
    std::unique_ptr<char[]> block(new char[blockSize]);
    for (size_t at = 0; same && at < bytes.size();) {
        const ssize_t got = ::read(fd, block.get(), std::min(blockSize, bytes.size() - at));
        if (got < 0 && errno == EINTR)
            continue;
        same = got > 0 && std::memcmp(block.get(), bytes.data() + at, size_t(got)) == 0;
        at += got > 0 ? size_t(got) : 0;
    }
    ::close(fd);
    return same;
}

uintmax_t SizeOf(const std::filesystem::path& file)
{
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(file, error);
    return error ? uintmax_t(-1) : size;
}

enum class Operation { Insertion, Removal };
enum class Way { Rename, InPlace };

struct ChangeCase {
    const char* name;
    Operation operation;
    Way way;
};

void PrintTo(const ChangeCase& c, std::ostream* out)
{
    *out << c.name;
}

const ChangeCase kCases[] = {
    {"InsertionByRename", Operation::Insertion, Way::Rename},
    {"RemovalByRename", Operation::Removal, Way::Rename},
    {"InsertionInPlace", Operation::Insertion, Way::InPlace},
    {"RemovalInPlace", Operation::Removal, Way::InPlace},
};

// What a catalogue holds after a stopped change.
enum class Content { Old, New, Neither };

const char* Describe(Content content)
{
    switch (content) {
    case Content::Old:
        return "old";
    case Content::New:
        return "new";
    case Content::Neither:
        return "neither old nor new";
    }
    return "";
}

// The calls to stop at (numbered from 1), given the steps of a whole run, one
// letter each: every call when there are few; otherwise the first and last
// few, every step that is not a write with the call after it (where the
// change turns), and writes spread evenly between.
std::vector<size_t> StopPoints(const std::string& steps)
{
    const size_t total = steps.size();
    std::set<size_t> points;
    if (total <= 24) {
        for (size_t n = 1; n <= total; ++n)
            points.insert(n);
        return {points.begin(), points.end()};
    }
    points.insert({1, 2});
    for (size_t n = total - 3; n <= total; ++n)
        points.insert(n);
    for (size_t i = 0; i < total; ++i) {
        if (steps[i] != 'w') {
            points.insert(i + 1);
            if (i + 2 <= total)
                points.insert(i + 2);
        }
    }
    const size_t spread = points.size() < 16 ? 20 - points.size() : 4;
    for (size_t k = 1; k <= spread; ++k)
        points.insert(1 + k * (total - 1) / (spread + 1));
    return {points.begin(), points.end()};
}

// The call at which the change becomes the new content: the rename over the
// catalogue, or the cut of the catalogue that starts an in-place rewrite
// (a backup copy's cut comes before it).
size_t CommitPoint(const std::string& steps)
{
    const size_t at = steps.find_last_of("rt");
    return at == std::string::npos ? 0 : at + 1;
}

class KilledChangeTest : public ::testing::TestWithParam<ChangeCase> {
protected:
    // One catalogue for every case, made once and copied.
    static void SetUpTestSuite()
    {
        s_shared = std::filesystem::temp_directory_path() /
            ("vdx-" + std::to_string(::getpid()) + "-KilledChangeTest");
        std::filesystem::remove_all(s_shared);
        std::filesystem::create_directories(s_shared);
        s_old = std::make_unique<std::string>(kMagic);
        s_removed = std::make_unique<std::string>(kMagic);
        s_old->reserve(kMirrorCount * (kMirrorBytes + 64) + 64);
        s_removed->reserve(s_old->capacity());
        for (int number = 1; number <= kMirrorCount; ++number) {
            const std::string section = Section(number);
            *s_old += section;
            if (MirrorName(number) != kRemoved)
                *s_removed += section;
        }
        *s_old += kEnd;
        *s_removed += kEnd;
        WriteFile(s_shared / "disks.bup", *s_old);
        // A few lines to insert: the new catalogue is about as large as the old.
        WriteFile(s_shared / "scratch", kScratchLines);
    }

    static void TearDownTestSuite()
    {
        std::error_code ignored;
        std::filesystem::remove_all(s_shared, ignored);
        s_old.reset();
        s_removed.reset();
    }

    void SetUp() override
    {
        ASSERT_TRUE(s_old && s_old->size() >= size_t(50) << 20);
        m_dir = s_shared / GetParam().name;
        m_shelf = m_dir / "shelf";
        m_work = m_dir / "work";
        m_catalogue = m_shelf / "disks.bup";
        m_secondName = m_shelf / "second.bup";
        std::filesystem::create_directories(m_shelf);
        std::filesystem::create_directories(m_work);
        ::chmod(m_work.c_str(), 0700);
    }

    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }

    bool inPlace() const { return GetParam().way == Way::InPlace; }

    // The old catalogue again; for the in-place way with a second name.
    // It has no store and the insertion brings no facts, so none is made:
    // the steps counted here are the catalogue's alone (KilledStoreChangeTest
    // stops the changes of both).
    void freshCatalogue()
    {
        std::filesystem::remove(m_catalogue);
        std::filesystem::remove(m_secondName);
        std::filesystem::copy_file(s_shared / "disks.bup", m_catalogue);
        if (inPlace())
            std::filesystem::create_hard_link(m_catalogue, m_secondName);
    }

    std::vector<std::string> shelfNames() const
    {
        return inPlace() ? std::vector<std::string>{"disks.bup", "second.bup"}
                         : std::vector<std::string>{"disks.bup"};
    }

    ChangeSettings settings() const
    {
        ChangeSettings settings;
        settings.workFolder = m_work;
        return settings;
    }

    // The change under test, as a child runs it.
    MaybeError change() const
    {
        if (GetParam().operation == Operation::Insertion) {
            LineReader scratch;
            if (MaybeError error = scratch.open(s_shared / "scratch"))
                return error;
            return InsertMirror(m_catalogue, scratch, kInserted, settings());
        }
        return RemoveMirror(m_catalogue, kRemoved, settings());
    }

    // Runs the whole change in a child that notes every step; keeps the
    // finished catalogue as the new content. Returns the steps, one letter each.
    std::string countSteps()
    {
        freshCatalogue();
        const ChildEnd end = RunChild([this](std::string& report) {
            std::string steps;
            SetWriteHook([&steps](const char* step) { steps += step[0]; });
            MaybeError error = change();
            SetWriteHook({});
            report = error ? error->message : steps;
            return error ? 1 : 0;
        });
        EXPECT_TRUE(end.exited(0)) << end.describe();
        m_new = ReadFile(m_catalogue);
        return end.exited(0) ? end.report : std::string();
    }

    // The finished catalogue is what the change should make.
    void checkNewContent() const
    {
        if (GetParam().operation == Operation::Removal) {
            EXPECT_TRUE(m_new == *s_removed)
                << "the removal made " << m_new.size() << " bytes, not " << s_removed->size();
            return;
        }
        const std::string head = kMagic + "<" + kInserted + ">\r\n";
        const std::string rest = s_old->substr(kMagic.size());
        ASSERT_GT(m_new.size(), head.size() + rest.size());
        EXPECT_EQ(m_new.compare(0, head.size(), head), 0);
        EXPECT_EQ(m_new.compare(m_new.size() - rest.size(), rest.size(), rest), 0);
        const std::string scanned = m_new.substr(head.size(), m_new.size() - head.size() - rest.size());
        EXPECT_EQ(scanned, kScratchLines);
    }

    Content contentNow() const
    {
        if (SameBytes(m_catalogue, *s_old))
            return Content::Old;
        if (SameBytes(m_catalogue, m_new))
            return Content::New;
        return Content::Neither;
    }

    // A child that runs the change and raises signalNumber at call number
    // `at`; with handlers, it ends with 128 + the noted signal.
    ChildEnd stopAt(size_t at, int signalNumber, bool handlers)
    {
        freshCatalogue();
        return RunChild([this, at, signalNumber, handlers](std::string& report) {
            if (handlers)
                InstallInterruptHandlers();
            size_t calls = 0;
            SetWriteHook([&calls, at, signalNumber](const char*) {
                if (++calls == at)
                    ::raise(signalNumber);
            });
            MaybeError error = change();
            SetWriteHook({});
            report = error ? error->message : std::string();
            if (InterruptSignal())
                return 128 + InterruptSignal();
            return error ? 1 : 2;
        });
    }

    // After a kill by the rename way: the next change of the catalogue clears
    // its temporary files, and the look for leftovers the scratch files.
    void checkNextRunClearsUp(Content before)
    {
        Expected<bool> removed = RemoveListedMirror(m_catalogue, "Not a mirror", settings());
        ASSERT_TRUE(removed) << removed.error().message;
        EXPECT_FALSE(*removed);
        EXPECT_EQ(contentNow(), before);
        EXPECT_TRUE(FindLeftoverBackups(m_work).empty());
        EXPECT_EQ(NamesIn(m_shelf), shelfNames());
        EXPECT_EQ(NamesIn(m_work), std::vector<std::string>{});
    }

    // After a kill in an in-place rewrite: the catalogue is old or new whole,
    // or the one leftover backup copy holds the old content and names it.
    void checkInPlaceLeftovers(Content content)
    {
        struct stat first {
        }, second{};
        ASSERT_EQ(::stat(m_catalogue.c_str(), &first), 0);
        ASSERT_EQ(::stat(m_secondName.c_str(), &second), 0);
        EXPECT_EQ(first.st_ino, second.st_ino) << "the catalogue lost its second name";

        const std::vector<LeftoverBackup> leftovers = FindLeftoverBackups(m_work);
        if (content == Content::Neither) {
            ASSERT_EQ(leftovers.size(), 1u) << "a broken catalogue without its backup copy";
        }
        ASSERT_LE(leftovers.size(), 1u);
        std::vector<std::string> expectedWork;
        for (const LeftoverBackup& leftover : leftovers) {
            EXPECT_TRUE(SameBytes(leftover.copy, *s_old))
                << leftover.copy << " is not the old content: " << SizeOf(leftover.copy) << " bytes";
            EXPECT_EQ(leftover.original, m_catalogue);
            const std::string name = leftover.copy.filename().string();
            expectedWork = {name, name + ".catalogue"};
        }
        EXPECT_EQ(NamesIn(m_shelf), shelfNames());
        EXPECT_EQ(NamesIn(m_work), expectedWork) << "scratch files or partial copies stayed";
        for (const LeftoverBackup& leftover : leftovers) {
            std::filesystem::remove(leftover.copy);
            std::filesystem::remove(leftover.copy.string() + ".catalogue");
        }
    }

    static std::filesystem::path s_shared;
    static std::unique_ptr<std::string> s_old;  // the catalogue every case starts from
    static std::unique_ptr<std::string> s_removed;  // the old one without kRemoved

    std::filesystem::path m_dir, m_shelf, m_work, m_catalogue, m_secondName;
    std::string m_new;  // what the whole change makes
};

std::filesystem::path KilledChangeTest::s_shared;
std::unique_ptr<std::string> KilledChangeTest::s_old;
std::unique_ptr<std::string> KilledChangeTest::s_removed;

TEST_P(KilledChangeTest, AKillLeavesOldOrNewAndTheNextRunClearsUp)
{
    const std::string steps = countSteps();
    ASSERT_FALSE(steps.empty());
    checkNewContent();
    ASSERT_GT(CommitPoint(steps), 1u) << steps;

    bool turnedNew = false;
    for (size_t at : StopPoints(steps)) {
        SCOPED_TRACE("killed at call " + std::to_string(at) + " of " + std::to_string(steps.size()) + " (" +
                     steps[at - 1] + ")");
        const ChildEnd end = stopAt(at, SIGKILL, false);
        ASSERT_TRUE(end.killedBy(SIGKILL)) << end.describe();

        const Content content = contentNow();
        SCOPED_TRACE(std::string("the catalogue is ") + Describe(content) + ", " +
                     std::to_string(SizeOf(m_catalogue)) + " bytes");
        // Once the change has turned to the new content, a later kill never
        // brings back the old.
        if (turnedNew) {
            EXPECT_NE(content, Content::Old);
        }
        turnedNew = turnedNew || content != Content::Old;
        if (at == 1) {
            EXPECT_EQ(content, Content::Old);
        }
        if (at == steps.size()) {
            EXPECT_EQ(content, Content::New);
        }
        if (inPlace()) {
            checkInPlaceLeftovers(content);
        } else {
            EXPECT_NE(content, Content::Neither);
            checkNextRunClearsUp(content);
        }
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

TEST_P(KilledChangeTest, AnInterruptEndsTheChangeWithTheOldContentAndNoWorkFiles)
{
    const std::string steps = countSteps();
    ASSERT_FALSE(steps.empty());
    // Every call before the one that makes the new content lets the change
    // give up: the first, one in the middle and the last of them.
    const size_t commit = CommitPoint(steps);
    ASSERT_GT(commit, 2u) << steps;
    const std::string signalName = ::strsignal(SIGINT);
    for (size_t at : std::set<size_t>{1, commit / 2, commit - 1}) {
        SCOPED_TRACE("interrupted at call " + std::to_string(at) + " of " + std::to_string(steps.size()) +
                     " (" + steps[at - 1] + ")");
        const ChildEnd end = stopAt(at, SIGINT, true);
        EXPECT_TRUE(end.exited(128 + SIGINT)) << end.describe();
        EXPECT_NE(end.report.find(signalName), std::string::npos) << end.report;
        EXPECT_TRUE(SameBytes(m_catalogue, *s_old))
            << "the catalogue is now " << SizeOf(m_catalogue) << " bytes";
        EXPECT_EQ(NamesIn(m_shelf), shelfNames());
        EXPECT_EQ(NamesIn(m_work), std::vector<std::string>{});
    }
}

INSTANTIATE_TEST_SUITE_P(Changes, KilledChangeTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ChangeCase>& info) { return info.param.name; });

}  // namespace
}  // namespace vdx
