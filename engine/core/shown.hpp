#pragma once
// Outside texts (names from export files, paths made from them, messages that quote them) go into
// log lines through shown(): one longer than SHOWN_LIMIT bytes keeps its start, cut at a
// character boundary, and is marked as cut with its whole length, so a line stays readable
// whatever a file holds.
#include <cstddef>
#include <string>
#include <string_view>

namespace quill::log {

inline constexpr std::size_t SHOWN_LIMIT = 200;
std::string shown(std::string_view text);

}  // namespace quill::log
