/*
 * Validates, repairs, compares and trims UTF-8 text. The decoding loops advance by the size that
 * utf8::decode reports, which is at least one byte even for invalid input, so they end on any
 * bytes. Trimming yields views into the caller's text, which must outlive them.
 */
#include "engine/core/text.hpp"

#include <algorithm>
#include <array>

#include "engine/core/utf8.hpp"

namespace quill::core {
namespace {

// The characters with the Unicode White_Space property.
constexpr std::array<char32_t, 25> white_space = {
    0x0009, 0x000A, 0x000B, 0x000C, 0x000D, 0x0020, 0x0085, 0x00A0, 0x1680,
    0x2000, 0x2001, 0x2002, 0x2003, 0x2004, 0x2005, 0x2006, 0x2007, 0x2008,
    0x2009, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000,
};

bool is_white_space(char32_t code) {
    return std::find(white_space.begin(), white_space.end(), code) != white_space.end();
}

// Bytes outside A to Z, including those of multi-byte characters, pass through unchanged.
char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Start of the character that ends at text[end - 1]: step back over continuation bytes.
std::size_t last_char_start(std::string_view text, std::size_t end) {
    std::size_t start = end - 1;
    while (start > 0 && end - start < 4 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    return start;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
    for (std::size_t at = 0; at < bytes.size();) {
        const auto step = utf8::decode(bytes, at);
        if (!step.valid) return false;
        at += step.size;
    }
    return true;
}

std::string decode_utf8_lossy(std::string_view bytes) {
    std::string out;
    // A starting size, not a bound: the single bad byte FF becomes the three bytes EF BF BD.
    out.reserve(bytes.size());
    for (std::size_t at = 0; at < bytes.size();) {
        const auto step = utf8::decode(bytes, at);
        if (step.valid)
            out.append(bytes.substr(at, step.size));
        else
            utf8::append(out, utf8::replacement);
        at += step.size;
    }
    return out;
}

bool equals_ignore_ascii_case(std::string_view a, std::string_view b) {
    // The four-iterator form returns false for different lengths instead of reading past the
    // shorter text.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return ascii_lower(x) == ascii_lower(y); });
}

std::string_view trim_start(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size()) {
        const auto step = utf8::decode(text, at);
        if (!step.valid || !is_white_space(step.code)) break;
        at += step.size;
    }
    return text.substr(at);
}

std::string_view trim_end(std::string_view text) {
    std::size_t end = text.size();
    while (end > 0) {
        const std::size_t start = last_char_start(text, end);
        const auto step = utf8::decode(text, start);
        // The size test catches stray bytes after a whole character: for the bytes 20 80, start is
        // 0 and decode takes one byte, not two, so the space stays.
        if (!step.valid || start + step.size != end || !is_white_space(step.code)) break;
        end = start;
    }
    return text.substr(0, end);
}

std::string_view trim(std::string_view text) { return trim_end(trim_start(text)); }

}  // namespace quill::core
