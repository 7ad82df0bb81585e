// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The store beside a catalogue under attack or damaged. Another user plants
// a symbolic link, a fifo or a file of their own under the store's name or
// its journal's, in a folder anyone may write to (sticky or not): every
// reader and every change of the tool refuses it with a message naming it,
// writes nothing through it, waits on nothing, and the catalogue still opens
// and reads, without the store's facts. A store is never more open to
// others than its catalogue, and lies beside the file a link to the
// catalogue leads to. A damaged store is moved aside under a dated name by
// the next change, which says so.

#include "catalogue/CatalogueTestFiles.h"
#include "cli/Cli.h"
#include "faults/ChildProcess.h"
#include "faults/StorePairs.h"
#include "io/Database.h"
#include "io/WriteHooks.h"
#include "support/SmallDisk.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <memory>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace vdx {
namespace {

using testing::Child;
using testing::ChildEnd;
using testing::NamesIn;
using testing::ScopedStateHome;

// Who plants (when the test runs as root), and whose catalogue it is then.
constexpr uid_t kOtherUser = 65534;
constexpr uid_t kVictim = 65533;

bool Root()
{
    return ::geteuid() == 0;
}

struct stat LstatOf(const std::filesystem::path& file)
{
    struct stat info {};
    if (::lstat(file.c_str(), &info) != 0)
        info.st_mode = 0;
    return info;
}

mode_t ModeOf(const std::filesystem::path& file)
{
    return LstatOf(file).st_mode & 07777;
}

// The regular files of a folder.
std::vector<std::string> RegularFilesIn(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.symlink_status().type() == std::filesystem::file_type::regular)
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// What the tool printed and said, and how it ended.
struct ToolRun {
    ChildEnd end;
    std::string out;
    std::string err;
    bool exited(int code) const { return end.exited(code); }
};

// The tool in a child, as the catalogue's owner: kVictim when the test runs
// as root. A child that waits for something is ended by an alarm long
// before the test's own limit, and so fails instead of hanging.
ToolRun RunAsVictim(const std::vector<std::string>& args)
{
    ToolRun run;
    run.end = testing::RunChild([&args](std::string& report) {
        ::alarm(120);
        if (Root() && (::setgroups(0, nullptr) != 0 || ::setgid(kVictim) != 0 || ::setuid(kVictim) != 0)) {
            report = std::string("cannot become the victim: ") + std::strerror(errno);
            return 97;
        }
        std::ostringstream out, err;
        const int code = ExitCodeAfterSignals(RunCli(args, out, err), err);
        report = out.str() + '\0' + err.str();
        return code;
    });
    const size_t split = run.end.report.find('\0');
    run.out = run.end.report.substr(0, split);
    run.err = split == std::string::npos ? std::string() : run.end.report.substr(split + 1);
    return run;
}

std::string Describe(const ToolRun& run)
{
    return run.end.describe() + "\nout: " + run.out + "\nerr: " + run.err;
}

class HostileStoreTest : public TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        ::chmod(m_dir.c_str(), 0755);
        m_drives = m_dir / "drives";
        testing::MakeDrives(m_drives);
        m_base = m_dir / "base" / "disks.bup";
        std::filesystem::create_directories(m_base.parent_path());
        {
            ScopedStateHome builder(m_dir / "builder-state");
            testing::MakeScannedPair(m_base, m_drives, 2);
        }
        // The victim's own work folder.
        const std::filesystem::path state = m_dir / "state";
        std::filesystem::create_directories(state);
        ::chmod(state.c_str(), 0700);
        giveToVictim(state);
        m_home = std::make_unique<ScopedStateHome>(state);
    }

    void TearDown() override
    {
        m_home.reset();
        TempFolderTest::TearDown();
    }

    static void giveToVictim(const std::filesystem::path& file)
    {
        if (Root()) {
            ASSERT_EQ(::lchown(file.c_str(), kVictim, kVictim), 0) << file << ": " << std::strerror(errno);
        }
    }

    static void giveToOtherUser(const std::filesystem::path& file)
    {
        ASSERT_EQ(::lchown(file.c_str(), kOtherUser, kOtherUser), 0) << file << ": " << std::strerror(errno);
    }

    // The scanned pair in folder, the victim's.
    std::filesystem::path placePair(const std::filesystem::path& folder, bool withStore = true) const
    {
        std::filesystem::path catalogue = folder / "disks.bup";
        std::filesystem::copy_file(m_base, catalogue);
        giveToVictim(catalogue);
        if (withStore) {
            std::filesystem::copy_file(StorePath(m_base), StorePath(catalogue));
            giveToVictim(StorePath(catalogue));
        }
        return catalogue;
    }

    std::filesystem::path m_drives, m_base;
    std::unique_ptr<ScopedStateHome> m_home;
};

