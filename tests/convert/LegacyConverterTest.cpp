// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "convert/LegacyConverter.h"

#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace vdx {
namespace {

using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;
using testing::WriteLines;

// Checks the two steps of a conversion on real files: CheckConversion decides whether a pair of
// names may be converted and which generation the source has, and ConvertLegacyCatalogue writes
// the new catalogue. A refusal is an ordinary result holding a text id, while a source that can't
// be read is an error. The conversion takes the generation from its caller and does its work
// without the check having run. Outputs are compared byte by byte, line ends included.
class LegacyConverterTest : public ::testing::Test {
protected:
    // A string rather than a path, for the names passed to CheckConversion and for finding a name
    // inside an error message.
    std::string At(const std::string& name) const { return (m_dir / name).string(); }

    TempDir m_dir;
};

TEST_F(LegacyConverterTest, SecondGenerationKeepsHeadersAndSizesEveryEntry)
{
    // The /qt2/ in the middle tests that such a line is dropped wherever it stands, not just at
    // the top.
    WriteLines(
        m_dir / "old.bup",
        {"/qt2/", "<Disc1>", ":\\a.txt", ":\\dir\\b.txt", "<Disc2>", "/qt2/", ":\\c", "</end of file/>"});
    // The result is an optional error, so false means success.
    ASSERT_FALSE(ConvertLegacyCatalogue(m_dir / "old.bup", m_dir / "new.bup", LegacyGeneration::Second));
    EXPECT_EQ(ReadBytes(m_dir / "new.bup"),
              "/vdx11/\r\n<Disc1>\r\n:\\a.txt/0\r\n:\\dir\\b.txt/0\r\n<Disc2>\r\n"
              ":\\c/0\r\n</end of file/>\r\n");
}

TEST_F(LegacyConverterTest, FirstGenerationShortensHeadersByEightCharacters)
{
    // "<12345678>" loses all eight characters and becomes "<>", while "<1234567>" is too short to
    // cut and stays whole. The first line is an entry here and must not be swallowed as a magic
    // line; the empty line counts as an entry and becomes "/0".
    WriteLines(m_dir / "old.bup",
               {":\\first line.txt", "<Disc1xxxxxxxx>", ":\\a.txt", "<12345678>", "<1234567>", "<>", "/qt2/",
                "", "</end of file/>"});
    ASSERT_FALSE(ConvertLegacyCatalogue(m_dir / "old.bup", m_dir / "new.bup", LegacyGeneration::First));
    EXPECT_EQ(ReadBytes(m_dir / "new.bup"),
              "/vdx11/\r\n:\\first line.txt/0\r\n<Disc1>\r\n:\\a.txt/0\r\n<>\r\n<1234567>\r\n<>\r\n/0\r\n"
              "</end of file/>\r\n");
}

TEST_F(LegacyConverterTest, ASourceWithoutEndLineGivesATargetWithoutOne)
{
    // The last line also lacks its CR LF, yet it is still converted and gets one in the target.
    WriteBytes(m_dir / "old.bup", "/qt2/\r\n<D>\r\n:\\a");
    ASSERT_FALSE(ConvertLegacyCatalogue(m_dir / "old.bup", m_dir / "new.bup", LegacyGeneration::Second));
    EXPECT_EQ(ReadBytes(m_dir / "new.bup"), "/vdx11/\r\n<D>\r\n:\\a/0\r\n");
}

TEST_F(LegacyConverterTest, AFailedConversionLeavesTheTargetAlone)
{
    WriteBytes(m_dir / "new.bup", "precious");
    MaybeError missing =
        ConvertLegacyCatalogue(m_dir / "missing.bup", m_dir / "new.bup", LegacyGeneration::First);
    ASSERT_TRUE(missing);
    EXPECT_NE(missing->message.find(At("missing.bup")), std::string::npos) << missing->message;
    std::filesystem::create_directory(m_dir / "folder.bup");  // a source that opens but cannot be read
    MaybeError unreadable =
        ConvertLegacyCatalogue(m_dir / "folder.bup", m_dir / "new.bup", LegacyGeneration::First);
    ASSERT_TRUE(unreadable);
    // Both failures, at opening and at reading, come before the old target is touched.
    EXPECT_EQ(ReadBytes(m_dir / "new.bup"), "precious");

    WriteLines(m_dir / "old.bup", {"/qt2/"});
    // The source is good this time; the missing folder makes the writing side fail.
    MaybeError noFolder =
        ConvertLegacyCatalogue(m_dir / "old.bup", m_dir / "gone" / "new.bup", LegacyGeneration::Second);
    ASSERT_TRUE(noFolder);
    // Nothing half-written is left beside the targets.
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(m_dir.path()))
        left.push_back(entry.path().filename().string());
    // A directory iterator gives no fixed order, so the names are sorted before comparing.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"folder.bup", "new.bup", "old.bup"}));
}

