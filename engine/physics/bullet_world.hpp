#pragma once
// The Bullet side of PhysicsWorld: one collision object per collider entity. Only the physics
// module's own files and its benchmark include this (Bullet's headers are heavy).
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <variant>
#include <vector>

#include <btBulletCollisionCommon.h>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/physics/physics.hpp"

namespace quill::physics {

// A collider's pose split the way Bullet needs it: rigid part plus scale.
struct Pose {
    glm::vec3 translation{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale{1.0f};
    friend bool operator==(const Pose&, const Pose&) = default;
};

// The shape as Bullet holds it; the mesh variant keeps the vertex data alive beside its BVH.
struct MeshShapeData {
    std::shared_ptr<const TriangleMesh> mesh;
    std::unique_ptr<btTriangleIndexVertexArray> arrays;
    std::unique_ptr<btBvhTriangleMeshShape> bvh;
    std::unique_ptr<btScaledBvhTriangleMeshShape> scaled;  // only when the scale is not 1
};

struct ColliderRecord {
    Entity entity;
    Entity body;
    Collider collider;
    CollisionLayers layers;
    bool sensor = false;
    bool in_world = false;  // disabled colliders stay out of Bullet's world
    BodyKind kind = BodyKind::Static;
    Pose pose;
    glm::mat4 matrix{1.0f};  // the world matrix pose was decomposed from (valid while in the world)
    std::unique_ptr<btCollisionShape> primitive;
    std::unique_ptr<MeshShapeData> mesh;
    std::unique_ptr<btCollisionObject> object;
    std::uint32_t seen = 0;  // the sync pass that last found the entity
};

struct BulletWorld {
    BulletWorld();
    ~BulletWorld();

    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &configuration};

    // Records live at stable slots: a collision object's user index is its slot.
    std::vector<std::unique_ptr<ColliderRecord>> slots;
    std::vector<int> free_slots;
    std::unordered_map<Entity, int> slot_of;
    std::uint32_t pass = 0;

    const ColliderRecord* record(const btCollisionObject* object) const { return slots[static_cast<std::size_t>(object->getUserIndex())].get(); }
};

inline btVector3 to_bt(glm::vec3 v) { return btVector3(v.x, v.y, v.z); }
inline glm::vec3 to_glm(const btVector3& v) { return glm::vec3(v.x(), v.y(), v.z()); }
inline btQuaternion to_bt(glm::quat q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline btTransform to_bt(glm::vec3 translation, glm::quat rotation) { return btTransform(to_bt(rotation), to_bt(translation)); }

// The query rule: membership against the query's mask, then the exclusions.
bool query_accepts(const ColliderRecord& record, const QueryFilter& filter);

// A convex Bullet shape for a query shape (none for meshes), built on the stack of the caller.
using ConvexShape = std::variant<std::monostate, btBoxShape, btSphereShape, btCapsuleShape, btCapsuleShapeX, btCapsuleShapeZ>;
void make_convex(const Shape& shape, glm::vec3 scale, ConvexShape& out);
const btConvexShape* convex_of(const ConvexShape& shape);

}  // namespace quill::physics
