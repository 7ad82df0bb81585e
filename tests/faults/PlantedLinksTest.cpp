// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Another user plants symbolic links where the program makes its work files:
// the work folder itself, or, in a folder anyone may write to, the names a
// change would give its temporary files and backup copies. Nothing is ever
// written through such a link and the links stay as they are.

#include "catalogue/CatalogueTestFiles.h"
#include "catalogue/MirrorRemoval.h"
#include "io/FileCommit.h"
#include "io/WorkFiles.h"
#include "io/WriteHooks.h"
#include "scan/MirrorInsertion.h"
#include "support/SmallDisk.h"
#include "support/TestFiles.h"
#include "text/NumberText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace vdx {
namespace {

using testing::NamesIn;
using testing::ScopedStateHome;

constexpr uid_t kOtherUser = 65534;

mode_t ModeOf(const std::filesystem::path& path)
{
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : mode_t(-1);
}

class PlantedLinksTest : public TempFolderTest {};

// The user's own work folder: a link is refused wherever it leads, a folder
// of another user is refused, one open to all is closed to others.
TEST_F(PlantedLinksTest, TheWorkFolderIsTheUsersOwnOrRefused)
{
    const bool root = ::geteuid() == 0;
    const std::filesystem::path elsewhere = m_dir / "elsewhere";
    struct Case {
        const char* what;
        std::function<void(const std::filesystem::path& folder)> plant;
        const char* refusal;  // in the message, or null when the folder is used
        bool needsRoot;
    } const cases[] = {
        {"a link to a folder elsewhere",
         [&](const std::filesystem::path& folder) {
             std::filesystem::create_directories(elsewhere);
             ::chmod(elsewhere.c_str(), 0777);
             std::filesystem::create_directory_symlink(elsewhere, folder);
         },
         "it is not a folder of its own", false},
        {"a link to a folder not yet made",
         [&](const std::filesystem::path& folder) {
             std::filesystem::create_directory_symlink(elsewhere, folder);
         },
         "it is not a folder of its own", false},
        {"a folder of another user",
         [&](const std::filesystem::path& folder) {
             std::filesystem::create_directory(folder);
             ::chmod(folder.c_str(), 0777);
             ASSERT_EQ(::chown(folder.c_str(), kOtherUser, kOtherUser), 0);
         },
         "it belongs to another user", true},
        {"a folder open to all",
         [&](const std::filesystem::path& folder) {
             std::filesystem::create_directory(folder);
             ::chmod(folder.c_str(), 0777);
         },
         nullptr, false},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsRoot && !root)
            continue;  // only root can give a folder to another user
        std::filesystem::remove_all(elsewhere);
        const std::filesystem::path state = m_dir / ("state" + std::to_string(++number));
        std::filesystem::create_directories(state);
        const std::filesystem::path folder = state / "vellumdex";
        c.plant(folder);
        struct stat before {};
        ASSERT_EQ(::lstat(folder.c_str(), &before), 0);
        const bool elsewhereWas = std::filesystem::exists(elsewhere);

        ScopedStateHome home(state);
        Expected<std::filesystem::path> used = PrivateWorkFolder();

        struct stat after {};
        ASSERT_EQ(::lstat(folder.c_str(), &after), 0);
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(S_ISLNK(after.st_mode), S_ISLNK(before.st_mode));
        if (c.refusal) {
            ASSERT_FALSE(used) << "used " << *used;
            EXPECT_NE(used.error().message.find(c.refusal), std::string::npos) << used.error().message;
            EXPECT_NE(used.error().message.find(folder.string()), std::string::npos) << used.error().message;
            EXPECT_EQ(after.st_mode, before.st_mode) << "a refused folder was changed";
        } else {
            ASSERT_TRUE(used) << used.error().message;
            EXPECT_EQ(*used, folder);
            EXPECT_EQ(ModeOf(folder), mode_t(0700));
        }
        // Where a link leads stays as it was: not made, not closed, empty.
        EXPECT_EQ(std::filesystem::exists(elsewhere), elsewhereWas);
        if (elsewhereWas) {
            EXPECT_EQ(ModeOf(elsewhere), mode_t(0777));
            EXPECT_TRUE(std::filesystem::is_empty(elsewhere));
        }
    }
}

enum class Operation { Insertion, Removal };

