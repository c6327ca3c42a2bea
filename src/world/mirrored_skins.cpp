// Mirrored skinned meshes drawn with their triangles turned the right way.
#include "world/mirrored_skins.hpp"

#include <type_traits>
#include <variant>

#include "engine/core/log.hpp"
#include "shell/engine.hpp"
#include "shell/scene.hpp"

namespace mirrored_skins {

namespace {

// Exchanging two corners turns a triangle round and keeps its first corner: 0 1 2 3 4 5 becomes 0
// 2 1 3 5 4.
template <class Index>
void swap_triangle_corners(std::vector<Index>& indices) {
    // Adding to t instead of subtracting from the unsigned size keeps an empty list from wrapping
    // round. With 7 indices t takes 0 and 3, and index 6 is left alone.
    for (std::size_t t = 0; t + 2 < indices.size(); t += 3) std::swap(indices[t + 1], indices[t + 2]);
}

// The mesh the entity should show in the new state; none to leave it for this frame.
std::optional<assets::Handle<assets::Mesh>> flipped_mesh(Winding& winding, assets::Assets<assets::Mesh>& meshes) {
    if (winding.flipped) return winding.flipped;
    const assets::Mesh* unflipped = meshes.get(winding.unflipped);
    if (!unflipped || unflipped->positions.empty()) return std::nullopt;
    // The copy is finished before add changes the collection, so the `unflipped` pointer is not
    // used afterwards.
    winding.flipped = meshes.add(reversed_winding(*unflipped));
    return winding.flipped;
}

}  // namespace

assets::Mesh reversed_winding(const assets::Mesh& mesh) {
    assets::Mesh copy = mesh;
    std::visit(
        [](auto& indices) {
            // monostate stands for a mesh without an index list; the swap template takes a vector
            // and would not compile for it.
            if constexpr (!std::is_same_v<std::decay_t<decltype(indices)>, std::monostate>) swap_triangle_corners(indices);
        },
        copy.indices);
    return copy;
}

bool mirrored(const glm::mat4& first_joint_world, const glm::mat4& first_inverse_bind, const glm::mat4& own_world) {
    const bool skin_negative = glm::determinant(first_joint_world * first_inverse_bind) < 0.0f;
    const bool own_negative = glm::determinant(own_world) < 0.0f;
    // Two mirrorings cancel: determinants of -1 and -1 give false, -1 and 1 give true.
    return skin_negative != own_negative;
}

void fix_mirrored_skins(ecs::ResMut<assets::Assets<assets::Mesh>> meshes,
                        ecs::Res<assets::Assets<assets::SkinnedMeshInverseBindposes>> inverse_binds,
                        ecs::Query<ecs::Entity, assets::Mesh3d&, const assets::SkinnedMesh&, const ecs::GlobalTransform&, Winding*> skinned,
                        ecs::Query<const ecs::GlobalTransform&> joints, ecs::Commands commands) {
    for (auto [entity, mesh, skin, own, winding] : skinned) {
        if (skin.joints.empty()) continue;
        const auto joint = joints.get(skin.joints.front());
        const auto* binds = inverse_binds->get(skin.inverse_bindposes);
        if (!joint || !binds || binds->matrices.empty()) continue;
        const bool now = mirrored(std::get<0>(*joint).matrix, binds->matrices.front(), own.matrix);
        if (!winding) {
            // The handle is stored before this system replaces it, so it is the entity's own mesh.
            // `mirrored` starts false, so the next frame finds a difference and does the switch.
            if (now) commands.insert(entity, Winding{mesh.read().handle, std::nullopt, false});
            continue;
        }
        if (now == winding.read().mirrored) continue;
        std::optional<assets::Handle<assets::Mesh>> shown = winding.read().unflipped;
        if (now) {
            shown = flipped_mesh(*winding, *meshes);
            // `mirrored` is still false here, so the next frame tries again.
            if (!shown) continue;
        }
        winding->mirrored = now;
        quill::log::debug("mirrored skin {}: {}", ecs::to_string(entity), now);
        mesh->handle = *shown;
    }
}

void add_mirrored_skin_system(ecs::World& world) { scene::add_scene_systems(world, scene::PostUpdate, ecs::sys<fix_mirrored_skins>); }

}  // namespace mirrored_skins
