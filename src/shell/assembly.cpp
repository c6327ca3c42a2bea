/*
 * Runs through a module list to insert launch options and to build the scene hooks, skipping
 * modules that lack the part in question.
 */
#include "shell/assembly.hpp"

#include "shell/engine.hpp"
#include "shell/launch_rows.hpp"

namespace modules {

void insert_launch_options(std::span<const Module> list, app::App& app) {
    for (const Module& entry : list)
        if (entry.launch_options) entry.launch_options->insert(app);
}

scene::SceneHooks scene_hooks_of(std::span<const Module> list) {
    // Takes the member pointer and returns the hook; the list is walked when the hook runs, not
    // here.
    const auto build = [list](ScenePart Module::*part) {
        return [list, part](ecs::World& world) { call_each(list, part, world); };
    };
    return {build(&Module::setup_scene), build(&Module::menu_scene), build(&Module::game_scene)};
}

}  // namespace modules
