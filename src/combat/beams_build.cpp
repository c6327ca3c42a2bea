// The beams' part of every match.
#include "combat/beams.hpp"
#include "match/frame_phases.hpp"
#include "shell/scene.hpp"

namespace beams {

void add_beam_systems(quill::ecs::World& world) {
    scene::add_scene_systems(world, scene::Startup, quill::ecs::sys<load_rays>);
    // A beam spawned in a frame is aged and placed in that same frame.
    scene::add_scene_systems(world, scene::Update,
                             phases::present(quill::ecs::chain(quill::ecs::sys<spawn_beams>, quill::ecs::sys<fade_beams>)));
}

}  // namespace beams
