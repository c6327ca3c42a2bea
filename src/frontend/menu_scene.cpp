#include "frontend/menu_scene.hpp"

#include "shell/launch_options.hpp"
#include "shell/scene.hpp"
#include "shell/scene_state.hpp"
#include "world/lighting.hpp"
#include "world/map.hpp"

namespace menu {

void setup_menu_scene(quill::ecs::World& world) {
    world.insert_resource(CLEAR_COLOR);
    world.insert_resource(scene::CurrentMap{world.resource<launch::LaunchOptions>().lobby});
    scene::reset_scene_resource<map::MapInfo>(world);
    lighting::add_lighting_systems(world);
}

}  // namespace menu
