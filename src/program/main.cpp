// The program's entry: crash log, sound volume, data directory and first scene before the app
// exists, then the app with its window, resources, messages and scenes, run until it exits. What
// each game module adds comes from the module list, in its order.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/anim/anim.hpp"
#include "engine/app/app.hpp"
#include "engine/assets/assets.hpp"
#include "engine/audio/audio.hpp"
#include "engine/core/log.hpp"
#include "engine/core/panic.hpp"
#include "engine/gltf/gltf.hpp"
#include "engine/physics/physics.hpp"
#include "engine/render/render.hpp"
#include "engine/ui/ui.hpp"
#include "engine/window/window.hpp"
#include "frontend/mode_select.hpp"
#include "program/module_list.hpp"
#include "program/scene_hooks.hpp"
#include "setup/game_update.hpp"
#include "shell/autoshot_input.hpp"
#include "shell/crash_log.hpp"
#include "shell/engine.hpp"
#include "shell/launch_options.hpp"
#include "shell/paths.hpp"
#include "shell/scene.hpp"
#include "shell/settings.hpp"
#include "shell/sound_volume.hpp"
#include "shell/start_request.hpp"
#include "shell/user_files.hpp"
#include "shell/window_config.hpp"

namespace program {
namespace {

using modules::Module;

// The engine's standard facilities (window, assets, sound, glTF, renderer) with the game's window
// and the data directory as asset root, then the physics with its debug view (drawn only with TRWK_PHYSDEBUG).
void add_engine_plugins(app::App& app, const std::string& data_dir, const launch::LaunchOptions& options) {
    app.add_plugin(window::WindowPlugin{startup::primary_window_settings(options.resolution, options.autoshot.has_value())});
    app.add_plugin(assets::AssetsPlugin{data_dir});
    app.add_plugin(audio::AudioPlugin{});
    app.add_plugin(gltf::gltf_plugin);
    app.add_plugin(render::RenderPlugin{});
    app.add_plugin(ui::UiPlugin{});
    app.add_plugin(physics::PhysicsPlugin{});
    app.add_plugin(physics::PhysicsDebugPlugin{physics::DebugDrawConfig{options.physics_debug}});
}

// The shell's launch options, the data directory and settings.json (as read at start), each
// module's launch options and own resources, then the scene machinery's.
void insert_resources(app::App& app, const launch::LaunchOptions& options, const std::string& data_dir,
                      const settings::Settings& settings) {
    app.insert_resource(options).insert_resource(paths::DataDir{data_dir}).insert_resource(settings);
    insert_launch_options(app);
    call_each(&Module::add_resources, app);
    app.insert_resource(scene::CurrentMap{"lobby"}).insert_resource(scene_hooks());
}

void add_systems_outside_scenes(app::App& app) {
    call_each(&Module::add_systems, app);
    startup::add_autoshot_input_clearing(app);
}

}  // namespace
}  // namespace program

int main(int argc, char** argv) {
    const auto options = launch::read_launch_options();
    quill::log::init(options.log_level);
    core::install_terminate_handler();
    startup::install_crash_log_hook();
    user_files::remove_stale_temporaries();
    // Read once: a broken file is reported and kept aside once.
    const settings::Settings loaded_settings = settings::load_settings(options.gfx);
    sound::SFX_VOLUME = sound::sfx_volume_from(loaded_settings);
    const std::string data_dir = paths::data_dir(options);

    const std::vector<std::string> args(argv + std::min(argc, 1), argv + argc);
    scene::request_scene(startup::choose_start_request(
        args, options, [&] { return !mode_select::list_maps(data_dir).empty(); },
        [&] { return setup::check_game_update(paths::data_root(options)).has_value(); }));

    app::App app;
    if (options.autoshot)
        app.insert_resource(app::UpdatePolicy{app::UpdateMode::Continuous, app::UpdateMode::Continuous});
    // The app's default error handler is the warning one: "{kind} {name} failed: {error}".
    program::add_engine_plugins(app, data_dir, options);
    program::insert_resources(app, options, data_dir, loaded_settings);
    program::call_each(&modules::Module::add_messages, app);
    app.add_plugin(scene::ScenesPlugin{});
    // After the scene drivers, so clips that the scene's Update starts pose the bodies that frame.
    app.add_plugin(anim::anim_plugin);
    program::add_systems_outside_scenes(app);
    // Status 0 for a normal quit; an automatic-screenshot run without its picture is not a success.
    return app.run();
}
