#include "setup/setup_scene.hpp"

namespace setup {

void build_setup_scene(quill::ecs::World& world) {
    world.insert_resource(CLEAR_COLOR);
}

}  // namespace setup
