// The player's death window: the "respawn" screen shown, filled and counted down while the
// player is dead in a Team Fight.
#include "bots/tdm_bots_death_window.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "engine/core/log.hpp"
#include "engine/core/numbers.hpp"
#include "ngui/node_methods.hpp"
#include "shell/engine.hpp"
#include "shell/scene_state.hpp"
#include "world/map_paths.hpp"

namespace tdm_bots {

namespace {

// The imported window's parts this game has no use for: clans, upgrades, shops, reports, the
// touch controls and the immediate respawn of the imported game's own rules.
constexpr std::array<std::string_view, 27> UNUSED_PARTS{
    "KillerClanName_Label", "Killer_veteranbadge", "ProgressBarArmor", "DragArea", "KillerView", "DragKillCam",
    "ItemToBuyScaler", "ClanWeapon", "EventWeapon", "KillerWeaponModulesIcons", "RW_RivalItems_container",
    "RW_BtnRivalItems (obs)", "Btn_Report", "RW_UpgradeHolder (OFF)", "LoadoutHolder (OFF)", "OnUpgradeEnable_cont (OFF)",
    "Progress_IfUpgrade", "KillerItems (obsolete)", "itemToBuyScaler", "Bottom", "CharacterViewHolder", "ScoreConat (OFF)",
    "RW_LoadoutPanel (OFF)", "NetworkStartTable_FM_SelectSpawn (OFF)", "ChangeClass_Btn (OFF)", "BtnGoBattleImm",
    "CanRespawnSniper"};

// The lowest top of the bar scale, so that two weapons with a rate of zero do not divide by zero.
constexpr float MIN_TOP_RATE = 0.01f;
// Bounds the killer's rate of damage: an interval of 0 counts as 0.05 s, which gives 20 times the
// damage per shot and not infinity.
constexpr float MIN_FIRE_INTERVAL = 0.05f;

// The prefixes catch whole families of nodes, which the fixed list above would have to name one by
// one.
bool unused_by_name(std::string_view name) {
    return name == "arrow_down" || name == "arrow_up" || name.starts_with("bg_dead_by_") || name.starts_with("Icon_dead_by_");
}

void set_text_at(ngui::NguiScreen& screen, std::optional<std::size_t> node, std::string text) {
    if (node) ngui::set_text(screen, *node, std::move(text));
}

// Both panels get the same top, so their bars can be compared: rates of 40 and 80 fill 0.5 and
// 1.0. Without the panel nothing happens, and a child that is not found leaves only its own part
// unchanged.
void show_weapon(ngui::NguiScreen& screen, std::string_view panel_name, const std::optional<WeaponRate>& weapon, float top,
                 const json::Value& weapon_table, const assets::AssetServer& server) {
    const auto panel = ngui::find_node(screen, panel_name);
    if (!panel) return;
    // Set in both directions, because a panel hidden at one death has to come back at the next one
    // with a weapon.
    ngui::set_active(screen, *panel, weapon.has_value());
    if (!weapon) return;
    const std::string name = weapon_name(screen, weapon_table, weapon->id);
    for (const std::string_view label : {"ItemName_Label", "ItemName"})
        set_text_at(screen, ngui::find_descendant(screen, *panel, label), name);
    // When no path can be built for the id, the image keeps what it showed before.
    if (const auto image = ngui::find_descendant(screen, *panel, "ItemImage"))
        if (const auto path = map::asset_path({"weapons", weapon->id, "icon.png"}))
            ngui::set_image(screen, *image, server.load<assets::Image>(*path));
    if (const auto bar = ngui::find_descendant(screen, *panel, "ProgressArmor")) ngui::set_fill_amount(screen, *bar, weapon->rate / top);
}

// Each missing link ends the search with what the card holds so far: no scores, no attacker or no
// matching bot gives the default card. The killer's row is both the index of its name and the key
// of its duel, so a row past the end leaves the name empty and a row without a duel leaves the
// counts at their defaults.
KillerCard killer_card(const TdmScores* scores, const ecs::Query<const PlayerBot&, const BotVitals&>& bots) {
    KillerCard card;
    if (!scores || !scores->last_attacker) return card;
    const auto killer = bots.get(*scores->last_attacker);
    if (!killer) return card;
    const auto& [bot, vitals] = *killer;
    if (vitals.row < scores->rows.size()) card.name = scores->rows[vitals.row].name;
    if (const auto duel = scores->duels.find(vitals.row); duel != scores->duels.end()) card.duel = duel->second;
    // The killer may have died too by now; health below zero would show as a negative count.
    card.health = std::max(vitals.health, 0.0f);
    // Damage per second: 12 damage every 0.1 s gives a rate of 120.
    card.weapon = WeaponRate{bot.weapon, bot.damage / std::max(bot.fire_interval, MIN_FIRE_INTERVAL)};
    return card;
}

// No loadout and no current slot both give no weapon, which hides the player's panel in
// show_weapon.
std::optional<WeaponRate> own_weapon(const weapons::ActiveLoadout* loadout, const json::Value& weapon_table) {
    const weapons::WeaponSlot* slot = loadout ? loadout->current_slot() : nullptr;
    if (!slot) return std::nullopt;
    return weapon_damage_rate(weapon_table, slot->id, slot->fire_interval);
}

}  // namespace

// Rounding up keeps 0 for a value that has run out: 2.1 prints as 3, and 0.2 still prints as 1.
std::string count_text(float value) { return std::to_string(core::saturating_cast<std::int32_t>(std::ceil(value))); }

// A file that fails to parse ends the same way as one of another kind. The result can therefore be
// searched without a check, and each weapon then falls back to its id.
json::Value load_weapon_table(const std::filesystem::path& data_dir) {
    auto table = json::parse_file(data_dir / "weapons" / "weapons.json");
    if (table && table.value().kind == json::Kind::Object) return std::move(table).value();
    json::Value empty;
    empty.kind = json::Kind::Object;
    return empty;
}

std::string weapon_name(const ngui::NguiScreen& screen, const json::Value& weapon_table, const std::string& id) {
    const json::Value* record = weapon_table.find(id);
    // The kinds are checked at both levels, so an odd entry in the table costs only the localised
    // name.
    const json::Value* key = record && record->kind == json::Kind::Object ? record->find("localizeWeaponKey") : nullptr;
    if (!key || key->kind != json::Kind::String) return id;
    return ngui::localise(screen, key->text);
}

// Meant to run once per death. The countdown parts are left to show_respawn_countdowns, which has
// to follow in the same frame so that no old numbers are seen.
void fill_death_window(ngui::NguiScreen& screen, const KillerCard& killer, const std::optional<WeaponRate>& own,
                       const json::Value& weapon_table, const assets::AssetServer& server) {
    for (const std::string_view name : UNUSED_PARTS) ngui::set_active_of(screen, name, false);
    // Several nodes may match a pattern, so the whole list is walked instead of looking up one
    // name.
    for (std::size_t node = 0; node < screen.nodes.size(); ++node)
        if (unused_by_name(screen.nodes[node].name)) ngui::set_active(screen, node, false);
    set_text_at(screen, ngui::find_by_path(screen, "KillerWeapon/Header_Label"), ngui::localise(screen, "Key_7756"));
    set_text_at(screen, ngui::find_by_path(screen, "AutoRespawnLabel"), ngui::localise(screen, "Key_4937"));
    ngui::set_text_of(screen, "KillerNicknameLabel", killer.name);
    ngui::set_text_of(screen, "PlayerKillCount", std::to_string(killer.duel.player_kills));
    ngui::set_text_of(screen, "RivalKillCount", std::to_string(killer.duel.bot_kills));
    // The fill and the number are looked up below this bar, since names as common as these may
    // occur elsewhere on the screen.
    if (const auto bar = ngui::find_node(screen, "ProgressBarHealth")) {
        if (const auto fill = ngui::find_descendant(screen, *bar, "fill"))
            ngui::set_fill_amount(screen, *fill, killer.health / player::FULL_HEALTH);
        set_text_at(screen, ngui::find_descendant(screen, *bar, "Amount_Label"), count_text(killer.health));
    }
    // The stronger weapon sets the scale, so the scale has to be known before either panel is
    // filled.
    float top = MIN_TOP_RATE;
    for (const auto& weapon : {killer.weapon, own})
        if (weapon) top = std::max(top, weapon->rate);
    show_weapon(screen, "KillerWeapon", killer.weapon, top, weapon_table, server);
    show_weapon(screen, "YourWeapon", own, top, weapon_table, server);
}

// The timer runs down, so the time since the death is the delay minus the timer. With the 10 s
// delay, a timer of 8.5 means 1.5 s since the death and the wait prints 2; at 7 the battle button
// takes its place.
void show_respawn_countdowns(ngui::NguiScreen& screen, float respawn_timer) {
    const float since_death = bots::TEAM_FIGHT_RESPAWN_DELAY - respawn_timer;
    const bool early = since_death >= EARLY_RESPAWN_AFTER;
    ngui::set_active_of(screen, "CanRespawnLabel", !early);
    ngui::set_active_of(screen, "BtnGoBattle", early);
    ngui::set_active_of(screen, "AutoRespawnLabel", early);
    // Held at zero, because the difference turns negative once the early respawn is open.
    set_text_at(screen, ngui::find_by_path(screen, "CanRespawnLabel/canRespawnTimerLabel"),
                count_text(std::max(EARLY_RESPAWN_AFTER - since_death, 0.0f)));
    ngui::set_text_of(screen, "autoRespawnTimerLabel", count_text(std::max(respawn_timer, 0.0f)));
}

// With the 10 s delay, a timer of 7 is allowed and 7.5 is not. At zero or below the request is
// refused, since the respawn is due anyway and writing RESPAWN_NEXT_FRAME would raise the timer
// again.
bool early_respawn_allowed(float respawn_timer) {
    return bots::TEAM_FIGHT_RESPAWN_DELAY - respawn_timer >= EARLY_RESPAWN_AFTER && respawn_timer > 0.0f;
}

// The resource is inserted even when the screen did not load; its empty entity makes
// respawn_window return early, which leaves only the automatic respawn.
void spawn_respawn_screen(ecs::Res<assets::AssetServer> server, ecs::Res<paths::DataDir> data_dir, ecs::Commands commands) {
    const auto screen = ngui::spawn_ngui_screen(commands, *server, data_dir->path, RESPAWN_SCREEN);
    if (screen) commands.insert(*screen, ecs::Visibility::Hidden);
    scene::insert_scene_resource(commands, RespawnScreen{screen});
}

void respawn_window(ecs::Option<ecs::Res<RespawnScreen>> respawn_screen, ecs::Query<ngui::NguiScreen&> screens,
                    ecs::MessageReader<ngui::NguiClick> clicks, ecs::Res<window::KeyboardInput> keys,
                    ecs::Option<ecs::ResMut<player::PlayerState>> state, ecs::Option<ecs::Res<TdmScores>> scores,
                    ecs::Query<const PlayerBot&, const BotVitals&> bots, ecs::Option<ecs::Res<weapons::ActiveLoadout>> loadout,
                    ecs::Option<ecs::ResMut<window::CursorOptions>> cursor, ecs::Res<paths::DataDir> data_dir,
                    ecs::Res<assets::AssetServer> server, ecs::Res<launch::LaunchOptions> options,
                    ecs::Local<DeathWindowState> kept, ecs::Commands commands) {
    // Key and clicks are taken before the early returns, so a click made while the player is alive
    // is used up and cannot ask for a respawn at the next death.
    bool requested = window::was_just_pressed(*keys, window::KeyCode::Space);
    for (const ngui::NguiClick& click : clicks.read()) requested = requested || click.name == "BtnGoBattle";
    if (!respawn_screen || !respawn_screen->entity || !state) return;
    const ecs::Entity entity = *respawn_screen->entity;
    const player::PlayerState& player = state.get().read();
    const bool dead = player.health <= 0.0f;
    auto found = screens.get(entity);
    // Visibility, cursor and contents change only in the frame where life and death switch.
    // was_dead starts as false, so a match that begins with a living player touches none of them.
    if (dead != kept->was_dead) {
        kept->was_dead = dead;
        commands.insert(entity, dead ? ecs::Visibility::Inherited : ecs::Visibility::Hidden);
        if (cursor) *cursor = window::CursorOptions{dead ? window::CursorGrabMode::None : window::CursorGrabMode::Locked, dead};
        if (!dead || !found) return;
        // Kept for later deaths, including the empty table of a failed read, so the file is read
        // at most once.
        if (!kept->weapon_table) kept->weapon_table = load_weapon_table(data_dir->path);
        fill_death_window(*std::get<0>(*found), killer_card(scores ? &*scores : nullptr, bots),
                          own_weapon(loadout ? &*loadout : nullptr, *kept->weapon_table), *kept->weapon_table, *server);
    }
    if (!dead) return;
    // Copied, so the countdown shown and the decision below rest on the same value even though the
    // state may be written.
    const float timer = player.respawn_timer;
    if (found) {
        ngui::NguiScreen& screen = *std::get<0>(*found);
        show_respawn_countdowns(screen, timer);
        // Follows the countdowns, so the trace shows the labels as they stand in this frame.
        if (options->trace) quill::log::info("respawn window: {}", fmt::join(shown_label_entries(screen), ", "));
    }
    // Only the timer is shortened; the respawn itself stays with the respawn rule, so an early and
    // an automatic respawn take the same way.
    if (requested && early_respawn_allowed(timer)) state.get()->respawn_timer = RESPAWN_NEXT_FRAME;
}

}  // namespace tdm_bots
