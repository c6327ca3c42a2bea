#pragma once
// The log subscriber: every subsystem logs through these, never through std::cout.
#include <spdlog/spdlog.h>

namespace quill::log {

using spdlog::debug;
using spdlog::error;
using spdlog::info;
using spdlog::trace;
using spdlog::warn;

// Sets the level from TRWK_LOG (trace, debug, info, warn, error; info by default) and a plain pattern.
void init();

}  // namespace quill::log
