// The beams' part of every match.
#include "combat/beams.hpp"
#include "combat/beams_options.hpp"
#include "match/frame_phases.hpp"
#include "shell/engine.hpp"
#include "shell/scene.hpp"

namespace beams {

void add_beam_systems(ecs::World& world) {
    scene::add_scene_systems(world, scene::Startup, ecs::sys<load_rays>);
    // A beam spawned in a frame is aged and placed in that same frame.
    scene::add_scene_systems(world, scene::Update,
                             phases::present(ecs::chain(ecs::sys<spawn_beams>, ecs::sys<fade_beams>)));
}

}  // namespace beams
