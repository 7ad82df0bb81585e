// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A note on a mirror against a scan, an update and a removal of the same
// catalogue: one of them held at a chosen step of its commit (in its store's
// first transaction, at the catalogue's rename, right after it), the other
// started meanwhile. The second waits for the first and then runs on what the
// first made, or is refused as a whole (the tool ends with 1); the pair
// afterwards is what the two would make one after the other, or the first
// alone, with nothing of either lost.

#include "catalogue/CatalogueTestFiles.h"
#include "catalogue/MirrorRemoval.h"
#include "cli/Cli.h"
#include "faults/ChildProcess.h"
#include "faults/StorePairs.h"
#include "io/WriteHooks.h"
#include "scan/MirrorUpdate.h"
#include "support/SmallDisk.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace vdx {
namespace {

using namespace std::chrono_literals;
using testing::Child;
using testing::ChildEnd;
using testing::NamesIn;
using testing::NamesOrNone;
using testing::ScopedStateHome;

enum class Change { Scan, Update, Remove, Note };

// Where the first change holds: in its store's transaction before the
// catalogue is written (for a note, its only one), at the rename of the
// catalogue, or at the first step after it (the folder's flush, then the
// store's clean-up).
enum class Hold { InStore, AtRename, AfterRename };

struct RaceCase {
    const char* what;
    Change first;
    Hold hold;
    Change second;
    // Through the library with a wait only a hang reaches: the second runs
    // after the first. Otherwise through the tool, whose wait ends while
    // the first still holds: refused.
    bool waits;
};

const RaceCase kCases[] = {
    {"a note while a scan writes its store", Change::Scan, Hold::InStore, Change::Note, false},
    {"a note waits for a scan at its rename", Change::Scan, Hold::AtRename, Change::Note, true},
    {"a note while a scan clears up after its rename", Change::Scan, Hold::AfterRename, Change::Note, false},
    {"a note waits for a scan's clean-up", Change::Scan, Hold::AfterRename, Change::Note, true},
    {"a note of the mirror waits for its update", Change::Update, Hold::InStore, Change::Note, true},
    {"a note while an update renames", Change::Update, Hold::AtRename, Change::Note, false},
    {"a note waits for an update's clean-up", Change::Update, Hold::AfterRename, Change::Note, true},
    {"a note while a removal writes its store", Change::Remove, Hold::InStore, Change::Note, false},
    {"a note waits for a removal at its rename", Change::Remove, Hold::AtRename, Change::Note, true},
    {"a note while a removal clears up", Change::Remove, Hold::AfterRename, Change::Note, false},
    // Begun then, the scan's facts went in the removal's clean-up.
    {"a scan while a removal clears up", Change::Remove, Hold::AfterRename, Change::Scan, false},
    {"a scan while a note writes", Change::Note, Hold::InStore, Change::Scan, false},
    {"an update while a note writes", Change::Note, Hold::InStore, Change::Update, false},
    {"an update of the mirror waits for its note", Change::Note, Hold::InStore, Change::Update, true},
    {"a removal while a note writes", Change::Note, Hold::InStore, Change::Remove, false},
    {"a removal waits for a note", Change::Note, Hold::InStore, Change::Remove, true},
};

// One byte through a pipe: the first change tells that it holds, and waits
// to be let go; a child that dies closes its end, so no side waits forever.
class Gate {
public:
    Gate()
    {
        if (::pipe(m_held) != 0 || ::pipe(m_go) != 0)
            m_held[0] = -1;
    }
    ~Gate()
    {
        for (int fd : {m_held[0], m_held[1], m_go[0], m_go[1]})
            if (fd >= 0)
                ::close(fd);
    }
    Gate(const Gate&) = delete;
    Gate& operator=(const Gate&) = delete;