// What the planted links lead to: the victim's file, and a name in the
// victim's folder that a write through a link would create.
struct Victim {
    std::filesystem::path folder;
    std::filesystem::path file;
    std::filesystem::path missing;
    std::string content;
};

// Where the planted links lead, by link.
using Links = std::map<std::filesystem::path, std::filesystem::path>;

// A link owned (when the test can) by another user; one already there stays.
void PlantLink(const std::filesystem::path& link, const std::filesystem::path& target, Links& links)
{
    if (links.count(link))
        return;
    std::filesystem::create_symlink(target, link);
    if (::geteuid() == 0)
        ::lchown(link.c_str(), kOtherUser, kOtherUser);
    links[link] = target;
}

// Links in folder under the given names, by turns to the victim's file and
// to a file not yet made.
void PlantLinks(const std::filesystem::path& folder, const std::set<std::string>& names, const Victim& victim,
                Links& links)
{
    bool toFile = true;
    for (const std::string& name : names) {
        PlantLink(folder / name, toFile ? victim.file : victim.missing, links);
        toFile = !toFile;
    }
}

// A backup copy's names for a time of day: its own, the next one, and their records.
std::set<std::string> BackupNames(const std::string& time)
{
    return {time, time + ".catalogue", time + "_2", time + "_2.catalogue"};
}

// The names an attacker would guess for a change's work files: temporary
// files with likely letters, scratch files, partial copies, and backup
// copies of the coming moments.
std::set<std::string> GuessedNames()
{
    std::set<std::string> names;
    for (const char* letters : {"aaaaaa", "AAAAAA", "000000", "zzzzzz", "abc123", "Xy7Qp0"}) {
        names.insert(".disks.bup.vdx-" + std::string(letters));
        names.insert("tfile." + std::string(letters));
        names.insert("record." + std::string(letters) + ".part");
    }
    for (const char* name : {"disks.bup.part", "disks.bup.tmp", ".disks.bup.vdx-", "tfile", "record"})
        names.insert(name);
    const char separator = NumberLocale::System().decimalSeparator;
    const double now = double(SecondsSinceMidnight());
    for (int hundredths = 0; hundredths < 20; ++hundredths) {
        for (const std::string& name : BackupNames(FormatSingle(float(now + hundredths / 100.0), separator)))
            names.insert(name);
    }
    return names;
}

// The regular files of a folder (not the links).
std::vector<std::string> RegularFilesIn(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.symlink_status().type() == std::filesystem::file_type::regular)
            names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A scan's insertion and a removal in a catalogue folder open to all, by
