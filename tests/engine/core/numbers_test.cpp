/*
 * Runs tables of texts through the integer and float parsers, then checks saturating casts and
 * arithmetic at the edges of their types. A parser takes the whole text or yields nothing, so
 * spaces and trailing characters are refused. Out of range, integers are refused too, while floats
 * become infinity or zero. The saturating functions have no failure result: they clamp to the
 * nearest limit, and the static_asserts also require them to work at compile time.
 */
#include "engine/core/numbers.hpp"

#include <cmath>
#include <optional>

#include <gtest/gtest.h>

namespace quill::core {
namespace {

constexpr auto none = std::nullopt;

// One row of a table; an expected value of nullopt means that the text must be refused.
template <class T>
struct ParseCase {
    std::string_view text;
    std::optional<T> expected;
};

// Leading zeros and one plus sign are accepted, but a minus is refused even for zero. 4294967296
// is one past the largest value and must be refused, not wrapped to 0 or clamped.
const ParseCase<std::uint32_t> u32_cases[] = {
    {"+800", 800}, {"800", 800}, {"0", 0}, {"007", 7}, {"4294967295", 4294967295u},
    {"4294967296", none}, {"99999999999999999999", none}, {"-1", none}, {"-0", none},
    {" 8", none}, {"8 ", none}, {"", none}, {"+", none}, {"++1", none}, {"0x10", none},
    {"1_000", none}, {"1.0", none}, {"\u0663", none},  // an Arabic-Indic digit
};

const ParseCase<std::uint64_t> u64_cases[] = {
    {"18446744073709551615", 18446744073709551615u}, {"18446744073709551616", none}, {"+0", 0}, {"-5", none},
};

// The smallest value is written as a subtraction because the literal 2147483648 does not fit an
// int before the minus is applied. A parser that builds the positive number first meets the same
// limit.
const ParseCase<std::int32_t> i32_cases[] = {
    {"-1", -1}, {"+5", 5}, {"-2147483648", -2147483647 - 1}, {"2147483647", 2147483647}, {"2147483648", none},
    {"-2147483649", none}, {"-", none}, {"+-1", none}, {"-+1", none}, {"--1", none}, {" -1", none},
};

const ParseCase<std::int64_t> i64_cases[] = {
    {"-9223372036854775808", INT64_MIN}, {"9223372036854775807", INT64_MAX}, {"9223372036854775808", none},
};

// The parser and the table must agree on T, so a table cannot be run against a parser of another
// type. N is deduced from the array, so new rows need no count.
template <class T, std::size_t N>
void check_parser(std::optional<T> (*parse)(std::string_view), const ParseCase<T> (&cases)[N]) {
    for (const auto& c : cases) {
        // Names the text in the failure message, as the loop has one line for all rows.
        SCOPED_TRACE(std::string(c.text));
        EXPECT_EQ(parse(c.text), c.expected);
    }
}

TEST(ParseInteger, AcceptsOnlySignAndDigits) {
    check_parser(parse_u32, u32_cases);
    check_parser(parse_u64, u64_cases);
    check_parser(parse_i32, i32_cases);
    check_parser(parse_i64, i64_cases);
}

// A zero mantissa stays zero however large the exponent is. The words inf and infinity count in
// any letter case, but only whole. A valid nan has no row here because it never compares equal,
// not even to itself.
const ParseCase<double> f64_cases[] = {
    {"1.5", 1.5}, {"+1.5", 1.5}, {"-1.5", -1.5}, {"5.", 5.0}, {".5", 0.5}, {"0.1", 0.1}, {"1e3", 1000.0},
    {"1E-3", 0.001}, {"1e+3", 1000.0}, {"-2.5e-1", -0.25}, {"007.50", 7.5},
    {"1e400", HUGE_VAL}, {"-1e400", -HUGE_VAL}, {"1e-400", 0.0}, {"0.000e999999999999", 0.0},
    {"inf", HUGE_VAL}, {"-Infinity", -HUGE_VAL}, {"+INF", HUGE_VAL},
    {".", none}, {"", none}, {"+", none}, {"-.", none}, {"e3", none}, {"1e", none}, {"1e+", none}, {"1.5.", none},
    {" 1", none}, {"1 ", none}, {"1,5", none}, {"1.5f", none}, {"0x1p3", none}, {"+-1", none}, {"infinit", none},
    {"infinityy", none}, {"nan(1)", none}, {"1e3.5", none},
};

TEST(ParseFloat, DoubleGrammarAndRounding) { check_parser(parse_f64, f64_cases); }

TEST(ParseFloat, FloatIsRoundedOnceFromTheText) {
    EXPECT_EQ(parse_f32("0.1"), 0.1f);
    EXPECT_EQ(parse_f32("3.4028235e38"), 3.4028235e38f);
    EXPECT_EQ(parse_f32("3.4028236e38"), HUGE_VALF);  // past the rounding midpoint of the largest float
    EXPECT_EQ(parse_f32("1e39"), HUGE_VALF);
    // The smallest subnormal is about 1.4e-45. 1e-46 is less than half of it and rounds to zero,
    // while 1e-45 is more than half and rounds up to it.
    EXPECT_EQ(parse_f32("1e-46"), 0.0f);
    EXPECT_EQ(parse_f32("1e-45"), 1e-45f);  // the smallest subnormal
    // Just past the midpoint between 1 and the next float; rounding through double first gives 1.
    EXPECT_EQ(parse_f32("1.000000059604644775390625000000001"), 1.00000012f);
    // The midpoint is 1 + 2^-24 = 1.000000059604644775390625. This text ends just below it, so it
    // rounds down.
    EXPECT_EQ(parse_f32("1.0000000596046447753906249"), 1.0f);
    EXPECT_EQ(parse_f32("."), none);
}

TEST(ParseFloat, NanAndSignedZero) {
    for (auto text : {"nan", "NaN", "+nan", "-NAN"}) {
        SCOPED_TRACE(text);
        const auto value = parse_f32(text);
        ASSERT_TRUE(value.has_value());
        EXPECT_TRUE(std::isnan(*value));
    }
    const auto negative_zero = parse_f64("-0.0");
    ASSERT_TRUE(negative_zero.has_value());
    // Since -0.0 == 0.0, a comparison would miss a lost sign; only the sign bit shows it.
    EXPECT_TRUE(std::signbit(*negative_zero));
}

TEST(SaturatingCast, FloatToInteger) {
    const float nan = std::nanf("");
    EXPECT_EQ(saturating_cast<std::int32_t>(nan), 0);
    EXPECT_EQ(saturating_cast<std::uint32_t>(nan), 0u);
    EXPECT_EQ(saturating_cast<std::int32_t>(HUGE_VALF), INT32_MAX);
    EXPECT_EQ(saturating_cast<std::int32_t>(-HUGE_VALF), INT32_MIN);
    EXPECT_EQ(saturating_cast<std::int32_t>(1e20f), INT32_MAX);
    EXPECT_EQ(saturating_cast<std::int32_t>(-1e20f), INT32_MIN);
    EXPECT_EQ(saturating_cast<std::int32_t>(2147483647.0f), INT32_MAX);  // the float is 2^31
    EXPECT_EQ(saturating_cast<std::int32_t>(-2147483648.0f), INT32_MIN);
    EXPECT_EQ(saturating_cast<std::int32_t>(-0.5f), 0);
    EXPECT_EQ(saturating_cast<std::int32_t>(2.9f), 2);
    EXPECT_EQ(saturating_cast<std::int32_t>(-2.9f), -2);
    EXPECT_EQ(saturating_cast<std::uint32_t>(-0.5f), 0u);
    EXPECT_EQ(saturating_cast<std::uint32_t>(-7.0f), 0u);
    EXPECT_EQ(saturating_cast<std::uint32_t>(1e20), UINT32_MAX);
    EXPECT_EQ(saturating_cast<std::uint32_t>(4294967295.9), UINT32_MAX);
    EXPECT_EQ(saturating_cast<std::uint8_t>(300.0f), 255);
    EXPECT_EQ(saturating_cast<std::int64_t>(9.3e18), INT64_MAX);
    EXPECT_EQ(saturating_cast<std::int64_t>(-9.3e18), INT64_MIN);
    EXPECT_EQ(saturating_cast<std::uint64_t>(1.8446744073709552e19), UINT64_MAX);
    // Doubles just below 2^64 are 2048 apart, so this literal is 2^64 - 2048 and still fits. The
    // one in the line above is 2^64 itself, one past the largest value.
    EXPECT_EQ(saturating_cast<std::uint64_t>(1.8446744073709550e19), 18446744073709549568u);
    static_assert(saturating_cast<std::int16_t>(-1e9) == INT16_MIN);
}

TEST(SaturatingArithmetic, ClampsAtTheLimits) {
    EXPECT_EQ(saturating_add<std::int32_t>(INT32_MAX, 1), INT32_MAX);
    EXPECT_EQ(saturating_add<std::int32_t>(INT32_MIN, -1), INT32_MIN);
    EXPECT_EQ(saturating_add<std::int32_t>(-5, 3), -2);
    // Wrapping would give 59 here.
    EXPECT_EQ(saturating_add<std::uint32_t>(UINT32_MAX, 60), UINT32_MAX);
    EXPECT_EQ(saturating_add<std::uint32_t>(300, 60), 360u);
    EXPECT_EQ(saturating_sub<std::uint32_t>(0, 1), 0u);
    EXPECT_EQ(saturating_sub<std::int32_t>(INT32_MIN, 1), INT32_MIN);
    EXPECT_EQ(saturating_sub<std::int32_t>(INT32_MAX, -1), INT32_MAX);
    EXPECT_EQ(saturating_sub<std::int64_t>(10, 20), -10);
    // The exact result is 2^31, one more than INT32_MAX.
    EXPECT_EQ(saturating_mul<std::int32_t>(INT32_MIN, -1), INT32_MAX);
    // The sign of the exact product, -4294967294, picks the lower limit.
    EXPECT_EQ(saturating_mul<std::int32_t>(-2, INT32_MAX), INT32_MIN);
    EXPECT_EQ(saturating_mul<std::int32_t>(-3, -4), 12);
    // The product 256 would wrap to 0 in eight bits.
    EXPECT_EQ(saturating_mul<std::uint8_t>(16, 16), 255);
    EXPECT_EQ(saturating_mul<std::uint64_t>(UINT64_MAX, 2), UINT64_MAX);
    static_assert(saturating_add<std::uint8_t>(250, 10) == 255);
}

}  // namespace
}  // namespace quill::core