enum class Planted { LinkToAFile, LinkToNothing, Fifo, OtherUsersFile };

TEST_F(HostileStoreTest, PlantedStoresAndJournalsAreRefusedNamedAndNeverWrittenThrough)
{
    struct Folder {
        const char* what;
        mode_t mode;
    } const folders[] = {{"a folder anyone may write to", 0777}, {"a sticky folder", 01777}};
    struct Name {
        const char* what;
        const char* suffix;  // after the store's name
        bool withStore;  // the victim's own store stays beside it
    } const names[] = {{"the store's name", "", false}, {"the journal's name", "-journal", true}};
    struct Plant {
        const char* what;
        Planted kind;
    } const plants[] = {{"a link to the victim's file", Planted::LinkToAFile},
                        {"a link to a name not yet made", Planted::LinkToNothing},
                        {"a fifo", Planted::Fifo},
                        {"another user's file", Planted::OtherUsersFile}};

    // Another user's store, well formed, with a note of their own.
    const std::filesystem::path forged = m_dir / "forged.db";
    std::filesystem::copy_file(StorePath(m_base), forged);
    {
        Expected<Database> db = Database::Open(forged, Database::Access::Write);
        ASSERT_TRUE(db) << db.error().message;
        ASSERT_FALSE(db->exec("UPDATE sections SET record = json_set(record, '$.note', 'planted')"));
    }

    int number = 0;
    for (const Folder& folder : folders) {
        for (const Name& name : names) {
            for (const Plant& plant : plants) {
                SCOPED_TRACE(std::string(plant.what) + " as " + name.what + " in " + folder.what);
                if (plant.kind == Planted::OtherUsersFile && !Root())
                    continue;  // only root can give a file to another user
                const std::filesystem::path base = m_dir / std::to_string(++number);
                const std::filesystem::path shelf = base / "shelf";
                const std::filesystem::path victimFolder = base / "victim";
                const std::filesystem::path secret = victimFolder / "secret.txt";
                const std::filesystem::path nowhere = victimFolder / "made-through-a-link";
                std::filesystem::create_directories(shelf);
                std::filesystem::create_directories(victimFolder);
                ::chmod(base.c_str(), 0755);
                ::chmod(shelf.c_str(), folder.mode);
                WriteFile(secret, "the victim's own words\n");
                ::chmod(secret.c_str(), 0644);
                giveToVictim(victimFolder);
                giveToVictim(secret);

                const std::filesystem::path catalogue = placePair(shelf, name.withStore);
                const std::string catalogueBytes = ReadFile(catalogue);
                const std::string storeBytes =
                    name.withStore ? ReadFile(StorePath(catalogue)) : std::string();
                const std::filesystem::path planted = StorePath(catalogue).string() + name.suffix;
                const ToolRun listed = RunAsVictim({"mirrors", catalogue.string()});
                ASSERT_TRUE(listed.exited(0)) << Describe(listed);

                std::string plantedBytes;
                switch (plant.kind) {
                case Planted::LinkToAFile:
                    std::filesystem::create_symlink(secret, planted);
                    break;
                case Planted::LinkToNothing:
                    std::filesystem::create_symlink(nowhere, planted);
                    break;
                case Planted::Fifo:
                    ASSERT_EQ(::mkfifo(planted.c_str(), 0666), 0) << std::strerror(errno);
                    break;
                case Planted::OtherUsersFile:
                    if (name.withStore)
                        WriteFile(planted, std::string(4096, 'j'));
                    else
                        std::filesystem::copy_file(forged, planted);
                    plantedBytes = ReadFile(planted);
                    // Only its owner may change it: no other sign it is not the victim's.
                    ::chmod(planted.c_str(), 0644);
                    break;
                }
                if (Root())
                    giveToOtherUser(planted);
                const struct stat plantedBefore = LstatOf(planted);

                // Readers go on without the store's facts and say why. A
                // journal's name that leads nowhere is no journal: the
                // victim's store is read as it is.
                const bool readable = name.withStore && plant.kind == Planted::LinkToNothing;
                const ToolRun info = RunAsVictim({"info", catalogue.string()});
                EXPECT_TRUE(info.exited(0)) << Describe(info);
                if (readable) {
                    EXPECT_EQ(info.err, "");
                    EXPECT_NE(info.out.find("note 1"), std::string::npos) << info.out;
                } else {
                    EXPECT_NE(info.err.find(planted.string()), std::string::npos) << Describe(info);
                    EXPECT_EQ(info.out.find("note 1"), std::string::npos) << "a fact shown: " << info.out;
                }
                EXPECT_EQ(info.out.find("planted"), std::string::npos) << "a forged fact shown: " << info.out;
                const ToolRun mirrors = RunAsVictim({"mirrors", catalogue.string()});
                EXPECT_TRUE(mirrors.exited(0)) << Describe(mirrors);
                EXPECT_EQ(mirrors.out, listed.out);
                const ToolRun search = RunAsVictim({"search", catalogue.string(), "*"});
                EXPECT_TRUE(search.exited(0)) << Describe(search);
                EXPECT_NE(search.out.find("Mirror1:"), std::string::npos) << Describe(search);

                // Every change is refused whole, naming the planted file.
                const std::vector<std::vector<std::string>> changes = {
                    {"scan", catalogue.string(), (m_drives / "new").string(), "--name", "New"},
                    {"note", catalogue.string(), "Mirror1", "--note", "mine"},
                    {"update", catalogue.string(), "Mirror2", (m_drives / "d2-changed").string()},
                    {"remove", catalogue.string(), "Mirror1"},
                    {"new", catalogue.string(), "--force"},
                };
                for (const std::vector<std::string>& change : changes) {
                    SCOPED_TRACE(change[0]);
                    const ToolRun run = RunAsVictim(change);
                    EXPECT_TRUE(run.exited(1)) << Describe(run);
                    EXPECT_NE(run.err.find(planted.string()), std::string::npos) << Describe(run);
                    EXPECT_EQ(ReadFile(catalogue), catalogueBytes);
                }

                // Nothing written through the link, the plant as it was,
                // nothing made beside the catalogue.
                EXPECT_EQ(ReadFile(secret), "the victim's own words\n");
                EXPECT_EQ(ModeOf(secret), mode_t(0644));
                EXPECT_EQ(NamesIn(victimFolder), std::vector<std::string>{"secret.txt"});
                const struct stat plantedAfter = LstatOf(planted);
                EXPECT_EQ(plantedAfter.st_ino, plantedBefore.st_ino);
                EXPECT_EQ(plantedAfter.st_mode, plantedBefore.st_mode);
                EXPECT_EQ(plantedAfter.st_uid, plantedBefore.st_uid);
                if (!plantedBytes.empty()) {
                    EXPECT_EQ(ReadFile(planted), plantedBytes);
                }
                std::vector<std::string> regular = {"disks.bup"};
                if (name.withStore) {
                    EXPECT_EQ(ReadFile(StorePath(catalogue)), storeBytes);
                    regular.push_back("disks.bup.db");
                }
                if (plant.kind == Planted::OtherUsersFile)
                    regular.push_back(planted.filename().string());
                EXPECT_EQ(RegularFilesIn(shelf), regular);
                EXPECT_EQ(ModeOf(shelf), folder.mode);
            }
        }
    }
}

