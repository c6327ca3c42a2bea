/*
 * Sets up the import screen in the world: first the job and its stop guard, then the scene's
 * resources, then the systems that use them. The start-up systems build the interface and begin
 * the search; the update systems handle input, show the status and react to a finished import.
 */
#include "setup/setup_scene.hpp"

#include "engine/process/folder_picker.hpp"
#include "setup/import_screen.hpp"
#include "setup/setup_options.hpp"
#include "shell/engine.hpp"
#include "shell/paths.hpp"
#include "shell/scene.hpp"
#include "shell/scene_state.hpp"

namespace setup {

void build_setup_scene(ecs::World& world) {
    world.insert_resource(CLEAR_COLOR);
    const auto& job = world.insert_resource(ImportJob{});
    // The earlier value's end stops an import of the earlier screen that still runs.
    world.remove_resource<StopImportOnExit>();
    world.insert_resource(StopImportOnExit(job));
    scene::insert_scene_resource(world, ExporterFolder{paths::data_root(world.resource<launch::LaunchOptions>())});
    // A dialog already in the world is kept, so the folder picker of the system is only the
    // default.
    if (!world.contains_resource<FolderDialog>()) scene::insert_scene_resource(world, FolderDialog{process::pick_folder});
    scene::insert_scene_resource(world, ScreenText{});
    scene::add_scene_systems(world, scene::Startup, ecs::group(ecs::sys<setup_root_ui>, ecs::sys<enter_setup>));
    // The chain makes the layout run after the status text of the same frame has been set.
    scene::add_scene_systems(
        world, scene::Update,
        ecs::group(ecs::sys<setup_drop_folder>, ecs::sys<setup_buttons>, ecs::sys<setup_button_colors>,
                   ecs::chain(ecs::sys<setup_status_text>, ecs::sys<arrange_setup_screen>), ecs::sys<setup_auto>,
                   ecs::sys<use_new_export>));
}

}  // namespace setup
