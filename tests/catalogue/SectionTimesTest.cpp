// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "catalogue/SectionTimes.h"

#include "catalogue/CatalogueTestFiles.h"
#include "scan/ScanTrees.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

namespace vdx {
namespace {

using testing::ReadBytes;
using testing::SetModificationTime;
using testing::SomeTimeAfter;
using testing::TempDir;
using testing::WriteBytes;

// Read from one section's header alone, a section has the digest a reading
// of the whole catalogue gives it, whatever its lines hold.
TEST(DigestSectionAt, GivesEachSectionTheDigestOfTheWholeReading)
{
    std::string large = "/vdx11/\r\n<Large>\r\n";
    for (int entry = 0; entry < 60000; ++entry)
        large += ":\\a folder\\a file of the large mirror " + std::to_string(entry) + ".txt/" +
            std::to_string(entry) + "\r\n";  // beyond one block of the reader
    large += "<Next>\r\n:\\x/1\r\n</end of file/>\r\n";
    // Besides the large one, these depart from the plain form: a section after the end line, a
    // last line without terminator, lone CRs and LFs, a line that begins with "<" without being a
    // header, an empty section followed by one of the same name.
    const std::string catalogues[] = {
        "/vdx11/\r\n<A>\r\n:\\a/1\r\n<B>\r\n</end of file/>\r\n<C>\r\n:\\c/3",  // no last terminator
        "/vdx11/\r<A>\r:\\a/1\r\n<B>\r:\\b\nwith a line feed/2\r",  // lone CRs and LFs
        "/vdx11/\r\n<A>\r\n:\\a/1\r\n<not a header/x\r\n:\\b/2\r\n<a/b>\r\n:\\c/3\r\n",
        "/vdx11/\r\n<A>\r\n<A>\r\n:\\a/1\r\n",
        large,
    };
    TempDir dir;
    for (const std::string& bytes : catalogues) {
        const std::filesystem::path catalogue = WriteBytes(dir / "c.bup", bytes);
        Expected<std::vector<SectionOnDisk>> sections = DigestSections(catalogue);
        ASSERT_TRUE(sections) << sections.error().message;
        // Without a section the loop below would check nothing and pass.
        ASSERT_FALSE(sections->empty());
        for (const SectionOnDisk& section : *sections) {
            Expected<SectionDigest> digest = DigestSectionAt(catalogue, section.offset);
            ASSERT_TRUE(digest) << digest.error().message;
            EXPECT_EQ(DigestText(*digest), DigestText(section.digest))
                << section.name << " at " << section.offset;
        }
    }
    // A file that cannot be opened gives an error and not the digest of an empty section.
    EXPECT_FALSE(DigestSectionAt(dir / "missing.bup", 0));
}

// A large catalogue is digested by two readers, one half each: what they
// give is what one reading from the first byte gives, wherever the end
// line, the repeated names and the lines that begin with "<" fall.
TEST(DigestSections, TwoHalvesGiveWhatOneReadingGives)
{
    // The tag goes into each line, so sections that share a name still differ in their bytes.
    const auto lines = [](std::string& bytes, int count, const std::string& tag) {
        for (int entry = 0; entry < count; ++entry)
            bytes += ":\\a folder of " + tag + "\\a file with a name of some length " + std::to_string(entry) +
                ".txt/" + std::to_string(entry) + "\r\n";
    };
    // The part "lines" stands for a block of 40000 entries, numbered from 1 in each catalogue; any
    // other part is written as one line.
    const auto catalogue = [&](const std::vector<std::string>& parts) {
        std::string bytes = "/vdx11/\r\n";
        int number = 0;
        for (const std::string& part : parts) {
            if (part == "lines")
                lines(bytes, 40000, std::to_string(++number));
            else
                bytes += part + "\r\n";
        }
        return bytes;
    };
    std::vector<std::string> many;
    // Sections 0, 3, 6 and 9 of the twelve are named Again, so the name comes up in both halves
    // and a reader of the second half alone could not tell that it had been used.
    for (int section = 0; section < 12; ++section) {
        many.push_back("<" + std::string(section % 3 == 0 ? "Again" : "Disk " + std::to_string(section)) + ">");
        many.push_back("lines");
    }
    std::vector<std::string> endedEarly = many;
    // Four parts are two sections, so the end line comes after two of twelve and ten sections
    // follow it. The second half has no end line of its own.
    endedEarly.insert(endedEarly.begin() + 4, "</end of file/>");
    std::vector<std::string> notHeaders;
    for (int section = 0; section < 10; ++section)
        notHeaders.insert(notHeaders.end(), {"<not a header/x", "lines"});
    // With this one header in front, the second half holds no header, although lines in it begin
    // with "<".
    notHeaders.insert(notHeaders.begin(), "<First>");
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"many sections, some of one name", catalogue(many) + "</end of file/>\r\n"},
        {"the end line in the first half", catalogue(endedEarly)},
        {"lines beginning with < that head nothing", catalogue(notHeaders)},
        {"one section across the middle", catalogue({"<A>", "lines", "lines", "lines", "lines", "lines", "lines",
                                                     "lines", "lines", "<B>", "lines"})},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The smallest case has nine blocks of about 2.66 million bytes, some 23.9 million in all,
        // against 20,971,520 for 20 MiB. Fewer or shorter lines could drop a case below the size
        // meant to bring in two readers.
        ASSERT_GT(c.bytes.size(), size_t(20) << 20);
        const std::filesystem::path file = WriteBytes(dir / "c.bup", c.bytes);
        Expected<std::vector<SectionOnDisk>> halves = DigestSections(file);
        LineReader reader;
        ASSERT_FALSE(reader.open(file));
        // The overload that takes a path may share the work between two readers; this one is given
        // a single open reader and serves as the reference.
        Expected<std::vector<SectionOnDisk>> whole = DigestSections(reader);
        ASSERT_TRUE(halves && whole);
        ASSERT_EQ(halves->size(), whole->size());
        for (size_t i = 0; i < whole->size(); ++i) {
            const SectionOnDisk &a = (*halves)[i], &b = (*whole)[i];
            EXPECT_EQ(a.name, b.name) << i;
            EXPECT_EQ(DigestText(a.digest), DigestText(b.digest)) << b.name << " at " << b.offset;
            // Offsets count from the start of the file in both, not from the middle for the second
            // reader.
            EXPECT_EQ(a.offset, b.offset) << b.name;
            EXPECT_EQ(a.listed, b.listed) << b.name << " at " << b.offset;
            EXPECT_EQ(a.first, b.first) << b.name << " at " << b.offset;
        }
    }
}

