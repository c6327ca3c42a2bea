#pragma once
// The in-match HUD on the exported layouts "ingame" (health, spawn protection, weapon toggles with
// ammo, icons and key caps, tips, coins and gems, the reload spinner, the Arena wave notices) and
// "arenapart" (score, wave, zombies left). The layout was made for a touch screen: its first
// frame turns it into a desktop HUD, and the corner anchors follow the window.
//
// Every system writes a node only when its value changed; the change tests are text signatures
// kept in the systems' Local state or in HudNodes. Without the "ingame" layout it warns
// "no exported in-match HUD (run export_ngui.py resources.assets InGameGUI ingame)" and the plain
// HUD stands in; the wave notices log "wave messages: done {} count {} new {} first {}" (debug).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "combat/weapons.hpp"
#include "engine/app/app.hpp"
#include "engine/assets/assets.hpp"
#include "engine/ecs/ecs.hpp"
#include "engine/ecs/transform.hpp"
#include "engine/ui/ui.hpp"
#include "engine/window/window.hpp"
#include "match/match_state.hpp"
#include "messages/bots.hpp"
#include "ngui/screen.hpp"
#include "player/controls.hpp"
#include "shell/engine.hpp"
#include "shell/launch_options.hpp"
#include "shell/module.hpp"
#include "shell/paths.hpp"
#include "shell/wallet.hpp"

