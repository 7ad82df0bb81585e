// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Every command of the terminal tool that changes a catalogue or its store,
// stopped at each write, flush, cut and rename of either file: killed
// outright (SIGKILL) or interrupted (SIGINT, noted by the handlers). Whatever
// the pair on disk then holds, the readers show only facts that are true
// for the catalogue as it is, and none of a mirror the change left alone is
// lost. After a kill the next change clears what was left; an interrupt
// leaves the old pair or the new one and nothing else, and the tool ends
// with 128 + the signal.

#include "catalogue/CatalogueTestFiles.h"
#include "catalogue/MirrorRemoval.h"
#include "cli/Cli.h"
#include "faults/ChildProcess.h"
#include "faults/StorePairs.h"
#include "io/FileCommit.h"
#include "io/Interrupts.h"
#include "io/WriteHooks.h"
#include "support/SmallDisk.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <memory>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace vdx {
namespace {

using testing::ChildEnd;
using testing::NamesIn;
using testing::NamesOrNone;
using testing::RunChild;
using testing::ScopedStateHome;
using testing::ShownFacts;

enum class Command { Scan, Remove, Update, Note, New };
enum class Way { Rename, InPlace };

struct StoreCase {
    const char* name;
    Command command;
    Way way;
};

void PrintTo(const StoreCase& c, std::ostream* out)
{
    *out << c.name;
}

const StoreCase kCases[] = {
    {"ScanByRename", Command::Scan, Way::Rename},     {"ScanInPlace", Command::Scan, Way::InPlace},
    {"RemoveByRename", Command::Remove, Way::Rename}, {"RemoveInPlace", Command::Remove, Way::InPlace},
    {"UpdateByRename", Command::Update, Way::Rename}, {"UpdateInPlace", Command::Update, Way::InPlace},
    {"NoteByRename", Command::Note, Way::Rename},     {"NoteInPlace", Command::Note, Way::InPlace},
    {"NewForceByRename", Command::New, Way::Rename},  {"NewForceInPlace", Command::New, Way::InPlace},
};

// The pair after a stopped change: the catalogue's content, and for a change
// of the store alone what the readers show.
enum class State { Old, New, Neither };

const char* Describe(State state)
{
    switch (state) {
    case State::Old:
        return "old";
    case State::New:
        return "new";
    case State::Neither:
        return "neither old nor new";
    }
    return "";
}

class KilledStoreChangeTest : public ::testing::TestWithParam<StoreCase> {
protected:
    // One pair for every case, made once through the tool and copied: four
    // scanned mirrors with notes, original names and times.
    static void SetUpTestSuite()
    {
        s_shared = std::filesystem::temp_directory_path() /
            ("vdx-" + std::to_string(::getpid()) + "-KilledStoreChangeTest");
        std::filesystem::remove_all(s_shared);
        testing::MakeDrives(s_shared / "drives");
        const std::filesystem::path base = s_shared / "base";
        std::filesystem::create_directories(base);
        ScopedStateHome home(s_shared / "state");
        testing::MakeScannedPair(base / "disks.bup", s_shared / "drives", 4);
        ASSERT_EQ(NamesIn(base), (std::vector<std::string>{"disks.bup", "disks.bup.db"}));
    }

    static void TearDownTestSuite()
    {
        std::error_code ignored;
        std::filesystem::remove_all(s_shared, ignored);
    }

    void SetUp() override
    {
        m_dir = s_shared / GetParam().name;
        m_shelf = m_dir / "shelf";
        m_catalogue = m_shelf / "disks.bup";
        m_secondName = m_shelf / "second.bup";
        // Children inherit it: an in-place rewrite's backup copy goes here.
        m_home = std::make_unique<ScopedStateHome>(m_dir / "state");
        m_work = m_dir / "state" / "vellumdex";
        freshPair();
        m_old = ReadFile(m_catalogue);
        m_oldShown = testing::ShowFacts(m_catalogue);
        ASSERT_EQ(m_oldShown.mirrors.size(), 4u) << ::testing::PrintToString(m_oldShown);
        ASSERT_TRUE(m_oldShown.problem.empty()) << m_oldShown.problem;
    }

