// The Team Fight bots' part of a map start.
#include "bots/tdm_bots_bodies.hpp"
#include "bots/tdm_bots_cameras.hpp"
#include "bots/tdm_bots_death_window.hpp"
#include "bots/tdm_bots_systems.hpp"
#include "match/frame_phases.hpp"
#include "player/player_audio.hpp"
#include "shell/engine.hpp"
#include "shell/scene.hpp"

namespace tdm_bots {

// Resets the scores and, for a Team Fight with bots, hooks the bot systems into the scene's
// schedules: spawning at startup, thinking and moving in the fixed step, then damage, recovery and
// presentation in the frame update, and the cameras after that. Systems in a chain run in the
// order listed; a group by itself sets no order.
void build_tdm_bots(ecs::World& world) {
    // Comes before the early return, so a map start without bots also drops the scores of the
    // previous one.
    world.remove_resource<TdmScores>();
    world.insert_resource(TdmScores{});
    const auto& options = world.resource<launch::LaunchOptions>();
    if (!player::is_team_fight(options) || options.nobots) return;
    scene::add_scene_systems(world, scene::Startup,
                             ecs::group(ecs::configure(ecs::sys<spawn_tdm_bots>).after(ecs::sys<player::player_spawn>),
                                        ecs::sys<spawn_respawn_screen>));
    // The brain goes first so that movement follows the goal chosen in the same step.
    scene::add_scene_systems(world, scene::FixedUpdate,
                             phases::act(ecs::chain(ecs::sys<tdm_bot_brain>, ecs::sys<tdm_bot_locomotion>, ecs::sys<pose_dead_bots>)));
    scene::add_scene_systems(world, scene::Update,
                             phases::resolve(ecs::group(ecs::sys<damage_tdm_bots>, ecs::sys<count_player_death>, ecs::sys<tdm_bot_recover>)));
    // The death window presents, after the respawn rule resolves, so a death's frame reads its fresh wait.
    scene::add_scene_systems(world, scene::Update,
                             phases::present(ecs::group(ecs::chain(ecs::sys<apply_bot_skins>, ecs::sys<animate_bot_bodies>),
                                                        ecs::sys<trace_bot_visibility>, ecs::sys<update_name_tags>,
                                                        ecs::sys<respawn_window>)));
    scene::add_scene_systems(world, scene::PostUpdate, ecs::group(ecs::sys<bot_view_camera>, ecs::sys<kill_cam>));
}

}  // namespace tdm_bots
