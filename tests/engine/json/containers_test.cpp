/*
 * Checks how JSON text becomes maps, sequences, optionals and scalars through `read_text`, and in
 * two places how `write` turns them back. Each test reads a short literal and compares either the
 * value or the full error text, including its line and column. The tests share no state, but the
 * messages are compared exactly, so rewording an error or moving its position breaks them.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/json/json.hpp"

namespace quill::json {
namespace {

// A repeated key is no error for a map, unlike a repeated field of a record; the last value, 3,
// wins.
TEST(TextMap, LaterKeyReplacesTheEarlierValue) {
    const auto map = read_text<std::map<std::string, int>>(R"({"a": 1, "b": 2, "a": 3})");
    ASSERT_TRUE(map.ok()) << map.error();
    EXPECT_EQ(*map, (std::map<std::string, int>{{"a", 3}, {"b", 2}}));
}

TEST(TextMap, AcceptsOnlyAnObject) {
    const auto map = read_text<std::map<std::string, int>>("[1]");
    ASSERT_FALSE(map.ok());
    EXPECT_EQ(map.error(), "invalid type: sequence, expected a map at line 1 column 1");
}

// "c" would fail as well, but reading stops at "b", and column 15 is the opening quote of its
// value.
TEST(TextMap, FailsOnTheFirstBadValue) {
    const auto map = read_text<std::map<std::string, int>>(R"({"a": 1, "b": "x", "c": 2.5})");
    ASSERT_FALSE(map.ok());
    EXPECT_EQ(map.error(), "invalid type: string \"x\", expected i32 at line 1 column 15");
}

// An accepted key must be spelled the way `std::to_string` prints the number, because the test
// compares against that; a key such as "007" could not be listed with `reads` set.
struct KeyCase {
    std::string key;
    bool reads;
};

class SignedKey : public testing::TestWithParam<KeyCase> {};

// JSON keys are strings, so integer keys are parsed from text under rules of their own.
TEST_P(SignedKey, IsAnOptionalMinusAndDecimalDigitsWithinTheWidth) {
    const auto map = read_text<std::map<std::int32_t, std::string>>("{\"" + GetParam().key + "\": \"v\"}");
    if (!GetParam().reads) {
        ASSERT_FALSE(map.ok()) << GetParam().key;
        // The error points at the value, not the key: in {"+3": "v"} the value starts at column 8,
        // which is the key's 2 characters plus 6.
        EXPECT_EQ(map.error(), "invalid value: string \"" + GetParam().key + "\", expected i32 at line 1 column " +
                                   std::to_string(GetParam().key.size() + 6));
        return;
    }
    ASSERT_TRUE(map.ok()) << map.error();
    ASSERT_EQ(map->size(), 1u);
    EXPECT_EQ(std::to_string(map->begin()->first), GetParam().key);
}

// Covers both ends of the 32-bit range and one step beyond each; the last key is too big even for
// 64 bits, so overflow must be noticed while the digits are gathered.
INSTANTIATE_TEST_SUITE_P(Keys, SignedKey,
                         testing::Values(KeyCase{"-3", true}, KeyCase{"0", true}, KeyCase{"2147483647", true},
                                         KeyCase{"-2147483648", true}, KeyCase{"+3", false}, KeyCase{" 3", false},
                                         KeyCase{"3 ", false}, KeyCase{"3.0", false}, KeyCase{"1e2", false},
                                         KeyCase{"", false}, KeyCase{"-", false}, KeyCase{"x", false},
                                         KeyCase{"2147483648", false}, KeyCase{"-2147483649", false},
                                         KeyCase{"99999999999999999999", false}));

TEST(NumericMap, UnsignedKeysRefuseANegativeNumber) {
    using Map = std::map<std::uint8_t, int>;
    EXPECT_TRUE(read_text<Map>(R"({"255": 1})").ok());
    EXPECT_FALSE(read_text<Map>(R"({"256": 1})").ok());
    EXPECT_FALSE(read_text<Map>(R"({"-1": 1})").ok());
}

// Duplicates are resolved as for text keys. The output follows the map's numeric order and quotes
// the numbers, since JSON allows only strings as keys.
TEST(NumericMap, LaterKeyReplacesTheEarlierValueAndWritesKeysQuoted) {
    const auto map = read_text<std::map<std::int32_t, int>>(R"({"7": 1, "-3": 2, "7": 3})");
    ASSERT_TRUE(map.ok()) << map.error();
    EXPECT_EQ(*map, (std::map<std::int32_t, int>{{-3, 2}, {7, 3}}));
    EXPECT_EQ(write(*map), "{\n  \"-3\": 2,\n  \"7\": 3\n}");
}

TEST(Sequence, VectorReadsEveryElement) {
    const auto list = read_text<std::vector<std::uint16_t>>("[1, 65535, 0]");
    ASSERT_TRUE(list.ok()) << list.error();
    EXPECT_EQ(*list, (std::vector<std::uint16_t>{1, 65535, 0}));
    const auto refused = read_text<std::vector<std::uint16_t>>("[1, 65536]");
    ASSERT_FALSE(refused.ok());
    // A whole number outside the range is an "invalid value", while a wrong kind of literal is an
    // "invalid type". The position is that of the element, not of the list.
    EXPECT_EQ(refused.error(), "invalid value: integer `65536`, expected u16 at line 1 column 5");
}

// Both too few and too many elements are refused. A length error points at the opening bracket, as
// no single element is to blame.
TEST(Sequence, FixedArrayNeedsTheExactLength) {
    using Triple = std::array<int, 3>;
    EXPECT_TRUE(read_text<Triple>("[1, 2, 3]").ok());
    const auto short_form = read_text<Triple>("[1, 2]");
    ASSERT_FALSE(short_form.ok());
    EXPECT_EQ(short_form.error(), "invalid length 2, expected an array of length 3 at line 1 column 1");
    EXPECT_FALSE(read_text<Triple>("[1, 2, 3, 4]").ok());
    const auto object = read_text<Triple>("{}");
    ASSERT_FALSE(object.ok());
    EXPECT_EQ(object.error(), "invalid type: map, expected an array of length 3 at line 1 column 1");
}

TEST(Sequence, GlmVectorsAndQuaternionsAreArraysOfNumbers) {
    const auto position = read_text<glm::vec3>("[1, 2.5, -3]");
    ASSERT_TRUE(position.ok()) << position.error();
    EXPECT_EQ(*position, glm::vec3(1.0f, 2.5f, -3.0f));
    EXPECT_FALSE(read_text<glm::vec2>("[1, 2, 3]").ok());

    // The array order is x, y, z, w, whereas glm's four-number constructor takes w first; checking
    // x and w by name catches a mix-up.
    const auto rotation = read_text<glm::quat>("[0.5, 0, 0, 1]");
    ASSERT_TRUE(rotation.ok()) << rotation.error();
    EXPECT_EQ(rotation->x, 0.5f);
    EXPECT_EQ(rotation->w, 1.0f);
    // Whole floats are written with ".0", so they read back as floats and not as integers.
    EXPECT_EQ(write(*rotation), "[\n  0.5,\n  0.0,\n  0.0,\n  1.0\n]");
}

// Reading null succeeds with an empty optional, which is different from a failed read; hence the
// check of `ok()` before the comparison. Any other text follows the inner type's rules, so 4.5 is
// refused as an int.
TEST(Optional, NullIsNulloptAndOtherwiseTheInnerRules) {
    const auto absent = read_text<std::optional<int>>("null");
    ASSERT_TRUE(absent.ok());
    EXPECT_EQ(*absent, std::nullopt);
    const auto present = read_text<std::optional<int>>("4");
    ASSERT_TRUE(present.ok());
    EXPECT_EQ(*present, 4);
    EXPECT_FALSE(read_text<std::optional<int>>("4.5").ok());
}

TEST(Scalar, BoolTakesOnlyTrueOrFalse) {
    EXPECT_TRUE(*read_text<bool>("true"));
    const auto number = read_text<bool>("1");
    ASSERT_FALSE(number.ok());
    EXPECT_EQ(number.error(), "invalid type: integer `1`, expected a boolean at line 1 column 1");
}

// The minimum's magnitude is one more than the maximum, so -128 fits where 128 does not. "-0"
// reads as unsigned 0 although the parser flags it negative, so the sign alone must not cause a
// refusal.
TEST(Scalar, SignedExtremesReadExactly) {
    EXPECT_EQ(*read_text<std::int64_t>("-9223372036854775808"), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(*read_text<std::int8_t>("-128"), -128);
    EXPECT_FALSE(read_text<std::int8_t>("128").ok());
    EXPECT_FALSE(read_text<std::int64_t>("9223372036854775808").ok());
    EXPECT_EQ(*read_text<std::uint32_t>("-0"), 0u);
}

}  // namespace
}  // namespace quill::json
