#pragma once
// The import scene.
#include "engine/ecs/ecs.hpp"
#include "engine/window/window.hpp"

namespace setup {

inline constexpr quill::window::ClearColor CLEAR_COLOR{0.08f, 0.1f, 0.14f};

// Clear colour (0.08, 0.1, 0.14) and the screenshot group; the import screen's own state and
// systems join when the import front end is built.
void build_setup_scene(quill::ecs::World& world);

}  // namespace setup
