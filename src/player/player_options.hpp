#pragma once
// The player module's launch options: where the player and the camera start, the walking hook.
#include <span>

#include "shell/launch_rows.hpp"

namespace player {

struct PlayerOptions {
    launch::NumberList<3> spawn;                      // TRWK_SPAWN
    launch::NumberList<6> camera;                     // TRWK_CAM
    float yaw_degrees = 0.0f;                         // TRWK_YAW
    float pitch_degrees = 0.0f;                       // TRWK_PITCH
    bool autowalk = false;                            // TRWK_AUTOWALK

    bool operator==(const PlayerOptions&) const = default;
};

std::span<const launch::Option<PlayerOptions>> launch_option_rows();

}  // namespace player
