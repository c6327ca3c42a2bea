#include "shell/scene_state.hpp"

namespace scene {

void drop_scene_state(World& world) {
    if (auto* resources = world.get_resource_mut<SceneResources>()) {
        // Taken out first, so the list is empty again before any destructor runs.
        const auto removals = std::exchange(resources->removals, {});
        for (const SceneStep remove : removals) remove(world);
    }
    if (const auto* messages = world.get_resource<SceneMessages>())
        for (const SceneStep clear : messages->clears) clear(world);
}

}  // namespace scene
