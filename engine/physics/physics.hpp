#pragma once
// Collision on Bullet's collision world, without dynamics: static and kinematic bodies with child
// colliders, layers, sensors, queries and a kinematic move-and-slide. Lengths are metres.
//
// Entities: a body is an entity with RigidBody; its colliders are entities with Collider, the body
// itself or any descendant. A collider without a body above it counts as static. Poses come from
// the Transform chain, so colliders follow their entities from the first sync on.
//
// Query rule: a query with mask m sees a collider when collider.membership & m is non-zero and
// neither the collider nor its body is excluded. Sensor contacts use the two-way pair rule
// (a.membership & b.filter and b.membership & a.filter).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/app/app.hpp"
#include "engine/ecs/ecs.hpp"
#include "engine/ecs/transform.hpp"

namespace quill::physics {

using ecs::Entity;

// --- components

enum class BodyKind : std::uint8_t { Static, Kinematic };

// Kinematic bodies are moved by the program (never integrated from a velocity).
struct RigidBody {
    BodyKind kind = BodyKind::Static;
};

struct Box {
    glm::vec3 half_extents{0.5f};
    friend bool operator==(const Box&, const Box&) = default;
};
struct Sphere {
    float radius = 0.5f;
    friend bool operator==(const Sphere&, const Sphere&) = default;
};
enum class Axis : std::uint8_t { X, Y, Z };
// A segment of 2 * half_segment along the axis, rounded by the radius.
struct Capsule {
    float half_segment = 0.5f;
    float radius = 0.5f;
    Axis axis = Axis::Y;
    friend bool operator==(const Capsule&, const Capsule&) = default;
};
// Triangles as index triples into the vertices.
struct TriangleMesh {
    std::vector<glm::vec3> vertices;
    std::vector<std::uint32_t> indices;
};
// Shared, so many colliders can use one mesh; compared by identity.
struct Mesh {
    std::shared_ptr<const TriangleMesh> data;
    friend bool operator==(const Mesh&, const Mesh&) = default;
};
using Shape = std::variant<Box, Sphere, Capsule, Mesh>;

// The shape in the entity's own space: the entity's scale applies (absolute values for the
// symmetric primitives, signed for meshes; a sphere takes its largest scale component).
struct Collider {
    Shape shape;
    friend bool operator==(const Collider&, const Collider&) = default;
};

struct CollisionLayers {
    std::uint32_t membership = 1;
    std::uint32_t filter = 0xFFFFFFFF;
    friend bool operator==(const CollisionLayers&, const CollisionLayers&) = default;
};

// Reports overlaps instead of blocking: move_and_slide passes through sensors.
struct Sensor {};

// The collider takes part in nothing while this is present.
struct ColliderDisabled {};

// On a collider entity: the colliders it touches through sensor contacts (the sensor's own set
// lists what overlaps it; a collider's set lists the sensors it overlaps). Sorted by entity.
// Exact shape contacts, refreshed once per frame after the fixed steps.
struct CollidingEntities {
    std::vector<Entity> entities;
    bool contains(Entity entity) const;
    friend bool operator==(const CollidingEntities&, const CollidingEntities&) = default;
};

// On a kinematic body: its Transform is drawn between the pose before and after the last fixed
// step. A write to the Transform outside the fixed steps teleports (no blend across it).
struct TransformInterpolation {
    ecs::Transform start;
    ecs::Transform end;
    std::optional<ecs::Transform> written;  // the blended value this module wrote last
};

// --- the world resource

struct BulletWorld;

class PhysicsWorld {
public:
    PhysicsWorld();
    PhysicsWorld(PhysicsWorld&&) noexcept;
    PhysicsWorld& operator=(PhysicsWorld&&) noexcept;
    ~PhysicsWorld();

    BulletWorld& bullet() const { return *bullet_; }
    std::size_t collider_count() const;

private:
    std::unique_ptr<BulletWorld> bullet_;
};

// --- queries

struct QueryFilter {
    std::uint32_t mask = 0xFFFFFFFF;
    std::span<const Entity> exclude{};  // collider or body entities
};

// entity: the collider hit; body: its body (the collider itself when it has none).
struct RayHit {
    Entity entity;
    Entity body;
    float distance = 0;
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};  // zero for a solid ray that starts inside
};

enum class RayKind : std::uint8_t {
    Solid,   // a start inside a convex collider hits it at distance 0
    Hollow,  // colliders around the start are not hit
};

// direction need not be unit length; a zero direction hits nothing.
std::optional<RayHit> cast_ray(const PhysicsWorld& world, glm::vec3 origin, glm::vec3 direction, float max_distance,
                               RayKind kind, const QueryFilter& filter);
// One hit per collider (the nearest), nearest first, at most max_hits.
std::vector<RayHit> cast_ray_all(const PhysicsWorld& world, glm::vec3 origin, glm::vec3 direction, float max_distance,
                                 RayKind kind, const QueryFilter& filter, std::size_t max_hits);

