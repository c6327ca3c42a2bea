#include "frontend/menu_scene.hpp"

#include "engine/core/env.hpp"
#include "shell/scene.hpp"
#include "shell/scene_state.hpp"
#include "world/lighting.hpp"
#include "world/map.hpp"

namespace menu {

void setup_menu_scene(quill::ecs::World& world) {
    world.insert_resource(CLEAR_COLOR);
    world.insert_resource(scene::CurrentMap{quill::core::env().text("TRWK_LOBBY").value_or("lobby")});
    scene::reset_scene_resource<map::MapInfo>(world);
    lighting::add_lighting_systems(world);
}

}  // namespace menu
