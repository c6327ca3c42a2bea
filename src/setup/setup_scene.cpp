#include "setup/setup_scene.hpp"

#include "shell/screenshot.hpp"

namespace setup {

void build_setup_scene(quill::ecs::World& world) {
    world.insert_resource(CLEAR_COLOR);
    screenshot::add_screenshot_systems(world);
}

}  // namespace setup
