#pragma once
// The first scene, from the command line and the environment.
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "shell/scene.hpp"

namespace startup {

// The environment variables the choice reads; "set" means set to valid text.
struct StartEnv {
    std::optional<std::string> mode;  // TRWK_MODE
    bool nobots = false;              // TRWK_NOBOTS
    bool autoshot = false;            // TRWK_AUTOSHOT
};
StartEnv read_start_env();

// args are the arguments after the program path; only the first counts. "--setup" gives Setup;
// any other gives Game on that map. With none: Setup when no map is playable, else Menu unless
// the installed game changed (asked only when maps exist and no automatic shot runs).
scene::SceneRequest choose_start_request(std::span<const std::string> args, const StartEnv& env,
                                         const std::function<bool()>& has_playable_maps,
                                         const std::function<bool()>& game_changed);

}  // namespace startup
