#pragma once
// The player's and the camera's parts of the game scene's build.
#include "engine/ecs/ecs.hpp"
#include "shell/engine.hpp"
#include "shell/module.hpp"

namespace player {

// The module's launch options: rows and resource in player/player_options.hpp, read once at start-up.
struct PlayerOptions;
extern const launch::ModuleOptions LAUNCH_OPTIONS;

// Startup: player_spawn, then the start-up view; FixedUpdate: jump_input then player_move;
// Update: kill_plane and trace_player.
void add_player_motion(ecs::World& world);

// Inserts CameraMode (Fly with TRWK_CAM) and a fresh PlayerState for this match and adds the
// camera chain in CameraSet (the cursor lock on click first), then the player's audio.
void build_player(ecs::World& world);

// The player's part of a match: add_player_motion, the last step of the map build (the map library
// cannot call into the player's), then build_player.
void build_player_scene(ecs::World& world);

// The camera's sensitivity follows Settings, after the scene's Update of every scene (the settings
// window is in the lobby and in a match).
void add_player_systems(app::App& app);

inline constexpr modules::Module module{
    .name = "player", .launch_options = &LAUNCH_OPTIONS, .add_systems = add_player_systems, .game_scene = build_player_scene};

}  // namespace player
