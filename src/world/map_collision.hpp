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

quill::core::Result<std::vector<ColliderDef>> parse_colliders_json(std::string_view text);

// The collider entity's transform from a column-major world matrix: translation from the last
// column, scale from the column lengths with x negated when the determinant is negative (also
// -0), rotation from the columns divided by their scale. An error for a matrix with a number that
// is not finite or with a collapsed axis.
quill::core::Result<quill::ecs::Transform> decompose_world_matrix(const std::array<float, 16>& world);

// The shape a record asks for and the rotation of its shape entity. None for a kind other than
// box, sphere or capsule; an error for a size, radius or height that is not usable (radii count
// by their absolute value; a zero radius and non-finite numbers are refused). A capsule's
// straight part is max(height - 2 radius, 0), so a height of zero or below is a sphere-like capsule.
struct ColliderShape {
    quill::physics::Shape shape;
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};
quill::core::Result<std::optional<ColliderShape>> collider_shape(const ColliderDef& def);

// What one colliders.json may ask for. The imported maps hold a few hundred colliders within a
// kilometre of their origin; these bounds leave room for much larger maps while a hostile file
// can no longer make every frame slow. At 100 km a float still resolves 8 mm (at a billion metres,
// 64 m), and a shape that large would overlap every query in the broadphase.
inline constexpr int MAX_COLLIDERS = 10000;
inline constexpr float MAX_COLLIDER_REACH = 100000.0f;  // metres from the map's origin

// How far from the map's origin the collider can reach: a bound from its translation, its largest
// scale, the shape's centre and the shape's bounding sphere.
float collider_reach(const ColliderDef& def, const quill::ecs::Transform& transform, const ColliderShape& shape);

// Spawns the collider entity (name, transform, static body) and its shape child (collider, surface
// kind, trigger parts) for one record whose transform is already known.
void spawn_collider(quill::ecs::Commands& commands, const ColliderDef& def, const quill::ecs::Transform& transform,
                    const ColliderShape& shape);

// Reads colliders.json at path and spawns every usable record; logs the error line when the file
// cannot be read or parsed, one error line per unusable record, one warning for the records that
// reach beyond MAX_COLLIDER_REACH, one when more than MAX_COLLIDERS remain (the rest are skipped),
// then the colliders line.
void spawn_primitive_colliders(quill::ecs::Commands& commands, const std::filesystem::path& path);

// On the collision scene's root until every mesh of the instantiated scene has its collider.
struct PendingMeshColliders {};

// Startup: spawns "collision meshes" with the first scene of maps/<map>/collision.gltf (meshes
// kept readable), hidden, as one static body waiting for its mesh colliders; then the primitive
// colliders of maps/<map>/colliders.json.
void spawn_map_colliders(quill::ecs::Res<paths::DataDir> data_dir, quill::ecs::Res<scene::CurrentMap> map,
                         quill::ecs::Res<quill::assets::AssetServer> server, quill::ecs::Commands commands);

// Every frame: once a collision scene is spawned and its meshes are loaded, gives every mesh
// entity below it a triangle-mesh collider and drops PendingMeshColliders from the root. Run it
// before count_collision_ready.
void build_mesh_colliders(quill::ecs::Query<quill::ecs::Entity, const quill::gltf::SceneSpawned&, quill::ecs::With<CollisionMeshes>,
                                            quill::ecs::With<PendingMeshColliders>> roots,
                          quill::ecs::Query<const quill::assets::Mesh3d&> meshes, quill::ecs::Query<const quill::ecs::Children&> children,
                          quill::ecs::Option<quill::ecs::Res<quill::assets::Assets<quill::assets::Mesh>>> mesh_assets,
                          quill::ecs::Commands commands);

// The collider data of a triangle mesh; none for meshes without triangles.
std::shared_ptr<const quill::physics::TriangleMesh> triangle_mesh(const quill::assets::Mesh& mesh);

// Counts frames once no collision scene root waits for its mesh colliders any more.
void count_collision_ready(quill::ecs::Query<quill::ecs::With<CollisionMeshes>> roots,
                           quill::ecs::Query<quill::ecs::With<CollisionMeshes>, quill::ecs::With<PendingMeshColliders>> pending,
                           quill::ecs::ResMut<CollisionReady> ready);

}  // namespace map
