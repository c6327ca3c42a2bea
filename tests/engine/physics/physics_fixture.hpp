#pragma once
// A world with the physics resource and helpers to place colliders.
#include <utility>

#include "engine/ecs/ecs.hpp"
#include "engine/ecs/transform.hpp"
#include "engine/physics/physics.hpp"

namespace physics_test {

using namespace quill::ecs;
using namespace quill::physics;

struct PhysicsFixture {
    World world;
    PhysicsFixture() { world.insert_resource(PhysicsWorld{}); }

    const PhysicsWorld& physics() const { return world.resource<PhysicsWorld>(); }
    void sync() { sync_physics_world(world); }

    template <class... Extra>
    Entity solid(Shape shape, glm::vec3 at, Extra&&... extra) {
        return world.spawn(Transform::from_xyz(at.x, at.y, at.z), Collider{std::move(shape)}, RigidBody{},
                           std::forward<Extra>(extra)...);
    }
    void move_to(Entity entity, glm::vec3 at) {
        if (auto transform = world.get_mut<Transform>(entity)) transform->translation = at;
    }
    // A 20 x 1 x 20 slab whose top is at y = 0.
    Entity floor() { return solid(Box{glm::vec3(10.0f, 0.5f, 10.0f)}, glm::vec3(0.0f, -0.5f, 0.0f)); }
};

}  // namespace physics_test
