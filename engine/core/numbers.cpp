/*
 * Turns text into numbers in two stages: a check of the text's shape, then std::from_chars for the
 * value. The check comes first because from_chars alone stops quietly at trailing characters and
 * has its own rules for signs. Integers that overflow are refused, while floats out of range
 * become infinity or zero, which is decided from the decimal digits and exponent. Nothing is
 * shared between calls.
 */
#include "engine/core/numbers.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

#include "engine/core/text.hpp"

namespace quill::core {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Refusing empty text here is what rejects "" and a lone sign in the integer parsers, and an
// exponent without digits such as "1e+".
bool all_digits(std::string_view text) { return !text.empty() && std::all_of(text.begin(), text.end(), is_digit); }

// For an unsigned type "-" does not count as a sign, so "-1" fails the digit check instead of
// wrapping. Just one sign is skipped, so "+-5" fails too.
template <class Int>
std::optional<Int> parse_integer(std::string_view text) {
    const bool has_sign = text.starts_with('+') || (std::is_signed_v<Int> && text.starts_with('-'));
    if (!all_digits(has_sign ? text.substr(1) : text)) return std::nullopt;
    // from_chars takes a "-" but no "+".
    if (text.starts_with('+')) text.remove_prefix(1);
    Int value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Overflow ends here: "4294967296" as 32-bit unsigned sets the error.
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// The views point into the text being parsed and must not outlive it. "12.5e3" splits into "12",
// "5" and 3.
struct DecimalParts {
    std::string_view integer;
    std::string_view fraction;
    long exponent = 0;
};

// Splits "[digits][.digits][(e|E)[sign]digits]" (unsigned); std::nullopt when the text is not that
// or has no mantissa digit.
std::optional<DecimalParts> split_decimal(std::string_view text) {
    DecimalParts parts;
    const auto integer_end = std::find_if_not(text.begin(), text.end(), is_digit);
    parts.integer = text.substr(0, static_cast<std::size_t>(integer_end - text.begin()));
    text.remove_prefix(parts.integer.size());
    if (text.starts_with('.')) {
        text.remove_prefix(1);
        const auto fraction_end = std::find_if_not(text.begin(), text.end(), is_digit);
        parts.fraction = text.substr(0, static_cast<std::size_t>(fraction_end - text.begin()));
        text.remove_prefix(parts.fraction.size());
    }
    // Either side of the point may be missing, but not both: "5." and ".5" pass, "." and "e5" do
    // not.
    if (parts.integer.empty() && parts.fraction.empty()) return std::nullopt;
    if (text.empty()) return parts;
    if (text[0] != 'e' && text[0] != 'E') return std::nullopt;
    text.remove_prefix(1);
    const bool negative = text.starts_with('-');
    if (text.starts_with('-') || text.starts_with('+')) text.remove_prefix(1);
    if (!all_digits(text)) return std::nullopt;
    // Clamped: any exponent this large is already far out of every float range.
    for (char c : text) parts.exponent = std::min(parts.exponent * 10 + (c - '0'), 100000L);
    if (negative) parts.exponent = -parts.exponent;
    return parts;
}

// The power of ten just above the value's leading digit: tells an overflow from an underflow.
long decimal_order(const DecimalParts& parts) {
    // Leading zeros do not count: "0012.5e3" has two digits left, plus 3 gives 5, and 12500 is
    // just below 10^5.
    const auto integer_start = parts.integer.find_first_not_of('0');
    if (integer_start != std::string_view::npos)
        return static_cast<long>(parts.integer.size() - integer_start) + parts.exponent;
    const auto fraction_start = parts.fraction.find_first_not_of('0');
    if (fraction_start == std::string_view::npos) return 0;
    // Each zero after the point lowers the order: "0.005e2" gives 2 - 2 = 0, and 0.5 is just below
    // 10^0.
    return parts.exponent - static_cast<long>(fraction_start);
}

template <class Float>
std::optional<Float> parse_float(std::string_view text) {
    const bool negative = text.starts_with('-');
    // The sign is taken off here and multiplied back in at the end, which also keeps "-0" as
    // negative zero.
    const std::string_view unsigned_text = negative || text.starts_with('+') ? text.substr(1) : text;
    const Float sign = negative ? Float(-1) : Float(1);

    if (equals_ignore_ascii_case(unsigned_text, "inf") || equals_ignore_ascii_case(unsigned_text, "infinity"))
        return sign * std::numeric_limits<Float>::infinity();
    // copysign sets the sign bit directly, since multiplying a NaN by -1 need not change its sign.
    if (equals_ignore_ascii_case(unsigned_text, "nan")) return std::copysign(std::numeric_limits<Float>::quiet_NaN(), sign);

    const auto parts = split_decimal(unsigned_text);
    // Must run before from_chars, which would accept a second "-" as in "--5".
    if (!parts) return std::nullopt;
    Float value{};
    const char* end = unsigned_text.data() + unsigned_text.size();
    const auto result = std::from_chars(unsigned_text.data(), end, value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range)
        // Correct rounding takes a too large value to infinity and a too small one to zero.
        return sign * (decimal_order(*parts) > 0 ? std::numeric_limits<Float>::infinity() : Float(0));
    if (result.ec != std::errc{} || result.ptr != end) return std::nullopt;
    return sign * value;
}

}  // namespace

std::optional<std::uint32_t> parse_u32(std::string_view text) { return parse_integer<std::uint32_t>(text); }
std::optional<std::uint64_t> parse_u64(std::string_view text) { return parse_integer<std::uint64_t>(text); }
std::optional<std::int32_t> parse_i32(std::string_view text) { return parse_integer<std::int32_t>(text); }
std::optional<std::int64_t> parse_i64(std::string_view text) { return parse_integer<std::int64_t>(text); }
std::optional<float> parse_f32(std::string_view text) { return parse_float<float>(text); }
std::optional<double> parse_f64(std::string_view text) { return parse_float<double>(text); }

}  // namespace quill::core