// rename and (a second name) in place, with the work folder full of links
// too: both succeed, the victim's file is untouched and the links stay.
TEST_F(PlantedLinksTest, ChangesNeverWriteThroughPlantedLinks)
{
    struct Case {
        const char* what;
        Operation operation;
        bool inPlace;
        std::string expected;  // the new catalogue; empty: checked by its parts
    } const cases[] = {
        {"insertion by rename", Operation::Insertion, false, ""},
        {"insertion in place", Operation::Insertion, true, ""},
        {"removal by rename", Operation::Removal, false,
         "/vdx11/\r\n<Holiday>\r\n:\\img\\beach\\sun.jpg/48213\r\n:\\img\\index.htm/1380\r\n:\\notes.txt/"
         "3\r\n"
         "</end of file/>\r\n"},
        {"removal in place", Operation::Removal, true,
         "/vdx11/\r\n<Holiday>\r\n:\\img\\beach\\sun.jpg/48213\r\n:\\img\\index.htm/1380\r\n:\\notes.txt/"
         "3\r\n"
         "</end of file/>\r\n"},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::filesystem::path base = m_dir / std::to_string(++number);
        const std::filesystem::path shelf = base / "shelf";
        const std::filesystem::path work = base / "work";
        const std::filesystem::path drive = base / "drive";
        const std::filesystem::path catalogue = shelf / "disks.bup";
        const std::filesystem::path secondName = shelf / "second.bup";
        Victim victim{base / "victim", base / "victim" / "secret.txt",
                      base / "victim" / "made-through-a-link", "the victim's own words\n"};
        for (const auto& folder : {shelf, work, drive, victim.folder})
            std::filesystem::create_directories(folder);
        ::chmod(shelf.c_str(), 0777);
        ::chmod(work.c_str(), 0700);
        WriteFile(victim.file, victim.content);
        ::chmod(victim.file.c_str(), 0644);
        WriteFile(drive / "song.mp3", "tune");
        WriteFile(drive / "cover.jpg", "picture");
        WriteFile(catalogue, kWorkedExample);
        std::vector<std::string> shelfFiles{"disks.bup"};
        if (c.inPlace) {
            std::filesystem::create_hard_link(catalogue, secondName);
            shelfFiles.push_back("second.bup");
        }

        Links links;
        PlantLinks(shelf, GuessedNames(), victim, links);
        PlantLinks(work, GuessedNames(), victim, links);

        // An attacker who watches the work folder: once a backup copy is
        // begun under its time of day, links take that name and the next.
        // The regular files seen there at each step show the name it got.
        std::string copyTime;
        std::set<std::string> workFilesSeen;
        SetWriteHook([&](const char*) {
            for (const std::string& name : RegularFilesIn(work)) {
                workFilesSeen.insert(name);
                const size_t letters = std::string(".XXXXXX.part").size();
                if (copyTime.empty() && name.size() > letters && name.rfind("record.", 0) != 0 &&
                    name.compare(name.size() - 5, 5, ".part") == 0) {
                    copyTime = name.substr(0, name.size() - letters);
                    // A copy name that leads nowhere with its record's name
                    // leading to the victim, and the other way round.
                    PlantLink(work / copyTime, victim.missing, links);
                    PlantLink(work / (copyTime + ".catalogue"), victim.file, links);
                    PlantLink(work / (copyTime + "_2"), victim.file, links);
                    PlantLink(work / (copyTime + "_2.catalogue"), victim.missing, links);
                }
            }
        });
        ChangeSettings settings;
        settings.workFolder = work;
        MaybeError error;
        if (c.operation == Operation::Insertion) {
            Expected<ScanResult> scanned =
                ScanIntoCatalogue(ScanRequest{catalogue, drive, "New", FilePattern(), work, {}});
            if (!scanned)
                error = scanned.error();
            else
                EXPECT_FALSE(scanned->recordProblem) << scanned->recordProblem->message;
            // The store of the scan's facts, made by the same change.
            shelfFiles.insert(shelfFiles.begin() + 1, "disks.bup.db");
        } else {
            error = RemoveMirror(catalogue, "Music", settings);
        }
        SetWriteHook({});
        EXPECT_FALSE(error) << error->message;
        // The next run's look for leftovers leaves the links too.
        EXPECT_TRUE(FindLeftoverBackups(work).empty());

        const std::string now = ReadFile(catalogue);
        if (!c.expected.empty()) {
            EXPECT_EQ(now, c.expected);
        } else {
            const std::string head = "/vdx11/\r\n<New>\r\n";
            const std::string rest = kWorkedExample.substr(std::string("/vdx11/\r\n").size());
            ASSERT_GT(now.size(), head.size() + rest.size());
            EXPECT_EQ(now.substr(0, head.size()), head);
            EXPECT_EQ(now.substr(now.size() - rest.size()), rest);
            EXPECT_NE(now.find("song.mp3"), std::string::npos);
        }
        if (c.inPlace) {
            EXPECT_EQ(ReadFile(secondName), now) << "the second name lost the change";
            // The copy got the first name no link had taken.
            std::vector<std::string> backups;
            for (const std::string& name : workFilesSeen)
                if (IsBackupName(name))
                    backups.push_back(name);
            ASSERT_FALSE(copyTime.empty()) << ::testing::PrintToString(workFilesSeen);
            EXPECT_EQ(backups, std::vector<std::string>{copyTime + "_3"});
        }

        EXPECT_EQ(ReadFile(victim.file), victim.content);
        EXPECT_EQ(ModeOf(victim.file), mode_t(0644));
        EXPECT_EQ(NamesIn(victim.folder), std::vector<std::string>{"secret.txt"});
        size_t changedLinks = 0;
        for (const auto& [link, target] : links) {
            std::error_code failure;
            if (!std::filesystem::is_symlink(std::filesystem::symlink_status(link, failure)) ||
                std::filesystem::read_symlink(link, failure) != target)
                ++changedLinks;
        }
        EXPECT_EQ(changedLinks, 0u) << "of " << links.size() << " links";
        EXPECT_EQ(RegularFilesIn(shelf), shelfFiles);
        EXPECT_EQ(RegularFilesIn(work), std::vector<std::string>{});
        EXPECT_EQ(ModeOf(shelf), mode_t(0777));
    }
}

}  // namespace
}  // namespace vdx