namespace ingame_ui {

// The module's launch options: rows and resource in hud/ingame_ui_options.hpp, read once at start-up.
struct IngameUiOptions;
extern const launch::ModuleOptions LAUNCH_OPTIONS;

// The spawned screens of this match (scene resources); none when the layout is missing.
struct IngameScreen {
    std::optional<ecs::Entity> entity;
};
struct ArenaScreen {
    std::optional<ecs::Entity> entity;
};

struct ToggleNodes {
    std::size_t toggle = 0;
    std::optional<std::size_t> label;
    std::optional<std::size_t> checkmark;
    std::optional<std::size_t> shop_icon;
    bool operator==(const ToggleNodes&) const = default;
};

// A "Texture_Tip" node that shows the key cap of an action.
struct KeyTip {
    std::size_t node = 0;
    controls::InputAction action = controls::InputAction::Fire;
    bool operator==(const KeyTip&) const = default;
};

// What the HUD systems write, found once per screen; on the screen's entity.
struct HudNodes {
    std::optional<std::size_t> health_label;
    std::optional<std::size_t> health_bar;
    std::optional<std::size_t> top_left_anchor;
    std::optional<std::size_t> top_right_anchor;
    std::optional<std::size_t> bottom_right_anchor;
    std::optional<std::size_t> protection_body;
    std::optional<std::size_t> protection_fill;
    std::optional<std::size_t> wave_done;
    std::optional<std::size_t> new_wave;
    std::optional<std::size_t> wave_counter;
    std::optional<std::size_t> reload_label;
    std::optional<std::size_t> reload_bar;
    std::optional<std::size_t> reload_spinner;
    std::optional<std::size_t> coins_label;
    std::optional<std::size_t> gems_label;
    std::vector<ToggleNodes> toggles;
    std::vector<KeyTip> key_tips;
    // What the player-status systems last applied.
    std::vector<std::string> shown_weapon_ids;
    std::vector<std::string> shown_key_caps;
    std::string shown_signature;
};

// The toggles in weapon-category order, as the layout names them.
inline constexpr std::string_view TOGGLE_NAMES[] = {"PrimaryToggle", "BackupToggle", "MelleToggle",
                                                    "SpecialToggle", "SniperlToggle", "PremiumToggle"};
struct TipRow {
    std::string_view name;
    controls::InputAction action;
};
inline constexpr TipRow TIP_ROWS[] = {{"Reload Tip", controls::InputAction::Reload},
                                      {"Attack Tip", controls::InputAction::Fire},
                                      {"Aim Tip", controls::InputAction::Aim}};

// The node, its parent, its parent's parent ... up to a top node; empty for none.
std::vector<std::size_t> ancestor_chain(const ngui::NguiScreen& screen, std::optional<std::size_t> node);

// Turns an exported "InGameGUI" screen into the desktop HUD and gives the nodes its systems
// write; none (and the screen untouched) for another root or a layout without the HUD's frame.
std::optional<HudNodes> resolve_hud_screen(ngui::NguiScreen& screen);

// The width of a 768-unit-high canvas with the window's aspect (a height under 1 counts as 1).
float canvas_width(float logical_width, float logical_height);
// The three corner anchors at the canvas's corners.
void anchor_corners(ngui::NguiScreen& screen, const HudNodes& nodes, float canvas_width);

// ---- player status ----------------------------------------------------------------------------

// Per slot: "" for a melee weapon, else "{clip}/{reserve}".
std::vector<std::string> ammo_texts(std::span<const weapons::WeaponSlot> slots);
// The shown health fraction moved toward health / 9 by at most 1.3 x frame time.
float eased_health(std::optional<float> shown, float health, float frame_seconds);
// The percent label: the fraction x 100 rounded half to even, then "%".
std::string health_percent(float shown);
// The spawn-protection fill: (protection + 0.7) / 3 rounded to hundredths.
float protection_fill(float protection);
// A count as the HUD shows it: clamped to the signed 32-bit range, digits grouped.
std::string hud_count(std::uint64_t count);

// ---- spinner and waves ------------------------------------------------------------------------

inline constexpr std::uint32_t SPINNER_STEPS = 48;
// The frame of a running reload (0 ... 48); the reload time counts as at least 0.01 s.
std::uint32_t spinner_frame(float timer, float reload_time);
// The source's RGBA texels with every texel outside frame k's wedge made transparent; none when
// the texels do not fill width x height.
std::optional<std::vector<std::uint8_t>> spinner_texels(std::span<const std::uint8_t> rgba, std::uint32_t width,
                                                        std::uint32_t height, std::uint32_t k);

struct WaveMessages {
    bool done = false;
    std::uint32_t count = 0;
    bool fresh_wave = false;
    bool first = false;
    bool operator==(const WaveMessages&) const = default;
};
// Nothing in a Team Fight or without bots.
WaveMessages wave_messages(const bots::Wave& wave, float health, bool arena);

struct ArenaTexts {
    std::string score;
    std::string wave;
    std::string zombies;
    bool operator==(const ArenaTexts&) const = default;
};
ArenaTexts arena_texts(std::int32_t score, const bots::Wave& wave);
// TRWK_HUD_TEXT: its "|"-separated pieces replace the texts in order; missing pieces keep theirs.
void override_arena_texts(ArenaTexts& texts, std::string_view pieces);

// ---- systems --------------------------------------------------------------------------------------

void spawn_ingame_hud(ecs::Commands commands, ecs::Res<assets::AssetServer> server,
                      ecs::Res<paths::DataDir> data_dir, ecs::Res<launch::LaunchOptions> options);
void resolve_hud_nodes(ecs::Query<ecs::Entity, ngui::NguiScreen&, ecs::Added<ngui::NguiScreen>> screens,
                       ecs::Commands commands);
void anchor_hud_to_window(ecs::Res<window::WindowSize> window, ecs::Query<ngui::NguiScreen&, const HudNodes&> screens,
                          ecs::Local<std::optional<std::pair<std::uint32_t, std::uint32_t>>> applied);

using HudScreens = ecs::Query<ngui::NguiScreen&, HudNodes&>;
// The HUD screen with its nodes, or none before both are there.
inline auto hud_screen(const IngameScreen& hud, const HudScreens& screens) -> decltype(screens.get(ecs::Entity{})) {
    if (!hud.entity) return std::nullopt;
    return screens.get(*hud.entity);
}
void update_ingame_hud(ecs::Res<IngameScreen> hud, HudScreens screens,
                       ecs::Option<ecs::Res<player::PlayerState>> player,
                       ecs::Option<ecs::Res<weapons::ActiveLoadout>> loadout, ecs::Res<results::MatchOver> over,
                       ecs::Res<HudHidden> hidden, ecs::Res<paths::DataDir> data_dir,
                       ecs::Res<assets::AssetServer> server, ecs::Res<app::GameTime> time,
                       ecs::Local<std::optional<float>> shown_health, ecs::Commands commands);
void update_protection_bar(ecs::Res<IngameScreen> hud, HudScreens screens, ecs::Option<ecs::Res<player::PlayerState>> player);
void update_hud_wallet(ecs::Res<IngameScreen> hud, HudScreens screens, ecs::Res<wallet::Wallet> wallet,
                       ecs::Local<std::optional<wallet::Wallet>> shown);
struct PendingCap {
    std::size_t node = 0;
    ngui::ImageHandle image;
};
void update_key_tips(ecs::Res<IngameScreen> hud, HudScreens screens, ecs::Res<controls::Controls> controls,
                     ecs::Res<assets::AssetServer> server, ecs::Res<assets::Assets<assets::Image>> images,
                     ecs::Local<std::vector<PendingCap>> pending);

struct Spinner {
    std::optional<ngui::ImageHandle> source;
    std::vector<ngui::ImageHandle> frames;
    std::optional<std::pair<bool, std::uint32_t>> applied;
};
void animate_loading_spinner(ecs::Res<IngameScreen> hud, HudScreens screens,
                             ecs::Option<ecs::Res<weapons::ActiveLoadout>> loadout,
                             ecs::Option<ecs::Res<player::PlayerState>> player, ecs::Res<paths::DataDir> data_dir,
                             ecs::Res<assets::AssetServer> server,
                             ecs::ResMut<assets::Assets<assets::Image>> images, ecs::Local<Spinner> spinner);
void update_wave_messages(ecs::Res<IngameScreen> hud, HudScreens screens, ecs::Option<ecs::Res<bots::Wave>> wave,
                          ecs::Option<ecs::Res<player::PlayerState>> player, ecs::Res<launch::LaunchOptions> options,
                          ecs::Local<std::string> applied);
void update_arena_labels(ecs::Res<ArenaScreen> arena, ecs::Query<ngui::NguiScreen&> screens,
                         ecs::Option<ecs::Res<bots::Wave>> wave, ecs::Option<ecs::Res<player::PlayerState>> player,
                         ecs::Res<results::MatchOver> over, ecs::Res<HudHidden> hidden,
                         ecs::Res<launch::LaunchOptions> shell_options, ecs::Res<IngameUiOptions> options,
                         ecs::Local<std::string> applied, ecs::Commands commands);

// TRWK_NOHUD: every root UI node and the first-person model hidden, every frame.
void hide_hud_from_env(ecs::Res<IngameUiOptions> options,
                       ecs::Query<ecs::Entity, ecs::With<ui::Node>, ecs::Without<ecs::Parent>> roots,
                       ecs::Query<ecs::Entity, ecs::With<weapons::ViewModel>> view_model, ecs::Commands commands);

// HudHidden reset, the screens at Startup and the HUD's chain in Update; hide_hud_from_env beside it.
void build_ingame_hud(ecs::World& world);

inline constexpr modules::Module module{.name = "ingame_ui", .launch_options = &LAUNCH_OPTIONS, .game_scene = build_ingame_hud};

}  // namespace ingame_ui
