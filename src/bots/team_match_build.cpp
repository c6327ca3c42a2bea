// The Team Fight's part of a map start.
#include "bots/team_match.hpp"
#include "bots/team_match_options.hpp"
#include "match/frame_phases.hpp"
#include "shell/engine.hpp"
#include "shell/launch_options.hpp"
#include "shell/scene.hpp"
#include "shell/scene_state.hpp"

namespace team_match {

// Sets up a map start for the Team Fight and leaves other modes untouched. The state gets its
// match length before any system can read it, and the screens are spawned at startup. The update
// systems are chained because order matters: the clock runs before finish_team_match, so a match
// ends in the frame its time runs out, and clicks are handled after the phase is settled.
void build_team_match(ecs::World& world) {
    if (is_team_fight(world.resource<launch::LaunchOptions>())) {
        TeamMatchState state;
        state.time_left = match_length(world.resource<TeamMatchOptions>().match_time);
        world.insert_resource(std::move(state));
        scene::reset_scene_resource<ingame_ui::HudHidden>(world);
        scene::add_scene_systems(world, scene::Startup, ecs::sys<spawn_team_hud>);
        scene::add_scene_systems(world, scene::Update,
                                 phases::present(ecs::chain(ecs::sys<init_end_window>, ecs::sys<update_match_clock>,
                                                            ecs::sys<update_team_scores_hud>, ecs::sys<match_countdown>,
                                                            ecs::sys<toggle_scoreboard>, ecs::sys<finish_team_match>,
                                                            ecs::sys<end_window_clicks>)));
    }
}

}  // namespace team_match
