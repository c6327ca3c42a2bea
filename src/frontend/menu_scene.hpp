#pragma once
// The lobby scene.
#include "engine/ecs/ecs.hpp"
#include "engine/window/window.hpp"
#include "shell/module.hpp"

namespace menu {

inline constexpr quill::window::ClearColor CLEAR_COLOR{0.08f, 0.1f, 0.14f};

// Clear colour (0.08, 0.1, 0.14); CurrentMap = TRWK_LOBBY when set to valid text, else "lobby";
// a fresh map::MapInfo for this scene; the map lighting. The lobby's screens, its own lights and
// the armory join as their modules are built.
void setup_menu_scene(quill::ecs::World& world);

inline constexpr modules::Module module{.name = "menu", .menu_scene = setup_menu_scene};

}  // namespace menu