    void TearDown() override
    {
        m_home.reset();
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }

    bool inPlace() const { return GetParam().way == Way::InPlace; }
    // The change leaves the catalogue's bytes as they are.
    bool storeOnly() const { return GetParam().command == Command::Note; }

    void freshPair()
    {
        std::filesystem::remove_all(m_shelf);
        std::filesystem::create_directories(m_shelf);
        std::filesystem::copy_file(s_shared / "base" / "disks.bup", m_catalogue);
        std::filesystem::copy_file(s_shared / "base" / "disks.bup.db", m_shelf / "disks.bup.db");
        if (inPlace())
            std::filesystem::create_hard_link(m_catalogue, m_secondName);
    }

    std::vector<std::string> shelfNames() const
    {
        return inPlace() ? std::vector<std::string>{"disks.bup", "disks.bup.db", "second.bup"}
                         : std::vector<std::string>{"disks.bup", "disks.bup.db"};
    }

    std::vector<std::string> arguments() const
    {
        const std::string catalogue = m_catalogue.string();
        const std::filesystem::path drives = s_shared / "drives";
        switch (GetParam().command) {
        case Command::Scan:
            return {"scan", catalogue, (drives / "new").string(), "--name", "New"};
        case Command::Remove:
            return {"remove", catalogue, "Mirror3"};
        case Command::Update:
            return {"update", catalogue, "Mirror2", (drives / "d2-changed").string()};
        case Command::Note:
            return {"note", catalogue, "Mirror2", "--note", "moved", "--location", "attic"};
        case Command::New:
            return {"new", catalogue, "--force"};
        }
        return {};
    }

    // The tool's command on a fresh pair in a child, as its main runs it,
    // with signalNumber raised at file step `at` (none at 0). The report is
    // the steps seen, one letter each, a line break, and what it said on
    // stderr.
    ChildEnd runCommand(size_t at, int signalNumber)
    {
        freshPair();
        const std::vector<std::string> args = arguments();
        return RunChild([&](std::string& report) {
            if (signalNumber == SIGINT)
                InstallInterruptHandlers();
            std::string steps;
            SetWriteHook([&steps, at, signalNumber](const char* step) {
                steps += step[0];
                if (steps.size() == at)
                    ::raise(signalNumber);
            });
            std::ostringstream out, err;
            int code = RunCli(args, out, err);
            SetWriteHook({});
            code = ExitCodeAfterSignals(code, err);
            report = steps + "\n" + err.str();
            return code;
        });
    }

    // Runs the whole change; keeps what it makes as the new pair, and
    // checks that it is the change asked for.
    std::string countSteps()
    {
        const ChildEnd end = runCommand(0, 0);
        EXPECT_TRUE(end.exited(0)) << end.describe();
        m_new = ReadFile(m_catalogue);
        m_newShown = testing::ShowFacts(m_catalogue);
        EXPECT_EQ(testing::StrayStoreRows(m_catalogue), std::vector<std::string>{});
        EXPECT_EQ(NamesIn(m_shelf), shelfNames());
        checkNewPair();
        return end.exited(0) ? end.report.substr(0, end.report.find('\n')) : std::string();
    }

