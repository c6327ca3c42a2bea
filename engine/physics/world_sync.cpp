// Keeps one Bullet collision object per collider entity, matching the entity's shape, layers and
// world pose.
#include <algorithm>
#include <cmath>

#include "engine/ecs/hierarchy.hpp"
#include "engine/physics/bullet_world.hpp"
#include "engine/physics/shapes.hpp"

namespace quill::physics {

// Bullet then no longer refreshes the bounding box of every object on its own, so sync_collider
// has to update the box of each one that moved.
BulletWorld::BulletWorld() { world.setForceUpdateAllAabbs(false); }

// The world holds raw pointers to objects that the slots own. This body runs before any member is
// destroyed, so both sides still exist while they are parted.
BulletWorld::~BulletWorld() {
    for (auto& record : slots)
        if (record && record->in_world) world.removeCollisionObject(record->object.get());
}

PhysicsWorld::PhysicsWorld() : bullet_(std::make_unique<BulletWorld>()) {}
PhysicsWorld::PhysicsWorld(PhysicsWorld&&) noexcept = default;
PhysicsWorld& PhysicsWorld::operator=(PhysicsWorld&&) noexcept = default;
PhysicsWorld::~PhysicsWorld() = default;

// Counts colliders that have a record, those currently out of the world included. The size of
// slots would also count freed ones.
std::size_t PhysicsWorld::collider_count() const { return bullet_->slot_of.size(); }

// Relies on the list being sorted, as update_sensor_contacts leaves it.
bool CollidingEntities::contains(Entity entity) const {
    return std::binary_search(entities.begin(), entities.end(), entity);
}

// An excluded entity matches the collider itself or the body it belongs to, so excluding a body
// drops all of its colliders at once.
bool query_accepts(const ColliderRecord& record, const QueryFilter& filter) {
    if ((record.layers.membership & filter.mask) == 0) return false;
    for (const Entity excluded : filter.exclude)
        if (excluded == record.entity || excluded == record.body) return false;
    return true;
}

namespace {

// Translation * rotation * scale, built directly: every collider's chain is walked at every sync.
glm::mat4 affine(const ecs::Transform& transform) {
    glm::mat4 m = glm::mat4_cast(transform.rotation);
    // Scaling the rotation's columns equals multiplying by the scale on the right, so scale acts
    // before rotation.
    m[0] *= transform.scale.x;
    m[1] *= transform.scale.y;
    m[2] *= transform.scale.z;
    m[3] = glm::vec4(transform.translation, 1.0f);
    return m;
}

// Climbs from the entity to its root, putting each parent's matrix on the left: a child at x = 1
// under a parent at x = 10 ends at 11. An entity without a Transform adds nothing, but the climb
// goes on past it.
glm::mat4 world_matrix(const ecs::World& world, Entity entity) {
    glm::mat4 matrix(1.0f);
    for (Entity at = entity; world.alive(at);) {
        if (const auto* transform = world.get<ecs::Transform>(at)) matrix = at == entity ? affine(*transform) : affine(*transform) * matrix;
        const auto* parent = world.get<ecs::Parent>(at);
        if (!parent) break;
        at = parent->entity;
    }
    return matrix;
}

bool finite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// None when an axis has collapsed (no rotation can be recovered) or a number is not finite.
std::optional<Pose> decompose(const glm::mat4& m) {
    const glm::vec3 c0(m[0]), c1(m[1]), c2(m[2]);
    glm::vec3 scale(glm::length(c0), glm::length(c1), glm::length(c2));
    // Finiteness needs its own test because every comparison with NaN is false, so the minimum
    // checks alone would let it through.
    if (!finite(scale) || !finite(glm::vec3(m[3])) || scale.x < 1e-6f || scale.y < 1e-6f || scale.z < 1e-6f)
        return std::nullopt;
    // Column lengths are never negative, so a mirror shows only in the determinant's sign. It is
    // put on x whichever axis it came from, and the rotation makes up for it: scale (1, -1, 1)
    // comes back as (-1, 1, 1) with a half turn about z.
    if (glm::determinant(glm::mat3(m)) < 0.0f) scale.x = -scale.x;
    const glm::mat3 rotation(c0 / scale.x, c1 / scale.y, c2 / scale.z);
    return Pose{glm::vec3(m[3]), glm::normalize(glm::quat_cast(rotation)), scale};
}

struct BodyInfo {
    Entity entity;
    BodyKind kind = BodyKind::Static;
};

// The nearest RigidBody at or above the collider owns it. Without one, the collider counts as its
// own static body.
BodyInfo body_of(const ecs::World& world, Entity collider) {
    for (Entity at = collider; world.alive(at);) {
        if (const auto* body = world.get<RigidBody>(at)) return BodyInfo{at, body->kind};
        const auto* parent = world.get<ecs::Parent>(at);
        if (!parent) break;
        at = parent->entity;
    }
    return BodyInfo{collider, BodyKind::Static};
}

// Finds the entity's record or makes one, reusing a freed slot before growing the list. Records
// are held by pointer, so a reference to one survives that growth.
ColliderRecord& record_for(BulletWorld& bw, Entity entity) {
    if (auto found = bw.slot_of.find(entity); found != bw.slot_of.end())
        return *bw.slots[static_cast<std::size_t>(found->second)];
    int slot = 0;
    if (!bw.free_slots.empty()) {
        slot = bw.free_slots.back();
        bw.free_slots.pop_back();
    } else {
        slot = static_cast<int>(bw.slots.size());
        bw.slots.emplace_back();
    }
    auto& record = bw.slots[static_cast<std::size_t>(slot)];
    record = std::make_unique<ColliderRecord>();
    record->entity = entity;
    record->object = std::make_unique<btCollisionObject>();
    // The slot number is stored on the Bullet object, so a record has to stay in its slot for as
    // long as it lives.
    record->object->setUserIndex(slot);
    bw.slot_of.emplace(entity, slot);
    return *record;
}

void leave_world(BulletWorld& bw, ColliderRecord& record) {
    if (!record.in_world) return;
    bw.world.removeCollisionObject(record.object.get());
    record.in_world = false;
}

// The Bullet shape for the collider; false when it cannot have one (an unusable mesh).
bool rebuild_shape(ColliderRecord& record, glm::vec3 scale) {
    // Frees the shape the Bullet object may still point to, so the object must already be out of
    // the world; sync_collider sees to that.
    record.primitive.reset();
    record.mesh.reset();
    if (const auto* mesh = std::get_if<Mesh>(&record.collider.shape)) {
        record.mesh = make_mesh_shape(mesh->data, scale);
        if (!record.mesh) return false;
        btCollisionShape* shape = record.mesh->scaled ? static_cast<btCollisionShape*>(record.mesh->scaled.get())
                                                      : static_cast<btCollisionShape*>(record.mesh->bvh.get());
        record.object->setCollisionShape(shape);
        return true;
    }
    record.primitive = make_primitive(record.collider.shape, scale);
    record.object->setCollisionShape(record.primitive.get());
    return record.primitive != nullptr;
}

int collision_flags(BodyKind kind, bool sensor) {
    // Every kind other than Kinematic is marked static.
    int flags = kind == BodyKind::Kinematic ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    if (sensor) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    return flags;
}

// Compares what the entity asks for with what its record holds, takes the object out of the world
// if a difference cannot be applied in place, updates the record, and puts the object back in if
// it is usable and enabled.
void sync_collider(const ecs::World& world, BulletWorld& bw, Entity entity, const Collider& collider) {
    ColliderRecord& record = record_for(bw, entity);
    // Stamped before any early return, so a disabled collider is not taken for a removed one by
    // remove_unseen.
    record.seen = bw.pass;
    const BodyInfo body = body_of(world, entity);
    const glm::mat4 matrix = world_matrix(world, entity);
    // Most colliders never move: an unchanged matrix keeps the pose decomposed from it before.
    const auto pose = record.in_world && matrix == record.matrix ? std::optional<Pose>(record.pose) : decompose(matrix);
    const auto* layers = world.get<CollisionLayers>(entity);
    const CollisionLayers wanted_layers = layers ? *layers : CollisionLayers{};
    const bool sensor = world.has<Sensor>(entity);
    // A new record may already equal the wanted collider by its defaults, so having no shape at
    // all is what forces the first build.
    const bool fresh = record.object->getCollisionShape() == nullptr && !record.primitive && !record.mesh;

    // Scale is built into the Bullet shape, so changing it means a new shape; moving or turning
    // does not.
    const bool shape_changed = fresh || !(record.collider == collider) || (pose && pose->scale != record.pose.scale);
    const bool filter_changed = wanted_layers != record.layers || sensor != record.sensor || body.kind != record.kind;
    // Bullet takes the group and mask when an object is added, so new layers need it removed and
    // added again. For a new shape it has to leave before the old one is freed.
    if (record.in_world && (shape_changed || filter_changed)) leave_world(bw, record);

    record.body = body.entity;
    record.kind = body.kind;
    record.layers = wanted_layers;
    record.sensor = sensor;
    bool usable = pose.has_value();
    if (shape_changed) {
        record.collider = collider;
        if (pose) record.pose.scale = pose->scale;
        usable = usable && rebuild_shape(record, record.pose.scale);
    } else {
        usable = usable && record.object->getCollisionShape() != nullptr;
    }
    const bool enabled = usable && !world.has<ColliderDisabled>(entity);
    if (!enabled) {
        // Only the object leaves the world; the record and its slot stay for when the collider is
        // enabled again.
        leave_world(bw, record);
        return;
    }

    // Has to be worked out before the record's pose is overwritten on the next line.
    const bool moved = !(pose->translation == record.pose.translation && pose->rotation == record.pose.rotation);
    record.pose = *pose;
    record.matrix = matrix;
    // Set before the object is added, since Bullet computes its first bounding box from this
    // transform.
    record.object->setWorldTransform(to_bt(pose->translation, pose->rotation));
    record.object->setCollisionFlags(collision_flags(body.kind, sensor));
    if (!record.in_world) {
        bw.world.addCollisionObject(record.object.get(), static_cast<int>(wanted_layers.membership),
                                    static_cast<int>(wanted_layers.filter));
        record.in_world = true;
    } else if (moved) {
        // An object just added already has a fresh box, so only one that stayed in the world and
        // moved needs this.
        bw.world.updateSingleAabb(record.object.get());
    }
}

// Drops the records of entities that no longer have a collider, known by a stamp older than the
// current pass.
void remove_unseen(BulletWorld& bw) {
    for (auto it = bw.slot_of.begin(); it != bw.slot_of.end();) {
        auto& record = bw.slots[static_cast<std::size_t>(it->second)];
        if (record->seen == bw.pass) {
            ++it;
            continue;
        }
        // The world's raw pointer has to go before the reset frees the object.
        leave_world(bw, *record);
        record.reset();
        bw.free_slots.push_back(it->second);
        // erase returns the next entry, so the iterator is advanced by hand only for records that
        // are kept.
        it = bw.slot_of.erase(it);
    }
}

}  // namespace

void sync_physics_world(ecs::World& world) {
    auto* physics = world.get_resource_mut<PhysicsWorld>();
    if (!physics) return;
    BulletWorld& bw = physics->bullet();
    // Raising the pass first makes every record stale until its collider is visited. After going
    // from 7 to 8, records still stamped 7 belong to entities the query did not return, so the
    // removal has to follow the loop.
    ++bw.pass;
    for (auto [entity, collider] : world.query<Entity, const Collider&>()) sync_collider(world, bw, entity, collider);
    remove_unseen(bw);
}

}  // namespace quill::physics
