// The Team Fight's frame: the clock, the countdown, the scoreboard on Tab, the end of the match
// and the way back to the lobby.
#include <algorithm>
#include <limits>
#include <memory>

#include <spdlog/spdlog.h>

#include "bots/team_match.hpp"
#include "bots/team_match_nodes.hpp"
#include "bots/team_match_options.hpp"
#include "ngui/node_methods.hpp"
#include "engine/ui/text.hpp"
#include "shell/engine.hpp"
#include "shell/match_start.hpp"
#include "shell/scene.hpp"

namespace team_match {
namespace {

// Runs a Team Fight from its clock to the return to the lobby, with TeamMatchState's phase
// deciding which systems act. While the match runs, the clock advances, the last seconds are shown
// as a number and the scoreboard can be held open. When time is up, finish_team_match pauses the
// game, pays the reward and shows the banner, then opens the end window after a wait in real time.
// From then on the reward labels count up and a click on a lobby button leaves. The table screen
// is shared: the scoreboard uses it during the match and the ending takes it over.
constexpr float COUNTDOWN_SIZE = 64.0f;
constexpr glm::vec4 COUNTDOWN_COLOUR{1.0f, 0.25f, 0.1f, 1.0f};
constexpr int COUNTDOWN_Z = 150000;
// Below every widget of the table (panel depth * 1000 + widget depth, any depth), so the dim lies
// behind the scoreboard; the other roots are hidden while it shows.
constexpr int DIM_Z = std::numeric_limits<int>::min();
constexpr glm::vec4 DIM_COLOUR{0.0f, 0.0f, 0.0f, 0.45f};
constexpr std::string_view COUNTDOWN_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

constexpr std::string_view LOBBY_BUTTONS[] = {"Continue_GoToLobbyButton", "Background", "Ok"};

// Ties a cell of the end window to the state field it shows. The member pointer lets one loop
// serve both rewards, and reward_text also uses it to choose the unit.
struct RewardCell {
    std::string_view cell;
    std::string_view label_prefix;
    std::int64_t TeamMatchState::*value;
};
constexpr RewardCell REWARD_CELLS[] = {{"02RewardExp", "ExpLable", &TeamMatchState::reward_xp},
                                       {"04RewardGold", "MoneyLable", &TeamMatchState::reward_coins}};

// Null when the resource is absent, the layout did not load or the entity has no screen, so
// callers must test the result.
ngui::NguiScreen* table_screen(const ecs::Option<ecs::Res<TableScreen>>& table, ecs::Query<ngui::NguiScreen&>& screens) {
    if (!table || !table->entity) return nullptr;
    const auto found = screens.get(*table->entity);
    if (!found) return nullptr;
    return &*std::get<0>(*found);
}

// The label hangs from the middle of the window's width and moves left by half its text.
ui::Node centred_label(ui::FontLibrary& fonts, const ui::Text& text) {
    // A number 40 px wide gets a left margin of -20 px, which puts its middle at 50 %.
    return ui::Node{.left = ui::percent(50), .top = ui::px(0), .margin_left = ui::px(-ui::measure_text(fonts, text).x / 2.0f)};
}

void spawn_countdown(ecs::Commands& commands, ui::FontLibrary& fonts, std::int32_t number) {
    const ecs::Entity root = commands.spawn(
        CountdownRoot{}, ui::Node{.left = ui::px(0), .top = ui::percent(9), .width = ui::percent(100), .height = ui::px(0)},
        ui::GlobalZIndex{COUNTDOWN_Z}, ui::PassThrough{}, ecs::Visibility::Inherited);
    ui::Text text{std::to_string(number), std::filesystem::path(COUNTDOWN_FONT), COUNTDOWN_SIZE, COUNTDOWN_COLOUR,
                  ui::TextShadow{{3.0f, 3.0f}, {0.0f, 0.0f, 0.0f, 1.0f}}};
    // Measured before the text is moved into the label below; afterwards there would be nothing
    // left to measure.
    const ui::Node node = centred_label(fonts, text);
    const ecs::Entity label =
        commands.spawn(CountdownLabel{}, node, std::move(text), ui::PassThrough{}, ecs::Visibility::Inherited);
    // The label must hang under the root, since match_countdown removes the overlay by despawning
    // the root with its children.
    commands.set_parent(label, root);
}

std::string reward_text(const ngui::NguiScreen& screen, const RewardCell& cell, std::int64_t amount) {
    if (cell.value == &TeamMatchState::reward_xp) return fmt::format("{} XP", amount);
    return fmt::format("{} {}", amount, ngui::localise(screen, "Key_0275"));
}

void count_up_rewards(ngui::NguiScreen& screen, const TeamMatchState& state) {
    for (const RewardCell& cell : REWARD_CELLS) {
        const auto node = ngui::find_node(screen, cell.cell);
        // A layout without this cell just skips it, and the other reward is still shown.
        if (!node) continue;
        const std::string text = reward_text(screen, cell, counted_reward(state.*cell.value, state.since_end));
        nodes::set_prefixed_texts(screen, *node, cell.label_prefix, text);
    }
}

void play_named(ecs::Commands& commands, const ecs::Option<ecs::Res<sound::SoundLibrary>>& library, std::string_view key) {
    // Sound is optional: without a library or with an empty one the match goes on silently.
    if (!library || library->clips.empty()) return;
    sound::play_sound(commands, sound::sound_clip(*library, key, 0), {}, 1.0f, sound::SPATIAL_SCALE);
}

}  // namespace

void update_match_clock(ecs::ResMut<TeamMatchState> state, ecs::Option<ecs::Res<player::PlayerState>> player,
                        ecs::Option<ecs::Res<tdm_bots::TdmScores>> scores, ecs::Res<app::GameTime> time) {
    // Freezes the clock and both scores once the match is over. finish_team_match judges the
    // outcome again in later frames and would change its verdict if they still moved.
    if (state.read().phase != MatchPhase::Running) return;
    advance_match_clock(*state, player ? &*player : nullptr, scores ? &*scores : nullptr, static_cast<float>(time->delta));
}

void match_countdown(ecs::Res<TeamMatchState> state, ecs::Query<ui::Text&, ui::Node&, ecs::With<CountdownLabel>> labels,
                     ecs::Query<ecs::Entity, ecs::With<CountdownRoot>> roots,
                     ecs::Local<std::shared_ptr<ui::FontLibrary>> fonts, ecs::Commands commands) {
    const auto number = countdown_number(*state);
    // Covers the time before the last three seconds as well as the end of the match, where the
    // overlay has to go.
    if (!number) {
        for (auto [root] : roots) commands.despawn_recursive(root);
        return;
    }
    // Created on first need and kept between frames, so fonts are not loaded anew for each
    // measurement.
    if (!*fonts) *fonts = std::make_shared<ui::FontLibrary>();
    if (const auto label = labels.single()) {
        auto [text, node] = *label;
        std::string value = std::to_string(*number);
        // The number changes about once a second, so most frames stop here without touching the
        // text or its layout.
        if (text.read().value == value) return;
        text->value = std::move(value);
        // Digits can differ in width, so the margin is worked out again from the new text.
        ecs::set_if_neq(node, centred_label(**fonts, text.read()));
        return;
    }
    // The test on the roots prevents a second overlay when a root exists but no single label was
    // found.
    if (roots.empty()) spawn_countdown(commands, **fonts, *number);
}

void toggle_scoreboard(ecs::Res<TeamMatchState> state, ecs::Option<ecs::Res<TableScreen>> table,
                       ecs::Query<ngui::NguiScreen&> screens, ecs::Res<window::KeyboardInput> keys,
                       ecs::Res<TeamMatchOptions> options, ecs::Option<ecs::Res<player::PlayerState>> player,
                       ecs::Option<ecs::ResMut<ingame_ui::HudHidden>> hud_hidden, RootNodes roots,
                       ecs::Query<ecs::Entity, ecs::With<Dim>> dims, ecs::Local<ScoreboardState> board,
                       ecs::Commands commands) {
    // After the match the table belongs to finish_team_match, so Tab no longer has an effect.
    if (state->phase != MatchPhase::Running || !table || !table->entity) return;
    const ecs::Entity table_entity = *table->entity;
    const bool want = window::is_held(*keys, window::KeyCode::Tab) || options->table;
    // Fills the board when it opens and again whenever the player's state changes while it is
    // held. It comes before the visibility change below, so the board does not appear with old
    // numbers.
    if (want && (!board->filled || (player && player.get().is_changed()))) {
        if (auto* screen = table_screen(table, screens)) {
            show_end_window(*screen, TableMode::Ranks, MatchOutcome::Draw);
            const player::PlayerState own = player ? *player : player::PlayerState{};
            fill_scoreboard(*screen, own.score, saturating_count(own.kills), *state);
        }
        board->filled = true;
    }
    // Everything below runs only on the frame in which the board opens or closes.
    if (want == board->up) return;
    board->up = want;
    commands.insert(table_entity, want ? ecs::Visibility::Inherited : ecs::Visibility::Hidden);
    if (hud_hidden) hud_hidden->hidden = want;
    if (!want) {
        board->filled = false;
        // Brings back just the roots that opening the board hid; clearing the list afterwards
        // keeps them from being restored again at the next close.
        for (const ecs::Entity hidden : board->hidden) commands.insert(hidden, ecs::Visibility::Inherited);
        board->hidden.clear();
        for (auto [dim] : dims) commands.despawn_recursive(dim);
        return;
    }
    for (auto [entity, visibility] : roots) {
        // Roots that are already hidden stay out of the list, or closing the board would reveal
        // them. The table itself has to remain visible.
        if (entity == table_entity || (visibility && *visibility == ecs::Visibility::Hidden)) continue;
        board->hidden.push_back(entity);
        commands.insert(entity, ecs::Visibility::Hidden);
    }
    if (dims.empty())
        commands.spawn(Dim{}, ui::Node{.width = ui::percent(100), .height = ui::percent(100)}, ui::BackgroundColor{DIM_COLOUR},
                       ui::GlobalZIndex{DIM_Z}, ecs::Visibility::Inherited);
}

// Moves the match from Running to Ended and then to EndWindow, one step at a time. Each step sets
// the new phase and resets since_end, so its one-time work is not repeated in the next frame.
void finish_team_match(ecs::ResMut<TeamMatchState> state, ecs::Option<ecs::Res<TableScreen>> table,
                       ecs::Query<ngui::NguiScreen&> screens, ecs::Res<paths::DataDir> data_dir,
                       ecs::ResMut<wallet::Wallet> wallet, ecs::Option<ecs::Res<player::PlayerState>> player,
                       ecs::Option<ecs::Res<sound::SoundLibrary>> library, ecs::ResMut<app::GameTime> game_time,
                       ecs::Res<app::RealTime> real_time, ecs::Option<ecs::ResMut<ingame_ui::HudHidden>> hud_hidden,
                       ecs::Option<ecs::ResMut<window::CursorOptions>> cursor, NonScreenRoots roots,
                       ViewModelParts view_model, ViewModelCameras view_model_cameras, ecs::Commands commands) {
    const TeamMatchState& now = state.read();
    // Only a running match with time left is skipped; later phases must go on even though the
    // clock stands at its end.
    if (now.phase == MatchPhase::Running && now.time_left > 0.0f) return;
    TeamMatchState& match = *state;
    ngui::NguiScreen* screen = table_screen(table, screens);
    const MatchOutcome outcome = judge_outcome(match.blue, match.red);
    const auto real_delta = static_cast<float>(real_time->delta);

    if (match.phase == MatchPhase::Running) {
        spdlog::info("team fight over: {} {} : {}", outcome_entry(outcome).name, match.blue, match.red);
        // Set before the payment and the early returns below, so no path can enter this block
        // twice and pay again.
        match.phase = MatchPhase::Ended;
        match.since_end = 0.0f;
        play_named(commands, library, outcome_entry(outcome).sound);
        if (hud_hidden) hud_hidden->hidden = true;
        // The game clock stops here, which is why the wait for the end window is measured with
        // real_time.
        game_time->paused = true;
        if (cursor) *cursor = window::CursorOptions{window::CursorGrabMode::None, true};
        // Paid at once: leaving during the banner must not lose it.
        const auto reward = balance::team_fight_reward(balance::load_view<balance::Rewards>(data_dir->path));
        // Kept in the state because count_up_rewards reads the amounts from there once the end
        // window is up.
        match.reward_xp = reward.xp;
        match.reward_coins = reward.coins;
        match.rewarded = true;
        const bool level_up = pay_reward(*wallet, data_dir->path, reward);
        play_named(commands, library, level_up ? "level/Tierup" : "level/exp_1");
        spdlog::info("reward: {} XP, {} coins{}", reward.xp, reward.coins, level_up ? " (level up)" : "");
        if (!screen) {
            spdlog::warn("no exported Team Fight end window (the \"table\" layout): back to the lobby in {} s", END_WAIT);
            // The phase is already Ended, so the wait still runs and the branch below leads back
            // to the menu.
            return;
        }
        show_end_window(*screen, TableMode::Banner, outcome);
        commands.insert(*table->entity, ecs::Visibility::Inherited);
        return;
    }

    // Counts the wait in Ended and the progress of the reward labels in EndWindow.
    match.since_end += real_delta;
    if (match.phase == MatchPhase::EndWindow) {
        if (screen) count_up_rewards(*screen, match);
        return;
    }
    // At 1.9 s a frame of 0.2 s brings 2.1 s and opens the window; the counter then restarts at 0
    // for the labels instead of carrying over the 0.1 s.
    if (match.since_end < END_WAIT) return;
    match.phase = MatchPhase::EndWindow;
    match.since_end = 0.0f;
    // Without the window there is no button to click, so the return to the menu is requested here.
    if (!screen) {
        scene::request_scene(scene::SceneRequest::Menu{});
        return;
    }
    // These roots exclude NGUI screens. The score HUD is such a screen and is hidden by
    // update_team_scores_hud, which sees that the match no longer runs.
    for (auto [entity] : roots)
        if (entity != *table->entity) commands.insert(entity, ecs::Visibility::Hidden);
    for (auto [entity] : view_model) commands.insert(entity, ecs::Visibility::Hidden);
    for (auto [camera] : view_model_cameras) camera->active = false;
    show_end_window(*screen, TableMode::EndWindow, outcome);
    const player::PlayerState own = player ? *player : player::PlayerState{};
    // Writes the final scores, which no longer change, so once is enough.
    fill_scoreboard(*screen, own.score, saturating_count(own.kills), match);
}

void end_window_clicks(ecs::MessageReader<ngui::NguiClick> clicks, ecs::Res<TeamMatchState> state,
                       ecs::Res<launch::LaunchOptions> options) {
    for (const ngui::NguiClick& click : clicks.read()) {
        // The phase is tested inside the loop so that earlier clicks are still read and used up; a
        // click made during the banner does not count once the window opens.
        if (state->phase != MatchPhase::EndWindow) continue;
        if (std::find(std::begin(LOBBY_BUTTONS), std::end(LOBBY_BUTTONS), click.name) != std::end(LOBBY_BUTTONS))
            scene::start_match(*options, std::nullopt, false, std::nullopt);
    }
}

}  // namespace team_match