// The store gets no wider a mode than its catalogue, nor does its journal
// while a change runs; one made wider is closed at the next change; as root,
// it is the catalogue owner's.
TEST_F(HostileStoreTest, TheStoreAndItsJournalAreNoMoreOpenThanTheCatalogue)
{
    struct Case {
        const char* what;
        mode_t catalogue;
        mode_t storeBefore;  // 0: none yet
        mode_t store;
        bool byRoot;  // root scans the user's catalogue
    } const cases[] = {
        {"a private catalogue gets a private store", 0600, 0, 0600, false},
        {"a catalogue the group reads", 0640, 0, 0640, false},
        {"a catalogue all may read", 0644, 0, 0644, false},
        {"a store others may read beside a private catalogue", 0600, 0644, 0600, false},
        {"a store others may write beside a private catalogue", 0600, 0666, 0600, false},
        {"root scans a user's private catalogue", 0600, 0, 0600, true},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.byRoot && !Root())
            continue;
        const std::filesystem::path shelf = m_dir / ("modes" + std::to_string(++number));
        std::filesystem::create_directories(shelf);
        ::chmod(shelf.c_str(), 0755);
        giveToVictim(shelf);
        const std::filesystem::path catalogue = placePair(shelf, c.storeBefore != 0);
        ::chmod(catalogue.c_str(), c.catalogue);
        if (c.storeBefore != 0)
            ::chmod(StorePath(catalogue).c_str(), c.storeBefore);
        const std::filesystem::path journal = StorePath(catalogue).string() + "-journal";

        // The journal's mode at every step of the scan that it is there.
        const testing::ChildEnd end = testing::RunChild([&](std::string& report) {
            if (Root() && !c.byRoot &&
                (::setgroups(0, nullptr) != 0 || ::setgid(kVictim) != 0 || ::setuid(kVictim) != 0))
                return 97;
            const std::filesystem::path rootState = m_dir / "root-state";
            if (c.byRoot)
                ::setenv("XDG_STATE_HOME", rootState.c_str(), 1);  // root's own work folder
            std::set<mode_t> journalModes;
            SetWriteHook([&](const char*) {
                if (std::filesystem::exists(std::filesystem::symlink_status(journal)))
                    journalModes.insert(ModeOf(journal));
            });
            std::ostringstream out, err;
            const int code =
                RunCli({"scan", catalogue.string(), (m_drives / "new").string(), "--name", "New"}, out, err);
            SetWriteHook({});
            for (const mode_t mode : journalModes)
                report += std::to_string(mode) + " ";
            report += "\n" + err.str();
            return code;
        });
        ASSERT_TRUE(end.exited(0)) << end.describe();
        EXPECT_EQ(ModeOf(StorePath(catalogue)), c.store);
        EXPECT_EQ(end.report.substr(0, end.report.find('\n')), std::to_string(c.store) + " ")
            << "the journal's modes";
        EXPECT_EQ(ModeOf(catalogue), c.catalogue);
        if (Root()) {
            EXPECT_EQ(LstatOf(StorePath(catalogue)).st_uid, kVictim);
            EXPECT_EQ(LstatOf(StorePath(catalogue)).st_gid, gid_t(kVictim));
        }
        const ToolRun info = RunAsVictim({"info", catalogue.string()});
        EXPECT_TRUE(info.exited(0) && info.err.empty()) << Describe(info);
        EXPECT_NE(info.out.find("New\t"), std::string::npos) << info.out;
    }
}

