#pragma once
// The player's death window in a Team Fight: the exported "respawn" screen, loaded hidden at the
// match start and shown while the player is dead. At each death it names the killer with its
// health and the duel score, and compares the killer's weapon with the player's (names, icons,
// damage per second); every frame while dead it counts down to the moment an early respawn is
// allowed (3 s after the death) and then to the automatic one. From 3 s on the battle button or
// Space respawns the player in the next frame. Without the screen the player waits the full 10 s.
//
// The window runs after the respawn rule, so in the frame of a death it already reads the rule's
// fresh 10 s and shows the wait, never a battle button of a respawn that is not allowed.
#include <optional>
#include <string>

#include "bots/bots.hpp"
#include "bots/tdm_bots.hpp"
#include "combat/weapons.hpp"
#include "engine/assets/assets.hpp"
#include "engine/ecs/ecs.hpp"
#include "engine/json/json.hpp"
#include "engine/window/window.hpp"
#include "ngui/screen.hpp"
#include "shell/engine.hpp"
#include "shell/launch_options.hpp"
#include "shell/paths.hpp"
#include "shell/ui_click.hpp"

namespace tdm_bots {

inline constexpr std::string_view RESPAWN_SCREEN = "respawn";
inline constexpr float EARLY_RESPAWN_AFTER = 3.0f;   // s after the death
inline constexpr float RESPAWN_NEXT_FRAME = 0.0001f;  // a timer the respawn rule ends at its next run

// The loaded "respawn" screen; none when it did not load. A scene resource.
struct RespawnScreen {
    std::optional<ecs::Entity> entity;
};

// Who killed the player, as the window shows it: empty, 0 and no weapon without a killer.
struct KillerCard {
    std::string name;
    DuelCounts duel;
    float health = 0.0f;
    std::optional<WeaponRate> weapon;
};

// A count as the window prints it: the ceiling as a 32-bit integer (saturating; 0 for NaN).
std::string count_text(float value);

// weapons/weapons.json as the window reads it: the whole document when it is an object, else an
// empty one.
json::Value load_weapon_table(const std::filesystem::path& data_dir);

// A weapon's shown name: its "localizeWeaponKey" localised, else the id.
std::string weapon_name(const ngui::NguiScreen& screen, const json::Value& weapon_table, const std::string& id);

// The window's contents at a death: the parts it does not use hidden, the killer's name, duel,
// health bar and the two weapon panels (each hidden without a weapon), the icons loaded through
// the server.
void fill_death_window(ngui::NguiScreen& screen, const KillerCard& killer, const std::optional<WeaponRate>& own,
                       const json::Value& weapon_table, const assets::AssetServer& server);

// The countdowns `respawn_timer` seconds before the respawn: the wait for the early respawn until
// 3 s after the death, then the battle button and the automatic countdown.
void show_respawn_countdowns(ngui::NguiScreen& screen, float respawn_timer);

// Whether a request (the battle button or Space) at this timer respawns the player.
bool early_respawn_allowed(float respawn_timer);

// Startup: loads "respawn" hidden and inserts RespawnScreen.
void spawn_respawn_screen(ecs::Res<assets::AssetServer> server, ecs::Res<paths::DataDir> data_dir,
                          ecs::Commands commands);

// What the window keeps between frames; the weapon table is read at the match's first death.
struct DeathWindowState {
    bool was_dead = false;
    std::optional<json::Value> weapon_table;
};

// Update, after the respawn rule: shows the window and frees the cursor at a death (filling it),
// hides it and locks the cursor at the respawn; every frame while dead the countdowns, with
// TRWK_TRACE the line "respawn window: {name=text, ...}" of its shown labels, and an early
// respawn when asked for in time.
void respawn_window(ecs::Option<ecs::Res<RespawnScreen>> respawn_screen, ecs::Query<ngui::NguiScreen&> screens,
                    ecs::MessageReader<ngui::NguiClick> clicks, ecs::Res<window::KeyboardInput> keys,
                    ecs::Option<ecs::ResMut<player::PlayerState>> state,
                    ecs::Option<ecs::Res<TdmScores>> scores,
                    ecs::Query<const PlayerBot&, const BotVitals&> bots,
                    ecs::Option<ecs::Res<weapons::ActiveLoadout>> loadout,
                    ecs::Option<ecs::ResMut<window::CursorOptions>> cursor,
                    ecs::Res<paths::DataDir> data_dir, ecs::Res<assets::AssetServer> server,
                    ecs::Res<launch::LaunchOptions> options, ecs::Local<DeathWindowState> window,
                    ecs::Commands commands);

}  // namespace tdm_bots
