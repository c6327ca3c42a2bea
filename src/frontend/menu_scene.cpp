/*
 * Registers the menu's systems and resources with the engine. The lobby scene gets its spawning
 * work at start-up and its clicks, edits and picker in Update; a match gets only the scripted
 * clicks and the F10 key; the music volume is hooked to the app itself and so is not tied to one
 * scene.
 */
#include "frontend/menu_scene.hpp"

#include "frontend/menu_options.hpp"
#include "match/frame_phases.hpp"
#include "shell/engine.hpp"
#include "shell/scene.hpp"
#include "shell/scene_state.hpp"
#include "world/lighting.hpp"
#include "world/map.hpp"

namespace menu {

using ecs::group;
using ecs::configure;
using ecs::sys;

void setup_menu_scene(ecs::World& world) {
    world.insert_resource(CLEAR_COLOR);
    // The map name comes from MenuOptions, so that resource must be in the world before this call.
    world.insert_resource(scene::CurrentMap{world.resource<MenuOptions>().lobby});
    scene::reset_scene_resource<map::MapInfo>(world);
    lighting::add_lighting_systems(world);
    scene::add_scene_systems(world, scene::PreStartup, sys<spawn_lobby_scene>);
    scene::add_scene_systems(world, scene::Startup, sys<load_menu_screens>);
    // The scripted clicks are written in the input phase, while lobby_clicks reads them in the act
    // phase.
    scene::add_scene_systems(world, scene::Update,
                             group(phases::input(sys<menu_test_clicks>), phases::act(sys<place_lobby_character>)));
    scene::reset_scene_resource<mode_select::ModeSelect>(world);
    scene::add_scene_systems(world, scene::Update,
                             phases::act(group(sys<mode_select::scroll_map_grid>, sys<expire_toasts<Toast>>, sys<centre_toast_texts>,
                                               sys<customise_lobby>, sys<lobby_avatar>, sys<lobby_clicks>, sys<currency_labels>,
                                               sys<event_button_gradient>, sys<plain_menu_buttons>, sys<plain_button_colors>,
                                               sys<arrange_map_picker>)));
}

void add_menu_systems(app::App& app) {
    // Ordered after the scene's update so that settings changed there are seen in the same pass.
    app.add_systems(app::Update, configure(sys<follow_music_setting>).after(sys<scene::run_scene_update>));
}

void add_menu_match_systems(ecs::World& world) {
    scene::add_scene_systems(world, scene::Update, phases::input(group(sys<back_to_menu_key>, sys<menu_test_clicks>)));
}

}  // namespace menu
