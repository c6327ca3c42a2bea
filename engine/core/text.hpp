#pragma once
// Unicode helpers over UTF-8 text: validation, lossy decoding, case mapping and trimming.
#include <string>
#include <string_view>

namespace quill::core {

bool is_valid_utf8(std::string_view bytes);

// Replaces each invalid sequence with U+FFFD, one per maximal subpart (as the usual lossy
// decoders do), so "\xE2\x82" gives one replacement and "\xC0\xAF" gives two.
std::string decode_utf8_lossy(std::string_view bytes);

// Full Unicode case mapping: "ß" upper is "SS", "İ" lower is "i̇". Invalid input is decoded
// lossily first.
std::string to_lower(std::string_view text);
std::string to_upper(std::string_view text);

bool equals_ignore_ascii_case(std::string_view a, std::string_view b);

// Strip characters with the Unicode White_Space property (not U+200B, which lacks it).
std::string_view trim(std::string_view text);
std::string_view trim_start(std::string_view text);
std::string_view trim_end(std::string_view text);

}  // namespace quill::core