    void checkNewPair() const
    {
        const auto& before = m_oldShown.mirrors;
        const auto& after = m_newShown.mirrors;
        const auto unchanged = [&](const std::string& name) {
            EXPECT_EQ(after.count(name), 1u) << name;
            if (after.count(name) && before.count(name)) {
                EXPECT_EQ(after.at(name), before.at(name)) << name;
            }
        };
        switch (GetParam().command) {
        case Command::Scan:
            ASSERT_EQ(after.count("New"), 1u);
            EXPECT_NE(after.at("New").find("drives/new\""), std::string::npos) << after.at("New");
            for (const char* name : {"Mirror1", "Mirror2", "Mirror3", "Mirror4"})
                unchanged(name);
            EXPECT_NE(m_newShown.searched.find("ß☃.txt"), std::string::npos) << m_newShown.searched;
            break;
        case Command::Remove:
            EXPECT_EQ(after.count("Mirror3"), 0u);
            for (const char* name : {"Mirror1", "Mirror2", "Mirror4"})
                unchanged(name);
            EXPECT_EQ(m_newShown.searched.find("Mirror3"), std::string::npos) << m_newShown.searched;
            break;
        case Command::Update:
            ASSERT_EQ(after.count("Mirror2"), 1u);
            EXPECT_NE(after.at("Mirror2").find("\"note\":\"note 2\""), std::string::npos)
                << after.at("Mirror2");
            EXPECT_NE(after.at("Mirror2"), before.at("Mirror2"));
            for (const char* name : {"Mirror1", "Mirror3", "Mirror4"})
                unchanged(name);
            EXPECT_NE(m_newShown.searched.find("雨.jpg"), std::string::npos) << m_newShown.searched;
            break;
        case Command::Note:
            ASSERT_EQ(after.count("Mirror2"), 1u);
            EXPECT_NE(after.at("Mirror2").find("\"note\":\"moved\""), std::string::npos)
                << after.at("Mirror2");
            for (const char* name : {"Mirror1", "Mirror3", "Mirror4"})
                unchanged(name);
            EXPECT_EQ(m_new, m_old);
            break;
        case Command::New:
            EXPECT_EQ(m_new, kEmptyCatalogue);
            EXPECT_TRUE(after.empty()) << ::testing::PrintToString(m_newShown);
            break;
        }
    }

    // Which pair the disk holds, and that the readers show that pair's facts
    // and only those.
    State checkPair(const ShownFacts& shown) const
    {
        const std::string now = ReadFile(m_catalogue);
        if (storeOnly()) {
            EXPECT_EQ(now, m_old) << "the catalogue changed";
            EXPECT_TRUE(shown == m_oldShown || shown == m_newShown)
                << "shown: " << ::testing::PrintToString(shown)
                << "\nold: " << ::testing::PrintToString(m_oldShown)
                << "\nnew: " << ::testing::PrintToString(m_newShown);
            return shown == m_newShown ? State::New : State::Old;
        }
        if (now == m_old) {
            EXPECT_EQ(shown, m_oldShown);
            return State::Old;
        }
        if (now == m_new) {
            EXPECT_EQ(shown, m_newShown);
            return State::New;
        }
        // Cut off in place: whole sections of the new content are on disk,
        // and only their facts are shown.
        EXPECT_TRUE(shown.within(m_newShown)) << "shown: " << ::testing::PrintToString(shown)
                                              << "\nnew: " << ::testing::PrintToString(m_newShown);
        return State::Neither;
    }

    // After a kill in place: the catalogue kept its second name; a cut-off
    // rewrite left one backup copy of the old content naming it, and the
    // copy put back gives the old pair whole. The copies go afterwards.
    void checkInPlaceLeftovers(State state)
    {
        struct stat first {
        }, second{};
        ASSERT_EQ(::stat(m_catalogue.c_str(), &first), 0);
        ASSERT_EQ(::stat(m_secondName.c_str(), &second), 0);
        EXPECT_EQ(first.st_ino, second.st_ino) << "the catalogue lost its second name";
        const std::vector<LeftoverBackup> leftovers =
            std::filesystem::exists(m_work) ? FindLeftoverBackups(m_work) : std::vector<LeftoverBackup>{};
        if (state == State::Neither) {
            ASSERT_EQ(leftovers.size(), 1u) << "a broken catalogue without its backup copy";
        }
        ASSERT_LE(leftovers.size(), 1u);
        for (const LeftoverBackup& leftover : leftovers) {
            EXPECT_EQ(ReadFile(leftover.copy), m_old);
            EXPECT_EQ(leftover.original, m_catalogue);
            if (state == State::Neither) {
                // What the tool tells the user to do.
                WriteFile(m_catalogue, ReadFile(leftover.copy));
                EXPECT_EQ(testing::ShowFacts(m_catalogue), m_oldShown) << "the old pair is not whole";
            }
            std::filesystem::remove(leftover.copy);
            std::filesystem::remove(leftover.copy.string() + ".catalogue");
        }
    }

    static std::filesystem::path s_shared;

