#pragma once
// The mouse cursor in a match: a click into the running match locks and hides it. The first system
// of the camera chain (mouse look turns the view only while the cursor is grabbed), so it lives
// with the player, below the in-match interface that reads the player.
#include "engine/ecs/ecs.hpp"
#include "engine/window/window.hpp"
#include "match/match_state.hpp"
#include "shell/engine.hpp"

namespace cursor {

// On a left click this frame, while not paused, the match not over and the player not dead (or
// without PlayerState): locks and hides the cursor. Otherwise the cursor stays as it is. Absent
// flags count as clear; without a window's cursor there is nothing to lock.
void lock_cursor_on_click(ecs::Res<window::MouseButtonInput> buttons,
                          ecs::Option<ecs::Res<pause_screen::Paused>> paused,
                          ecs::Option<ecs::Res<results::MatchOver>> match_over,
                          ecs::Option<ecs::Res<player::PlayerState>> player_state,
                          ecs::Option<ecs::ResMut<window::CursorOptions>> cursor);

}  // namespace cursor
