#pragma once
// The end of an Arena match at the player's first death: the game clock stops and a "Loading"
// caption shows over the exported "results" screen for 0.8 s of real time; then the match is
// over, the map's best score is kept in best_scores.json and the results show, with buttons back
// to the lobby or into the same map again. TRWK_DIE kills the player once after a given time.
// Logs "player died: loading screen" at the death and
// "match over: waves survived {}, kills {}, score {}, best {}" at the end. Team Fight and Sandbox
// deaths, and a tree without the results layout, leave the match running.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "combat/weapons.hpp"
#include "engine/app/app.hpp"
#include "engine/assets/assets.hpp"
#include "engine/ecs/ecs.hpp"
#include "engine/ecs/transform.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui.hpp"
#include "engine/window/window.hpp"
#include "hud/best_scores.hpp"
#include "match/match_state.hpp"
#include "messages/bots.hpp"
#include "ngui/screen.hpp"
#include "shell/engine.hpp"
#include "shell/launch_options.hpp"
#include "shell/module.hpp"
#include "shell/paths.hpp"
#include "shell/scene.hpp"
#include "shell/ui_click.hpp"
#include "shell/wallet.hpp"

namespace results {

// The module's launch options: rows and resource in hud/results_options.hpp, read once at start-up.
struct ResultsOptions;
extern const launch::ModuleOptions LAUNCH_OPTIONS;

inline constexpr float LOADING_SECONDS = 0.8f;  // real time the caption shows

// Real seconds since the death; none while no death is being handled.
struct Loading {
    std::optional<float> seconds;
};

// The "results" screen of this match (a scene resource); none when its layout is missing, and
// then a death is not the end of the match.
struct ResultsScreen {
    std::optional<ecs::Entity> entity;
};

// The root of the loading caption.
struct LoadingLabel {};

// Waves the player lived through: the current wave but the one that killed him.
std::uint32_t waves_survived(const bots::Wave& wave);

// The screen's first frame: share and campaign buttons hidden, the replay button and the
// background shown, the bank button in the shop button's group moved where the group began.
void prepare_results_screen(ngui::NguiScreen& screen);
// The result groups shown and their labels filled.
void fill_results(ngui::NguiScreen& screen, std::uint32_t waves, std::int32_t kills, std::int32_t score, std::int32_t best);

void spawn_results_screen(ecs::Commands commands, ecs::Res<assets::AssetServer> server,
                          ecs::Res<paths::DataDir> data_dir);
void die_from_env(ecs::Res<ResultsOptions> options, ecs::Res<app::GameTime> time,
                  ecs::Option<ecs::ResMut<player::PlayerState>> player, ecs::Local<bool> fired);
void hide_results_shop_buttons(ecs::Query<ngui::NguiScreen&, ecs::Added<ngui::NguiScreen>> screens);

// Every root UI node but the layout screens and the caption.
using OtherRoots = ecs::Query<ecs::Entity, ecs::With<ui::Node>, ecs::Without<ecs::Parent>,
                              ecs::Without<ngui::NguiScreen>, ecs::Without<LoadingLabel>>;
void player_died(ecs::Res<app::RealTime> real_time, ecs::ResMut<app::GameTime> game_time,
                 ecs::Option<ecs::Res<player::PlayerState>> player, ecs::Res<MatchOver> over, ecs::ResMut<Loading> loading,
                 ecs::Option<ecs::Res<ResultsScreen>> results, ecs::Res<launch::LaunchOptions> options,
                 ecs::Query<ngui::NguiScreen&> screens, ecs::Option<ecs::ResMut<window::CursorOptions>> cursor,
                 ecs::Query<ecs::Entity, ecs::With<weapons::ViewModel>> view_model, OtherRoots roots,
                 ecs::Local<std::shared_ptr<ui::FontLibrary>> fonts, ecs::Commands commands);
void match_over(ecs::Res<Loading> loading, ecs::ResMut<MatchOver> over, ecs::Option<ecs::Res<player::PlayerState>> player,
                ecs::Option<ecs::Res<bots::Wave>> wave, ecs::Res<scene::CurrentMap> map,
                ecs::Option<ecs::Res<ResultsScreen>> results, ecs::Query<ngui::NguiScreen&> screens,
                ecs::Query<ecs::Entity, ecs::With<LoadingLabel>> captions, ecs::Commands commands);
void results_buttons(ecs::MessageReader<ngui::NguiClick> clicks, ecs::Res<MatchOver> over, ecs::Res<scene::CurrentMap> map,
                     ecs::Res<launch::LaunchOptions> options);
void show_results_wallet(ecs::Res<wallet::Wallet> wallet, ecs::Option<ecs::Res<ResultsScreen>> results,
                         ecs::Query<ngui::NguiScreen&> screens, ecs::Local<std::optional<wallet::Wallet>> shown);

// MatchOver and Loading reset, the screen at Startup and the chain in Update.
void add_results_systems(ecs::World& world);

inline constexpr modules::Module module{.name = "results", .launch_options = &LAUNCH_OPTIONS, .game_scene = add_results_systems};

}  // namespace results
