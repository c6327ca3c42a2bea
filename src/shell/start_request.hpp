#pragma once
// The first scene, from the command line and the launch options.
#include <functional>
#include <span>
#include <string>

#include "shell/launch_options.hpp"
#include "shell/scene.hpp"

namespace startup {

// args are the arguments after the program path; only the first counts. "--setup" gives Setup;
// any other gives Game on that map with TRWK_MODE and TRWK_NOBOTS. With none: Setup when no map
// is playable, else Menu unless the installed game changed (asked only when maps exist and no
// automatic shot runs).
scene::SceneRequest choose_start_request(std::span<const std::string> args, const launch::LaunchOptions& options,
                                         const std::function<bool()>& has_playable_maps,
                                         const std::function<bool()>& game_changed);

}  // namespace startup
