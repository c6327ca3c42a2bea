#pragma once
// The log subscriber: every subsystem logs through these, never through std::cout.
#include <spdlog/spdlog.h>

namespace quill::log {

using spdlog::debug;
using spdlog::error;
using spdlog::info;
using spdlog::trace;
using spdlog::warn;

// Sets the level (the program chooses it) and a plain pattern.
void init(spdlog::level::level_enum level);

}  // namespace quill::log