// A convex shape (box, sphere, capsule; a mesh hits nothing) swept from origin along direction.
// The normal faces the moving shape. Sensors are skipped.
struct ShapeHit {
    Entity entity;
    Entity body;
    float distance = 0;
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
};
std::optional<ShapeHit> cast_shape(const PhysicsWorld& world, const Shape& shape, glm::quat rotation, glm::vec3 origin,
                                   glm::vec3 direction, float max_distance, const QueryFilter& filter);

// The colliders a convex shape touches or overlaps at a pose, sensors skipped. normal points
// from the other collider toward the shape; depth is positive when they overlap.
struct Contact {
    Entity entity;
    Entity body;
    glm::vec3 normal{0.0f};
    float depth = 0;
    glm::vec3 point{0.0f};
};
std::vector<Contact> contacts(const PhysicsWorld& world, const Shape& shape, glm::quat rotation, glm::vec3 position,
                              const QueryFilter& filter);

// --- kinematic move-and-slide

struct MoveAndSlideConfig {
    int max_sweeps = 4;
    float skin = 0.01f;                    // the gap kept to every surface
    int depenetration_iterations = 16;
    float depenetration_max_error = 0.0001f;  // overlaps this shallow are left alone
    float penetration_rejection = 0.5f;    // overlaps this deep are not pushed out (no popping through walls)
    float min_motion = 0.0001f;            // a shorter remaining motion ends the sweeps
    int max_planes = 20;
    float plane_merge_dot = 0.9961947f;    // normals within 5 degrees count as one plane
};

struct SlideHit {
    Entity entity;
    Entity body;
    glm::vec3 normal{0.0f};  // the surface's outward normal
    glm::vec3 point{0.0f};
    float distance = 0;
};

struct SlideResult {
    glm::vec3 position{0.0f};
    glm::vec3 velocity{0.0f};  // what is left after removing the parts into the touched planes
};

// A borrowed callback without allocation.
class SlideCallback {
public:
    template <class F>
    SlideCallback(F& fn) : context_(&fn), call_([](void* c, const SlideHit& hit) { (*static_cast<F*>(c))(hit); }) {}
    void operator()(const SlideHit& hit) const { call_(context_, hit); }

private:
    void* context_;
    void (*call_)(void*, const SlideHit&);
};

// Depenetrates, sweeps the shape along velocity * dt at most max_sweeps times (each hit goes to
// on_hit in order, then the motion slides along the touched planes) and depenetrates again.
SlideResult move_and_slide(const PhysicsWorld& world, const Shape& shape, glm::quat rotation, glm::vec3 position,
                           glm::vec3 velocity, float dt, const QueryFilter& filter, const MoveAndSlideConfig& config,
                           SlideCallback on_hit);

// --- systems and plugins

// Brings Bullet's objects in line with the ECS colliders and poses (creates, updates, removes).
void sync_physics_world(ecs::World& world);
// Fills CollidingEntities from exact sensor contacts.
void update_sensor_contacts(ecs::World& world);

// Interpolation steps, in the frame's order. The poses are read, and a Transform is asked for
// mutably only when its pose changes, so a frame in which no body moves leaves the Transforms
// unwritten and the transform propagation need not look through them.
using InterpolatedBodies = ecs::Query<ecs::Entity, const ecs::Transform&, TransformInterpolation&>;
void restore_interpolated_poses(InterpolatedBodies bodies, ecs::Query<ecs::Transform&> transforms);
void begin_interpolation_step(ecs::Query<const ecs::Transform&, TransformInterpolation&> bodies);
void blend_interpolated_poses(ecs::Res<app::FixedTime> time, InterpolatedBodies bodies, ecs::Query<ecs::Transform&> transforms);

// Adds PhysicsWorld and the systems: PreUpdate restores the true poses, each fixed step first
// syncs and starts the interpolation, and Update first syncs the final poses, refreshes the
// sensor contacts and blends. Add it before the plugins whose systems share those schedules,
// so its systems run ahead of theirs.
struct PhysicsPlugin : app::Plugin {
    void build(app::App& app) override;
};

// --- debug lines

struct DebugLine {
    glm::vec3 from{0.0f};
    glm::vec3 to{0.0f};
    glm::vec3 color{1.0f};
};
// The wireframe of every collider, as line lists for the renderer; refilled each frame.
struct DebugLines {
    std::vector<DebugLine> lines;
};
struct DebugDrawConfig {
    bool enabled = false;
};
void record_debug_lines(ecs::Res<DebugDrawConfig> config, ecs::Res<PhysicsWorld> world, ecs::ResMut<DebugLines> out);

// Adds DebugLines and the given DebugDrawConfig (off unless the program switches it on).
struct PhysicsDebugPlugin : app::Plugin {
    explicit PhysicsDebugPlugin(DebugDrawConfig draw_config = {}) : config(draw_config) {}
    void build(app::App& app) override;
    DebugDrawConfig config;
};

}  // namespace quill::physics
