// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "browse/MirrorTree.h"
#include "catalogue/MirrorRecords.h"
#include "reports/HtmlListExport.h"
#include "scan/MirrorInsertion.h"
#include "scan/UnicodeTree.h"
#include "search/SearchCatalogue.h"
#include "support/StoreFiles.h"
#include "support/TestFiles.h"
#include "text/CodePage.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace vdx {
namespace {

using testing::ReadBytes;
using testing::WriteBytes;

// The tree, search and list of a scanned mirror whose names the code page
// could not all hold.
class OriginalNameReadersTest : public testing::UnicodeTreeTest {
protected:
    void SetUp() override
    {
        UnicodeTreeTest::SetUp();
        ASSERT_TRUE(Scan("Mixed"));
        ASSERT_TRUE(Scan("Plain"));
        // "Plain" keeps only its stored names, as a mirror scanned before
        // originals were kept does.
        testing::DropStoredNames(m_catalogue, "Plain");
        m_originals = OriginalNamesOf(LoadMirrorRecords(m_catalogue).records);
    }

    // "mirror|shown path" per hit, with the original where there is one.
    std::vector<std::string> Search(const QString& typed, bool withOriginals = true)
    {
        SearchHooks hooks;
        if (withOriginals)
            hooks.originals = &m_originals;
        hooks.originalPattern = WrapTypedPattern(typed);
        std::vector<std::string> hits;
        Expected<bool> searched = SearchCatalogueWithOriginals(
            m_catalogue, WrapSearchPattern(EncodeCp1252(typed)), hooks,
            [&hits](std::string_view mirror, std::string_view path, std::optional<uint64_t>,
                    const std::string* original) {
                hits.push_back(std::string(mirror) + "|" + OriginalDisplayPath(original, path).toStdString());
            });
        EXPECT_TRUE(searched) << searched.error().message;
        return hits;
    }

