#include "engine/core/text.hpp"

#include <gtest/gtest.h>

namespace quill::core {
namespace {

struct Utf8Case {
    std::string_view bytes;
    bool valid;
    std::string_view lossy;
};

// The lossy form replaces each maximal invalid subpart with one U+FFFD.
const Utf8Case utf8_cases[] = {
    {"", true, ""},
    {"plain", true, "plain"},
    {"\u00E9\u20AC\U0001F600", true, "\u00E9\u20AC\U0001F600"},
    {"\x80", false, "\uFFFD"},                                  // lone continuation byte
    {"a\xFF" "b", false, "a\uFFFDb"},                           // byte never used in UTF-8
    {"\xC0\xAF", false, "\uFFFD\uFFFD"},                        // overlong "/"
    {"\xE0\x80\xAF", false, "\uFFFD\uFFFD\uFFFD"},              // overlong three-byte form
    {"\xF0\x80\x80\xAF", false, "\uFFFD\uFFFD\uFFFD\uFFFD"},    // overlong four-byte form
    {"\xED\xA0\x80", false, "\uFFFD\uFFFD\uFFFD"},              // surrogate U+D800
    {"\xF4\x90\x80\x80", false, "\uFFFD\uFFFD\uFFFD\uFFFD"},    // past U+10FFFF
    {"\xE2\x82", false, "\uFFFD"},                              // truncated at the end
    {"\xE2\x82x", false, "\uFFFDx"},                            // truncated before a character
    {"\xF0\x9F\x98" "\xF0\x9F\x98\x80", false, "\uFFFD\U0001F600"},
    {"\xED\x9F\xBF", true, "\uD7FF"},                           // last before the surrogates
    {"\xF4\x8F\xBF\xBF", true, "\U0010FFFF"},
};

TEST(Utf8, ValidationAndLossyDecode) {
    for (const auto& c : utf8_cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
        EXPECT_EQ(is_valid_utf8(c.bytes), c.valid);
        EXPECT_EQ(decode_utf8_lossy(c.bytes), c.lossy);
    }
}

TEST(CaseMapping, FullUnicodeMappings) {
    EXPECT_EQ(to_upper("\u00DF"), "SS");
    EXPECT_EQ(to_upper("stra\u00DFe"), "STRASSE");
    EXPECT_EQ(to_upper("\uFB01x"), "FIX");  // the "fi" ligature
    EXPECT_EQ(to_upper("\u00E0\u00E9\u03C9"), "\u00C0\u00C9\u03A9");
    EXPECT_EQ(to_lower("\u0130"), "i\u0307");
    EXPECT_EQ(to_lower("ABC \u00C0\u03A9"), "abc \u00E0\u03C9");
    EXPECT_EQ(to_lower("\u00DF"), "\u00DF");
    EXPECT_EQ(to_upper("a\xFF"), "A\uFFFD");
}

TEST(CaseMapping, AsciiCaseInsensitiveEquality) {
    EXPECT_TRUE(equals_ignore_ascii_case("Infinity", "iNFINITY"));
    EXPECT_TRUE(equals_ignore_ascii_case("", ""));
    EXPECT_FALSE(equals_ignore_ascii_case("inf", "infinity"));
    EXPECT_FALSE(equals_ignore_ascii_case("\u00E9", "\u00C9"));  // only ASCII letters fold
    EXPECT_FALSE(equals_ignore_ascii_case("[", "{"));
}

struct TrimCase {
    std::string_view text;
    std::string_view trimmed;
    std::string_view start_trimmed;
    std::string_view end_trimmed;
};

const TrimCase trim_cases[] = {
    {" \t\n x y \r\f", "x y", "x y \r\f", " \t\n x y"},
    {"\u3000x\u00A0", "x", "x\u00A0", "\u3000x"},
    {"\u0085\u1680\u2000\u200Ax\u2028\u2029\u202F\u205F", "x", "x\u2028\u2029\u202F\u205F", "\u0085\u1680\u2000\u200Ax"},
    {"\u200Bx\u200B", "\u200Bx\u200B", "\u200Bx\u200B", "\u200Bx\u200B"},  // zero width space is not White_Space
    {" \u3000 ", "", "", ""},
    {"", "", "", ""},
    {"x\xA0", "x\xA0", "x\xA0", "x\xA0"},  // a lone byte 0xA0 is not U+00A0
};

TEST(Trim, StripsWhiteSpaceProperty) {
    for (const auto& c : trim_cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
        EXPECT_EQ(trim(c.text), c.trimmed);
        EXPECT_EQ(trim_start(c.text), c.start_trimmed);
        EXPECT_EQ(trim_end(c.text), c.end_trimmed);
    }
}

}  // namespace
}  // namespace quill::core
