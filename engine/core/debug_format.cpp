/*
 * Turns text into a quoted, printable form for logs. debug() decodes the text step by step, sends
 * valid characters through append_escaped() and writes the bytes of invalid sequences in hex.
 */
#include "engine/core/debug_format.hpp"

#include <cstdint>

#include <fmt/format.h>

#include "engine/core/utf8.hpp"

namespace quill::core {
namespace {

bool is_control(char32_t code) { return code < 0x20 || (code >= 0x7F && code <= 0x9F); }

void append_escaped(std::string& out, char32_t code) {
    switch (code) {
        case '"': out += "\\\""; return;
        case '\\': out += "\\\\"; return;
        case '\n': out += "\\n"; return;
        case '\r': out += "\\r"; return;
        case '\t': out += "\\t"; return;
        case '\0': out += "\\0"; return;
        default: break;
    }
    if (is_control(code))
        out += fmt::format("\\u{{{:x}}}", static_cast<std::uint32_t>(code));
    else
        utf8::append(out, code);
}

}  // namespace

std::string debug(std::string_view text) {
    std::string out = "\"";
    for (std::size_t at = 0; at < text.size();) {
        const auto step = utf8::decode(text, at);
        if (step.valid) {
            append_escaped(out, step.code);
        } else {
            for (std::size_t i = 0; i < step.size; ++i)
                out += fmt::format("\\x{{{:02x}}}", static_cast<unsigned char>(text[at + i]));
        }
        // The loop relies on decode() giving a size of at least 1, for invalid bytes too.
        at += step.size;
    }
    out += '"';
    return out;
}

// The quotes inside Some(...) keep a set text "None" apart from an unset value.
std::string debug(const std::optional<std::string>& text) {
    return text ? "Some(" + debug(*text) + ")" : std::string("None");
}

}  // namespace quill::core
