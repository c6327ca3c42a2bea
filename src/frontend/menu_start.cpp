// F10 from a match back to the lobby.
#include "frontend/menu_scene.hpp"
#include "shell/engine.hpp"
#include "shell/match_start.hpp"

namespace menu {

void back_to_menu_key(ecs::Res<window::KeyboardInput> keys, ecs::Res<launch::LaunchOptions> options) {
    if (window::was_just_pressed(*keys, window::KeyCode::F10))
        scene::start_match(*options, std::nullopt, false, std::nullopt);
}

}  // namespace menu
