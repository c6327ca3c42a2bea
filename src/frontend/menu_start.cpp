// F10 from a match back to the lobby.
#include "frontend/menu_scene.hpp"
#include "shell/match_start.hpp"

namespace menu {

void back_to_menu_key(ecs::Res<quill::window::KeyboardInput> keys, ecs::Res<launch::LaunchOptions> options) {
    if (quill::window::was_just_pressed(*keys, quill::window::KeyCode::F10))
        scene::start_match(*options, std::nullopt, false, std::nullopt);
}

}  // namespace menu