    bool made() const { return m_held[0] >= 0; }
    // In the child.
    void holdHere()
    {
        char byte = 'h';
        if (::write(m_held[1], &byte, 1) != 1)
            return;
        while (::read(m_go[0], &byte, 1) < 0 && errno == EINTR) {
        }
    }
    // In the test, once the child is started: its ends are its own now.
    void started()
    {
        ::close(m_held[1]);
        ::close(m_go[0]);
        m_held[1] = m_go[0] = -1;
    }
    // False when the child ended without holding.
    bool awaitHold()
    {
        char byte = 0;
        ssize_t got;
        while ((got = ::read(m_held[0], &byte, 1)) < 0 && errno == EINTR) {
        }
        return got == 1;
    }
    void letGo()
    {
        const char byte = 'g';
        if (::write(m_go[1], &byte, 1) != 1)
            ADD_FAILURE() << "the first change is gone";
    }

private:
    int m_held[2] = {-1, -1};
    int m_go[2] = {-1, -1};
};

ino_t InodeOf(const std::filesystem::path& file)
{
    struct stat info {};
    return ::stat(file.c_str(), &info) == 0 ? info.st_ino : 0;
}

class ConcurrentStoreChangeTest : public TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        testing::MakeDrives(m_dir / "drives");
        m_home = std::make_unique<ScopedStateHome>(m_dir / "state");
        m_base = m_dir / "base" / "disks.bup";
        std::filesystem::create_directories(m_base.parent_path());
        testing::MakeScannedPair(m_base, m_dir / "drives", 3);
        m_shelf = m_dir / "shelf";
        m_catalogue = m_shelf / "disks.bup";
    }

    void TearDown() override
    {
        m_home.reset();
        TempFolderTest::TearDown();
    }

    void freshPair()
    {
        std::filesystem::remove_all(m_shelf);
        std::filesystem::create_directories(m_shelf);
        std::filesystem::copy_file(m_base, m_catalogue);
        std::filesystem::copy_file(StorePath(m_base), StorePath(m_catalogue));
    }

    // The mirror a note of the case is about: the one an update changes,
    // else one the other change leaves alone.
    static std::string NotedMirror(const RaceCase& c)
    {
        return c.first == Change::Update || c.second == Change::Update ? "Mirror2" : "Mirror1";
    }

    std::vector<std::string> toolArguments(Change change, const RaceCase& c) const
    {
        const std::string catalogue = m_catalogue.string();
        switch (change) {
        case Change::Scan:
            return {"scan", catalogue, (m_dir / "drives" / "new").string(), "--name", "New"};
        case Change::Update:
            return {"update", catalogue, "Mirror2", (m_dir / "drives" / "d2-changed").string()};
        case Change::Remove:
            return {"remove", catalogue, "Mirror3"};
        case Change::Note:
            return {"note", catalogue, NotedMirror(c), "--note", "raced", "--location", "on the desk"};
        }
        return {};
    }

    // The change through the tool, as its main runs it: the exit code; what
    // it said goes to said.
    int runTool(Change change, const RaceCase& c, std::string& said) const
    {
        std::ostringstream out, err;
        const int code = ExitCodeAfterSignals(RunCli(toolArguments(change, c), out, err), err);
        said = err.str();
        return code;
    }

    // The change through the library, waiting for the catalogue's lock as
    // long as only a hang would take.
    MaybeError runWaiting(Change change, const RaceCase& c) const
    {
        ChangeSettings settings;
        settings.lockWait = 120000ms;
        switch (change) {
        case Change::Note: {
            const std::string name = NotedMirror(c);
            return ChangeMirrorRecords(
                m_catalogue,
                [&name](MirrorRecords& records) {
                    records[name].note = QStringLiteral("raced");
                    records[name].location = QStringLiteral("on the desk");
                },
                settings);
        }
        case Change::Remove:
            return RemoveMirror(m_catalogue, "Mirror3", settings);
        case Change::Update: {
            UpdateRequest request;
            request.catalogue = m_catalogue;
            request.mirrorName = "Mirror2";
            request.root = m_dir / "drives" / "d2-changed";
            Expected<PreparedUpdate> update = PrepareMirrorUpdate(request);
            if (!update)
                return update.error();
            Expected<UpdateOutcome> done = update->commit(settings);
            return done ? MaybeError() : MaybeError(done.error());
        }
        case Change::Scan:
            break;
        }
        return Error{"no waiting scan"};
    }

    // The pair the case should end with, made one change after the other.
    testing::ShownFacts expectedPair(const RaceCase& c)
    {
        freshPair();
        std::string said;
        EXPECT_EQ(runTool(c.first, c, said), 0) << said;
        if (c.waits) {
            MaybeError error = runWaiting(c.second, c);
            EXPECT_FALSE(error) << error->message;
        }
        return testing::ShowFacts(m_catalogue);
    }

    std::filesystem::path m_base, m_shelf, m_catalogue;
    std::unique_ptr<ScopedStateHome> m_home;
};

