// The Team Fight's part of a map start.
#include "bots/team_match.hpp"
#include "match/frame_phases.hpp"
#include "shell/engine.hpp"
#include "shell/scene.hpp"
#include "shell/scene_state.hpp"

namespace team_match {


void build_team_match(ecs::World& world) {
    const auto& options = world.resource<launch::LaunchOptions>();
    if (is_team_fight(options)) {
        TeamMatchState state;
        state.time_left = match_length(options.match_time);
        world.insert_resource(std::move(state));
        scene::reset_scene_resource<ingame_ui::HudHidden>(world);
        scene::add_scene_systems(world, scene::Startup, ecs::sys<spawn_team_hud>);
        scene::add_scene_systems(world, scene::Update,
                                 phases::present(ecs::chain(ecs::sys<init_end_window>, ecs::sys<update_match_clock>,
                                                            ecs::sys<update_team_scores_hud>, ecs::sys<match_countdown>,
                                                            ecs::sys<toggle_scoreboard>, ecs::sys<finish_team_match>,
                                                            ecs::sys<end_window_clicks>)));
    }
    tdm_bots::build_tdm_bots(world);
}

}  // namespace team_match
