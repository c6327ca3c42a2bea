#pragma once
// The map's collision: the primitive colliders and triggers of colliders.json, the triangle-mesh
// colliders of the collision scene, the surface kinds the movement reads, and the readiness count.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/result.hpp"
#include "engine/ecs/ecs.hpp"
#include "engine/ecs/transform.hpp"
#include "engine/assets/assets.hpp"
#include "engine/gltf/gltf.hpp"
#include "engine/physics/physics.hpp"
#include "shell/engine.hpp"
#include "shell/paths.hpp"
#include "shell/scene.hpp"

namespace map {

// On a collider's shape entity: what stepping on it does.
struct Surface {
    static constexpr std::uint8_t TRAMPOLINE = 0;
    static constexpr std::uint8_t DEADLY = 1;
    std::uint8_t kind = TRAMPOLINE;
    friend bool operator==(const Surface&, const Surface&) = default;
};

// On a trigger's shape entity: the trigger record's name.
struct Trigger {
    std::string name;
};

// On the collision scene's root.
struct CollisionMeshes {};

// Frames since the collision scene became complete (0 while it loads), held at the maximum.
struct CollisionReady {
    std::uint32_t frames = 0;
};

// One record of colliders.json.
struct ColliderDef {
    std::string name;
    std::string kind;
    bool trigger = false;
    std::array<float, 16> world{};
    glm::vec3 center{0.0f};
    std::optional<glm::vec3> size;
    std::optional<float> radius;
    std::optional<float> height;
    std::optional<std::uint32_t> direction;
    std::optional<std::string> tag;
};

core::Result<std::vector<ColliderDef>> parse_colliders_json(std::string_view text);

// The collider entity's transform from a column-major world matrix: translation from the last
// column, scale from the column lengths with x negated when the determinant is negative (also
// -0), rotation from the columns divided by their scale. An error for a matrix with a number that
// is not finite or with a collapsed axis.
core::Result<ecs::Transform> decompose_world_matrix(const std::array<float, 16>& world);

// The shape a record asks for and the rotation of its shape entity. None for a kind other than
// box, sphere or capsule; an error for a size, radius or height that is not usable (radii count
// by their absolute value; a zero radius and non-finite numbers are refused). A capsule's
// straight part is max(height - 2 radius, 0), so a height of zero or below is a sphere-like capsule.
struct ColliderShape {
    physics::Shape shape;
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};
core::Result<std::optional<ColliderShape>> collider_shape(const ColliderDef& def);

// What one colliders.json may ask for. The imported maps hold a few hundred colliders within a
// kilometre of their origin; these bounds leave room for much larger maps while a hostile file
// can no longer make every frame slow. At 100 km a float still resolves 8 mm (at a billion metres,
// 64 m), and a shape that large would overlap every query in the broadphase.
inline constexpr int MAX_COLLIDERS = 10000;
inline constexpr float MAX_COLLIDER_REACH = 100000.0f;  // metres from the map's origin

// How far from the map's origin the collider can reach: a bound from its translation, its largest
// scale, the shape's centre and the shape's bounding sphere.
float collider_reach(const ColliderDef& def, const ecs::Transform& transform, const ColliderShape& shape);

// Spawns the collider entity (name, transform, static body) and its shape child (collider, surface
// kind, trigger parts) for one record whose transform is already known.
void spawn_collider(ecs::Commands& commands, const ColliderDef& def, const ecs::Transform& transform,
                    const ColliderShape& shape);

// Reads colliders.json at path and spawns every usable record; logs the error line when the file
// cannot be read or parsed, one error line per unusable record, one warning for the records that
// reach beyond MAX_COLLIDER_REACH, one when more than MAX_COLLIDERS remain (the rest are skipped),
// then the colliders line.
void spawn_primitive_colliders(ecs::Commands& commands, const std::filesystem::path& path);

// On the collision scene's root until every mesh of the instantiated scene has its collider.
struct PendingMeshColliders {};

// Startup: spawns "collision meshes" with the first scene of maps/<map>/collision.gltf (meshes
// kept readable), hidden, as one static body waiting for its mesh colliders; then the primitive
// colliders of maps/<map>/colliders.json.
void spawn_map_colliders(ecs::Res<paths::DataDir> data_dir, ecs::Res<scene::CurrentMap> map,
                         ecs::Res<assets::AssetServer> server, ecs::Commands commands);

// Every frame: once a collision scene is spawned and its meshes are loaded, gives every mesh
// entity below it a triangle-mesh collider and drops PendingMeshColliders from the root. Run it
// before count_collision_ready.
void build_mesh_colliders(ecs::Query<ecs::Entity, const gltf::SceneSpawned&, ecs::With<CollisionMeshes>,
                                            ecs::With<PendingMeshColliders>> roots,
                          ecs::Query<const assets::Mesh3d&> meshes, ecs::Query<const ecs::Children&> children,
                          ecs::Option<ecs::Res<assets::Assets<assets::Mesh>>> mesh_assets,
                          ecs::Commands commands);

// The collider data of a triangle mesh; none for meshes without triangles.
std::shared_ptr<const physics::TriangleMesh> triangle_mesh(const assets::Mesh& mesh);

// Counts frames once no collision scene root waits for its mesh colliders any more.
void count_collision_ready(ecs::Query<ecs::With<CollisionMeshes>> roots,
                           ecs::Query<ecs::With<CollisionMeshes>, ecs::With<PendingMeshColliders>> pending,
                           ecs::ResMut<CollisionReady> ready);

}  // namespace map