    std::filesystem::path m_dir, m_shelf, m_work, m_catalogue, m_secondName;
    std::unique_ptr<ScopedStateHome> m_home;
    std::string m_old, m_new;
    ShownFacts m_oldShown, m_newShown;
};

std::filesystem::path KilledStoreChangeTest::s_shared;

TEST_P(KilledStoreChangeTest, AKillLeavesOnlyTrueFactsAndTheNextChangeClearsUp)
{
    const std::string steps = countSteps();
    ASSERT_FALSE(steps.empty());
    bool turnedNew = false;
    for (size_t at = 1; at <= steps.size(); ++at) {
        SCOPED_TRACE("killed at step " + std::to_string(at) + " of " + steps);
        const ChildEnd end = runCommand(at, SIGKILL);
        ASSERT_TRUE(end.killedBy(SIGKILL)) << end.describe();

        State state = checkPair(testing::ShowFacts(m_catalogue));
        SCOPED_TRACE(std::string("the pair is ") + Describe(state));
        // Once the change has turned to the new pair, a later kill never
        // brings back the old.
        if (turnedNew) {
            EXPECT_NE(state, State::Old);
        }
        turnedNew = turnedNew || state != State::Old;
        if (at == 1) {
            EXPECT_EQ(state, State::Old);
        }
        if (inPlace()) {
            checkInPlaceLeftovers(state);
        } else {
            EXPECT_NE(state, State::Neither);
        }
        if (state == State::Neither)
            state = State::Old;  // the copy was put back

        // One more change of the catalogue drops what the stopped one left
        // and nothing a reader shows.
        ChangeSettings settings;
        settings.workFolder = m_work;
        MaybeError next = RemoveMirror(m_catalogue, "Not a mirror", settings);
        ASSERT_FALSE(next) << next->message;
        // The tool's look for leftovers before its next change: scratch files go.
        if (std::filesystem::exists(m_work)) {
            EXPECT_EQ(FindLeftoverBackups(m_work).size(), 0u);
        }
        EXPECT_EQ(testing::ShowFacts(m_catalogue), state == State::New ? m_newShown : m_oldShown);
        EXPECT_EQ(testing::StrayStoreRows(m_catalogue), std::vector<std::string>{});
        EXPECT_EQ(NamesIn(m_shelf), shelfNames());
        EXPECT_EQ(NamesOrNone(m_work), std::vector<std::string>{});
        if (::testing::Test::HasFatalFailure())
            return;
    }
    // The last step is a clean-up after the point of no return.
    if (!storeOnly()) {
        EXPECT_TRUE(turnedNew);
    }
}

TEST_P(KilledStoreChangeTest, AnInterruptLeavesTheOldPairOrTheNewAndTheToolEndsWithTheSignal)
{
    const std::string steps = countSteps();
    ASSERT_FALSE(steps.empty());
    const std::string signalName = ::strsignal(SIGINT);
    for (size_t at = 1; at <= steps.size(); ++at) {
        SCOPED_TRACE("interrupted at step " + std::to_string(at) + " of " + steps);
        const ChildEnd end = runCommand(at, SIGINT);
        EXPECT_TRUE(end.exited(128 + SIGINT)) << end.describe();

        const State state = checkPair(testing::ShowFacts(m_catalogue));
        SCOPED_TRACE(std::string("the pair is ") + Describe(state));
        EXPECT_NE(state, State::Neither);
        EXPECT_NE(end.report.find(signalName), std::string::npos) << end.report;
        if (state == State::New) {
            EXPECT_NE(end.report.find("it was finished"), std::string::npos) << end.report;
        }
        // Nothing left over: no rows of another pair, no journal, no
        // temporary file, no backup copy.
        EXPECT_EQ(testing::StrayStoreRows(m_catalogue), std::vector<std::string>{});
        EXPECT_EQ(NamesIn(m_shelf), shelfNames());
        EXPECT_EQ(NamesOrNone(m_work), std::vector<std::string>{});
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

INSTANTIATE_TEST_SUITE_P(Changes, KilledStoreChangeTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<StoreCase>& info) { return info.param.name; });

}  // namespace
}  // namespace vdx
