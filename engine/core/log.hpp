#pragma once
// The log subscriber: every subsystem logs through these, never through std::cout.
#include <cstddef>
#include <string>
#include <string_view>

#include <spdlog/spdlog.h>

namespace quill::log {

using spdlog::debug;
using spdlog::error;
using spdlog::info;
using spdlog::trace;
using spdlog::warn;

// Sets the level (the program chooses it) and a plain pattern.
void init(spdlog::level::level_enum level);

// Outside texts (names from export files, paths made from them, messages that quote them) go into
// log lines through shown(): one longer than SHOWN_LIMIT bytes keeps its start, cut at a
// character boundary, and is marked as cut with its whole length, so a line stays readable
// whatever a file holds.
inline constexpr std::size_t SHOWN_LIMIT = 200;
std::string shown(std::string_view text);

}  // namespace quill::log