TEST_F(LegacyConverterTest, ChecksRefuseInTheirOrder)
{
    WriteLines(m_dir / "current.bup", {"/vdx11/", "</end of file/>"});
    WriteLines(m_dir / "current.txt", {"/vdx11/"});
    WriteLines(m_dir / "second.BUP", {"/qt2/", "<D>"});
    WriteLines(m_dir / "first.bup", {"<Disc1xxxxxxxx>"});
    WriteLines(m_dir / "first.txt", {"<Disc1xxxxxxxx>"});
    // Both links have paths of their own but lead to the same file, so comparing the names alone
    // would not catch them.
    std::filesystem::create_hard_link(m_dir / "first.bup", m_dir / "hard.bup");
    std::filesystem::create_symlink(m_dir / "first.bup", m_dir / "soft.bup");
    std::filesystem::create_directory(m_dir / "sub");
    struct Case {
        std::string source;
        std::string target;
        // Empty when the pair may be converted.
        std::optional<TextId> refusal;
    } const cases[] = {
        {"", At("new.bup"), kTextConvertNamesWrong},
        {At("current.bup"), At("new.bup"), kTextAlreadyCurrent},
        {At("current.txt"), At("noname"), kTextAlreadyCurrent},  // the format is tested before the names
        {At("first.bup"), At("noname"), kTextNotBupNames},
        {At("first.txt"), At("new.bup"), kTextNotBupNames},
        {At("first.bup"), "", kTextNotBupNames},
        {At("first.txt"), At("first.txt"), kTextNotBupNames},
        {At("first.bup"), At("first.bup"), kTextConvertNamesWrong},
        {At("first.bup"), At("sub/../first.bup"), kTextConvertNamesWrong},
        {At("first.bup"), At("hard.bup"), kTextConvertNamesWrong},
        {At("first.bup"), At("soft.bup"), kTextConvertNamesWrong},
        {At("second.BUP"), At("./sub/../second.BUP"), kTextConvertNamesWrong},
        {At("first.bup"), At("new.bup"), std::nullopt},
        {At("second.BUP"), At("NEW.Bup"), std::nullopt},
        {At("second.BUP"), ".bup", std::nullopt},
    };
    for (const Case& c : cases) {
        // An empty source is refused first, then a current format, then names without .bup, and
        // last a target that is the source. Giving first.txt as both names breaks the last two
        // rules and gets kTextNotBupNames, which shows their order.
        Expected<ConversionCheck> check = CheckConversion(c.source, c.target);
        ASSERT_TRUE(check) << check.error().message;
        EXPECT_EQ(check->refusalText, c.refusal) << c.source << " -> " << c.target;
    }
    // The check only judges; even the accepted pairs create no target.
    EXPECT_FALSE(std::filesystem::exists(m_dir / "new.bup"));
    EXPECT_FALSE(std::filesystem::exists(m_dir / "noname"));
}

TEST_F(LegacyConverterTest, TheFirstLineTellsTheGeneration)
{
    WriteLines(m_dir / "second.bup", {"/qt2/"});
    // The magic line is matched with its case, so "/QT2/" is no second-generation mark and the
    // file falls to the first.
    WriteLines(m_dir / "first.bup", {"/QT2/"});
    Expected<ConversionCheck> second = CheckConversion(At("second.bup"), At("new.bup"));
    ASSERT_TRUE(second);
    EXPECT_EQ(second->generation, LegacyGeneration::Second);
    Expected<ConversionCheck> first = CheckConversion(At("first.bup"), At("new.bup"));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->generation, LegacyGeneration::First);
}

TEST_F(LegacyConverterTest, ASourceThatCannotBeReadIsAnError)
{
    // An empty file opens, but has no first line to tell the generation from, so it fails like a
    // missing one.
    WriteBytes(m_dir / "empty.bup", "");
    for (const char* name : {"missing.bup", "empty.bup"}) {
        Expected<ConversionCheck> check = CheckConversion(At(name), At("new.bup"));
        ASSERT_FALSE(check) << name;
        EXPECT_NE(check.error().message.find(At(name)), std::string::npos) << check.error().message;
    }
}

}  // namespace
}  // namespace vdx
