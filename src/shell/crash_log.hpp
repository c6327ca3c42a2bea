#pragma once
// Panics append a report to crash.log in the per-user folder, then the previous hook runs.
#include <string_view>

namespace startup {

inline constexpr std::string_view CRASH_LOG_FILE = "crash.log";

void install_crash_log_hook();

}  // namespace startup
