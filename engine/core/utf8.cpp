/*
 * Converts between UTF-8 bytes and code points, one character per call. decode picks the sequence
 * length and the allowed second byte from the first byte, then gathers six bits from each further
 * byte; append does the reverse.
 */
#include "engine/core/utf8.hpp"

#include <cstdint>

namespace quill::core::utf8 {
namespace {

struct Lead {
    std::size_t length;
    std::uint8_t second_min;  // the allowed range of the second byte rules out overlong forms,
    std::uint8_t second_max;  // surrogates and code points past U+10FFFF
};

Lead lead_of(std::uint8_t byte) {
    if (byte >= 0xC2 && byte <= 0xDF) return {2, 0x80, 0xBF};
    if (byte == 0xE0) return {3, 0xA0, 0xBF};
    // This must come before the wider range below, or ED A0 80, which spells the surrogate D800,
    // would pass.
    if (byte == 0xED) return {3, 0x80, 0x9F};
    if (byte >= 0xE1 && byte <= 0xEF) return {3, 0x80, 0xBF};
    if (byte == 0xF0) return {4, 0x90, 0xBF};
    if (byte >= 0xF1 && byte <= 0xF3) return {4, 0x80, 0xBF};
    if (byte == 0xF4) return {4, 0x80, 0x8F};
    // Continuation bytes, C0, C1 and F5 upwards start no valid sequence.
    return {0, 0, 0};
}

}  // namespace

Step decode(std::string_view text, std::size_t at) {
    const auto first = static_cast<std::uint8_t>(text[at]);
    if (first < 0x80) return {first, 1, true};
    const Lead lead = lead_of(first);
    if (lead.length == 0) return {replacement, 1, false};

    // Keeps the payload bits of the lead: for E2 82 AC the mask is 0x0F and code goes 0x2, 0x82,
    // 0x20AC.
    char32_t code = first & (0x7F >> lead.length);
    for (std::size_t i = 1; i < lead.length; ++i) {
        if (at + i >= text.size()) return {replacement, i, false};
        const auto byte = static_cast<std::uint8_t>(text[at + i]);
        const std::uint8_t min = i == 1 ? lead.second_min : 0x80;
        const std::uint8_t max = i == 1 ? lead.second_max : 0xBF;
        // The offending byte is not counted, so the next call can start at it and may find a valid
        // character there.
        if (byte < min || byte > max) return {replacement, i, false};
        code = (code << 6) | (byte & 0x3F);
    }
    return {code, lead.length, true};
}

void append(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

}  // namespace quill::core::utf8
