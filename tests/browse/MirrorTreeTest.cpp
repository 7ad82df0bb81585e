// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "browse/MirrorTree.h"

#include "catalogue/MirrorNameOrder.h"
#include "scan/ScanTrees.h"
#include "support/TestFiles.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace vdx {
namespace {

using vdx::testing::TempDir;
using vdx::testing::WriteLines;
using Picture = MirrorTree::Picture;

// Feeds entry paths and small catalogues to MirrorTree and compares the nodes that come out with
// ones worked out by hand or by a plainer rule. A tree is filled either directly, with
// addEntryPath and addChild, or by BuildMirrorTree from the lines of a catalogue in a temporary
// folder. Rows flattens a tree to NodeRow values in node-number order, while ExpectSizes looks
// nodes up by key and checks their totals. Two orders are kept apart: node numbers follow adding,
// child rows follow the sort order. Several tests query a tree, change it and query it again, so
// the order of their calls is part of what they check.
struct NodeRow {
    std::string key;
    std::string text;
    Picture picture;
    std::string parentKey;
    // EXPECT_EQ on vectors of rows compares element by element with this.
    bool operator==(const NodeRow& other) const
    {
        return key == other.key && text == other.text && picture == other.picture &&
            parentKey == other.parentKey;
    }
};

// Lets a failed comparison print readable rows; it has to stay in the namespace of NodeRow for the
// test library to find it.
std::ostream& operator<<(std::ostream& out, const NodeRow& row)
{
    return out << row.key << " | " << row.text << " | " << int(row.picture) << " | " << row.parentKey;
}

// Nodes in the order they were added.
std::vector<NodeRow> Rows(const MirrorTree& tree)
{
    std::vector<NodeRow> rows;
    // Node numbers run without gaps from the root, 0, to nodeCount() - 1, so counting up visits
    // the nodes as they were added, however the children are sorted.
    for (MirrorTree::NodeId node = 0; node < tree.nodeCount(); ++node) {
        MirrorTree::NodeId parent = tree.parent(node);
        // The root has kNone as its parent, which is no node to ask for a key, so its parent key
        // is written as empty.
        rows.push_back({tree.key(node), std::string(tree.text(node)), tree.picture(node),
                        parent == MirrorTree::kNone ? "" : tree.key(parent)});
    }
    return rows;
}

// The rule as written: every folder of every path looked up from the root.
void AddByKeys(MirrorTree& tree, std::string_view path)
{
    // What stands before the first backslash is dropped, so ":\\a\\f" and "x:\\a\\f" both lead to
    // the folder "a" under the root.
    size_t sep = path.find('\\');
    if (sep == std::string_view::npos) {
        tree.addChild(MirrorTree::kRoot, path, Picture::File);
        return;
    }
    MirrorTree::NodeId at = MirrorTree::kRoot;
    // For ":\\a\\b" the first separator is at 1, so start is 2; the next one, at 3, ends the
    // folder "a". Then start is 4, no separator follows, and "b" is the file. Empty parts count
    // too: ":\\" gives a file with an empty name, and ":\\\\" a folder with an empty name holding
    // such a file.
    for (size_t start = sep + 1;; start = sep + 1) {
        sep = path.find('\\', start);
        if (sep == std::string_view::npos) {
            tree.addChild(at, path.substr(start), Picture::File);
            return;
        }
        // addChild gives back the node already there when the parent has a child of that name, so
        // walking a known path makes no second folder.
        at = tree.addChild(at, path.substr(start, sep - start), Picture::Folder);
    }
}

// Folders reused from the entry before give the tree that looking every
// folder up gives: names that are prefixes of each other, a file and a
// folder of one name, repeats, a drive part that differs, paths without "\\".
TEST(MirrorTree, FoldersSharedWithThePreviousEntryAreTheSameNodes)
{
    // The order matters, since each path is added with the one before it as its neighbour. The
    // long names are sixteen characters each and differ only in the last one, and the first of
    // them comes back after the second.
    const std::vector<std::string> paths = {
        ":\\a\\b\\c\\f1",
        ":\\a\\b\\c\\f2",
        ":\\a\\b\\cd\\f1",
        ":\\a\\b\\c\\f3",
        ":\\a\\bb\\c\\f1",
        ":\\a\\b",
        ":\\a\\b\\c\\f1",
        ":\\a\\b\\c\\f1",
        ":\\ab\\x",
        ":\\a\\x",
        "x:\\a\\b\\c\\f4",
        "nothing",
        ":\\a\\b\\c\\f5",
        ":\\a\\b\\c\\d\\e\\f\\g\\h\\i",
        ":\\a\\b\\c\\d\\e\\f\\g\\h\\j",
        ":\\a\\b\\c\\d\\e\\z",
        ":\\",
        ":\\\\",
        ":\\\\empty folder name",
        ":\\a\\b\\c",
        ":\\a\\b\\c\\f6",
        ":\\0123456789abcdef\\x",
        ":\\0123456789abcdeg\\x",
        ":\\0123456789abcdef\\y",
    };
    MirrorTree reused("M");
    MirrorTree lookedUp("M");
    for (const std::string& path : paths) {
        reused.addEntryPath(path);
        AddByKeys(lookedUp, path);
        // Comparing after each path, and stopping at the first difference, names the entry that
        // parted the trees; a single comparison at the end would not.
        ASSERT_EQ(Rows(reused), Rows(lookedUp)) << "after " << path;
    }
    // A child added by hand under a folder of the last path is seen there.
    for (const char* path : {":\\p\\q\\f", "+g", ":\\p\\q\\g", ":\\p\\q\\h"}) {
        // A leading "+" marks a name to add by hand with addChild under "M\\p\\q", between two
        // entry paths that share that folder.
        if (path[0] == '+') {
            reused.addChild(reused.find("M\\p\\q"), path + 1, Picture::File);
            lookedUp.addChild(lookedUp.find("M\\p\\q"), path + 1, Picture::File);
        } else {
            reused.addEntryPath(path);
            AddByKeys(lookedUp, path);
        }
    }
    EXPECT_EQ(Rows(reused), Rows(lookedUp));
    // The entry ":\\p\\q\\g" must find the "g" added by hand. Then "h" is the last node and "g"
    // the one just before it; a second "g" would sit between them and break the sum.
    EXPECT_EQ(reused.find("M\\p\\q\\g") + 1, reused.nodeCount() - 1);  // g once, then h
}

TEST(MirrorTree, WorkedExampleGivesSixNodesInEntryOrder)
{
    TempDir dir;
    auto catalogue = vdx::testing::WriteWorkedExample(dir / "disks.bup");
    auto tree = BuildMirrorTree(catalogue, "Holiday");
    ASSERT_TRUE(tree);
    std::vector<NodeRow> expected = {
        {"Holiday", "Holiday", Picture::Mirror, ""},
        {"Holiday\\img", "img", Picture::Folder, "Holiday"},
        {"Holiday\\img\\beach", "beach", Picture::Folder, "Holiday\\img"},
        {"Holiday\\img\\beach\\sun.jpg", "sun.jpg", Picture::File, "Holiday\\img\\beach"},
        {"Holiday\\img\\index.htm", "index.htm", Picture::File, "Holiday\\img"},
        {"Holiday\\notes.txt", "notes.txt", Picture::File, "Holiday"},
    };
    // The expected rows follow the catalogue's entry lines, with each folder numbered just before
    // the first entry that needs it.
    EXPECT_EQ(Rows(*tree), expected);

    MirrorTree::NodeId sun = tree->find("Holiday\\img\\beach\\sun.jpg");
    ASSERT_NE(sun, MirrorTree::kNone);
    EXPECT_EQ(tree->text(sun), "sun.jpg");
    EXPECT_EQ(tree->child(MirrorTree::kRoot, 1), tree->find("Holiday\\notes.txt"));
    // The file is in row 1 because its sibling "beach" is a folder and takes row 0.
    EXPECT_EQ(tree->row(tree->find("Holiday\\img\\index.htm")), 1u);
    EXPECT_EQ(tree->find("Holiday\\img\\nothing"), MirrorTree::kNone);
    EXPECT_EQ(tree->find("Holiday"), MirrorTree::kRoot);
    // The catalogue does have a mirror "Music" with "rock" in it, but this tree was built for
    // "Holiday" alone.
    EXPECT_EQ(tree->find("Music\\rock"), MirrorTree::kNone);
}

// Children by row: folders first, then files, each case-blind in the
// collation's order; the nodes themselves keep the order they were added.
TEST(MirrorTree, ChildrenAreShownFoldersFirstInTheMirrorListOrder)
{
    // The names hold the single bytes 0xC4 and 0xE4, the letters Ä and ä in Latin-1. The German
    // order puts them beside "a", the Swedish and the C order after the other names of their
    // group, so the same entries give different rows.
    struct Case {
        const char* locale;
        std::vector<std::string> rootRows;
    } const cases[] = {
        {"C", {"aclocal", "GConf", "X11", "\xC4ldre", "a.txt", "B.txt", "c.txt", "\xE4.txt"}},
        {"sv_SE", {"aclocal", "GConf", "X11", "\xC4ldre", "a.txt", "B.txt", "c.txt", "\xE4.txt"}},
        {"de_DE", {"aclocal", "\xC4ldre", "GConf", "X11", "a.txt", "\xE4.txt", "B.txt", "c.txt"}},
    };
    for (const Case& c : cases) {
        MirrorTree tree("M");
        tree.setCollator(MirrorNameCollator(QLocale(QString::fromLatin1(c.locale))));
        for (const char* path : {":\\c.txt", ":\\GConf\\x", ":\\X11\\y", ":\\aclocal\\z", ":\\\xE4.txt",
                                 ":\\\xC4ldre\\w", ":\\B.txt", ":\\a.txt"})
            tree.addEntryPath(path);
        std::vector<std::string> rows;
        for (size_t row = 0; row < tree.childCount(MirrorTree::kRoot); ++row) {
            const MirrorTree::NodeId node = tree.child(MirrorTree::kRoot, row);
            rows.emplace_back(tree.text(node));
            // row() has to undo child(): the node found in a row reports that same row.
            EXPECT_EQ(tree.row(node), row) << c.locale;
        }
        EXPECT_EQ(rows, c.rootRows) << c.locale;
        // The root is node 0 and "c.txt" was added first, so it is node 1 in each locale although
        // it is shown in row 6 or 7.
        EXPECT_EQ(tree.text(1), "c.txt") << c.locale;  // node numbers are the order of adding
    }
}

// Keys still find their nodes once rows are sorted, and a child added
// later takes its sorted place.
TEST(MirrorTree, SortedRowsKeepKeysAndTakeLaterChildren)
{
    MirrorTree tree("M");
    tree.setCollator(MirrorNameCollator(QLocale::c()));
    for (const char* path : {":\\d\\z", ":\\d\\Y", ":\\d\\x", ":\\b"})
        tree.addEntryPath(path);
    const MirrorTree::NodeId d = tree.find("M\\d");
    ASSERT_NE(d, MirrorTree::kNone);
    // "x" was added last of the three but is shown first, and "Y" falls between "x" and "z"
    // because case is ignored; by byte value the capital would lead.
    EXPECT_EQ(tree.text(tree.child(d, 0)), "x");
    EXPECT_EQ(tree.find("M\\d\\x"), tree.child(d, 0));
    EXPECT_EQ(tree.row(tree.find("M\\d\\z")), 2u);
    // The rows of this folder have been asked for by now, so both ways of adding a child, by hand
    // and by entry path, must still reach the right place in an order already in use.
    tree.addChild(d, "w", Picture::File);
    tree.addEntryPath(":\\d\\a");
    std::vector<std::string> rows;
    for (size_t row = 0; row < tree.childCount(d); ++row)
        rows.emplace_back(tree.text(tree.child(d, row)));
    EXPECT_EQ(rows, (std::vector<std::string>{"a", "w", "x", "Y", "z"}));
    EXPECT_EQ(tree.row(tree.find("M\\d\\w")), 1u);
    // The folder "d" stays ahead of the file "b", since folders come before files whatever their
    // names.
    EXPECT_EQ(tree.child(MirrorTree::kRoot, 0), d);
    EXPECT_EQ(tree.key(tree.child(d, 4)), "M\\d\\z");
}

// Sizes and file counts of the nodes by key, as the tree gives them.
struct SizeRow {
    const char* key;
    int64_t size;
    // A file counts itself, so its own row expects 1.
    uint32_t files;
};

// The ASSERT inside leaves only this function when a key is missing: the rows after it go
// unchecked, but the calling test goes on. Such an ASSERT also needs the function to return void.
void ExpectSizes(const MirrorTree& tree, const std::vector<SizeRow>& rows)
{
    for (const SizeRow& row : rows) {
        const MirrorTree::NodeId node = tree.find(row.key);
        ASSERT_NE(node, MirrorTree::kNone) << row.key;
        EXPECT_EQ(tree.size(node), row.size) << row.key;
        EXPECT_EQ(tree.fileCount(node), row.files) << row.key;
    }
}

TEST(MirrorTree, FoldersAndTheMirrorTotalWhatIsUnderThem)
{
    TempDir dir;
    auto catalogue = vdx::testing::WriteWorkedExample(dir / "disks.bup");
    auto holiday = BuildMirrorTree(catalogue, "Holiday");
    ASSERT_TRUE(holiday);
    ExpectSizes(*holiday,
                {{"Holiday", 48213 + 1380 + 3, 3},
                 {"Holiday\\img", 48213 + 1380, 2},
                 {"Holiday\\img\\beach", 48213, 1},
                 {"Holiday\\img\\beach\\sun.jpg", 48213, 1},
                 {"Holiday\\notes.txt", 3, 1}});
    auto music = BuildMirrorTree(catalogue, "Music");
    ASSERT_TRUE(music);
    ExpectSizes(*music, {{"Music", 4194304, 1}, {"Music\\rock", 4194304, 1}});
}

// One folder name under two parents is two folders, each with its own
// total; a size field that is no number counts as nothing, fields after
// the size are passed over, and a folder met again after its run adds on.
TEST(MirrorTree, SharedFolderNamesKeepTheirOwnTotals)
{
    TempDir dir;
    // Lines alternate between the two folders named "x". Under "a" it totals 10 + 5 = 15, under
    // "b" 20 + 7 + 0 = 27, and with "top" the mirror has 15 + 27 + 100 = 142. The entry whose size
    // is "big" adds no bytes but still counts as a file, which makes six.
    auto catalogue = WriteLines(dir / "c.bup",
                                {"/vdx11/", "<M>", ":\\a\\x\\f1/10", ":\\b\\x\\f2/20", ":\\a\\x\\f3/5/extra",
                                 ":\\b\\x\\sub\\f4/7", ":\\b\\x\\odd/big", ":\\top/100", "</end of file/>"});
    auto tree = BuildMirrorTree(catalogue, "M");
    ASSERT_TRUE(tree);
    ExpectSizes(*tree,
                {{"M", 142, 6},
                 {"M\\a", 15, 2},
                 {"M\\a\\x", 15, 2},
                 {"M\\b\\x", 27, 3},
                 {"M\\b\\x\\sub", 7, 1},
                 {"M\\b\\x\\odd", 0, 1},
                 {"M\\top", 100, 1}});
}

// Totals once asked for take in nodes added afterwards.
TEST(MirrorTree, EntriesAddedAfterTheSumJoinTheTotals)
{
    MirrorTree tree("M");
    tree.addEntryPath(":\\d\\a", 4);
    // This first check makes the tree work out its totals, so the nodes added below arrive after a
    // sum exists. Without it the test would only cover adding everything first.
    ExpectSizes(tree, {{"M", 4, 1}, {"M\\d", 4, 1}});
    tree.addEntryPath(":\\d\\e\\b", 6);
    // Added without a size, "c" raises the file counts and leaves the sizes alone: "d" ends with 4
    // + 6 + 0 = 10 bytes in 3 files.
    tree.addChild(tree.find("M\\d"), "c", Picture::File);
    ExpectSizes(tree, {{"M", 10, 3}, {"M\\d", 10, 3}, {"M\\d\\e", 6, 1}, {"M\\d\\e\\b", 6, 1}});
}

// By size folders and files mix; by file count folders come first and files
// keep their name order; by name, descending, folders still come first.
// Ties keep the name order.
TEST(MirrorTree, ChildrenCanBeOrderedBySizeAndFileCount)
{
    using Order = MirrorTree::ChildOrder;
    // With the entries below, "big" has 600 + 400 + 0 = 1000 bytes in 3 files and "small" 50 bytes
    // in 1. By size that gives 1, 1, 50, 500, 1000. The two files of size 1 stay as "a.txt",
    // "c.txt" in both directions, so descending is not simply the ascending list reversed.
    struct Case {
        Order order;
        bool descending;
        std::vector<std::string> rows;
    } const cases[] = {
        {Order::Name, false, {"big", "small", "a.txt", "b.txt", "c.txt"}},
        {Order::Name, true, {"small", "big", "c.txt", "b.txt", "a.txt"}},
        {Order::Size, false, {"a.txt", "c.txt", "small", "b.txt", "big"}},
        {Order::Size, true, {"big", "b.txt", "small", "a.txt", "c.txt"}},
        {Order::Files, false, {"small", "big", "a.txt", "b.txt", "c.txt"}},
        {Order::Files, true, {"big", "small", "a.txt", "b.txt", "c.txt"}},
    };
    MirrorTree tree("M");
    tree.setCollator(MirrorNameCollator(QLocale::c()));
    for (const auto& [path, size] : std::vector<std::pair<const char*, int64_t>>{{":\\big\\1", 600},
                                                                                 {":\\big\\2", 400},
                                                                                 {":\\big\\3", 0},
                                                                                 {":\\small\\1", 50},
                                                                                 {":\\b.txt", 500},
                                                                                 {":\\c.txt", 1},
                                                                                 {":\\a.txt", 1}})
        tree.addEntryPath(path, size);
    for (const Case& c : cases) {
        // One tree goes through all the orders in turn, so each case also checks that rows sorted
        // one way are sorted anew for the next.
        tree.setChildOrder(c.order, c.descending);
        std::vector<std::string> rows;
        for (size_t row = 0; row < tree.childCount(MirrorTree::kRoot); ++row) {
            const MirrorTree::NodeId node = tree.child(MirrorTree::kRoot, row);
            rows.emplace_back(tree.text(node));
            EXPECT_EQ(tree.row(node), row);
        }
        EXPECT_EQ(rows, c.rows) << int(c.order) << c.descending;
    }
    // The same order holds below the root, and keys still find their nodes.
    const MirrorTree::NodeId big = tree.find("M\\big");
    // The last case left the order by file count, descending, in force. Files keep their name
    // order under it, so "1" is first and "3" last.
    EXPECT_EQ(tree.key(tree.child(big, 0)), "M\\big\\1");
    EXPECT_EQ(tree.key(tree.child(big, 2)), "M\\big\\3");
    tree.setChildOrder(Order::Size, false);
    // Ascending by size the children of "big" run 0, 400, 600, that is "3", "2", "1", which puts
    // "1" in row 2.
    EXPECT_EQ(tree.key(tree.child(big, 0)), "M\\big\\3");
    EXPECT_EQ(tree.row(tree.find("M\\big\\1")), 2u);
}

// A folder's time is the newest below it, also for files added or given a
// time after it was first asked; a file met twice keeps the newer time; a
// node without one sorts as the oldest.
TEST(MirrorTree, FoldersHaveTheNewestTimeBelowThemAndSortByIt)
{
    using Order = MirrorTree::ChildOrder;
    MirrorTree tree("M");
    tree.setCollator(MirrorNameCollator(QLocale::c()));
    tree.addEntryPath(":\\old\\x");
    EXPECT_FALSE(tree.hasTimes());
    EXPECT_EQ(tree.modified(MirrorTree::kRoot), kNoTime);
    // Until this call the tree has no times and answers kNoTime. It is made here with a node
    // already in the tree, and that node must be able to take a time later.
    tree.keepTimes();
    ASSERT_TRUE(tree.hasTimes());
    const std::pair<const char*, int64_t> files[] = {
        {":\\new\\deep\\a", 500}, {":\\new\\b", 100},          {":\\z.txt", 300},
        {":\\z.txt", 200},        {":\\untimed.txt", kNoTime},
    };
    // addEntryPath returns the file's node, the existing one for a repeated path, so the second
    // "z.txt" offers 200 to a node that holds 300 and the newer time stays.
    for (const auto& [path, time] : files)
        tree.setModified(tree.addEntryPath(path), time);
    tree.setModified(tree.find("M\\old\\x"), 50);
    const std::pair<const char*, int64_t> times[] = {
        {"M", 500},        {"M\\new", 500}, {"M\\new\\deep", 500},       {"M\\new\\b", 100},
        {"M\\z.txt", 300}, {"M\\old", 50},  {"M\\untimed.txt", kNoTime},
    };
    // "new" shows 500 from the file two levels down, not the 100 of the file directly in it, and a
    // file without a time still reads kNoTime.
    for (const auto& [key, time] : times)
        EXPECT_EQ(tree.modified(tree.find(key)), time) << key;

    const auto rootRows = [&tree](Order order, bool descending) {
        tree.setChildOrder(order, descending);
        std::vector<std::string> rows;
        for (size_t row = 0; row < tree.childCount(MirrorTree::kRoot); ++row)
            rows.emplace_back(tree.text(tree.child(MirrorTree::kRoot, row)));
        return rows;
    };
    // Folders and files mix by time here, as they do by size: new 500, z.txt 300, old 50, and the
    // one without a time last. No two are equal, so ascending gives the exact reverse.
    EXPECT_EQ(rootRows(Order::Modified, true),
              (std::vector<std::string>{"new", "z.txt", "old", "untimed.txt"}));
    EXPECT_EQ(rootRows(Order::Modified, false),
              (std::vector<std::string>{"untimed.txt", "old", "z.txt", "new"}));

    // Once rolled up, later times and files reach the folders at once.
    tree.setModified(tree.find("M\\old\\x"), 900);
    // 700 is older than the 900 just set on the sibling, so it must not lower the folder's time.
    tree.setModified(tree.addEntryPath(":\\old\\y"), 700);
    EXPECT_EQ(tree.modified(tree.find("M\\old")), 900);
    EXPECT_EQ(tree.modified(MirrorTree::kRoot), 900);
    EXPECT_EQ(tree.modified(tree.find("M\\old\\y")), 700);
    EXPECT_EQ(rootRows(Order::Modified, true),
              (std::vector<std::string>{"old", "new", "z.txt", "untimed.txt"}));
}

// Built from a catalogue, the tree takes each entry line's time from the
// store, where it holds the section's; otherwise, or unasked, it has none.
TEST(MirrorTree, TimesComeFromTheStoreWhenAskedFor)
{
    TempDir dir;
    const std::filesystem::path catalogue = dir / "c.bup";
    testing::MakeScannerExample(dir / "E");
    // The times are set before the scan, which is what records them. The deepest file gets the
    // newest, 30, so "docs" and the root must both take theirs from two or more levels below, past
    // the 10 of "b.txt".
    testing::SetModificationTime(dir / "E" / "docs" / "old" / "c.txt", testing::SomeTimeAfter(30));
    testing::SetModificationTime(dir / "E" / "docs" / "b.txt", testing::SomeTimeAfter(10));
    testing::SetModificationTime(dir / "E" / "a.txt", testing::SomeTimeAfter(20));
    WriteLines(catalogue, {"/vdx11/", "<Typed>", ":\\a.txt/3", "</end of file/>"});
    testing::ScanAsMirror(catalogue, dir / "E", "Scanned", dir / "work");

    Expected<MirrorTree> tree = BuildMirrorTree(catalogue, "Scanned", nullptr, nullptr, TreeTimes::Read);
    ASSERT_TRUE(tree) << tree.error().message;
    ASSERT_TRUE(tree->hasTimes());
    const std::pair<const char*, int64_t> times[] = {
        {"Scanned", testing::SomeTimeAfter(30)},
        {"Scanned\\docs", testing::SomeTimeAfter(30)},
        {"Scanned\\docs\\b.txt", testing::SomeTimeAfter(10)},
        {"Scanned\\a.txt", testing::SomeTimeAfter(20)},
    };
    for (const auto& [key, time] : times)
        EXPECT_EQ(tree->modified(tree->find(key)), time) << key;

    // Three ways to end without times: not asking for them, a mirror typed into the catalogue with
    // none in the store, and a name that no header has. None of them is an error; each gives a
    // tree that answers kNoTime.
    for (const auto& [name, asked] :
         {std::pair{"Scanned", TreeTimes::Leave}, std::pair{"Typed", TreeTimes::Read},
          std::pair{"Nobody", TreeTimes::Read}}) {
        Expected<MirrorTree> without = BuildMirrorTree(catalogue, name, nullptr, nullptr, asked);
        ASSERT_TRUE(without) << name;
        EXPECT_FALSE(without->hasTimes()) << name;
        EXPECT_EQ(without->modified(MirrorTree::kRoot), kNoTime) << name;
    }
}

TEST(MirrorTree, ReadingStopsAtTheNextHeaderAndEndLine)
{
    TempDir dir;
    // The empty line is passed over without ending the mirror, and the repeated "b.txt" finds its
    // node again. The header "<B>" ends the reading, so "never.txt" belongs to B alone.
    auto catalogue = WriteLines(dir / "c.bup",
                                {"/vdx11/", "<A>", ":\\a.txt/1", "", ":\\dir\\b.txt/2", ":\\dir\\c.txt/3",
                                 ":\\dir\\b.txt/2", "<B>", ":\\never.txt/1", "</end of file/>"});
    auto a = BuildMirrorTree(catalogue, "A");
    ASSERT_TRUE(a);
    std::vector<NodeRow> expected = {
        {"A", "A", Picture::Mirror, ""},
        {"A\\a.txt", "a.txt", Picture::File, "A"},
        {"A\\dir", "dir", Picture::Folder, "A"},
        {"A\\dir\\b.txt", "b.txt", Picture::File, "A\\dir"},
        {"A\\dir\\c.txt", "c.txt", Picture::File, "A\\dir"},
    };
    EXPECT_EQ(Rows(*a), expected);

    auto b = BuildMirrorTree(catalogue, "B");
    ASSERT_TRUE(b);
    // The root and "never.txt"; the end line adds no node.
    EXPECT_EQ(b->nodeCount(), 2u);

    auto missing = BuildMirrorTree(catalogue, "C");
    ASSERT_TRUE(missing);
    // A mirror that is not in the catalogue still gives a tree, with just the root carrying the
    // name asked for.
    EXPECT_EQ(missing->nodeCount(), 1u);
    EXPECT_EQ(missing->text(MirrorTree::kRoot), "C");
}

// A header whose name holds "/" fails the first-field test: its text before
// the "/" becomes a file in the root and the next mirror's entries follow.
TEST(MirrorTree, HeaderWithSlashIsReadAsAnEntry)
{
    TempDir dir;
    // A ">" within a name does not end it: "<a>b>" is the header of "a>b". In "<c/d>" the first
    // field is "<c", which lacks the closing ">", so the line is read as an entry; having no
    // backslash, it lands in the root. "<e>" is a true header and stops the reading before
    // "z.txt".
    auto catalogue =
        WriteLines(dir / "c.bup", {"<a>b>", ":\\x.txt/1", "<c/d>", ":\\y.txt/2", "<e>", ":\\z.txt/3"});
    auto tree = BuildMirrorTree(catalogue, "a>b");
    ASSERT_TRUE(tree);
    std::vector<NodeRow> expected = {
        {"a>b", "a>b", Picture::Mirror, ""},
        {"a>b\\x.txt", "x.txt", Picture::File, "a>b"},
        {"a>b\\<c", "<c", Picture::File, "a>b"},
        {"a>b\\y.txt", "y.txt", Picture::File, "a>b"},
    };
    EXPECT_EQ(Rows(*tree), expected);
}

TEST(MirrorTree, AFolderAndAFileOfOneKeyShareOneNode)
{
    MirrorTree tree("M");
    tree.addEntryPath(":\\same");
    tree.addEntryPath(":\\same\\inner.txt");
    tree.addEntryPath("nodrive");
    // The root, "same", "inner.txt" and "nodrive": the second path goes through the node of the
    // first and makes no folder beside it.
    ASSERT_EQ(tree.nodeCount(), 4u);
    // The first adding decides the picture, so the node stays a file even though it now has a
    // child.
    EXPECT_EQ(tree.picture(tree.find("M\\same")), Picture::File);
    EXPECT_EQ(tree.parent(tree.find("M\\same\\inner.txt")), tree.find("M\\same"));
    EXPECT_EQ(tree.parent(tree.find("M\\nodrive")), MirrorTree::kRoot);
}

TEST(MirrorTree, ManyEntriesKeepKeysAndRows)
{
    MirrorTree tree("Big");
    for (int folder = 0; folder < 300; ++folder)
        for (int file = 0; file < 100; ++file)
            tree.addEntryPath(":\\f" + std::to_string(folder) + "\\file" + std::to_string(file) + ".txt");
    // The root, 300 folders and 100 files in each; any entry taken for the wrong node would change
    // the sum.
    EXPECT_EQ(tree.nodeCount(), 1u + 300u + 30000u);
    MirrorTree::NodeId folder = tree.find("Big\\f123");
    ASSERT_NE(folder, MirrorTree::kNone);
    EXPECT_EQ(tree.childCount(folder), 100u);
    EXPECT_EQ(tree.key(tree.child(folder, 99)), "Big\\f123\\file99.txt");
    // Rows are in name order: f0, f1, f10, f100, ...
    size_t before = 0;
    // Counts the folder names that sort before "f123" as text: f0, f1, f10 to f12 and f100 to
    // f122, 28 in all. Its row is therefore 28, although it was the 124th folder added.
    for (int other = 0; other < 300; ++other)
        before += "f" + std::to_string(other) < std::string("f123");
    EXPECT_EQ(tree.row(folder), before);
    EXPECT_EQ(tree.child(MirrorTree::kRoot, before), folder);
}

TEST(MirrorTree, UnreadableCatalogueIsAnError)
{
    TempDir dir;
    auto tree = BuildMirrorTree(dir / "missing.bup", "A");
    // The error may be read only once the result is known to hold no tree. Unlike a mirror name
    // that is missing, a catalogue that cannot be opened is a failure.
    ASSERT_FALSE(tree);
    // The message has to name the file; the rest of its wording is left free.
    EXPECT_NE(tree.error().message.find("missing.bup"), std::string::npos);
}

}  // namespace
}  // namespace vdx
