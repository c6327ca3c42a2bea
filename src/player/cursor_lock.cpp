// Locking the cursor when the player clicks into a running match.
#include "player/cursor_lock.hpp"

#include "shell/engine.hpp"

namespace cursor {

// Passes a left click through a row of early returns and writes the cursor only when none of them
// applies; it locks but never releases the cursor.
void lock_cursor_on_click(ecs::Res<window::MouseButtonInput> buttons, ecs::Option<ecs::Res<pause_screen::Paused>> paused,
                          ecs::Option<ecs::Res<results::MatchOver>> match_over,
                          ecs::Option<ecs::Res<player::PlayerState>> player_state,
                          ecs::Option<ecs::ResMut<window::CursorOptions>> cursor) {
    if (!cursor) return;
    if (!window::was_just_pressed(*buttons, window::MouseButton{window::MouseButtonKind::Left})) return;
    if (paused && (*paused).paused) return;
    if (match_over && (*match_over).over) return;
    // The comparison is negated so that a health that is not a number counts as not alive.
    if (player_state && !((*player_state).health > 0.0f)) return;  // alive only above 0
    ecs::set_if_neq(cursor.get(), window::CursorOptions{window::CursorGrabMode::Locked, false});
}

}  // namespace cursor
