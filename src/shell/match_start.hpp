#pragma once
// Leaving a screen for a match or for the lobby: every way out of a screen goes through here.
#include <optional>
#include <string>

#include "shell/launch_options.hpp"

namespace scene {

// Logs "starting {map:?} mode={mode:?} sandbox={}"; unless TRWK_NO_RELAUNCH is set, files a match
// on the map, or the lobby without one.
void start_match(const launch::LaunchOptions& options, std::optional<std::string> map, bool sandbox,
                 std::optional<std::string> mode);
// The same with the mode word of the match that runs (TRWK_MODE as the last switch left it).
void start_match_same_mode(const launch::LaunchOptions& options, std::optional<std::string> map, bool sandbox);

}  // namespace scene
