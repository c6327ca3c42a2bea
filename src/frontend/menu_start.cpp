// Leaving a screen: a match, the lobby, or F10 from a match back to the lobby.
#include "engine/core/debug_format.hpp"
#include "engine/core/log.hpp"
#include "frontend/menu_scene.hpp"
#include "shell/scene.hpp"

namespace menu {

void start_match(const launch::LaunchOptions& options, std::optional<std::string> map, bool sandbox,
                 std::optional<std::string> mode) {
    quill::log::info("starting {} mode={} sandbox={}", quill::core::debug(map), quill::core::debug(mode), sandbox);
    if (options.no_relaunch) return;
    if (!map) {
        scene::request_scene(scene::SceneRequest::Menu{});
        return;
    }
    scene::request_scene(scene::SceneRequest::Game{std::move(*map), std::move(mode), sandbox});
}

void start_match_same_mode(const launch::LaunchOptions& options, std::optional<std::string> map, bool sandbox) {
    start_match(options, std::move(map), sandbox, options.mode);
}

void back_to_menu_key(ecs::Res<quill::window::KeyboardInput> keys, ecs::Res<launch::LaunchOptions> options) {
    if (quill::window::was_just_pressed(*keys, quill::window::KeyCode::F10)) start_match(*options, std::nullopt, false, std::nullopt);
}

}  // namespace menu