// Reached through symbolic links (relative, absolute, one after another),
// the catalogue's store and journal lie beside the file they lead to: every
// name of the catalogue shows the same facts, and nothing is made beside a
// link.
TEST_F(HostileStoreTest, ACatalogueReachedThroughALinkHasItsStoreBesideItsFile)
{
    const std::filesystem::path real = m_dir / "archive";
    const std::filesystem::path desk = m_dir / "desk";
    std::filesystem::create_directories(real);
    std::filesystem::create_directories(desk);
    const std::filesystem::path catalogue = placePair(real);
    const std::filesystem::path relative = desk / "relative.bup";
    const std::filesystem::path absolute = desk / "absolute.bup";
    const std::filesystem::path chained = desk / "chained.bup";
    std::filesystem::create_symlink("../archive/disks.bup", relative);
    std::filesystem::create_symlink(catalogue, absolute);
    std::filesystem::create_symlink("relative.bup", chained);
    for (const std::filesystem::path& link : {relative, absolute, chained})
        EXPECT_EQ(StorePath(link), StorePath(catalogue)) << link;

    // Each change through another link; a journal beside a link would show.
    std::set<std::string> madeOnTheDesk;
    SetWriteHook([&](const char*) {
        for (const std::string& name : NamesIn(desk))
            madeOnTheDesk.insert(name);
    });
    std::ostringstream out, err;
    EXPECT_EQ(RunCli({"scan", relative.string(), (m_drives / "new").string(), "--name", "New"}, out, err), 0)
        << err.str();
    EXPECT_EQ(RunCli({"note", chained.string(), "New", "--note", "through two links"}, out, err), 0)
        << err.str();
    EXPECT_EQ(RunCli({"remove", absolute.string(), "Mirror1"}, out, err), 0) << err.str();
    SetWriteHook({});
    EXPECT_EQ(madeOnTheDesk, (std::set<std::string>{"absolute.bup", "chained.bup", "relative.bup"}));
    EXPECT_EQ(NamesIn(desk), (std::vector<std::string>{"absolute.bup", "chained.bup", "relative.bup"}));
    EXPECT_EQ(NamesIn(real), (std::vector<std::string>{"disks.bup", "disks.bup.db"}));

    const testing::ShownFacts shown = testing::ShowFacts(catalogue);
    ASSERT_EQ(shown.mirrors.count("New"), 1u) << ::testing::PrintToString(shown);
    EXPECT_NE(shown.mirrors.at("New").find("through two links"), std::string::npos);
    EXPECT_EQ(shown.mirrors.count("Mirror1"), 0u);
    EXPECT_EQ(shown.mirrors.count("Mirror2"), 1u);
    for (const std::filesystem::path& link : {relative, absolute, chained})
        EXPECT_EQ(testing::ShowFacts(link), shown) << link;
    EXPECT_EQ(testing::StrayStoreRows(catalogue), std::vector<std::string>{});
}

