// The particles' part of a scene.
#include "combat/particles.hpp"
#include "combat/particles_options.hpp"
#include "match/frame_phases.hpp"
#include "shell/engine.hpp"
#include "shell/scene.hpp"

namespace particles {

void add_particle_systems(ecs::World& world) {
    // Each step's spawns and inserts are in place before the next one runs.
    scene::add_scene_systems(world, scene::Update,
                             phases::present(ecs::chain(ecs::sys<attach_particle_emitters>, ecs::sys<burst_emitters>,
                                                        ecs::sys<expire_emitters>, ecs::sys<emit_particles>,
                                                        ecs::sys<update_particles>)));
    scene::add_scene_systems(world, scene::Update, phases::present(ecs::sys<trace_particle_stats>));
}

}  // namespace particles