// The digest made while the lines are written is the one the written
// section has on the disk, over many blocks and with a line longer than one.
TEST(SectionDigester, GivesTheDigestOfTheSectionAsWritten)
{
    std::vector<std::string> lines = {"<Written>"};
    for (int entry = 0; entry < 5000; ++entry)
        lines.push_back(":\\a folder\\file " + std::to_string(entry) + ".txt/" + std::to_string(entry));
    lines.push_back(":\\" + std::string(200000, 'x') + "/1");
    lines.push_back(":\\after the long one/2");
    lines.push_back("");
    SectionDigester digester;
    std::string bytes = "/vdx11/\r\n";
    for (const std::string& line : lines) {
        // The digester gets lines without their breaks, while the file has CR LF after each; both
        // must still come to one digest.
        digester.addLine(line);
        bytes += line + "\r\n";
    }
    // The end line closes the section and is not part of it, so the digester is not given it.
    bytes += "</end of file/>\r\n";
    TempDir dir;
    Expected<std::vector<SectionOnDisk>> sections = DigestSections(WriteBytes(dir / "c.bup", bytes));
    ASSERT_TRUE(sections) << sections.error().message;
    ASSERT_EQ(sections->size(), 1u);
    EXPECT_EQ(DigestText(digester.digest()), DigestText(sections->front().digest));
}

class SectionTimesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testing::MakeScannerExample(m_drive);
        // The walk's order: docs\old\c.txt, docs\b.txt, a.txt.
        SetModificationTime(m_drive / "docs" / "old" / "c.txt", SomeTimeAfter(1, 5));
        // The three times differ, so an order other than the walk's cannot pass unseen. They have
        // to be set before the scan, which records them.
        SetModificationTime(m_drive / "docs" / "b.txt", SomeTimeAfter(-3600));
        SetModificationTime(m_drive / "a.txt", SomeTimeAfter(2));
        // Typed is written by hand and not scanned, so the store will have no times for it.
        WriteBytes(m_catalogue, "/vdx11/\r\n<Typed>\r\n:\\typed.txt/1\r\n</end of file/>\r\n");
        testing::ScanAsMirror(m_catalogue, m_drive, "Scanned", m_dir / "work");
    }

    // Digests the catalogue anew at each call, since offsets hold just for the bytes now in the
    // file. EXPECT is used because GoogleTest's ASSERT macros need a function that returns void;
    // after a failure the result is 0.
    uint64_t OffsetOf(const std::string& name) const
    {
        Expected<std::vector<SectionOnDisk>> sections = DigestSections(m_catalogue);
        const SectionOnDisk* section = sections ? FirstSectionOf(*sections, name) : nullptr;
        EXPECT_NE(section, nullptr) << name;
        return section ? section->offset : 0;
    }

    // Must stay ahead of the two paths below, which are built from it in the order of declaration.
    TempDir m_dir;
    std::filesystem::path m_drive = m_dir / "E";
    std::filesystem::path m_catalogue = m_dir / "c.bup";
};

TEST_F(SectionTimesTest, EachEntryLineHasTheTimeOfItsFile)
{
    std::optional<SectionTimes> times = SectionTimes::Open(m_catalogue);
    ASSERT_TRUE(times);
    const uint64_t scanned = OffsetOf("Scanned");
    EXPECT_EQ(times->of(scanned),
              (std::vector<int64_t>{SomeTimeAfter(1, 5), SomeTimeAfter(-3600), SomeTimeAfter(2)}));
    // Entries count from 0 in the walk's order, so 2 is a.txt and 3 is past the last one, for
    // which kNoTime is given.
    EXPECT_EQ(times->at(scanned, 2), SomeTimeAfter(2));
    EXPECT_EQ(times->at(scanned, 3), kNoTime);
    // A section the store holds nothing for, and one asked for after it.
    EXPECT_TRUE(times->of(OffsetOf("Typed")).empty());
    EXPECT_EQ(times->at(OffsetOf("Typed"), 0), kNoTime);
    EXPECT_EQ(times->at(scanned, 0), SomeTimeAfter(1, 5));

    const Expected<std::set<std::string>> timed = MirrorsWithTimes(m_catalogue);
    ASSERT_TRUE(timed) << timed.error().message;
    EXPECT_EQ(*timed, std::set<std::string>{"Scanned"});
}

// Times belong to the bytes they were recorded for: a section changed by
// another program has none, and without a store nothing has any.
TEST_F(SectionTimesTest, AChangedSectionOrAMissingStoreHasNoTimes)
{
    std::string bytes = ReadBytes(m_catalogue);
    const size_t at = bytes.find(":\\a.txt/3");
    ASSERT_NE(at, std::string::npos);
    // Nine bytes replace nine, so the offsets and the size of the file stay as they were and do
    // not give the change away.
    WriteBytes(m_catalogue, bytes.replace(at, 9, ":\\a.txt/4"));
    // The store is still there, so opening succeeds; the lack of times shows per section, as an
    // empty list.
    std::optional<SectionTimes> times = SectionTimes::Open(m_catalogue);
    ASSERT_TRUE(times);
    EXPECT_TRUE(times->of(OffsetOf("Scanned")).empty());
    EXPECT_EQ(*MirrorsWithTimes(m_catalogue), std::set<std::string>{});

    std::filesystem::remove(StorePath(m_catalogue));
    EXPECT_FALSE(SectionTimes::Open(m_catalogue));
    // A missing store counts as no times at all and not as an error.
    const Expected<std::set<std::string>> none = MirrorsWithTimes(m_catalogue);
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());
}

}  // namespace
}  // namespace vdx