// A catalogue the user may write in a folder they may not (rewritten in
// place there): no store can be made beside it, so a scan goes on without
// one and says so, and nothing is shown that the catalogue does not hold.
TEST_F(HostileStoreTest, AFolderThatTakesNoNewFileGetsNoStoreAndTheScanSaysSo)
{
    if (!Root())
        GTEST_SKIP() << "needs root to run the tool as another user";
    const std::filesystem::path closed = m_dir / "closed";
    std::filesystem::create_directories(closed);
    ::chmod(closed.c_str(), 0755);
    const std::filesystem::path catalogue = placePair(closed, false);
    const ToolRun scan =
        RunAsVictim({"scan", catalogue.string(), (m_drives / "new").string(), "--name", "New"});
    EXPECT_TRUE(scan.exited(0)) << Describe(scan);
    EXPECT_NE(scan.err.find(StorePath(catalogue).string()), std::string::npos) << Describe(scan);
    EXPECT_NE(scan.err.find("without the facts"), std::string::npos) << Describe(scan);
    EXPECT_EQ(NamesIn(closed), std::vector<std::string>{"disks.bup"});
    const ToolRun mirrors = RunAsVictim({"mirrors", catalogue.string()});
    EXPECT_NE(mirrors.out.find("New\n"), std::string::npos) << Describe(mirrors);
    const ToolRun info = RunAsVictim({"info", catalogue.string()});
    EXPECT_TRUE(info.exited(0) && info.err.empty()) << Describe(info);
    EXPECT_EQ(info.out.find("drives/new"), std::string::npos) << info.out;
}

