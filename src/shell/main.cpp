// The program's entry: crash log, sound volume, data directory and first scene before the app
// exists, then the app with its window, resources, messages and scenes, run until it exits.
#include <algorithm>
#include <string>
#include <vector>

#include "bots/bots.hpp"
#include "combat/beams.hpp"
#include "combat/death_fx.hpp"
#include "combat/feel.hpp"
#include "combat/particles.hpp"
#include "combat/projectiles.hpp"
#include "engine/anim/anim.hpp"
#include "engine/app/app.hpp"
#include "engine/assets/assets.hpp"
#include "engine/core/log.hpp"
#include "engine/core/panic.hpp"
#include "engine/gltf/gltf.hpp"
#include "engine/physics/physics.hpp"
#include "engine/render/render.hpp"
#include "engine/window/window.hpp"
#include "frontend/menu_scene.hpp"
#include "frontend/mode_select_maps.hpp"
#include "player/controls.hpp"
#include "player/player_build.hpp"
#include "setup/game_update.hpp"
#include "setup/setup_scene.hpp"
#include "shell/autoshot_input.hpp"
#include "shell/crash_log.hpp"
#include "shell/launch_options.hpp"
#include "shell/paths.hpp"
#include "shell/scene.hpp"
#include "shell/settings.hpp"
#include "shell/sound_volume.hpp"
#include "shell/start_request.hpp"
#include "shell/wallet.hpp"
#include "shell/window_config.hpp"
#include "world/frame_limiter.hpp"
#include "world/map.hpp"

namespace startup {
namespace {

using quill::ecs::World;

void setup_scene_hook(World& world) { setup::build_setup_scene(world); }

void menu_scene_hook(World& world) { menu::setup_menu_scene(world); }

// A match: the builds of the game scene, always all and in this order. Projectiles, the team
// match, the match effects, the camera feel and the menu extras join as they are built.
void build_game_scene(World& world) {
    map::add_map_systems(world);
    player::add_player_motion(world);  // the map build's player part (the map library cannot link the player's)
    player::build_player(world);
}

// The engine's standard facilities with the game's window and the data directory as asset root,
// then the physics with its debug view (drawn only with TRWK_PHYSDEBUG).
void add_engine_plugins(quill::app::App& app, const std::string& data_dir, const launch::LaunchOptions& options) {
    app.add_plugin(quill::window::WindowPlugin{primary_window_settings(options.resolution, options.autoshot.has_value())});
    app.add_plugin(quill::assets::AssetsPlugin{data_dir});
    app.add_plugin(quill::gltf::gltf_plugin);
    app.add_plugin(quill::render::RenderPlugin{});
    app.add_plugin(quill::physics::PhysicsPlugin{});
    app.add_plugin(quill::physics::PhysicsDebugPlugin{quill::physics::DebugDrawConfig{options.physics_debug}});
}

void insert_resources(quill::app::App& app, const std::string& data_dir, const launch::LaunchOptions& options) {
    app.insert_resource(options)
        .insert_resource(paths::DataDir{data_dir})
        .insert_resource(settings::load_settings(options.gfx))
        .insert_resource(controls::load_controls())
        .insert_resource(wallet::load_wallet())
        .insert_resource(scene::CurrentMap{"lobby"})
        .insert_resource(scene::SceneHooks{setup_scene_hook, menu_scene_hook, build_game_scene});
}

void add_messages(quill::app::App& app) {
    app.add_message<beams::SpawnBeam>()
        .add_message<bots::BotDamage>()
        .add_message<bots::PlayerHit>()
        .add_message<death_fx::SpawnAngel>()
        .add_message<particles::Burst>()
        .add_message<projectiles::SpawnProjectile>()
        .add_message<feel::ShotKick>()
        .add_message<feel::HitMark>()
        .add_message<feel::ShotImpact>();
}

void add_systems_outside_scenes(quill::app::App& app) {
    graphics::add_frame_limiter(app);
    add_autoshot_input_clearing(app);
}

}  // namespace
}  // namespace startup

int main(int argc, char** argv) {
    const auto options = launch::read_launch_options();
    quill::log::init(options.log_level);
    quill::core::install_terminate_handler();
    startup::install_crash_log_hook();
    sound::SFX_VOLUME = sound::sfx_volume_from(settings::load_settings(options.gfx));
    const std::string data_dir = paths::data_dir(options);

    const std::vector<std::string> args(argv + std::min(argc, 1), argv + argc);
    scene::request_scene(startup::choose_start_request(
        args, options, [&] { return !mode_select::list_maps(data_dir).empty(); },
        [] { return setup::check_game_update().has_value(); }));

    quill::app::App app;
    if (options.autoshot)
        app.insert_resource(quill::app::UpdatePolicy{quill::app::UpdateMode::Continuous, quill::app::UpdateMode::Continuous});
    // The app's default error handler is the warning one: "{kind} {name} failed: {error}".
    startup::add_engine_plugins(app, data_dir, options);
    startup::insert_resources(app, data_dir, options);
    startup::add_messages(app);
    app.add_plugin(scene::ScenesPlugin{});
    // After the scene drivers, so clips that the scene's Update starts pose the bodies that frame.
    app.add_plugin(quill::anim::anim_plugin);
    startup::add_systems_outside_scenes(app);
    // Status 0 for a normal quit; an automatic-screenshot run without its picture is not a success.
    return app.run();
}
