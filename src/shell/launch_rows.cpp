/*
 * Converts the raw bytes of environment variables into typed option fields. read_options fetches
 * the bytes by name and visits the row's member pointer, which selects the read_value overload for
 * the field's type. The overloads for text, flags, numbers and levels first pass the bytes through
 * valid_text, so invalid UTF-8 acts like an unset variable; the path overload skips that check.
 * Defaults survive because a reader for a field with a default writes only after a successful
 * parse.
 */
#include "shell/launch_rows.hpp"

#include <cmath>
#include <limits>

#include "engine/core/env.hpp"
#include "engine/core/numbers.hpp"
#include "engine/core/text.hpp"
#include "shell/engine.hpp"

namespace launch {
namespace {

// The view points into the caller's string, so `bytes` must outlive the result.
std::optional<std::string_view> valid_text(const std::optional<std::string>& bytes) {
    if (!bytes || !core::is_valid_utf8(*bytes)) return std::nullopt;
    return std::string_view(*bytes);
}

// Turns infinities and NaN into "no number", so callers handle them like text that did not parse.
std::optional<float> finite(std::optional<float> number) {
    if (!number || !std::isfinite(*number)) return std::nullopt;
    return number;
}

// Splits at commas and gives all N numbers or nothing. With N = 3, "1, 2,3" gives {1, 2, 3}, while
// "1,2" and "1,2,3,4" both give nullopt.
template <std::size_t N>
std::optional<std::array<float, N>> number_list(std::string_view text) {
    std::array<float, N> numbers{};
    std::size_t count = 0;
    for (std::size_t start = 0;;) {
        const std::size_t comma = text.find(',', start);
        // At the last piece `comma` is npos; the length is then still huge and substr cuts it at
        // the end of the text.
        const auto number = finite(core::parse_f32(core::trim(text.substr(start, comma - start))));
        // The count is tested before the write, so a surplus number never lands past the end of
        // the array.
        if (!number || count == N) return std::nullopt;
        numbers[count++] = *number;
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    if (count != N) return std::nullopt;
    return numbers;
}

// `set` becomes true before the list is parsed, which lets a reader of the options tell a
// malformed list (set, no numbers) from an unset variable.
template <std::size_t N>
void read_numbers(const std::optional<std::string>& bytes, NumberList<N>& out) {
    const auto text = valid_text(bytes);
    if (!text) return;
    out.set = true;
    out.numbers = number_list<N>(*text);
}

}  // namespace

// Only presence counts, not content: "0" and "false" both give true.
void read_value(const std::optional<std::string>& bytes, bool& out) { out = valid_text(bytes).has_value(); }

void read_value(const std::optional<std::string>& bytes, std::optional<std::string>& out) {
    if (const auto text = valid_text(bytes)) out = std::string(*text);
}

void read_value(const std::optional<std::string>& bytes, std::string& out) {
    if (const auto text = valid_text(bytes)) out = std::string(*text);
}

// Taken without the UTF-8 check, since a folder name may hold any bytes.
void read_value(const std::optional<std::string>& bytes, std::optional<std::filesystem::path>& out) {
    if (bytes) out = std::filesystem::path(*bytes);
}

void read_value(const std::optional<std::string>& bytes, std::uint32_t& out) {
    if (const auto text = valid_text(bytes))
        if (const auto number = core::parse_u32(*text)) out = *number;
}

// "+12" gives 12, and "4294967296", one more than 32 bits hold, gives 4294967295. "-1", "1.5" and
// a lone "+" leave the field alone.
void read_value(const std::optional<std::string>& bytes, Count& out) {
    const auto text = valid_text(bytes);
    if (!text) return;
    const std::string_view digits = text->starts_with('+') ? text->substr(1) : *text;
    // With everything but digits ruled out here, a failed parse below can be taken as a number
    // that is too large.
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) return;
    out.value = core::parse_u32(digits).value_or(std::numeric_limits<std::uint32_t>::max());
}

void read_value(const std::optional<std::string>& bytes, float& out) {
    if (const auto text = valid_text(bytes))
        if (const auto number = finite(core::parse_f32(*text))) out = *number;
}

void read_value(const std::optional<std::string>& bytes, std::optional<float>& out) {
    if (const auto text = valid_text(bytes)) out = finite(core::parse_f32(*text));
}

void read_value(const std::optional<std::string>& bytes, NumberList<3>& out) { read_numbers(bytes, out); }

void read_value(const std::optional<std::string>& bytes, NumberList<6>& out) { read_numbers(bytes, out); }

// Matches whole words in lower case only: "warn" and "warning" give the same level, while "WARN"
// leaves the default.
void read_value(const std::optional<std::string>& bytes, spdlog::level::level_enum& out) {
    struct Word {
        std::string_view text;
        spdlog::level::level_enum level;
    };
    constexpr Word words[] = {{"trace", spdlog::level::trace}, {"debug", spdlog::level::debug},
                              {"info", spdlog::level::info},   {"warn", spdlog::level::warn},
                              {"warning", spdlog::level::warn}, {"error", spdlog::level::err},
                              {"err", spdlog::level::err},     {"critical", spdlog::level::critical},
                              {"off", spdlog::level::off}};
    const auto text = valid_text(bytes);
    if (!text) return;
    for (const Word& word : words)
        if (word.text == *text) out = word.level;
}

std::optional<std::string> environment_bytes(std::string_view name) { return core::env().bytes(name); }

}  // namespace launch
