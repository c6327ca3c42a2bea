// The feel's part of every match.
#include "combat/feel.hpp"
#include "combat/feel_options.hpp"
#include "match/frame_phases.hpp"
#include "player/camera.hpp"
#include "shell/engine.hpp"
#include "shell/scene.hpp"

namespace feel {

void add_feel_systems(ecs::World& world) {
    // A kick or shake left from the last match never carries into this one.
    scene::reset_scene_resource<Kick>(world);
    scene::add_scene_systems(world, scene::Startup, ecs::sys<spawn_hit_marker>);
    scene::add_scene_systems(world, scene::Update,
                             phases::present(
                                 ecs::group(ecs::chain(ecs::sys<apply_shot_kick>, ecs::sys<explosion_trauma>, ecs::sys<camera_shake>)
                                                .after(camera::CameraSet{}),
                                            ecs::sys<hurt_aberration_pulse>, ecs::sys<hit_marks>, ecs::sys<spawn_sparks>,
                                            ecs::sys<hit_flash>)));
}

}  // namespace feel
