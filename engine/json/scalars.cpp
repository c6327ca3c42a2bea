// Readers of the scalar kinds, numeric map keys and enum variants.
#include <cmath>
#include <string>

#include "engine/json/json.hpp"

namespace quill::json {
namespace {

// 2^63, the magnitude of the lowest std::int64_t. It is one more than the highest positive value,
// so it has to be held unsigned.
constexpr std::uint64_t most_negative_magnitude = std::uint64_t{1} << 63;

// Subtracts in unsigned arithmetic, where wrapping is defined: 5 becomes 2^64 - 5, which converts
// to -5, and 2^63 gives the minimum without signed overflow. Callers must first rule out larger
// magnitudes.
std::int64_t negate(std::uint64_t magnitude) { return static_cast<std::int64_t>(0 - magnitude); }

// Keys of a numeric map: an optional "-", then one or more decimal digits, nothing else.
struct KeyNumber {
    bool negative = false;
    std::uint64_t magnitude = 0;
};

// Leading zeros are allowed, unlike in JSON numbers: "007" gives 7. "", "-" and "+1" give nothing,
// as does a magnitude past 2^64 - 1. "-0" comes back negative with magnitude 0, and the callers
// accept it as zero.
std::optional<KeyNumber> key_number(std::string_view key) {
    KeyNumber number;
    if (!key.empty() && key.front() == '-') {
        number.negative = true;
        key.remove_prefix(1);
    }
    if (key.empty()) return std::nullopt;
    for (const char c : key) {
        if (c < '0' || c > '9') return std::nullopt;
        if (__builtin_mul_overflow(number.magnitude, 10u, &number.magnitude)) return std::nullopt;
        if (__builtin_add_overflow(number.magnitude, static_cast<unsigned>(c - '0'), &number.magnitude))
            return std::nullopt;
    }
    return number;
}

// Wraps the key in a temporary string Value so that invalid_value() can report it like any other
// text, at the position of `where`.
core::Error invalid_key(const Value& where, std::string_view key, std::string_view name) {
    Value text;
    text.kind = Kind::String;
    text.text = std::string(key);
    text.line = where.line;
    text.column = where.column;
    return invalid_value(text, name);
}

std::string one_of(std::span<const std::string_view> names) {
    if (names.empty()) return "there are no variants";
    // One name reads "expected `a`", two read "expected `a` or `b`", and three read "expected one
    // of `a`, `b`, `c`".
    std::string out = names.size() <= 2 ? "expected " : "expected one of ";
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) out += names.size() == 2 ? " or " : ", ";
        out += "`" + std::string(names[i]) + "`";
    }
    return out;
}

// Returns the index into names, so their order must match what the caller maps indexes to. The
// comparison is exact, including case, and the first match wins.
core::Result<std::size_t> variant_named(const Value& where, std::string_view text,
                                        std::span<const std::string_view> names) {
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == text) return i;
    return error_at(where, "unknown variant `" + std::string(text) + "`, " + one_of(names));
}

}  // namespace

