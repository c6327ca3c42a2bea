/*
 * Holds the one constexpr array that fixes which modules the program has and in what order. The
 * launch table, the scene hooks and call_each read it through game_modules, while
 * insert_launch_options hands the array straight to the shell's helper. A new module needs its
 * header and one entry here, and the place of that entry decides when its parts run relative to
 * the others.
 */
#include "program/module_list.hpp"

#include "bots/bots.hpp"
#include "bots/tdm_bots.hpp"
#include "bots/team_match.hpp"
#include "combat/beams.hpp"
#include "combat/death_fx.hpp"
#include "combat/explosives.hpp"
#include "combat/feel.hpp"
#include "combat/particles.hpp"
#include "combat/projectiles.hpp"
#include "combat/weapons.hpp"
#include "frontend/armory.hpp"
#include "frontend/armory_preview.hpp"
#include "frontend/menu_scene.hpp"
#include "frontend/settings_ui.hpp"
#include "hud/cursor_icon.hpp"
#include "hud/hud.hpp"
#include "hud/ingame_ui.hpp"
#include "hud/pause_screen.hpp"
#include "hud/plain_hud.hpp"
#include "hud/results.hpp"
#include "ngui/ngui_plugin.hpp"
#include "player/controls.hpp"
#include "player/player_build.hpp"
#include "setup/setup_scene.hpp"
#include "shell/engine.hpp"
#include "shell/settings_save.hpp"
#include "shell/sound.hpp"
#include "shell/wallet.hpp"
#include "world/graphics.hpp"
#include "world/map.hpp"
#include "world/mirrored_skins.hpp"

namespace program {
namespace {

// A match builds map, then player, then the weapons and the rest as they join; the messages keep
// the order beams, bots, death_fx, particles, projectiles, feel.
constexpr modules::Module GAME_MODULES[] = {
    controls::module,
    wallet::module,
    settings::module,
    map::module,
    mirrored_skins::module,
    player::module,
    weapons::module,
    explosives::module,
    beams::module,
    bots::module,
    death_fx::module,
    particles::module,
    projectiles::module,
    team_match::module,
    tdm_bots::module,
    feel::module,
    ingame_ui::module,
    hud::module,
    plain_hud::module,
    cursor::module,
    results::module,
    pause_screen::module,
    sound::module,
    ngui::module,
    graphics::module,
    menu::module,
    armory_preview::module,
    armory::module,
    settings_ui::module,
    setup::module,
};

}  // namespace

// The span points at static storage, so callers may keep it for the whole run.
std::span<const modules::Module> game_modules() { return GAME_MODULES; }

// The program calls this before any module's add_resources, so the launch options are already in
// the app when those parts run.
void insert_launch_options(app::App& app) { modules::insert_launch_options(GAME_MODULES, app); }

}  // namespace program