    OriginalNameIndex m_originals;
};

TEST_F(OriginalNameReadersTest, TheSearchFindsOriginalNamesWhateverTheirCase)
{
    const std::vector<std::string> inFolder = {"Mixed|:\\Привет\\plain.txt", "Mixed|:\\Привет\\Файл.txt"};
    EXPECT_EQ(Search(QStringLiteral("привет")), inFolder);
    EXPECT_EQ(Search(QStringLiteral("ПРИВЕТ")), inFolder);
    EXPECT_EQ(Search(QStringLiteral("*файл.TXT")), std::vector<std::string>{"Mixed|:\\Привет\\Файл.txt"});
    EXPECT_EQ(Search(QStringLiteral("☃")), (std::vector<std::string>{"Mixed|:\\a☃", "Mixed|:\\snö☃.txt"}));
    EXPECT_EQ(Search(QStringLiteral("雪")), std::vector<std::string>{"Mixed|:\\雪.jpg"});
    EXPECT_EQ(Search(QStringLiteral("*\\x\\y*")), std::vector<std::string>{"Mixed|:\\x\\y.txt"});
    // Words of plain letters: mirrors with originals are passed over by the
    // stored run too, and their hits still show the originals.
    EXPECT_EQ(Search(QStringLiteral("*.jpg")),
              (std::vector<std::string>{"Plain|:\\?.jpg", "Mixed|:\\雪.jpg"}));
    EXPECT_EQ(Search(QStringLiteral("PLAIN")),
              (std::vector<std::string>{"Plain|:\\??????\\plain.txt", "Mixed|:\\Привет\\plain.txt"}));
}

TEST_F(OriginalNameReadersTest, StoredNamesMatchAsBeforeAndShowTheirOriginals)
{
    // "a?" matches all three stored "a?"; the literal one keeps its name.
    // "Plain", scanned last, stands first.
    EXPECT_EQ(Search(QStringLiteral("\\a?")),
              (std::vector<std::string>{"Plain|:\\a?", "Plain|:\\a?", "Plain|:\\a?", "Mixed|:\\a?",
                                        "Mixed|:\\a☃", "Mixed|:\\a★"}));
    EXPECT_EQ(Search(QStringLiteral("låge")),
              (std::vector<std::string>{"Plain|:\\l\u00E5ge.txt", "Mixed|:\\l\u00E5ge.txt"}));
}

TEST_F(OriginalNameReadersTest, WithoutOriginalsTheSearchIsAsBefore)
{
    EXPECT_EQ(Search(QStringLiteral(".png"), false),
              (std::vector<std::string>{"Plain|:\\?.png", "Mixed|:\\?.png"}));
}

TEST_F(OriginalNameReadersTest, APlainAsciiWordFindsTheSameEntriesWithoutOriginals)
{
    struct Case {
        QString typed;
        bool originalsCanChange;
    };
    const Case cases[] = {
        {QStringLiteral("txt"), false},   {QStringLiteral("PLAIN"), false}, {QStringLiteral("*jpg*"), false},
        {QStringLiteral("x-y"), false},   {QStringLiteral("*.txt"), true},  {QStringLiteral("a?"), true},
        {QStringLiteral("привет"), true}, {QStringLiteral("snö"), true},    {QStringLiteral("kelvin"), true},
        {QStringLiteral("song"), true},   {QStringLiteral("x\\y"), true},   {QStringLiteral("[ab]"), true},
        {QStringLiteral("#"), true},      {QStringLiteral(""), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OriginalsCanChangeHits(WrapTypedPattern(c.typed)), c.originalsCanChange)
            << c.typed.toStdString();
        if (!c.originalsCanChange) {
            EXPECT_EQ(Search(c.typed).size(), Search(c.typed, false).size()) << c.typed.toStdString();
        }
    }
}

TEST_F(OriginalNameReadersTest, TheTreeShowsOriginalNamesOfEveryPart)
{
    const LoadedRecords loaded = LoadMirrorRecords(m_catalogue);
    size_t unmet = 99;
    Expected<MirrorTree> tree =
        BuildMirrorTree(m_catalogue, "Mixed", &loaded.records.at("Mixed").originalNames, &unmet);
    ASSERT_TRUE(tree);
    EXPECT_EQ(unmet, 0u);
    std::multiset<std::pair<std::string, std::string>> shown;  // key, original
    size_t storedAQuestionMark = 0;
    for (MirrorTree::NodeId node = 0; node < tree->nodeCount(); ++node) {
        if (const std::string* original = tree->originalName(node))
            shown.emplace(tree->key(node), *original);
        storedAQuestionMark += tree->key(node) == "Mixed\\a?" ? 1 : 0;
    }
    const std::multiset<std::pair<std::string, std::string>> expected = {
        {"Mixed\\??????", "Привет"},
        {"Mixed\\??????\\????.txt", "Файл.txt"},
        {"Mixed\\a?", "a☃"},
        {"Mixed\\a?", "a★"},
        {"Mixed\\?.txt", "e\u0323.txt"},
        {"Mixed\\sn\xF6?.txt", "snö☃.txt"},
        {"Mixed\\x-y.txt", "x\\y.txt"},
        {"Mixed\\?.jpg", "雪.jpg"},
        {"Mixed\\?.png", "😀.png"},
    };
    EXPECT_EQ(shown, expected);
    // "a☃", "a★" and the file really named "a?" are three files.
    EXPECT_EQ(storedAQuestionMark, 3u);
}

TEST(OriginalNameTreeTest, FoldersOfOneStoredNameStayApartByTheirOriginals)
{
    // "Привет" and "Пример" are both stored as "??????", beside a folder
    // really named "??????"; each keeps its own files.
    testing::TempDir dir;
    const std::filesystem::path catalogue =
        WriteBytes(dir / "c.bup",
                   "/vdx11/\r\n<M>\r\n:\\??????\\a.txt/1\r\n:\\??????\\b.txt/2\r\n"
                   ":\\??????\\c.txt/4\r\n:\\??????\\d.txt/8\r\n:\\??????\\a.txt/16\r\n"
                   ":\\d\\a?/1\r\n:\\d\\a?/2\r\n</end of file/>\r\n");
    const OriginalNames originals = {{":\\??????\\a.txt", 0, "Привет/a.txt"},
                                     {":\\??????\\b.txt", 0, "Пример/b.txt"},
                                     {":\\??????\\d.txt", 0, "Привет/d.txt"},
                                     {":\\??????\\a.txt", 1, "Пример/a.txt"},
                                     {":\\d\\a?", 0, "d/a☃"},
                                     {":\\d\\a?", 1, "d/a★"}};
    Expected<MirrorTree> tree = BuildMirrorTree(catalogue, "M", &originals);
    ASSERT_TRUE(tree);
    std::map<std::string, std::string> filesOf;  // a folder's original ("" for none) -> its files
    const MirrorTree::NodeId root = MirrorTree::kRoot;
    ASSERT_EQ(tree->childCount(root), 4u);
    for (size_t row = 0; row < tree->childCount(root); ++row) {
        const MirrorTree::NodeId folder = tree->child(root, row);
        const std::string* original = tree->originalName(folder);
        std::string& files = filesOf[original ? *original : std::string(tree->text(folder))];
        for (size_t fileRow = 0; fileRow < tree->childCount(folder); ++fileRow)
            files += std::string(tree->text(tree->child(folder, fileRow))) + " ";
    }
    EXPECT_EQ(
        filesOf,
        (std::map<std::string, std::string>{
            {"Привет", "a.txt d.txt "}, {"Пример", "a.txt b.txt "}, {"??????", "c.txt "}, {"d", "a? a? "}}));
    // A file is found by its key under whichever of them holds it; with the
    // original of its entry, the one of that original.
    const MirrorTree::NodeId b = tree->find("M\\??????\\b.txt");
    ASSERT_NE(b, MirrorTree::kNone);
    EXPECT_EQ(*tree->originalName(tree->parent(b)), "Пример");
    EXPECT_NE(tree->find("M\\??????\\c.txt"), MirrorTree::kNone);
    EXPECT_EQ(tree->find("M\\??????\\e.txt"), MirrorTree::kNone);
    struct Case {
        const char* key;
        const char* original;
        const char* found;  // the original of the node or, without one, of its parent; "" for none
    };
    const Case cases[] = {
        {"M\\??????\\a.txt", "", "Привет"},
        {"M\\??????\\a.txt", "Привет/a.txt", "Привет"},
        {"M\\??????\\a.txt", "Пример/a.txt", "Пример"},
        {"M\\??????\\c.txt",
         "??????"
         "/c.txt",
         "??????"},  // apart: "??/" would be a trigraph
        {"M\\??????\\a.txt", "Другой/a.txt", ""},
        {"M\\d\\a?", "d/a☃", "a☃"},
        {"M\\d\\a?", "d/a★", "a★"},
        {"M\\d\\a?", "", "a☃"},
        {"M\\d\\a?", "a★", "a☃"},  // not of the key's shape: the first
    };
    for (const Case& c : cases) {
        const MirrorTree::NodeId node = tree->find(c.key, c.original);
        std::string found;
        if (node != MirrorTree::kNone) {
            const std::string* own = tree->originalName(node);
            const std::string* parents = tree->originalName(tree->parent(node));
            found = own ? *own : parents ? *parents : std::string(tree->text(tree->parent(node)));
        }
        EXPECT_EQ(found, c.found) << c.key << " " << c.original;
    }
}

TEST_F(OriginalNameReadersTest, OriginalsTheSectionLacksAreCountedAndTheStoredNamesShown)
{
    const OriginalNames stale = {{":\\gone?.txt", 0, "gone☃.txt"}, {":\\?.jpg", 0, "雪.jpg"}};
    size_t unmet = 0;
    Expected<MirrorTree> tree = BuildMirrorTree(m_catalogue, "Plain", &stale, &unmet);
    ASSERT_TRUE(tree);
    EXPECT_EQ(unmet, 1u);
    EXPECT_NE(tree->originalName(tree->find("Plain\\?.jpg")), nullptr);
}

TEST_F(OriginalNameReadersTest, AMalformedMapFallsBackToStoredNames)
{
    testing::ChangeStore(m_catalogue,
                         "UPDATE original_names SET list = CAST('?.jpg|0|雪雪.jpg|?.png|x|😀.png|"
                         "?.txt|0|ẹ.txt' AS BLOB) WHERE section IN "
                         "(SELECT id FROM sections WHERE name = CAST('Mixed' AS BLOB))");
    const OriginalNameIndex index = OriginalNamesOf(LoadMirrorRecords(m_catalogue).records);
    EXPECT_EQ(index.malformed(), 2u);
    EXPECT_EQ(index.mappedCount(), 1u);
    m_originals = OriginalNamesOf(LoadMirrorRecords(m_catalogue).records);
    EXPECT_EQ(Search(QStringLiteral(".jpg")), (std::vector<std::string>{"Plain|:\\?.jpg", "Mixed|:\\?.jpg"}));
    EXPECT_EQ(Search(QStringLiteral("ẹ")), std::vector<std::string>{"Mixed|:\\ẹ.txt"});
}

TEST_F(OriginalNameReadersTest, TheListWritesOriginalNamesAsCharacterReferences)
{
    HtmlListRequest request;
    request.catalogue = m_catalogue;
    request.filters = {"*.txt"};
    request.templates = HtmlListTemplates::FromText("[LISTINPUT]", "file{|}drive");
    request.target = m_dir / "list.htm";
    request.originals = &m_originals;
    MirrorReadingHooks hooks;
    hooks.mirrorInScope = [](std::string_view name, bool) { return name == "Mixed"; };
    ASSERT_FALSE(ExportHtmlList(request, hooks));
    EXPECT_EQ(ReadBytes(request.target),
              "\r\n<b>File:</b>\r\n<b>Drive:</b>\r\n"
              "plain.txt\r\nMixed\r\n"
              "&#x424;&#x430;&#x439;&#x43b;.txt\r\nMixed\r\n"
              "e&#x323;.txt\r\nMixed\r\n"
              "l\xE5ge.txt\r\nMixed\r\n"
              "sn&#xf6;&#x2603;.txt\r\nMixed\r\n"
              "x\\y.txt\r\nMixed\r\n"
              "\r\n");
}

}  // namespace
}  // namespace vdx
