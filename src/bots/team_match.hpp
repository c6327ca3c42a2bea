#pragma once
// The Team Fight mode: its clock and both team scores, the last seconds' countdown, the end of the
// match with its outcome, sound and reward, and its screens (the "teampart" HUD of both scores,
// the "table" scoreboard held on Tab and the end window).
//
// The reward is paid in the frame the clock runs out, once; the end window follows 2 s of real
// time later. Without the "table" layout the match still ends and pays, then returns to the lobby.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "bots/tdm_bots.hpp"
#include "combat/weapons.hpp"
#include "engine/app/app.hpp"
#include "engine/assets/assets.hpp"
#include "engine/ecs/ecs.hpp"
#include "engine/render/render.hpp"
#include "engine/ui/ui.hpp"
#include "engine/window/window.hpp"
#include "match/match_state.hpp"
#include "ngui/screen.hpp"
#include "player/player_audio.hpp"
#include "shell/balance.hpp"
#include "shell/engine.hpp"
#include "shell/launch_options.hpp"
#include "shell/module.hpp"
#include "shell/paths.hpp"
#include "shell/sound.hpp"
#include "shell/ui_click.hpp"
#include "shell/wallet.hpp"

namespace quill::ui {
class FontLibrary;
}

namespace team_match {

// The module's launch options: rows and resource in bots/team_match_options.hpp, read once at start-up.
struct TeamMatchOptions;
extern const launch::ModuleOptions LAUNCH_OPTIONS;

// TRWK_MODE is "teamfight", ignoring ASCII case.
using player::is_team_fight;

inline constexpr float DEFAULT_MATCH_TIME = 300.0f;
// TRWK_MATCH_TIME when it is a finite number of seconds, 0 or more (0 ends the match on the first
// update), else DEFAULT_MATCH_TIME.
float match_length(float requested);

enum class MatchOutcome : std::uint8_t { Victory, Defeat, Draw };

struct OutcomeEntry {
    std::string_view name;       // the log's word
    std::string_view sound;      // sound library key
    std::string_view title_key;  // the end window's title
    std::string_view shield;     // the banner's shield node
};
const OutcomeEntry& outcome_entry(MatchOutcome outcome);
MatchOutcome judge_outcome(std::int32_t blue, std::int32_t red);

enum class MatchPhase : std::uint32_t { Running, Ended, EndWindow };

// Inserted at every Team Fight map start; kept as the match left it after its end.
struct TeamMatchState {
    std::vector<tdm_bots::ScoreRow> rows;  // copy of the scoreboard's
    MatchPhase phase = MatchPhase::Running;
    float since_end = 0.0f;  // real seconds since the last phase change
    std::int64_t reward_xp = 0;
    std::int64_t reward_coins = 0;
    float time_left = DEFAULT_MATCH_TIME;
    std::int32_t red = 0;
    std::int32_t blue = 0;
    bool player_was_dead = false;
    bool rewarded = false;
};

// Copies between the 32-bit kinds: a count beyond the signed range shows its largest value.
std::int32_t saturating_count(std::uint32_t count);

// ---- the match clock ---------------------------------------------------------------------------

// One running frame: Red counts the player's deaths and Blue its kills, unless the bots'
// scoreboard (two rows or more) gives both; then the clock runs down by the game frame time.
void advance_match_clock(TeamMatchState& state, const player::PlayerState* player, const tdm_bots::TdmScores* scores,
                         float game_delta);

inline constexpr float COUNTDOWN_FROM = 3.0f;
// The countdown's number (3, 2, 1) in the last three seconds of a running match.
std::optional<std::int32_t> countdown_number(const TeamMatchState& state);

inline constexpr float END_WAIT = 2.0f;      // real seconds from the banner to the end window
inline constexpr float COUNT_UP_TIME = 1.5f;  // real seconds the reward labels count up
// The reward shown `since_end` seconds into the end window: round(value x k), k up to 1.
std::int64_t counted_reward(std::int64_t value, float since_end);

// Adds the coins to the wallet (signed 64-bit, saturating, floored at 0) and saves it once, then
// the experience to progress.json. True when the player levelled up.
bool pay_reward(wallet::Wallet& wallet, const std::filesystem::path& data_dir, const balance::Reward& reward);

// ---- the screens -------------------------------------------------------------------------------

struct TableScreen {
    std::optional<ecs::Entity> entity;  // none: the "table" layout did not load
};
struct TeamPartScreen {
    std::optional<ecs::Entity> entity;
};

// The dimming behind the scoreboard, and the countdown overlay.
struct Dim {};
struct CountdownRoot {};
struct CountdownLabel {};

// What the table screen shows: the ranks (the scoreboard), the outcome banner or the end window.
enum class TableMode : std::uint8_t { Ranks, Banner, EndWindow };
void show_end_window(ngui::NguiScreen& screen, TableMode mode, MatchOutcome outcome);

// One line of the scoreboard.
struct ScoreEntry {
    std::string name;
    std::int32_t score = 0;
    std::int32_t kills = 0;
    bool is_player = false;
    std::size_t slot = 0;    // 0..11: Blue from 0, Red from 6
    std::int32_t place = 1;  // rank within its side
    bool operator==(const ScoreEntry&) const = default;
};
inline constexpr std::size_t SLOTS_PER_TEAM = 6;

// Kills descending, then deaths ascending; equal rows keep their order.
void sort_score_rows(std::vector<const tdm_bots::ScoreRow*>& rows);
// Without rows the player and, when Red scored, "Zombies"; else the best six of each side.
std::vector<ScoreEntry> scoreboard_entries(std::int32_t player_score, std::int32_t player_kills,
                                           const TeamMatchState& state);
// Team titles, totals and the twelve slots of the table screen.
void fill_scoreboard(ngui::NguiScreen& screen, std::int32_t player_score, std::int32_t player_kills,
                     const TeamMatchState& state);

// TRWK_TEAM_SCORE as "blue|red", two decimal 32-bit integers; none when malformed.
struct TeamScores {
    std::int32_t blue = 0;
    std::int32_t red = 0;
    bool operator==(const TeamScores&) const = default;
};
std::optional<TeamScores> parse_team_score(std::string_view text);
// "m:ss" of the seconds left, rounded up: 95.2 gives "1:36".
std::string match_time_text(float time_left);
// Both scores, their colours and who leads on the "teampart" screen.
void show_team_scores(ngui::NguiScreen& screen, TeamScores scores, std::string_view time_text);

// ---- systems, in the order they run each frame -------------------------------------------------

// Startup: loads "table" (hidden) and "teampart"; warns when the HUD layout is missing.
void spawn_team_hud(ecs::Commands commands, ecs::Res<assets::AssetServer> server,
                    ecs::Res<paths::DataDir> data_dir);

void init_end_window(ecs::Query<ngui::NguiScreen&, ecs::Added<ngui::NguiScreen>> screens);

void update_match_clock(ecs::ResMut<TeamMatchState> state,
                        ecs::Option<ecs::Res<player::PlayerState>> player,
                        ecs::Option<ecs::Res<tdm_bots::TdmScores>> scores,
                        ecs::Res<app::GameTime> time);

void update_team_scores_hud(ecs::Option<ecs::Res<TeamPartScreen>> hud, ecs::Query<ngui::NguiScreen&> screens,
                            ecs::Res<TeamMatchState> state,
                            ecs::Option<ecs::Res<ingame_ui::HudHidden>> hud_hidden,
                            ecs::Res<TeamMatchOptions> options, ecs::Local<std::string> last_key,
                            ecs::Commands commands);

// The number of the last seconds, centred in the window's width.
void match_countdown(ecs::Res<TeamMatchState> state,
                     ecs::Query<ui::Text&, ui::Node&, ecs::With<CountdownLabel>> labels,
                     ecs::Query<ecs::Entity, ecs::With<CountdownRoot>> roots,
                     ecs::Local<std::shared_ptr<ui::FontLibrary>> fonts, ecs::Commands commands);

// What the scoreboard remembers while it lives.
struct ScoreboardState {
    bool up = false;
    bool filled = false;
    std::vector<ecs::Entity> hidden;  // the root UI nodes it hid
};

using RootNodes = ecs::Query<ecs::Entity, const ecs::Visibility*, ecs::With<ui::Node>,
                                    ecs::Without<ecs::Parent>, ecs::Without<Dim>>;

void toggle_scoreboard(ecs::Res<TeamMatchState> state, ecs::Option<ecs::Res<TableScreen>> table,
                       ecs::Query<ngui::NguiScreen&> screens, ecs::Res<window::KeyboardInput> keys,
                       ecs::Res<TeamMatchOptions> options,
                       ecs::Option<ecs::Res<player::PlayerState>> player,
                       ecs::Option<ecs::ResMut<ingame_ui::HudHidden>> hud_hidden, RootNodes roots,
                       ecs::Query<ecs::Entity, ecs::With<Dim>> dims,
                       ecs::Local<ScoreboardState> board, ecs::Commands commands);

// What the match's end touches besides its own state.
using NonScreenRoots = ecs::Query<ecs::Entity, ecs::With<ui::Node>,
                                         ecs::Without<ecs::Parent>, ecs::Without<ngui::NguiScreen>>;
using ViewModelParts = ecs::Query<ecs::Entity, ecs::With<weapons::ViewModel>>;
// The weapons show their model again each frame; the camera that draws it is turned off as well.
using ViewModelCameras = ecs::Query<render::Camera&, ecs::With<weapons::ViewModelCamera>>;

void finish_team_match(ecs::ResMut<TeamMatchState> state, ecs::Option<ecs::Res<TableScreen>> table,
                       ecs::Query<ngui::NguiScreen&> screens, ecs::Res<paths::DataDir> data_dir,
                       ecs::ResMut<wallet::Wallet> wallet, ecs::Option<ecs::Res<player::PlayerState>> player,
                       ecs::Option<ecs::Res<sound::SoundLibrary>> library,
                       ecs::ResMut<app::GameTime> game_time, ecs::Res<app::RealTime> real_time,
                       ecs::Option<ecs::ResMut<ingame_ui::HudHidden>> hud_hidden,
                       ecs::Option<ecs::ResMut<window::CursorOptions>> cursor, NonScreenRoots roots,
                       ViewModelParts view_model, ViewModelCameras view_model_cameras, ecs::Commands commands);

// A click on "Continue_GoToLobbyButton", "Background" or "Ok" once the end window is up returns
// to the lobby through start_match.
void end_window_clicks(ecs::MessageReader<ngui::NguiClick> clicks, ecs::Res<TeamMatchState> state,
                       ecs::Res<launch::LaunchOptions> options);

// A Team Fight's state, screens and systems; the bots' scoreboard is reset in every mode.
void build_team_match(ecs::World& world);

inline constexpr modules::Module module{.name = "team_match", .launch_options = &LAUNCH_OPTIONS, .game_scene = build_team_match};

}  // namespace team_match
