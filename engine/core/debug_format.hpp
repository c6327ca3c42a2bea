#pragma once
// The log's debug forms: texts quoted with their control characters escaped, optional values as
// Some(...) or None.
#include <optional>
#include <string>
#include <string_view>

namespace quill::core {

// "x" with \" \\ \n \r \t \0 escaped, other control characters as \u{1b} and bytes that are not
// UTF-8 as \x{ff}.
std::string debug(std::string_view text);
// These two keep a text from matching the optional overload too.
inline std::string debug(const std::string& text) { return debug(std::string_view(text)); }
inline std::string debug(const char* text) { return debug(std::string_view(text)); }
// Some("x") or None.
std::string debug(const std::optional<std::string>& text);

}  // namespace quill::core
