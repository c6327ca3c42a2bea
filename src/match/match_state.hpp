#pragma once
// The state of a running match that the player, the weapons, the bots and the in-match interface
// all read: plain data kept below those modules, so none of them includes another to reach it.
#include <cstdint>

namespace player {

inline constexpr float FULL_HEALTH = 9.0f;
inline constexpr float SPAWN_PROTECTION = 2.3f;

// The match's health, protection, score, kills and respawn timer; readers take it as optional.
struct PlayerState {
    float health = FULL_HEALTH;  // dead while 0 or less
    float protection = SPAWN_PROTECTION;
    std::int32_t score = 0;
    std::uint32_t kills = 0;
    float respawn_timer = 0.0f;
};

}  // namespace player

// The pause flag's namespace is pause_screen: POSIX declares a global pause(), and a namespace
// cannot share its name.
namespace pause_screen {

// True while the match is paused (the pause panel or the settings window is up); reset to false
// at every match start.
struct Paused {
    bool paused = false;
};

}  // namespace pause_screen

namespace results {

// True from the moment the Arena match is over until the scene ends; false at every match start.
struct MatchOver {
    bool over = false;
};

}  // namespace results

namespace camera {

// On the match's camera entity; the sky finds the first-person camera by it.
struct PlayerCamera {
    float fly_speed = 10.0f;
    float sensitivity = 0.0025f;  // radians per unit of mouse motion
};

}  // namespace camera

namespace weapons {

// The marker of the camera that draws the first-person weapon model (render layer 1).
struct ViewModelCamera {};

}  // namespace weapons

namespace ingame_ui {

// True while the in-match HUD is hidden (the Team Fight scoreboard is up, or its match is over).
struct HudHidden {
    bool hidden = false;
};

}  // namespace ingame_ui

namespace armory_preview {

// On the armory preview's 3D camera; particles face it when no player camera exists.
struct PreviewCamera {};

}  // namespace armory_preview