TEST_F(ConcurrentStoreChangeTest, TheSecondChangeWaitsOrIsRefusedWholeAndNothingIsLost)
{
    for (const RaceCase& c : kCases) {
        SCOPED_TRACE(c.what);
        const testing::ShownFacts expected = expectedPair(c);
        freshPair();
        const testing::ShownFacts before = testing::ShowFacts(m_catalogue);
        ASSERT_NE(expected, before) << "the case changes nothing";

        Gate gate;
        ASSERT_TRUE(gate.made());
        const std::filesystem::path journal = StorePath(m_catalogue).string() + "-journal";
        const ino_t oldInode = InodeOf(m_catalogue);
        Child first([&](std::string& report) {
            bool held = false;
            SetWriteHook([&](const char* step) {
                if (held)
                    return;
                const bool inStore = std::filesystem::exists(journal);
                const bool renamed = InodeOf(m_catalogue) != oldInode;
                switch (c.hold) {
                case Hold::InStore:
                    held = inStore && !renamed;
                    break;
                case Hold::AtRename:
                    held = std::string_view(step) == "rename" && !inStore;
                    break;
                case Hold::AfterRename:
                    held = renamed;
                    break;
                }
                if (held)
                    gate.holdHere();
            });
            const int code = runTool(c.first, c, report);
            SetWriteHook({});
            return held ? code : 98;
        });
        ASSERT_TRUE(first.started());
        gate.started();
        ASSERT_TRUE(gate.awaitHold())
            << "the first change never reached its step: " << first.wait().describe();

        Child second([&](std::string& report) {
            if (c.waits) {
                MaybeError error = runWaiting(c.second, c);
                report = error ? error->message : std::string();
                return error ? 1 : 0;
            }
            return runTool(c.second, c, report);
        });
        ASSERT_TRUE(second.started());
        ChildEnd secondEnd;
        if (c.waits) {
            // Time for the second change to reach its wait; it runs after
            // the first either way.
            std::this_thread::sleep_for(300ms);
            EXPECT_TRUE(second.running()) << "the second change did not wait";
            gate.letGo();
            secondEnd = second.wait();
        } else {
            // Refused while the first change still holds.
            secondEnd = second.wait();
            gate.letGo();
        }
        const ChildEnd firstEnd = first.wait();

        EXPECT_TRUE(firstEnd.exited(0)) << firstEnd.describe();
        if (c.waits) {
            EXPECT_TRUE(secondEnd.exited(0)) << secondEnd.describe();
        } else {
            EXPECT_TRUE(secondEnd.exited(1)) << secondEnd.describe();
            EXPECT_NE(secondEnd.report.find("being changed by another program"), std::string::npos)
                << secondEnd.report;
            EXPECT_NE(secondEnd.report.find(m_catalogue.string()), std::string::npos) << secondEnd.report;
        }
        EXPECT_EQ(testing::ShowFacts(m_catalogue), expected);
        EXPECT_EQ(testing::StrayStoreRows(m_catalogue), std::vector<std::string>{});
        EXPECT_EQ(NamesIn(m_shelf), (std::vector<std::string>{"disks.bup", "disks.bup.db"}));
        EXPECT_EQ(NamesOrNone(m_dir / "state" / "vellumdex"), std::vector<std::string>{});
    }
}

}  // namespace
}  // namespace vdx
