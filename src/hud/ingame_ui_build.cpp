// The HUD's screens at match start, its systems, and the switch that hides it for clean shots.
#include <spdlog/spdlog.h>

#include "hud/ingame_ui.hpp"
#include "hud/ingame_ui_options.hpp"
#include "match/frame_phases.hpp"
#include "shell/engine.hpp"
#include "shell/scene.hpp"
#include "shell/scene_state.hpp"

namespace ingame_ui {

void spawn_ingame_hud(ecs::Commands commands, ecs::Res<assets::AssetServer> server, ecs::Res<paths::DataDir> data_dir,
                      ecs::Res<launch::LaunchOptions> options) {
    // None when the layout could not be spawned; the match goes on after the warning.
    const auto hud = ngui::spawn_ngui_screen(commands, *server, data_dir->path, "ingame");
    if (!hud) spdlog::warn("no exported in-match HUD (run export_ngui.py resources.assets InGameGUI ingame)");
    // Inserted even when empty, because the HUD systems take the resource as required and
    // hud_screen turns an empty entity into no screen.
    scene::insert_scene_resource(commands, IngameScreen{hud});
    // Without bots the arena layout is not even requested.
    const auto arena = options->nobots ? std::nullopt : ngui::spawn_ngui_screen(commands, *server, data_dir->path, "arenapart");
    scene::insert_scene_resource(commands, ArenaScreen{arena});
}

void hide_hud_from_env(ecs::Res<IngameUiOptions> options,
                       ecs::Query<ecs::Entity, ecs::With<ui::Node>, ecs::Without<ecs::Parent>> roots,
                       ecs::Query<ecs::Entity, ecs::With<weapons::ViewModel>> view_model, ecs::Commands commands) {
    if (!options->no_hud) return;
    // Repeated every frame, so roots spawned later in the match are hidden too.
    for (auto [entity] : roots) commands.insert(entity, ecs::Visibility::Hidden);
    for (auto [entity] : view_model) commands.insert(entity, ecs::Visibility::Hidden);
}

void build_ingame_hud(ecs::World& world) {
    // Replaces any value left from an earlier match.
    world.insert_resource(HudHidden{});
    scene::add_scene_systems(world, scene::Startup, ecs::sys<spawn_ingame_hud>);
    // The order matters: resolve_hud_nodes attaches the HudNodes that anchor_hud_to_window and the
    // systems using HudScreens query for. A system moved ahead of it would find no HUD on the
    // screen's first frame.
    scene::add_scene_systems(world, scene::Update,
                             phases::present(ecs::chain(
                                 ecs::sys<resolve_hud_nodes>, ecs::sys<anchor_hud_to_window>, ecs::sys<update_ingame_hud>,
                                 ecs::sys<update_arena_labels>, ecs::sys<update_wave_messages>,
                                 ecs::sys<animate_loading_spinner>, ecs::sys<update_key_tips>,
                                 ecs::sys<update_protection_bar>, ecs::sys<update_hud_wallet>)));
    // Added apart from the chain, so no order between the two is set here.
    scene::add_scene_systems(world, scene::Update, phases::present(ecs::sys<hide_hud_from_env>));
}

}  // namespace ingame_ui
