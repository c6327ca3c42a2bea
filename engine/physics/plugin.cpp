// The physics systems in the engine's schedules.
#include "engine/physics/physics.hpp"

namespace quill::physics {

// Registers the physics resources and systems, chaining those that must run in a fixed order
// within one schedule.
void PhysicsPlugin::build(app::App& app) {
    app.insert_resource(PhysicsWorld{});
    app.add_systems(app::PreUpdate, ecs::sys<restore_interpolated_poses>);
    app.add_systems(app::FixedUpdate, ecs::chain(ecs::sys<sync_physics_world>, ecs::sys<begin_interpolation_step>));
    // The blend comes last so that the sync and the contact pass work from step poses, not drawn
    // ones.
    app.add_systems(app::Update, ecs::chain(ecs::sys<sync_physics_world>, ecs::sys<update_sensor_contacts>, ecs::sys<blend_interpolated_poses>));
}

void PhysicsDebugPlugin::build(app::App& app) {
    app.insert_resource(DebugLines{});
    app.insert_resource(config);
    app.add_systems(app::PostUpdate, ecs::sys<record_debug_lines>);
}

}  // namespace quill::physics
