// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "catalogue/MirrorRemoval.h"

#include "catalogue/MirrorRecords.h"

#include "io/LineReader.h"
#include "support/StoreFiles.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

namespace vdx {
namespace {

using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

// Lines joined with CR LF, each ended by it.
std::string Catalogue(std::initializer_list<const char*> lines)
{
    std::string text;
    for (const char* line : lines)
        text.append(line).append("\r\n");
    return text;
}

ChangeSettings InWork(const std::filesystem::path& folder)
{
    ChangeSettings settings;
    settings.workFolder = folder;
    return settings;
}

class MirrorRemovalTest : public ::testing::Test {
protected:
    void SetUp() override { std::filesystem::create_directories(m_backups); }

    std::string Remove(const std::string& content, const char* name)
    {
        WriteBytes(m_catalogue, content);
        MaybeError error = RemoveMirror(m_catalogue, name, InWork(m_backups));
        EXPECT_FALSE(error) << error->message;
        EXPECT_TRUE(std::filesystem::is_empty(m_backups));
        return ReadBytes(m_catalogue);
    }

    TempDir m_dir;
    std::filesystem::path m_catalogue = m_dir / "disks.bup";
    std::filesystem::path m_backups = m_dir / "app";
};

TEST_F(MirrorRemovalTest, DropsExactlyTheNamedSections)
{
    const std::string three = Catalogue(
        {"/vdx11/", "<A>", ":\\a/1", "<B>", ":\\b/2", ":\\b2/3", "<C>", ":\\c/4", "</end of file/>"});
    const std::string wild =
        Catalogue({"/vdx11/", "<a*>", ":\\1/1", "<ab>", ":\\2/1", "<a?>", ":\\3/1", "<[a]>", ":\\4/1", "<a>",
                   ":\\5/1", "<#1>", ":\\6/1", "</end of file/>"});
    struct Case {
        std::string content;
        const char* name;
        std::string left;
    } const cases[] = {
        {Catalogue({"/vdx11/", "<Only>", ":\\x/1", "</end of file/>"}), "Only",
         Catalogue({"/vdx11/", "</end of file/>"})},
        {three, "A", Catalogue({"/vdx11/", "<B>", ":\\b/2", ":\\b2/3", "<C>", ":\\c/4", "</end of file/>"})},
        {three, "B", Catalogue({"/vdx11/", "<A>", ":\\a/1", "<C>", ":\\c/4", "</end of file/>"})},
        {three, "C", Catalogue({"/vdx11/", "<A>", ":\\a/1", "<B>", ":\\b/2", ":\\b2/3", "</end of file/>"})},
        {wild, "a*",
         Catalogue({"/vdx11/", "<ab>", ":\\2/1", "<a?>", ":\\3/1", "<[a]>", ":\\4/1", "<a>", ":\\5/1", "<#1>",
                    ":\\6/1", "</end of file/>"})},
        {wild, "[a]",
         Catalogue({"/vdx11/", "<a*>", ":\\1/1", "<ab>", ":\\2/1", "<a?>", ":\\3/1", "<a>", ":\\5/1", "<#1>",
                    ":\\6/1", "</end of file/>"})},
        {wild, "#1",
         Catalogue({"/vdx11/", "<a*>", ":\\1/1", "<ab>", ":\\2/1", "<a?>", ":\\3/1", "<[a]>", ":\\4/1", "<a>",
                    ":\\5/1", "</end of file/>"})},
        {Catalogue({"/vdx11/", "<ABC>", ":\\u/1", "<abc>", ":\\l/1", "</end of file/>"}), "abc",
         Catalogue({"/vdx11/", "<ABC>", ":\\u/1", "</end of file/>"})},
        {Catalogue({"/vdx11/", "<dup>", ":\\1/1", "<keep>", ":\\2/1", "<dup>", ":\\3/1", "</end of file/>"}),
         "dup", Catalogue({"/vdx11/", "<keep>", ":\\2/1", "</end of file/>"})},
        // A header holding "/" passes the whole-line test and keeps its section.
        {Catalogue({"/vdx11/", "<x>", ":\\1/1", "<a/b>", ":\\2/1", "</end of file/>"}), "x",
         Catalogue({"/vdx11/", "<a/b>", ":\\2/1", "</end of file/>"})},
        // Stray lines before the first header go, even when no mirror does.
        {Catalogue({"/vdx11/", "stray", "<A>", ":\\a/1", "</end of file/>"}), "none",
         Catalogue({"/vdx11/", "<A>", ":\\a/1", "</end of file/>"})},
        // The end line counts as a header, so what follows it stays.
        {Catalogue({"/vdx11/", "<A>", ":\\a/1", "</end of file/>", "tail"}), "A",
         Catalogue({"/vdx11/", "</end of file/>", "tail"})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Remove(c.content, c.name), c.left) << c.name;
}

// The rule applied to every line, as the removal states it.
std::string RemovedByTheRule(const std::string& content, const std::string& name)
{
    LineReader reader;
    reader.openBuffer(content);
    std::string out;
    bool keep = false;
    std::string_view line;
    while (reader.next(line)) {
        if (line == "<" + name + ">") {
            keep = false;
        } else if (line.size() >= 2 && line.front() == '<' && line.back() == '>') {
            out.append(line).append("\r\n");
            keep = true;
        } else if (line == "/vdx11/" || keep) {
            out.append(line).append("\r\n");
        }
    }
    return out;
}

// The start of the file that the removal leaves in place ends where a line
// would come out differently: CR-only or LF-holding lines, stray lines, a
// last line without terminator (or ending in a lone LF), block boundaries. The result is always
// that of the rule applied to every line.
TEST_F(MirrorRemovalTest, KeepsOnlyWhatTheRuleWritesBackUnchanged)
{
    std::string big = "/vdx11/\r\n";
    for (int mirror = 0; mirror < 4; ++mirror) {
        big += "<m" + std::to_string(mirror) + ">\r\n";
        for (int entry = 0; entry < 9000; ++entry)
            big += ":\\folder\\file " + std::to_string(entry) +
                (entry == 7000 && mirror == 2 ? "/1\r" : "/1\r\n");
    }
    big += "</end of file/>\r\n";
    const std::string contents[] = {
        "/vdx11/\r\n<A>\r\n:\\a/1\r:\\a2/1\r\n<B>\r\n:\\b/2\r\n</end of file/>\r\n",
        "/vdx11/\r\n<A>\r\n:\\a/1\r\n<B>\r\n:\\b/2\r:\\b3\n/3\r\n<C>\r\n</end of file/>",
        "/vdx11/\r/vdx11/\r\n<A>\r\n<B>\r\n",
        "/vdx11/\r\n/vdx11/\r\n<A>\r\n:\\a/1\r\n<B>\r\n",
        "stray\r\n/vdx11/\r\n<A>\r\n<B>\r\n",
        "/vdx11/\r\nstray\r\n<A>\r\n:\\a/1\r\n<B>\r\n:\\b/1",
        "/vdx11/\r\n<A>\r\n:\\a/1\r\n<B>\r\n:\\b/1",
        "/vdx11/\r\n<B>\r\n:\\b/1\r\n<A>\r\n:\\a/1\r\n<B>\r\n",
        "/vdx11/\r\n<A>\r\n\r\n\n\r\n<B>\r\n",
        "/vdx11/\r\n<A>\r\n:\\a/1\r\n<B>\r\n:\\b/1\n",  // a lone LF ends no line
        big,
    };
    for (const std::string& content : contents) {
        for (const char* name : {"A", "B", "C", "m0", "m2", "m3", "none"}) {
            WriteBytes(m_catalogue, content);
            ASSERT_FALSE(RemoveMirror(m_catalogue, name, InWork(m_backups)));
            ASSERT_EQ(ReadBytes(m_catalogue), RemovedByTheRule(content, name))
                << name << " from " << content.substr(0, 80);
        }
    }
}

// As the command line refuses it: only a name the mirror list would hold.
TEST_F(MirrorRemovalTest, ListedRemovalLeavesUnlistedNamesAlone)
{
    const std::string content =
        Catalogue({"/vdx11/", "stray", "<A>", ":\\a/1", "</end of file/>", "<B>", ":\\b/1"});
    for (const char* name : {"B", "a", "none"}) {
        WriteBytes(m_catalogue, content);
        Expected<bool> removed = RemoveListedMirror(m_catalogue, name, InWork(m_backups));
        ASSERT_TRUE(removed);
        EXPECT_FALSE(*removed) << name;
        EXPECT_EQ(ReadBytes(m_catalogue), content) << name;
        EXPECT_TRUE(std::filesystem::is_empty(m_backups));
    }
    Expected<bool> removed = RemoveListedMirror(m_catalogue, "A", InWork(m_backups));
    ASSERT_TRUE(removed);
    EXPECT_TRUE(*removed);
    EXPECT_EQ(ReadBytes(m_catalogue), Catalogue({"/vdx11/", "</end of file/>", "<B>", ":\\b/1"}));
}

// A catalogue with a second name is rewritten in place, which needs a
// backup copy first.
TEST_F(MirrorRemovalTest, NoBackupCopyMeansNoChange)
{
    const std::string content = Catalogue({"/vdx11/", "<A>", ":\\a/1", "</end of file/>"});
    WriteBytes(m_catalogue, content);
    std::filesystem::create_hard_link(m_catalogue, m_dir / "second name.bup");
    MaybeError error = RemoveMirror(m_catalogue, "A", InWork(m_dir / "missing"));
    ASSERT_TRUE(error);
    EXPECT_NE(error->message.find("was not changed"), std::string::npos) << error->message;
    EXPECT_EQ(ReadBytes(m_catalogue), content);
}

// The name's record leaves with its sections, whichever way the removal is
// asked for; a name that stays, and the other names' records, keep theirs.
// A record is kept only for a section: "C" has none.
TEST_F(MirrorRemovalTest, RemovalDropsTheNamesRecord)
{
    const std::string content =
        Catalogue({"/vdx11/", "<A>", ":\\a/1", "<B>", ":\\b/1", "<A>", ":\\a2/1", "</end of file/>"});
    const struct {
        bool onlyIfListed;
        const char* name;
        bool removed;
        std::vector<std::string> recordsLeft;
    } cases[] = {
        {false, "A", true, {"B"}},
        {true, "A", true, {"B"}},
        {true, "C", false, {"A", "B"}},  // not listed: nothing changes
        {true, "a", false, {"A", "B"}},
    };
    for (const auto& [onlyIfListed, name, removed, recordsLeft] : cases) {
        WriteBytes(m_catalogue, content);
        ASSERT_FALSE(ChangeMirrorRecords(
            m_catalogue,
            [](MirrorRecords& records) {
                records.clear();
                for (const char* recorded : {"A", "B", "C"})
                    records[recorded].note = QString::fromLatin1(recorded);
            },
            InWork(m_backups)));
        Expected<MirrorRemoval> removal =
            RemoveMirrorAndRecord(m_catalogue, name, onlyIfListed, InWork(m_backups));
        ASSERT_TRUE(removal) << removal.error().message;
        EXPECT_EQ(removal->removed, removed) << name;
        EXPECT_FALSE(removal->recordProblem) << removal->recordProblem->message;
        std::vector<std::string> left;
        for (const auto& [recorded, record] : LoadMirrorRecords(m_catalogue).records)
            left.push_back(recorded);
        EXPECT_EQ(left, recordsLeft) << name << onlyIfListed;
        EXPECT_TRUE(std::filesystem::is_empty(m_backups));
    }
}

TEST_F(MirrorRemovalTest, ACatalogueWithoutRecordsGetsNoCompanion)
{
    WriteBytes(m_catalogue, Catalogue({"/vdx11/", "<A>", ":\\a/1", "</end of file/>"}));
    Expected<MirrorRemoval> removal = RemoveMirrorAndRecord(m_catalogue, "A", true, InWork(m_backups));
    ASSERT_TRUE(removal) << removal.error().message;
    EXPECT_TRUE(removal->removed);
    EXPECT_FALSE(removal->recordProblem);
    EXPECT_FALSE(std::filesystem::exists(CompanionPath(m_catalogue)));
    EXPECT_FALSE(std::filesystem::exists(StorePath(m_catalogue)));
}

// The store changes with the catalogue or neither does: one of a later
// version refuses the removal as a whole.
TEST_F(MirrorRemovalTest, AStoreThatCannotBeChangedRefusesTheRemoval)
{
    const std::string content = Catalogue({"/vdx11/", "<A>", ":\\a/1", "</end of file/>"});
    WriteBytes(m_catalogue, content);
    testing::MakeStoreOfALaterVersion(m_catalogue);
    const std::string store = ReadBytes(StorePath(m_catalogue));
    Expected<MirrorRemoval> removal = RemoveMirrorAndRecord(m_catalogue, "A", false, InWork(m_backups));
    ASSERT_FALSE(removal);
    EXPECT_NE(removal.error().message.find(StorePath(m_catalogue).string()), std::string::npos)
        << removal.error().message;
    EXPECT_EQ(ReadBytes(m_catalogue), content);
    EXPECT_EQ(ReadBytes(StorePath(m_catalogue)), store);
}

}  // namespace
}  // namespace vdx
