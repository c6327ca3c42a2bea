// The Arena end: the death caption, the match-over step with the best score, the results screen.
#include "hud/results.hpp"

#include <algorithm>
#include <array>
#include <limits>

#include <spdlog/spdlog.h>

#include "frontend/menu_scene.hpp"
#include "engine/ui/text.hpp"
#include "hud/hud.hpp"
#include "hud/ingame_ui.hpp"
#include "hud/results_options.hpp"
#include "match/frame_phases.hpp"
#include "ngui/node_methods.hpp"
#include "player/player_audio.hpp"
#include "shell/engine.hpp"
#include "shell/match_start.hpp"
#include "shell/digits.hpp"
#include "shell/scene_state.hpp"

namespace results {
namespace {

using ngui::NguiScreen;

// Hidden by player_died while the caption is up and shown again by fill_results once the figures
// are in.
constexpr std::array<std::string_view, 3> RESULT_GROUPS{"BottomLine", "ArenaResults", "BottomLeftCorner"};
constexpr std::array<std::string_view, 11> HIDDEN_ON_RESULTS{
    "Twitter",         "Facebook",          "ShareTogle",        "ShareButton",        "GameOverSprite",          "NextImageButton",
    "MenuImageButton", "ArenaFinishNGUI",   "RetryImageButton",  "CampaingWindowNGUI", "MiniGame_NextMatchPrice"};
constexpr std::array<std::string_view, 2> SHOWN_ON_RESULTS{"MiniGameButton", "BackgroundSurvivalTexture"};

constexpr int CAPTION_Z = 200000;
constexpr float CAPTION_SIZE = 26.0f;
constexpr glm::vec4 CAPTION_COLOUR{1.0f, 0.85f, 0.2f, 1.0f};
constexpr std::string_view CAPTION = "Loading";

// Switches every node with a listed name, as a name may occur more than once in a layout. Names
// the layout lacks are skipped.
void show_every(NguiScreen& screen, std::span<const std::string_view> names, bool shown) {
    for (std::size_t i = 0; i < screen.nodes.size(); ++i)
        if (std::ranges::find(names, screen.nodes[i].name) != names.end()) ngui::set_active(screen, i, shown);
}

void set_first_text(NguiScreen& screen, std::string_view name, std::string text) {
    if (const auto node = ngui::find_node(screen, name)) ngui::set_text(screen, *node, std::move(text));
}

void spawn_caption(ecs::Commands& commands, ui::FontLibrary& fonts) {
    ui::Text text{std::string(CAPTION), std::filesystem::path(menu::MENU_FONT), CAPTION_SIZE, CAPTION_COLOUR,
                  ui::TextShadow{{2.0f, 2.0f}, {0.0f, 0.0f, 0.0f, 1.0f}}};
    // Centred: the engine's UI has no text alignment, so the text moves left by half its width.
    const glm::vec2 size = ui::measure_text(fonts, text);
    // The marker sits on the root, so match_over removes the label with it by despawning
    // recursively.
    const auto root = commands.spawn(LoadingLabel{}, ui::Node{.top = ui::percent(52), .width = ui::percent(100)},
                                     ui::GlobalZIndex{CAPTION_Z}, ecs::Visibility::Inherited);
    const auto label = commands.spawn(
        ui::Node{.left = ui::percent(50), .width = ui::px(size.x), .height = ui::px(size.y), .margin_left = ui::px(-size.x / 2.0f)},
        std::move(text), ecs::Visibility::Inherited);
    commands.set_parent(label, root);
}

// Null when there is no resource, no spawned screen or no such entity in the query. The pointer
// leads into the component itself, so use it within the same system run and do not store it.
NguiScreen* results_screen(const ecs::Option<ecs::Res<ResultsScreen>>& results, const ecs::Query<NguiScreen&>& screens) {
    if (!results || !results->entity) return nullptr;
    const auto found = screens.get(*results->entity);
    return found ? &*std::get<0>(*found) : nullptr;
}

}  // namespace

// The wave in which the player died does not count: dying in wave 5 gives 4. The test for 0 keeps
// the unsigned subtraction from wrapping round to 4294967295.
std::uint32_t waves_survived(const bots::Wave& wave) { return wave.wave == 0 ? 0 : wave.wave - 1; }

void prepare_results_screen(NguiScreen& screen) {
    show_every(screen, HIDDEN_ON_RESULTS, false);
    show_every(screen, SHOWN_ON_RESULTS, true);
    // The buttons are looked up inside the corner's group, so nodes of the same name elsewhere
    // stay as they are. If a step finds nothing, the rest is skipped and the changes made so far
    // remain.
    const auto corner = ngui::find_node(screen, "TopRightCorner");
    if (!corner) return;
    const auto group = ngui::find_descendant(screen, *corner, "ObjectForCenter");
    if (!group) return;
    if (const auto shop = ngui::find_descendant(screen, *group, "ShopButton")) ngui::set_active(screen, *shop, false);
    const auto bank = ngui::find_descendant(screen, *group, "BankButton");
    if (!bank) return;
    ngui::set_active(screen, *bank, true);
    // Moves the group left by the bank button's own offset, so that the two cancel out: a button
    // at x 120 puts the group at x -120. The group's height is kept.
    ngui::set_offset(screen, *group, {-screen.nodes[*bank].pos.x, screen.nodes[*group].pos.y});
}

void fill_results(NguiScreen& screen, std::uint32_t waves, std::int32_t kills, std::int32_t score, std::int32_t best) {
    show_every(screen, RESULT_GROUPS, true);
    set_first_text(screen, "WavesVal", std::to_string(waves));
    set_first_text(screen, "MonstersVal", std::to_string(kills));
    set_first_text(screen, "ScoreVal", digits::group_digits(score));
    set_first_text(screen, "BEST SCORE VAL", digits::group_digits(best));
}

// Spawned hidden at start-up, so that death only has to reveal it. The resource is inserted even
// if the layout could not be spawned; its entity is then empty, and player_died and match_over do
// nothing.
void spawn_results_screen(ecs::Commands commands, ecs::Res<assets::AssetServer> server, ecs::Res<paths::DataDir> data_dir) {
    const auto screen = ngui::spawn_ngui_screen(commands, *server, data_dir->path, "results");
    if (screen) commands.insert(*screen, ecs::Visibility::Hidden);
    scene::insert_scene_resource(commands, ResultsScreen{screen});
}

void die_from_env(ecs::Res<ResultsOptions> options, ecs::Res<app::GameTime> time,
                  ecs::Option<ecs::ResMut<player::PlayerState>> player, ecs::Local<bool> fired) {
    // The flag is set only when the health is really changed, so if the time passes before the
    // player exists, this fires once the player appears.
    if (!options->die || *fired || !player || !(time->elapsed > *options->die)) return;
    *fired = true;
    player->health = 0.0f;
}

// The Added filter hands over just the newly added screens, and the results one is picked out by
// the name of its first node. The test for empty nodes must come first, since front() on an empty
// list is undefined.
void hide_results_shop_buttons(ecs::Query<NguiScreen&, ecs::Added<NguiScreen>> screens) {
    for (auto [screen] : screens)
        if (!screen.read().nodes.empty() && screen.read().nodes.front().name == "UI Root (2D)") prepare_results_screen(*screen);
}

// Runs the loading stage between death and results. The first frame with no health left sets
// everything up and starts the count at 0; later frames only add to it until match_over ends the
// stage.
void player_died(ecs::Res<app::RealTime> real_time, ecs::ResMut<app::GameTime> game_time,
                 ecs::Option<ecs::Res<player::PlayerState>> player, ecs::Res<MatchOver> over, ecs::ResMut<Loading> loading,
                 ecs::Option<ecs::Res<ResultsScreen>> results, ecs::Res<launch::LaunchOptions> options,
                 ecs::Query<NguiScreen&> screens, ecs::Option<ecs::ResMut<window::CursorOptions>> cursor,
                 ecs::Query<ecs::Entity, ecs::With<weapons::ViewModel>> view_model, OtherRoots roots,
                 ecs::Local<std::shared_ptr<ui::FontLibrary>> fonts, ecs::Commands commands) {
    // Applies to the Arena alone: matches without bots and team fights leave here, as does a match
    // already over.
    if (over->over || !player || player->health > 0.0f || options->nobots || player::is_team_fight(*options)) return;
    if (!results || !results->entity) return;
    // Counts real time because the game clock is paused below; counting game time would leave the
    // stage stuck.
    if (loading.read().seconds) {
        *loading->seconds += static_cast<float>(real_time->delta);
        return;
    }
    spdlog::info("player died: loading screen");
    loading->seconds = 0.0f;
    // Takes the figures away so that the caption stands alone until fill_results brings them back.
    if (NguiScreen* screen = results_screen(results, screens)) show_every(*screen, RESULT_GROUPS, false);
    commands.insert(*results->entity, ecs::Visibility::Inherited);
    if (!*fonts) *fonts = std::make_shared<ui::FontLibrary>();
    spawn_caption(commands, **fonts);
    for (auto [entity] : roots) commands.insert(entity, ecs::Visibility::Hidden);
    for (auto [entity] : view_model) commands.insert(entity, ecs::Visibility::Hidden);
    // Frees and shows the cursor, which the buttons of the results screen need.
    if (cursor) *cursor = window::CursorOptions{window::CursorGrabMode::None, true};
    game_time->paused = true;
}

void match_over(ecs::Res<Loading> loading, ecs::ResMut<MatchOver> over, ecs::Option<ecs::Res<player::PlayerState>> player,
                ecs::Option<ecs::Res<bots::Wave>> wave, ecs::Res<scene::CurrentMap> map,
                ecs::Option<ecs::Res<ResultsScreen>> results, ecs::Query<NguiScreen&> screens,
                ecs::Query<ecs::Entity, ecs::With<LoadingLabel>> captions, ecs::Commands commands) {
    // Waits until player_died has started the count and it has reached LOADING_SECONDS.
    if (over.read().over || !loading->seconds || *loading->seconds < LOADING_SECONDS) return;
    if (!results || !results->entity) return;
    // Set before the work below so that it is done once per match: a second pass would record the
    // score again. It also opens results_buttons, which runs later in the same chain.
    over->over = true;
    for (auto [entity] : captions) commands.despawn_recursive(entity);
    // A missing wave or player resource is replaced by a default one, so the results can still be
    // filled.
    const std::uint32_t waves = waves_survived(wave ? *wave : bots::Wave{});
    const player::PlayerState state = player ? *player : player::PlayerState{};
    // The score is recorded first, and the best one returned is what the screen shows.
    const std::int32_t best = record_best_score(map->name, state.score);
    // Kills count up to 2^32 - 1 and show in the signed range.
    const auto kills = static_cast<std::int32_t>(std::min<std::uint32_t>(state.kills, std::numeric_limits<std::int32_t>::max()));
    spdlog::info("match over: waves survived {}, kills {}, score {}, best {}", waves, kills, state.score, best);
    if (NguiScreen* screen = results_screen(results, screens)) fill_results(*screen, waves, kills, state.score, best);
}

void results_buttons(ecs::MessageReader<ngui::NguiClick> clicks, ecs::Res<MatchOver> over, ecs::Res<scene::CurrentMap> map,
                     ecs::Res<launch::LaunchOptions> options) {
    if (!over->over) return;  // unread clicks wait for the frame the match is over
    // Quitting passes no map, while a retry passes the current one. MiniGameButton is the retry
    // button left visible by prepare_results_screen, which hides RetryImageButton and
    // MenuImageButton.
    for (const auto& click : clicks.read()) {
        if (click.name == "QuitButton" || click.name == "MenuImageButton")
            scene::start_match(*options, std::nullopt, false, std::nullopt);
        else if (click.name == "RetryImageButton" || click.name == "MiniGameButton")
            scene::start_match_same_mode(*options, map->name, false);
    }
}

void show_results_wallet(ecs::Res<wallet::Wallet> wallet, ecs::Option<ecs::Res<ResultsScreen>> results,
                         ecs::Query<NguiScreen&> screens, ecs::Local<std::optional<wallet::Wallet>> shown) {
    // The local copy starts out empty and so differs from any wallet, which makes the first run
    // fill the labels; afterwards they are written only when the wallet changes.
    if (!results || !results->entity || *shown == *wallet) return;
    auto found = screens.get(*results->entity);
    if (!found) return;
    // Looks through a read-only view first and takes write access only once there is something to
    // write.
    const NguiScreen& view = std::get<0>(*found).read();
    const auto corner = ngui::find_node(view, "TopRightCorner");
    // Leaving before the copy is stored means the next frame tries again. Past this point, a
    // missing label is not retried until the wallet changes.
    if (!corner) return;
    *shown = *wallet;
    NguiScreen& screen = *std::get<0>(*found);
    if (const auto coins = ngui::find_descendant(screen, *corner, "CoinsLabel"))
        ngui::set_text(screen, *coins, ingame_ui::hud_count(wallet->coins));
    if (const auto gems = ngui::find_descendant(screen, *corner, "GemLabel"))
        ngui::set_text(screen, *gems, ingame_ui::hud_count(wallet->gems));
}

void add_results_systems(ecs::World& world) {
    // Both resources are inserted afresh, so a new match does not begin as over or in the loading
    // stage of the last one.
    world.insert_resource(MatchOver{});
    world.insert_resource(Loading{});
    scene::add_scene_systems(world, scene::Startup, ecs::sys<spawn_results_screen>);
    // What the frame shows, after the hit arrows: the fatal hit's arrow is spawned by then, so the
    // death hides it with the other overlays.
    scene::add_scene_systems(world, scene::Update,
                             phases::present(ecs::chain(ecs::sys<die_from_env>, ecs::sys<hide_results_shop_buttons>,
                                                        ecs::sys<player_died>, ecs::sys<match_over>, ecs::sys<results_buttons>,
                                                        ecs::sys<show_results_wallet>)
                                                 .after(ecs::sys<hud::update_hit_arrows>)));
}

}  // namespace results
