#include "text/CaseBlindFinder.h"

#include "text/CaseFold.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace vdx {
namespace {

// What the finder must agree with: upper-case the text, then search.
size_t PlainFind(const std::string& text, const std::string& literal, size_t from, size_t to)
{
    std::string upper = Upper(std::string_view(text).substr(0, to));
    size_t at = upper.find(literal, from);
    return at == std::string::npos ? CaseBlindFinder::npos : at;
}

TEST(CaseBlindFinder, FindsWhatUpperCasingTheTextWouldFind)
{
    const std::string texts[] = {
        ":\\music\\Song.Mp3/12345\r\n:\\mp3s\\notes.txt/3",
        "\xE5ngest \xC5SA \xE9t\xE9 \x9A\x8A \xFF\x9F \xDF stra\xDF" "e",
        std::string("a\0b\0mp3", 7),
        "", "m", "mp", "MP3",
    };
    const std::string literals[] = {
        "MP3", ".MP3", "M", "3", "\xC5SA", "\xC9T\xC9", "\x8A", "\x9F", "\xDF", "STRA\xDF" "E",
        std::string("B\0M", 3), ":\\", "SONG.MP3/1",
    };
    for (const std::string& text : texts) {
        for (const std::string& literal : literals) {
            CaseBlindFinder finder(literal);
            for (size_t to = 0; to <= text.size(); ++to)
                for (size_t from = 0; from <= to; ++from)
                    EXPECT_EQ(finder.find(text, from, to), PlainFind(text, literal, from, to))
                        << "text '" << text << "' literal '" << literal << "' " << from << ".." << to;
        }
    }
}

// Long random texts over a few bytes, so the wide compare loop sees matches,
// near misses and both cases at every offset.
TEST(CaseBlindFinder, AgreesOnLongRandomTexts)
{
    std::mt19937 random(7);
    const std::string alphabet = "mMpP3.\xE9\xC9\r\n/";
    const std::string literals[] = {"MP3", ".MP3", "\xC9", "M\xC9P", "3", "PP", "MMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMM"};
    for (int round = 0; round < 40; ++round) {
        std::string text(size_t(1 + random() % 300), ' ');
        for (char& ch : text)
            ch = alphabet[random() % alphabet.size()];
        for (const std::string& literal : literals) {
            CaseBlindFinder finder(literal);
            for (size_t from = 0; from < text.size(); from += 1 + random() % 7) {
                const size_t found = finder.find(text, from, text.size());
                ASSERT_EQ(found, PlainFind(text, literal, from, text.size())) << text << " / " << literal;
                if (found != CaseBlindFinder::npos) {
                    EXPECT_TRUE(finder.matchesAt(text, found));
                }
            }
        }
    }
}

} // namespace
} // namespace vdx
