// The zombies' part of every match, whatever the mode: the systems find nothing to do outside Arena.
#include "bots/bots.hpp"
#include "bots/bots_options.hpp"
#include "combat/explosives.hpp"
#include "match/frame_phases.hpp"
#include "player/camera.hpp"
#include "shell/engine.hpp"
#include "shell/scene.hpp"
#include "shell/scene_state.hpp"

namespace bots {

void add_bot_systems(ecs::World& world) {
    scene::reset_scene_resource<Wave>(world);
    scene::add_scene_systems(world, scene::Startup, ecs::sys<load_bot_defs>);
    scene::add_scene_systems(world, scene::FixedUpdate, phases::act(ecs::chain(ecs::sys<bot_ai>, ecs::sys<bot_locomotion>)));
    // The aim turns the camera after the camera systems have placed it, so the shots of the frame go where it looks.
    // A blast that hits props and zombies is told in that order.
    scene::add_scene_systems(world, scene::Update,
                             ecs::group(phases::input(ecs::configure(ecs::sys<auto_aim>).after(camera::CameraSet{})),
                                        phases::act(ecs::sys<spawn_waves>),
                                        phases::resolve(ecs::group(ecs::sys<damage_zombies>, ecs::sys<remove_dead_zombies>,
                                                                   ecs::sys<respawn_player>)
                                                            .after(ecs::sys<explosives::explosion_damage>)),
                                        phases::present(ecs::sys<animate_zombies>)));
}

}  // namespace bots
