#include "browse/MirrorTree.h"

#include "catalogue/MirrorNameOrder.h"
#include "support/TestFiles.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace vdx {
namespace {

using vdx::testing::TempDir;
using vdx::testing::WriteLines;
using Picture = MirrorTree::Picture;

struct NodeRow {
    std::string key;
    std::string text;
    Picture picture;
    std::string parentKey;
    bool operator==(const NodeRow& other) const
    {
        return key == other.key && text == other.text && picture == other.picture &&
            parentKey == other.parentKey;
    }
};

std::ostream& operator<<(std::ostream& out, const NodeRow& row)
{
    return out << row.key << " | " << row.text << " | " << int(row.picture) << " | " << row.parentKey;
}

// Nodes in the order they were added.
std::vector<NodeRow> Rows(const MirrorTree& tree)
{
    std::vector<NodeRow> rows;
    for (MirrorTree::NodeId node = 0; node < tree.nodeCount(); ++node) {
        MirrorTree::NodeId parent = tree.parent(node);
        rows.push_back({tree.key(node), std::string(tree.text(node)), tree.picture(node),
                        parent == MirrorTree::kNone ? "" : tree.key(parent)});
    }
    return rows;
}

// The rule as written: every folder of every path looked up from the root.
void AddByKeys(MirrorTree& tree, std::string_view path)
{
    size_t sep = path.find('\\');
    if (sep == std::string_view::npos) {
        tree.addChild(MirrorTree::kRoot, path, Picture::File);
        return;
    }
    MirrorTree::NodeId at = MirrorTree::kRoot;
    for (size_t start = sep + 1;; start = sep + 1) {
        sep = path.find('\\', start);
        if (sep == std::string_view::npos) {
            tree.addChild(at, path.substr(start), Picture::File);
            return;
        }
        at = tree.addChild(at, path.substr(start, sep - start), Picture::Folder);
    }
}

// Folders reused from the entry before give the tree that looking every
// folder up gives: names that are prefixes of each other, a file and a
// folder of one name, repeats, a drive part that differs, paths without "\\".
TEST(MirrorTree, FoldersSharedWithThePreviousEntryAreTheSameNodes)
{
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
        ASSERT_EQ(Rows(reused), Rows(lookedUp)) << "after " << path;
    }
    // A child added by hand under a folder of the last path is seen there.
    for (const char* path : {":\\p\\q\\f", "+g", ":\\p\\q\\g", ":\\p\\q\\h"}) {
        if (path[0] == '+') {
            reused.addChild(reused.find("M\\p\\q"), path + 1, Picture::File);
            lookedUp.addChild(lookedUp.find("M\\p\\q"), path + 1, Picture::File);
        } else {
            reused.addEntryPath(path);
            AddByKeys(lookedUp, path);
        }
    }
    EXPECT_EQ(Rows(reused), Rows(lookedUp));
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
    EXPECT_EQ(Rows(*tree), expected);

    MirrorTree::NodeId sun = tree->find("Holiday\\img\\beach\\sun.jpg");
    ASSERT_NE(sun, MirrorTree::kNone);
    EXPECT_EQ(tree->text(sun), "sun.jpg");
    EXPECT_EQ(tree->child(MirrorTree::kRoot, 1), tree->find("Holiday\\notes.txt"));
    EXPECT_EQ(tree->row(tree->find("Holiday\\img\\index.htm")), 1u);
    EXPECT_EQ(tree->find("Holiday\\img\\nothing"), MirrorTree::kNone);
    EXPECT_EQ(tree->find("Holiday"), MirrorTree::kRoot);
    EXPECT_EQ(tree->find("Music\\rock"), MirrorTree::kNone);
}

// Children by row: folders first, then files, each case-blind in the
// collation's order; the nodes themselves keep the order they were added.
TEST(MirrorTree, ChildrenAreShownFoldersFirstInTheMirrorListOrder)
{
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
            EXPECT_EQ(tree.row(node), row) << c.locale;
        }
        EXPECT_EQ(rows, c.rootRows) << c.locale;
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
    EXPECT_EQ(tree.text(tree.child(d, 0)), "x");
    EXPECT_EQ(tree.find("M\\d\\x"), tree.child(d, 0));
    EXPECT_EQ(tree.row(tree.find("M\\d\\z")), 2u);
    tree.addChild(d, "w", Picture::File);
    tree.addEntryPath(":\\d\\a");
    std::vector<std::string> rows;
    for (size_t row = 0; row < tree.childCount(d); ++row)
        rows.emplace_back(tree.text(tree.child(d, row)));
    EXPECT_EQ(rows, (std::vector<std::string>{"a", "w", "x", "Y", "z"}));
    EXPECT_EQ(tree.row(tree.find("M\\d\\w")), 1u);
    EXPECT_EQ(tree.child(MirrorTree::kRoot, 0), d);
    EXPECT_EQ(tree.key(tree.child(d, 4)), "M\\d\\z");
}

TEST(MirrorTree, ReadingStopsAtTheNextHeaderAndEndLine)
{
    TempDir dir;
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
    EXPECT_EQ(b->nodeCount(), 2u);

    auto missing = BuildMirrorTree(catalogue, "C");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->nodeCount(), 1u);
    EXPECT_EQ(missing->text(MirrorTree::kRoot), "C");
}

// A header whose name holds "/" fails the first-field test: its text before
// the "/" becomes a file in the root and the next mirror's entries follow.
TEST(MirrorTree, HeaderWithSlashIsReadAsAnEntry)
{
    TempDir dir;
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
    ASSERT_EQ(tree.nodeCount(), 4u);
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
    EXPECT_EQ(tree.nodeCount(), 1u + 300u + 30000u);
    MirrorTree::NodeId folder = tree.find("Big\\f123");
    ASSERT_NE(folder, MirrorTree::kNone);
    EXPECT_EQ(tree.childCount(folder), 100u);
    EXPECT_EQ(tree.key(tree.child(folder, 99)), "Big\\f123\\file99.txt");
    // Rows are in name order: f0, f1, f10, f100, ...
    size_t before = 0;
    for (int other = 0; other < 300; ++other)
        before += "f" + std::to_string(other) < std::string("f123");
    EXPECT_EQ(tree.row(folder), before);
    EXPECT_EQ(tree.child(MirrorTree::kRoot, before), folder);
}

TEST(MirrorTree, UnreadableCatalogueIsAnError)
{
    TempDir dir;
    auto tree = BuildMirrorTree(dir / "missing.bup", "A");
    ASSERT_FALSE(tree);
    EXPECT_NE(tree.error().message.find("missing.bup"), std::string::npos);
}

}  // namespace
}  // namespace vdx
