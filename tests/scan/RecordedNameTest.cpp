#include "scan/RecordedName.h"

#include <gtest/gtest.h>

namespace vdx {
namespace {

TEST(RecordedName, TurnsFileSystemNamesIntoCatalogueText)
{
    struct Case {
        std::string native;    // UTF-8 or stray bytes, as the file system holds it
        std::string recorded;  // Windows-1252
    } const cases[] = {
        {"plain.txt", "plain.txt"},
        {"back\\slash.txt", "back-slash.txt"},
        {"new\nline\r.txt", "new?line?.txt"},
        {"tab\there", "tab\there"},
        {"\xC3\x85sa \xC3\xA4r h\xC3\xA4r.mp3", "\xC5sa \xE4r h\xE4r.mp3"},  // Åsa är här
        {"\xE2\x82\xAC 5 \xE2\x80\x93 \xC5\x93uvre", "\x80 5 \x96 \x9Cuvre"},  // € – œ
        {"\xE6\x97\xA5\xE6\x9C\xAC.txt", "??.txt"},                            // 日本: not in the code page
        {"\xF0\x9F\x8E\xB5.mp3", "?.mp3"},                                     // one character beyond 16 bits
        {"a\xCC\x8A.txt", "\xE5.txt"},                                         // decomposed å, composed first
        {"\xE5ngstr\xF6m.txt", "\xE5ngstr\xF6m.txt"},                          // Latin-1 bytes kept
        {"cut \xC3", "cut \xC3"},                                              // a sequence cut off
        {"\xC0\xAF", "\xC0\xAF"},                                              // an overlong "/" is no "/"
        {"\xED\xA0\x80", "\xED\xA0\x80"},                                      // a surrogate is not UTF-8
    };
    for (const Case& c : cases) {
        std::string out = ":\\";
        AppendRecordedName(c.native, out);
        EXPECT_EQ(out, ":\\" + c.recorded) << c.native;
    }
}

} // namespace
} // namespace vdx
