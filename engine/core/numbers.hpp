#pragma once
// Strict number parsers for the game's text formats and overflow-safe arithmetic.
// Parsers accept the whole text or nothing: no spaces, no trailing characters.
#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>
#include <type_traits>

namespace quill::core {

// An optional "+", then one or more ASCII digits; overflow gives std::nullopt.
std::optional<std::uint32_t> parse_u32(std::string_view text);
std::optional<std::uint64_t> parse_u64(std::string_view text);
// An optional "+" or "-", then one or more ASCII digits.
std::optional<std::int32_t> parse_i32(std::string_view text);
std::optional<std::int64_t> parse_i64(std::string_view text);
// Optional sign, digits with an optional fraction ("5." and ".5", not "."), optional exponent;
// or "inf", "infinity", "nan" in any case with an optional sign. Correctly rounded.
std::optional<float> parse_f32(std::string_view text);
std::optional<double> parse_f64(std::string_view text);

// Float to integer: NaN gives 0, out of range gives the nearest limit, else truncation toward zero.
template <std::integral Int, std::floating_point Float>
constexpr Int saturating_cast(Float value) {
    if (value != value) return 0;
    // Both limits as floats: min is a power of two (or 0) so exact; max+1 is a power of two too.
    constexpr Float lowest = static_cast<Float>(std::numeric_limits<Int>::min());
    constexpr Float past_max = static_cast<Float>(std::numeric_limits<Int>::max() / 2 + 1) * Float(2);
    if (value <= lowest) return std::numeric_limits<Int>::min();
    if (value >= past_max) return std::numeric_limits<Int>::max();
    return static_cast<Int>(value);
}

template <std::integral Int>
constexpr Int saturating_add(Int a, Int b) {
    Int sum{};
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    if constexpr (std::is_signed_v<Int>) return b < 0 ? std::numeric_limits<Int>::min() : std::numeric_limits<Int>::max();
    return std::numeric_limits<Int>::max();
}

template <std::integral Int>
constexpr Int saturating_sub(Int a, Int b) {
    Int difference{};
    if (!__builtin_sub_overflow(a, b, &difference)) return difference;
    if constexpr (std::is_signed_v<Int>) return b < 0 ? std::numeric_limits<Int>::max() : std::numeric_limits<Int>::min();
    return std::numeric_limits<Int>::min();
}

template <std::integral Int>
constexpr Int saturating_mul(Int a, Int b) {
    Int product{};
    if (!__builtin_mul_overflow(a, b, &product)) return product;
    if constexpr (std::is_signed_v<Int>)
        return (a < 0) != (b < 0) ? std::numeric_limits<Int>::min() : std::numeric_limits<Int>::max();
    return std::numeric_limits<Int>::max();
}

}  // namespace quill::core
