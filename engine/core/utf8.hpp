#pragma once
// One step of UTF-8 decoding, shared by the text helpers.
#include <cstddef>
#include <string>
#include <string_view>

namespace quill::core::utf8 {

inline constexpr char32_t replacement = 0xFFFD;

struct Step {
    char32_t code;     // the decoded character, or U+FFFD for an invalid sequence
    std::size_t size;  // bytes consumed: the sequence, or its maximal invalid subpart
    bool valid;
};

// Decodes the sequence starting at text[at] (at < text.size()).
Step decode(std::string_view text, std::size_t at);

void append(std::string& out, char32_t code);

}  // namespace quill::core::utf8
