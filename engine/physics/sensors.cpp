// Sensor contacts, exact: each sensor's shape is tested against the world, not its bounding box.
#include <algorithm>
#include <unordered_map>

#include "engine/physics/bullet_world.hpp"

namespace quill::physics {

namespace {

// Both sides have to accept the pair. With a in group 1 filtering for 2, and b in group 2
// filtering for 4, b suits a (2 & 2) but a does not suit b (1 & 4 is 0), so the result is false.
bool pair_collides(const CollisionLayers& a, const CollisionLayers& b) {
    return (a.membership & b.filter) != 0 && (b.membership & a.filter) != 0;
}

struct SensorOverlaps final : btCollisionWorld::ContactResultCallback {
    SensorOverlaps(const BulletWorld& bw, const ColliderRecord& sensor) : bw_(bw), sensor_(sensor) {}

    // The sensor sits in the same world it is tested against, so it has to skip itself here.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (object == sensor_.object.get()) return false;
        return pair_collides(sensor_.layers, bw_.record(object)->layers);
    }
    btScalar addSingleResult(btManifoldPoint&, const btCollisionObjectWrapper* a, int, int, const btCollisionObjectWrapper* b, int,
                             int) override {
        // Bullet may pass the pair in either order, so the other object is found by comparing
        // pointers with the sensor's own.
        const btCollisionObject* other = a->getCollisionObject() == sensor_.object.get() ? b->getCollisionObject() : a->getCollisionObject();
        const Entity entity = bw_.record(other)->entity;
        // One pair can report several contact points, and the entity is listed once however many
        // arrive.
        if (std::find(touching.begin(), touching.end(), entity) == touching.end()) touching.push_back(entity);
        return 0;
    }

    std::vector<Entity> touching;

private:
    const BulletWorld& bw_;
    const ColliderRecord& sensor_;
};

}  // namespace

void update_sensor_contacts(ecs::World& world) {
    auto* physics = world.get_resource_mut<PhysicsWorld>();
    if (!physics) return;
    BulletWorld& bw = physics->bullet();
    std::unordered_map<Entity, std::vector<Entity>> found;
    for (const auto& record : bw.slots) {
        // Freed slots hold null, and a disabled collider keeps its record while out of the world.
        if (!record || !record->sensor || !record->in_world) continue;
        SensorOverlaps overlaps(bw, *record);
        bw.world.contactTest(record->object.get(), overlaps);
        for (const Entity other : overlaps.touching) {
            // Each contact is noted for both sides, so a plain collider learns of the sensors
            // touching it. Two touching sensors are each tested in turn, which leaves every one of
            // them listed twice for the other until the duplicates are dropped below.
            found[record->entity].push_back(other);
            found[other].push_back(record->entity);
        }
    }
    for (auto [entity, colliding] : world.query<Entity, CollidingEntities&>()) {
        CollidingEntities next;
        // An entity with nothing found keeps the empty list, which is how contacts that have ended
        // get cleared.
        if (auto it = found.find(entity); it != found.end()) next.entities = std::move(it->second);
        // Sorting has to come first: std::unique drops only neighbouring duplicates, and
        // CollidingEntities::contains does a binary search.
        std::sort(next.entities.begin(), next.entities.end());
        next.entities.erase(std::unique(next.entities.begin(), next.entities.end()), next.entities.end());
        ecs::set_if_neq(colliding, std::move(next));
    }
}

}  // namespace quill::physics
