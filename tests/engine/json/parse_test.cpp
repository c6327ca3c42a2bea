/*
 * Pins down the strict parser: which texts it refuses and with what message, and what the
 * resulting `Value` tree holds for those it accepts. Tables of cases drive the refusals and the
 * integer limits; single tests cover duplicate keys, rounding, string decoding and source
 * positions. The typed readers build on these results, notably on whether a number counts as an
 * integer and on the line and column kept with each value.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine/json/json.hpp"

namespace quill::json {
namespace {

// Gives `depth` opening brackets and as many closing ones: 2 yields "[[]]". The innermost list is
// empty.
std::string nested(int depth) { return std::string(static_cast<std::size_t>(depth), '[') + std::string(static_cast<std::size_t>(depth), ']'); }

// One text and the whole message expected for it, position included.
struct Refusal {
    std::string text;
    std::string error;
};

class ParseRefuses : public testing::TestWithParam<Refusal> {};

TEST_P(ParseRefuses, WithTheErrorText) {
    const auto result = parse(GetParam().text);
    ASSERT_FALSE(result.ok()) << GetParam().text;
    EXPECT_EQ(result.error(), GetParam().error);
}

// Columns start at 1. A syntax error points at the character that cannot stand there: in "[1,]"
// that is the bracket at column 4. An unexpected end gives the column of the last character read,
// hence column 0 for empty text. A number out of range points at its own start. A lone surrogate
// is reported just past the escapes read, at column 8 after one and 14 after two. Bad UTF-8 is
// reported where the sequence begins: overlong, surrogate, above U+10FFFF, cut short or a stray
// continuation byte. Objects count towards the nesting limit too, so one object around 127 lists
// is already 128 deep.
INSTANTIATE_TEST_SUITE_P(
    Strict, ParseRefuses,
    testing::Values(
        Refusal{"", "EOF while parsing a value at line 1 column 0"},
        Refusal{" \n ", "EOF while parsing a value at line 2 column 1"},
        Refusal{"\xEF\xBB\xBF{}", "expected value at line 1 column 1"},
        Refusal{"{} x", "trailing characters at line 1 column 4"},
        Refusal{"[1]\n\n x", "trailing characters at line 3 column 2"},
        Refusal{"1 2", "trailing characters at line 1 column 3"},
        Refusal{"\v1", "expected value at line 1 column 1"},
        Refusal{"\f1", "expected value at line 1 column 1"},
        Refusal{"[1,]", "trailing comma at line 1 column 4"},
        Refusal{"{\"a\":1,}", "trailing comma at line 1 column 8"},
        Refusal{"[1 2]", "expected `,` or `]` at line 1 column 4"},
        Refusal{"{\"a\":1 \"b\":2}", "expected `,` or `}` at line 1 column 8"},
        Refusal{"{\"a\" 1}", "expected `:` at line 1 column 6"},
        Refusal{"{1:2}", "key must be a string at line 1 column 2"},
        Refusal{"[1", "EOF while parsing a list at line 1 column 2"},
        Refusal{"{\"a\":1", "EOF while parsing an object at line 1 column 6"},
        Refusal{"{\"a\":", "EOF while parsing a value at line 1 column 5"},
        Refusal{"tru", "EOF while parsing a value at line 1 column 3"},
        Refusal{"trux", "expected ident at line 1 column 4"},
        Refusal{"NaN", "expected value at line 1 column 1"},
        Refusal{"01", "invalid number at line 1 column 2"},
        Refusal{"-01", "invalid number at line 1 column 3"},
        Refusal{"+1", "expected value at line 1 column 1"},
        Refusal{".5", "expected value at line 1 column 1"},
        Refusal{"1.", "EOF while parsing a value at line 1 column 2"},
        Refusal{"1.e3", "invalid number at line 1 column 3"},
        Refusal{"-", "EOF while parsing a value at line 1 column 1"},
        Refusal{"-a", "invalid number at line 1 column 2"},
        Refusal{"1e", "EOF while parsing a value at line 1 column 2"},
        Refusal{"1e+", "EOF while parsing a value at line 1 column 3"},
        Refusal{"[1e+x]", "invalid number at line 1 column 5"},
        Refusal{"1e400", "number out of range at line 1 column 1"},
        Refusal{"-1e400", "number out of range at line 1 column 1"},
        Refusal{"\"abc", "EOF while parsing a string at line 1 column 4"},
        Refusal{"\"a\x01\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
        Refusal{"\"a\nb\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
        Refusal{"\"\\x\"", "invalid escape at line 1 column 3"},
        Refusal{"\"\\u12G4\"", "invalid escape at line 1 column 6"},
        Refusal{"\"\\ud800\"", "lone leading surrogate in hex escape at line 1 column 8"},
        Refusal{"\"\\ud800\\u0041\"", "lone leading surrogate in hex escape at line 1 column 14"},
        Refusal{"\"\\udc00\"", "lone trailing surrogate in hex escape at line 1 column 8"},
        Refusal{"\"\xC0\xAF\"", "invalid unicode code point at line 1 column 2"},
        Refusal{"\"\xED\xA0\x80\"", "invalid unicode code point at line 1 column 2"},
        Refusal{"\"\xF4\x90\x80\x80\"", "invalid unicode code point at line 1 column 2"},
        Refusal{"\"\xE2\x82\"", "invalid unicode code point at line 1 column 2"},
        Refusal{"\"\x80\"", "invalid unicode code point at line 1 column 2"},
        Refusal{nested(128), "recursion limit exceeded at line 1 column 128"},
        Refusal{"{\"a\":" + nested(127) + "}", "recursion limit exceeded at line 1 column 132"}));

// Space, tab, carriage return and newline are the whole set; vertical tab and form feed are in the
// refused list above.
TEST(Parse, AcceptsJsonWhitespaceAroundOneValue) {
    const auto result = parse(" \t\r\n{}\r\n");
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(result->kind, Kind::Object);
}

// The deepest nesting that passes; 128 is among the refusals, so the two cases together fix the
// limit.
TEST(Parse, AcceptsNestingUpTo127) {
    const auto result = parse(nested(127));
    ASSERT_TRUE(result.ok()) << result.error();
}

// The tree keeps all three members in source order, so what a duplicate means is left to the
// reader: `find` answers with the last one, and a record can still report the repeat. An absent
// key gives a null pointer, which callers must check.
TEST(Parse, KeepsDuplicateKeysInOrderAndFindTakesTheLast) {
    const auto result = parse(R"({"a": 1, "b": 2, "a": 3})");
    ASSERT_TRUE(result.ok()) << result.error();
    ASSERT_EQ(result->members.size(), 3u);
    EXPECT_EQ(result->members[0].key, "a");
    EXPECT_EQ(result->members[2].key, "a");
    ASSERT_NE(result->find("a"), nullptr);
    EXPECT_EQ(result->find("a")->magnitude, 3u);
    EXPECT_EQ(result->find("c"), nullptr);
}

// How a number is spelled decides its kind: 5 is an integer, while 5.0 and 5e0 are not, though all
// three are equal in value. Integer fields rely on this to refuse 30.0.
TEST(Parse, KeepsLiteralKinds) {
    const auto result = parse(R"([null, true, false, 5, 5.0, 5e0, "5"])");
    ASSERT_TRUE(result.ok()) << result.error();
    const auto& items = result->items;
    ASSERT_EQ(items.size(), 7u);
    EXPECT_EQ(items[0].kind, Kind::Null);
    EXPECT_TRUE(items[1].boolean);
    EXPECT_FALSE(items[2].boolean);
    EXPECT_TRUE(items[3].is_integer);
    EXPECT_FALSE(items[4].is_integer);
    EXPECT_FALSE(items[5].is_integer);
    EXPECT_EQ(items[5].number, 5.0);
    EXPECT_EQ(items[6].kind, Kind::String);
}

// An integer is held as a sign and a 64-bit magnitude, which covers the signed and unsigned 64-bit
// ranges together.
struct Integer {
    std::string text;
    bool is_integer;
    bool negative;
    std::uint64_t magnitude;
};

class ParseIntegers : public testing::TestWithParam<Integer> {};

TEST_P(ParseIntegers, KeepTheExactValueWhenItFits) {
    const auto result = parse(GetParam().text);
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(result->is_integer, GetParam().is_integer);
    EXPECT_EQ(result->negative, GetParam().negative);
    // For a number that is no integer the magnitude is not compared, so the 0 in those rows is
    // only a filler.
    if (GetParam().is_integer) {
        EXPECT_EQ(result->magnitude, GetParam().magnitude);
    }
}

// Integers reach from -9223372036854775808 to 18446744073709551615. One step beyond either end
// still parses, but as a floating-point number, and keeps its sign. "-0" stays an integer with the
// negative flag set and magnitude 0.
INSTANTIATE_TEST_SUITE_P(Exact, ParseIntegers,
                         testing::Values(Integer{"0", true, false, 0}, Integer{"-0", true, true, 0},
                                         Integer{"18446744073709551615", true, false, 18446744073709551615u},
                                         Integer{"18446744073709551616", false, false, 0},
                                         Integer{"-9223372036854775808", true, true, 9223372036854775808u},
                                         Integer{"-9223372036854775809", false, true, 0}));

// The second number lies just below the smallest normal double, where careless rounding goes
// wrong. 1e-400 underflows to 0 without an error, although 1e400 is refused.
TEST(Parse, FloatsAreCorrectlyRounded) {
    const auto result = parse("[0.1, 2.2250738585072011e-308, 1e-400, 9007199254740993, 1.7976931348623157e308]");
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(result->items[0].number, 0.1);
    EXPECT_EQ(result->items[1].number, 2.2250738585072011e-308);
    EXPECT_EQ(result->items[2].number, 0.0);
    // This is 2^53 + 1, which no double can hold, so only the integer magnitude shows the exact
    // digits.
    EXPECT_EQ(result->items[3].magnitude, 9007199254740993u);
    EXPECT_EQ(result->items[4].number, std::numeric_limits<double>::max());
}

// The pair d83d, de00 joins into U+1F600, since 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600, and
// comes out as four UTF-8 bytes.
TEST(Parse, DecodesEscapesAndSurrogatePairs) {
    const auto result = parse(R"("a\"\\\/\b\f\n\r\t\u00e9\u20AC\ud83d\ude00\u0000z")");
    ASSERT_TRUE(result.ok()) << result.error();
    // The explicit length 18 covers the bytes before the NUL. The NUL is added separately because
    // building a string from a plain literal stops at the first one; the parsed text must carry on
    // past it to the "z".
    EXPECT_EQ(result->text, std::string("a\"\\/\b\f\n\r\t\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", 18) + std::string(1, '\0') + "z");
}

// The last four bytes are U+10FFFF, the highest code point; the refused F4 90 80 80 is the one
// right after it.
TEST(Parse, KeepsRawUtf8) {
    const auto result = parse("\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF\"");
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(result->text, "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF");
}

TEST(Parse, RecordsWhereEachValueStarts) {
    const auto result = parse("{\n  \"a\": [1,\n    true]\n}");
    ASSERT_TRUE(result.ok()) << result.error();
    const Value& list = result->members[0].value;
    EXPECT_EQ(list.line, 2u);
    EXPECT_EQ(list.column, 8u);
    EXPECT_EQ(list.items[1].line, 3u);
    EXPECT_EQ(list.items[1].column, 5u);
}

}  // namespace
}  // namespace quill::json
