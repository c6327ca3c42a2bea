#pragma once
// The player's and the camera's parts of the game scene's build.
#include "engine/ecs/ecs.hpp"

namespace player {

// Startup: player_spawn, then the start-up view; FixedUpdate: jump_input then player_move;
// Update: kill_plane and trace_player.
void add_player_motion(quill::ecs::World& world);

// Inserts CameraMode (Fly with TRWK_CAM) and a fresh PlayerState, adds the camera chain in
// CameraSet (the cursor lock on click first) and the screenshot systems.
void build_player(quill::ecs::World& world);

}  // namespace player