namespace detail {

core::Result<std::uint64_t> read_unsigned(const Value& value, std::uint64_t max, std::string_view name) {
    // Numbers written with a fraction or exponent, and integers too large for the parser to keep
    // exactly, are type errors here; an exact integer outside the range is a value error.
    if (value.kind != Kind::Number || !value.is_integer) return invalid_type(value, name);
    // "-0" passes as 0.
    if (value.negative && value.magnitude != 0) return invalid_value(value, name);
    if (value.magnitude > max) return invalid_value(value, name);
    return value.magnitude;
}

core::Result<std::int64_t> read_signed(const Value& value, std::int64_t min, std::int64_t max, std::string_view name) {
    if (value.kind != Kind::Number || !value.is_integer) return invalid_type(value, name);
    if (value.negative) {
        // The magnitude test must come first. 2^63 + 1 would negate to the positive 2^63 - 1 and
        // slip past the minimum.
        if (value.magnitude > most_negative_magnitude || negate(value.magnitude) < min)
            return invalid_value(value, name);
        return negate(value.magnitude);
    }
    // Needs max >= 0, since a negative one would turn into a huge unsigned bound.
    if (value.magnitude > static_cast<std::uint64_t>(max)) return invalid_value(value, name);
    return static_cast<std::int64_t>(value.magnitude);
}

core::Result<double> read_number(const Value& value, std::string_view name) {
    if (value.kind != Kind::Number) return invalid_type(value, name);
    // Integers qualify too, because the parser fills in the double for both forms; past 2^53 it
    // may be rounded.
    return value.number;
}

core::Result<std::uint64_t> unsigned_key(const Value& where, std::string_view key, std::uint64_t max,
                                         std::string_view name) {
    const auto number = key_number(key);
    // The empty optional is tested first, so the later reads of number are valid. The key as
    // written goes into the error.
    if (!number || (number->negative && number->magnitude != 0) || number->magnitude > max)
        return invalid_key(where, key, name);
    return number->magnitude;
}

core::Result<std::int64_t> signed_key(const Value& where, std::string_view key, std::int64_t min, std::int64_t max,
                                      std::string_view name) {
    const auto number = key_number(key);
    if (!number) return invalid_key(where, key, name);
    if (number->negative) {
        // Same order as in read_signed(): bound the magnitude, then negate and compare.
        if (number->magnitude > most_negative_magnitude || negate(number->magnitude) < min)
            return invalid_key(where, key, name);
        return negate(number->magnitude);
    }
    if (number->magnitude > static_cast<std::uint64_t>(max)) return invalid_key(where, key, name);
    return static_cast<std::int64_t>(number->magnitude);
}

// Accepts "Name" or {"Name": null}. The object form must have exactly one member, and its content
// is checked before its name, so a non-null content is reported even when the name is unknown.
core::Result<std::size_t> read_variant(const Value& value, std::span<const std::string_view> names) {
    if (value.kind == Kind::String) return variant_named(value, value.text, names);
    if (value.kind != Kind::Object) return error_at(value, "invalid type: " + describe(value) + ", " + one_of(names));
    if (value.members.size() != 1) return invalid_length(value, value.members.size(), "a map with a single key");
    const Member& only = value.members.front();
    if (only.value.kind != Kind::Null) return invalid_type(only.value, "unit variant");
    return variant_named(value, only.key, names);
}

}  // namespace detail

core::Result<bool> Codec<bool>::read(const Value& value) {
    // No conversions: 0, 1 and "true" are refused.
    if (value.kind != Kind::Bool) return invalid_type(value, "a boolean");
    return value.boolean;
}

core::Result<float> Codec<float>::read(const Value& value) {
    if (value.kind != Kind::Number) return invalid_type(value, "f32");
    // Straight from the exact integer, so large integers round once.
    if (value.is_integer) {
        // Cannot overflow, as a magnitude is below 2^64 and a float reaches about 3.4e38.
        const auto magnitude = static_cast<float>(value.magnitude);
        return value.negative ? -magnitude : magnitude;
    }
    // From here on a double rounds to infinity, which no float field can use or write back.
    constexpr double overflows = 0x1.ffffffp127;
    // The bound lies halfway between the largest float and 2^128. A tie rounds to even, which here
    // is infinity, hence >= and not >. Values just below it still round down to the largest float.
    if (std::fabs(value.number) >= overflows) return invalid_value(value, "f32");
    return static_cast<float>(value.number);
}

core::Result<double> Codec<double>::read(const Value& value) { return detail::read_number(value, "f64"); }

core::Result<std::string> Codec<std::string>::read(const Value& value) {
    // A null is refused as well and does not become an empty string.
    if (value.kind != Kind::String) return invalid_type(value, "a string");
    return value.text;
}

}  // namespace quill::json
