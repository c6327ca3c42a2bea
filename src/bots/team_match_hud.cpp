// The Team Fight screens' loading and the "teampart" HUD of both scores.
#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "bots/team_match.hpp"
#include "bots/team_match_options.hpp"
#include "ngui/node_methods.hpp"
#include "shell/engine.hpp"
#include "shell/scene_state.hpp"

namespace team_match {
namespace {

// Loads the two Team Fight screens and keeps the score HUD up to date. Both entities are stored in
// resources that other systems look up, with none standing for a layout that did not load. The HUD
// is rewritten only when its visible content changes.
constexpr ngui::Colour GOLD{0.97f, 0.84f, 0.02f, 1.0f};
constexpr ngui::Colour WHITE{1.0f, 1.0f, 1.0f, 1.0f};

}  // namespace

void spawn_team_hud(ecs::Commands commands, ecs::Res<assets::AssetServer> server, ecs::Res<paths::DataDir> data_dir) {
    const auto table = ngui::spawn_ngui_screen(commands, *server, data_dir->path, "table");
    if (table) commands.insert(*table, ecs::Visibility::Hidden);
    // Inserted even when the layout is missing; the scoreboard and the end of the match test the
    // entity inside.
    scene::insert_scene_resource(commands, TableScreen{table});
    const auto hud = ngui::spawn_ngui_screen(commands, *server, data_dir->path, "teampart");
    if (!hud) spdlog::warn("no exported Team Fight HUD (run export_ngui.py resources.assets InGameGUIPart_TeamFight teampart)");
    scene::insert_scene_resource(commands, TeamPartScreen{hud});
}

// Added limits this to newly spawned screens, and the first node's name singles out the table. It
// starts in the ranks mode before anything shows it.
void init_end_window(ecs::Query<ngui::NguiScreen&, ecs::Added<ngui::NguiScreen>> screens) {
    for (auto [screen] : screens) {
        const auto& nodes = screen.read().nodes;
        if (!nodes.empty() && nodes.front().name == "NetworkStartTableNGUI")
            show_end_window(*screen, TableMode::Ranks, MatchOutcome::Draw);
    }
}

void show_team_scores(ngui::NguiScreen& screen, TeamScores scores, std::string_view time_text) {
    // The Blue score goes to the label named Red: the exported HUD has its two sides swapped.
    ngui::set_text_of(screen, "ScoreTeamRedLabel", std::to_string(scores.blue));
    ngui::set_text_of(screen, "ScoreTeamBlueLabel", std::to_string(scores.red));
    ngui::set_text_of(screen, "TimeTeambattleLabel", std::string(time_text));
    // With 7 to 4 for Blue this label turns gold and "WiningBlue" is active; at a draw both labels
    // are white and neither marker shows.
    ngui::set_color_of(screen, "ScoreTeamRedLabel", scores.blue > scores.red ? GOLD : WHITE);
    ngui::set_color_of(screen, "ScoreTeamBlueLabel", scores.blue < scores.red ? GOLD : WHITE);
    ngui::set_active_of(screen, "WiningBlue", scores.blue > scores.red);
    ngui::set_active_of(screen, "WiningRed", scores.blue < scores.red);
}

void update_team_scores_hud(ecs::Option<ecs::Res<TeamPartScreen>> hud, ecs::Query<ngui::NguiScreen&> screens,
                            ecs::Res<TeamMatchState> state, ecs::Option<ecs::Res<ingame_ui::HudHidden>> hud_hidden,
                            ecs::Res<TeamMatchOptions> options, ecs::Local<std::string> last_key,
                            ecs::Commands commands) {
    if (!hud || !hud->entity) return;
    const ecs::Entity entity = *hud->entity;
    const auto found = screens.get(entity);
    if (!found) return;
    // The scoreboard sets HudHidden, so holding Tab hides this HUD too.
    const bool shown = state->phase == MatchPhase::Running && !(hud_hidden && hud_hidden->hidden);
    TeamScores scores{state->blue, state->red};
    // A forced score changes only what is shown; the state, and so the outcome, keeps the real
    // one. Malformed text is ignored.
    if (options->team_score)
        if (const auto forced = parse_team_score(*options->team_score)) scores = *forced;
    const std::string time_text = match_time_text(state->time_left);
    std::string key = fmt::format("{} {} {} {}", shown, scores.blue, scores.red, time_text);
    // The key joins everything visible, such as "true 3 2 1:36", so frames within the same second
    // stop here unless a score or the visibility changes.
    if (key == *last_key) return;
    *last_key = std::move(key);
    commands.insert(entity, shown ? ecs::Visibility::Inherited : ecs::Visibility::Hidden);
    auto [screen] = *found;
    show_team_scores(*screen, scores, time_text);
}

}  // namespace team_match
