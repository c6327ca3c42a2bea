// The physics systems in the engine's schedules.
#include "engine/physics/physics.hpp"

namespace quill::physics {

void PhysicsPlugin::build(app::App& app) {
    app.insert_resource(PhysicsWorld{});
    app.add_systems(app::PreUpdate, restore_interpolated_poses);
    app.add_systems(app::FixedUpdate, ecs::chain(sync_physics_world, begin_interpolation_step));
    app.add_systems(app::Update, ecs::chain(sync_physics_world, update_sensor_contacts, blend_interpolated_poses));
}

void PhysicsDebugPlugin::build(app::App& app) {
    app.insert_resource(DebugLines{});
    app.insert_resource(config);
    app.add_systems(app::PostUpdate, record_debug_lines);
}

}  // namespace quill::physics
