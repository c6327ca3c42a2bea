#pragma once
// Skinned meshes whose skinning mirrors them (a joint scaled by -1 on one axis, or the entity
// itself) while their own transform does not, or the other way round, show their triangles'
// back faces. The fix switches such an entity to a copy of its mesh with every triangle's winding
// reversed, and back when the mirroring goes away; nothing else changes (normals, material,
// culling). It runs in the lobby and in every match.
#include <optional>

#include "engine/assets/assets.hpp"
#include "engine/ecs/ecs.hpp"
#include "engine/ecs/transform.hpp"
#include "shell/engine.hpp"
#include "shell/module.hpp"

namespace mirrored_skins {

// On a skinned-mesh entity once it was first found mirrored.
struct Winding {
    assets::Handle<assets::Mesh> unflipped;        // the mesh it showed then
    std::optional<assets::Handle<assets::Mesh>> flipped;  // made once, on first need
    bool mirrored = false;                                        // showing `flipped`
};

// The mesh with the second and third index of every complete triangle swapped (16- and 32-bit
// lists alike; indices after the last complete triangle stay; no index list: unchanged).
assets::Mesh reversed_winding(const assets::Mesh& mesh);

// Whether the skinning (first joint's world matrix times its inverse bind matrix) and the entity's
// own world matrix differ in handedness; a determinant of exactly 0 counts as not negative.
bool mirrored(const glm::mat4& first_joint_world, const glm::mat4& first_inverse_bind, const glm::mat4& own_world);

// PostUpdate, after the transforms are propagated: every skinned mesh whose skin has joints, a
// first joint with a world transform and loaded inverse bind matrices. First mirrored frame: it
// gets Winding; from the next frame on it shows the reversed copy (made from the mesh kept in
// memory; a mesh whose data is gone stays as it is), and its own mesh again when no longer
// mirrored. Logs "mirrored skin {}: {}" (entity, state) at debug level on each switch.
void fix_mirrored_skins(ecs::ResMut<assets::Assets<assets::Mesh>> meshes,
                        ecs::Res<assets::Assets<assets::SkinnedMeshInverseBindposes>> inverse_binds,
                        ecs::Query<ecs::Entity, assets::Mesh3d&, const assets::SkinnedMesh&,
                                          const ecs::GlobalTransform&, Winding*>
                            skinned,
                        ecs::Query<const ecs::GlobalTransform&> joints, ecs::Commands commands);

// The lobby's and a match's part: the fix in the scene's PostUpdate.
void add_mirrored_skin_system(ecs::World& world);

inline constexpr modules::Module module{
    .name = "mirrored_skins", .menu_scene = add_mirrored_skin_system, .game_scene = add_mirrored_skin_system};

}  // namespace mirrored_skins