// Garbage where the store should be, or a store cut short: readers say so
// and read the catalogue without it; the next change, whichever it is,
// moves it aside whole under a dated name, says where, and goes on.
TEST_F(HostileStoreTest, ADamagedStoreIsMovedAsideByTheNextChangeAndSaid)
{
    const std::string whole = ReadFile(StorePath(m_base));
    ASSERT_GT(whole.size(), 8192u);
    std::string garbage(5000, '\0');
    for (size_t i = 0; i < garbage.size(); ++i)
        garbage[i] = char((i * 7919 + 13) % 251);
    struct Damage {
        const char* what;
        std::string bytes;
    } const damages[] = {
        {"garbage", garbage},
        {"cut within its header", whole.substr(0, 60)},
        {"cut after its first page", whole.substr(0, 4096)},
        {"cut in the middle", whole.substr(0, whole.size() / 2 + 100)},
        {"garbage after its first page", whole.substr(0, 4096) + std::string(whole.size() - 4096, '\x5a')},
    };
    const std::vector<std::vector<std::string>> changes = {
        {"scan", "", (m_drives / "new").string(), "--name", "New"},
        {"note", "", "Mirror1", "--note", "after the damage"},
        {"update", "", "Mirror2", (m_drives / "d2-changed").string()},
        {"remove", "", "Mirror1"},
        {"new", "", "--force"},
    };
    int number = 0;
    for (const Damage& damage : damages) {
        for (std::vector<std::string> change : changes) {
            SCOPED_TRACE(std::string(damage.what) + ", then " + change[0]);
            const std::filesystem::path shelf = m_dir / ("damaged" + std::to_string(++number));
            std::filesystem::create_directories(shelf);
            giveToVictim(shelf);
            const std::filesystem::path catalogue = placePair(shelf);
            const std::filesystem::path store = StorePath(catalogue);
            WriteFile(store, damage.bytes);
            const std::string catalogueBytes = ReadFile(catalogue);

            const ToolRun info = RunAsVictim({"info", catalogue.string()});
            EXPECT_TRUE(info.exited(0)) << Describe(info);
            EXPECT_NE(info.err.find(store.string()), std::string::npos) << Describe(info);
            const ToolRun search = RunAsVictim({"search", catalogue.string(), "*"});
            EXPECT_TRUE(search.exited(0)) << Describe(search);
            EXPECT_NE(search.out.find("Mirror2:"), std::string::npos) << Describe(search);
            EXPECT_EQ(ReadFile(store), damage.bytes) << "a reader changed the damaged store";

            // A journal the damaged store left: SQLite plays it back or
            // drops it before the damage shows; the new store never takes
            // it for its own.
            std::filesystem::path journal = store;
            journal += "-journal";
            const std::string journalBytes(3000, '\x6a');
            WriteFile(journal, journalBytes);
            giveToVictim(journal);

            change[1] = catalogue.string();
            const ToolRun run = RunAsVictim(change);
            EXPECT_TRUE(run.exited(0)) << Describe(run);
            std::vector<std::string> aside;
            for (const std::string& name : NamesIn(shelf))
                if (name.rfind("disks.bup.db.damaged-", 0) == 0)
                    aside.push_back(name);
            ASSERT_EQ(aside.size(), 1u) << ::testing::PrintToString(NamesIn(shelf));
            EXPECT_FALSE(std::filesystem::exists(journal) && ReadFile(journal) == journalBytes);
            // "disks.bup.db.damaged-YYYYMMDD-HHMMSS"
            const std::string stamp = aside[0].substr(std::string("disks.bup.db.damaged-").size());
            EXPECT_EQ(stamp.size(), 15u) << stamp;
            EXPECT_EQ(stamp.find_first_not_of("0123456789-"), std::string::npos) << stamp;
            EXPECT_EQ(ReadFile(shelf / aside[0]), damage.bytes);
            EXPECT_NE(run.err.find((shelf / aside[0]).string()), std::string::npos) << Describe(run);

            // The catalogue reads without it; the change's own facts are there.
            const ToolRun after = RunAsVictim({"info", catalogue.string()});
            EXPECT_TRUE(after.exited(0) && after.err.empty()) << Describe(after);
            if (change[0] == "scan") {
                EXPECT_NE(after.out.find("New\t"), std::string::npos) << after.out;
            } else if (change[0] == "note") {
                EXPECT_NE(after.out.find("after the damage"), std::string::npos) << after.out;
            } else if (change[0] == "new") {
                EXPECT_EQ(ReadFile(catalogue), kEmptyCatalogue);
            } else {
                EXPECT_NE(ReadFile(catalogue), catalogueBytes);
            }
        }
    }
}

}  // namespace
}  // namespace vdx
