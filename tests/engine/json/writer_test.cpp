/*
 * Pins the exact text that write and format_number produce, then checks that text survives a trip
 * through the reader. The first tests compare whole strings, so a change in spacing, key order or
 * escaping fails them. Two parameterized suites run tables of numbers through format_number, one
 * for float and one for double, since the shortest text that reads back depends on the type's
 * precision. The round trips at the end send a record through write and read_text, and a text
 * through parse and write.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/json/sample_records.hpp"

namespace quill::json {
namespace {

TEST(Writer, RecordIsPrettyInDeclarationOrderWithoutFinalNewline) {
    sample::Look look;
    // The largest 32-bit unsigned value; passing through a signed 32-bit integer would turn it
    // into -1.
    look.fps_limit = 4294967295u;
    look.smoothing = sample::Smoothing::Fxaa;
    look.inner.label = "a\"b\\c\n\x01\xC3\xA9/";
    EXPECT_EQ(write(look),
              "{\n"
              "  \"music\": 0.8,\n"
              "  \"fov\": 80.0,\n"
              "  \"sensitivity\": 0.5,\n"
              "  \"tiny\": 1e-7,\n"
              "  \"fps_limit\": 4294967295,\n"
              "  \"smoothing\": \"Fxaa\",\n"
              "  \"inner\": {\n"
              "    \"id\": 7,\n"
              "    \"label\": \"a\\\"b\\\\c\\n\\u0001\xC3\xA9/\"\n"
              "  },\n"
              "  \"list\": [],\n"
              "  \"extra\": {}\n"
              "}");
}

TEST(Writer, CodedEnumsWriteTheirCodeAndTheOtherVariantAsNull) {
    const std::vector<sample::LampKind> lamps{sample::LampKind::Point, sample::LampKind::Spot, sample::LampKind::Other};
    EXPECT_EQ(write(lamps), "[\n  2,\n  0,\n  null\n]");
    EXPECT_EQ(write(sample::Blend::Multiply), "\"mul\"");
}

TEST(Writer, IntegerFlagsWriteOneOrZero) {
    EXPECT_EQ(write(sample::Gun{true, 5}), "{\n  \"melee\": 1,\n  \"clip\": 5\n}");
    EXPECT_EQ(write(sample::Gun{}), "{\n  \"melee\": 0,\n  \"clip\": 0\n}");
}

TEST(Writer, NestedArraysIndentByTwo) {
    // An empty array stays on one line as [], even between arrays that are broken over several.
    const std::vector<std::vector<int>> grid{{1, 2}, {}, {3}};
    EXPECT_EQ(write(grid), "[\n  [\n    1,\n    2\n  ],\n  [],\n  [\n    3\n  ]\n]");
}

TEST(Writer, EscapesEveryControlCharacter) {
    EXPECT_EQ(write(std::string("\b\f\r\t\x1f\x7f")), "\"\\b\\f\\r\\t\\u001f\x7f\"");
}

TEST(Writer, ReplacesInvalidUtf8SoTheOutputReadsBack) {
    // The literal is split so that b is not read as another hex digit of \xFF. That byte cannot
    // occur in UTF-8 and comes out as U+FFFD, the bytes EF BF BD.
    const std::string text = write(std::string("a\xFF" "b"));
    EXPECT_EQ(text, "\"a\xEF\xBF\xBD" "b\"");
    EXPECT_TRUE(parse(text).ok());
}

TEST(Writer, NotFiniteNumbersAreNull) {
    // JSON has no spelling for NaN or infinity, so both become null. The whole number -1 keeps its
    // .0 because it is a float.
    const std::vector<float> numbers{std::nanf(""), std::numeric_limits<float>::infinity(), -1.0f};
    EXPECT_EQ(write(numbers), "[\n  null,\n  null,\n  -1.0\n]");
}

TEST(Writer, IntegersAreExact) {
    // Both limits lie beyond what a double holds exactly, so a detour through floating point would
    // change the digits.
    EXPECT_EQ(write(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808");
    EXPECT_EQ(write(std::numeric_limits<std::uint64_t>::max()), "18446744073709551615");
    // The 8-bit types are character types in C++; they must still come out as digits.
    EXPECT_EQ(write(std::int8_t{-128}), "-128");
    EXPECT_EQ(write(std::uint8_t{255}), "255");
}

struct FloatText {
    float number;
    std::string text;
};

class FloatFormat : public testing::TestWithParam<FloatText> {};

TEST_P(FloatFormat, IsTheShortestRoundTripText) { EXPECT_EQ(format_number(GetParam().number), GetParam().text); }

// Written out up to 1e12 and down to 1e-6, with an exponent at 1e13 and 1e-7. 123456789 is stored
// as the float 123456792; eight digits are enough to find it again, so the text is 123456790.0.
INSTANTIATE_TEST_SUITE_P(
    Layouts, FloatFormat,
    testing::Values(FloatText{0.8f, "0.8"}, FloatText{80.0f, "80.0"}, FloatText{0.5f, "0.5"},
                    FloatText{123456789.0f, "123456790.0"}, FloatText{1e12f, "1000000000000.0"},
                    FloatText{1e13f, "1e13"}, FloatText{1.5e20f, "1.5e20"}, FloatText{0.0001f, "0.0001"},
                    FloatText{1e-6f, "0.000001"}, FloatText{1.25e-6f, "0.00000125"}, FloatText{1e-7f, "1e-7"},
                    FloatText{0.0f, "0.0"}, FloatText{-0.0f, "-0.0"}, FloatText{-2.5f, "-2.5"},
                    FloatText{0.1f, "0.1"}, FloatText{1.0f / 3.0f, "0.33333334"},
                    FloatText{std::numeric_limits<float>::max(), "3.4028235e38"},
                    FloatText{std::numeric_limits<float>::denorm_min(), "1e-45"}));

struct DoubleText {
    double number;
    std::string text;
};

class DoubleFormat : public testing::TestWithParam<DoubleText> {};

TEST_P(DoubleFormat, IsTheShortestRoundTripText) { EXPECT_EQ(format_number(GetParam().number), GetParam().text); }

// The switch to an exponent lies elsewhere than for float: 1e15 is written out and 1e16 is not,
// 1e-5 is written out and 1e-6 is not.
INSTANTIATE_TEST_SUITE_P(
    Layouts, DoubleFormat,
    testing::Values(DoubleText{0.1, "0.1"}, DoubleText{0.3, "0.3"}, DoubleText{1.0 / 3.0, "0.3333333333333333"},
                    DoubleText{1e15, "1000000000000000.0"}, DoubleText{1e16, "1e16"},
                    DoubleText{1.5e300, "1.5e300"}, DoubleText{1e-5, "0.00001"}, DoubleText{1e-6, "1e-6"},
                    DoubleText{0.8, "0.8"}, DoubleText{5e-324, "5e-324"}));

TEST(RoundTrip, RecordReadsBackEqual) {
    sample::Look look;
    look.music = 1.0f / 3.0f;
    look.fov = 3.4028235e38f;
    look.sensitivity = 1e-30f;
    look.tiny = -0.1f;
    look.fps_limit = 144;
    look.smoothing = sample::Smoothing::Off;
    look.inner = {-5, "\xF0\x9F\x98\x80 \"quoted\"\t"};
    // 2147483648 does not fit an int, so the smallest value is built by a subtraction that stays
    // within int.
    look.list = {1, -2147483647 - 1, 2147483647};
    look.extra = {{"pi", 3.141592653589793}, {"tiny", 4.9e-324}, {"", -0.0}};
    const auto back = read_text<sample::Look>(write(look));
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(*back, look);
}

TEST(RoundTrip, DomKeepsDuplicatesAndOrder) {
    // The key b appears twice and before a, so a sorted or unique-key container would lose
    // something. The 1 must also come back without .0, unlike a float.
    const std::string text = "{\n  \"b\": [\n    1,\n    -2.5,\n    true,\n    null\n  ],\n  \"a\": {},\n  \"b\": \"x\"\n}";
    const auto dom = parse(text);
    ASSERT_TRUE(dom.ok()) << dom.error();
    EXPECT_EQ(write(*dom), text);
}

}  // namespace
}  // namespace quill::json
