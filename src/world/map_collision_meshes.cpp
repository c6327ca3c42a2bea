// The collision scene: its meshes become static triangle-mesh colliders.
#include <fmt/format.h>

#include "engine/core/log.hpp"
#include "engine/ecs/hierarchy.hpp"
#include "shell/engine.hpp"
#include "shell/loading_presets.hpp"
#include "world/map.hpp"
#include "world/map_collision.hpp"

namespace map {

// Fewer than three indices cannot form a triangle. The null result tells build_mesh_colliders that
// there is nothing to add, which differs from mesh data that has not loaded yet and has to be
// waited for.
std::shared_ptr<const physics::TriangleMesh> triangle_mesh(const assets::Mesh& mesh) {
    auto indices = assets::triangle_indices(mesh);
    if (indices.size() < 3 || mesh.positions.empty()) return nullptr;
    return std::make_shared<const physics::TriangleMesh>(physics::TriangleMesh{mesh.positions, std::move(indices)});
}

void spawn_map_colliders(ecs::Res<paths::DataDir> data_dir, ecs::Res<scene::CurrentMap> map, ecs::Res<assets::AssetServer> server,
                         ecs::Commands commands) {
    // A refused path spawns no root, so the readiness count does not start, but colliders.json is
    // still tried below.
    if (auto path = asset_path({"maps", map->name, "collision.gltf"})) {
        auto gltf = server->load_with_settings<gltf::Gltf>(*path, loading_presets::collision_gltf_settings);
        // The pending marker is spawned together with the root, so count_collision_ready cannot
        // find the root without it before the colliders are built.
        commands.spawn(ecs::Name{"collision meshes"}, gltf::SceneRoot{std::move(gltf), 0}, ecs::Transform{},
                       physics::RigidBody{physics::BodyKind::Static}, ecs::Visibility::Hidden, CollisionMeshes{},
                       PendingMeshColliders{});
    }
    if (auto path = data_path(data_dir->path, {"maps", map->name, "colliders.json"})) spawn_primitive_colliders(commands, *path);
}

// Works all or nothing for each root: the whole tree is walked and its shapes are collected first,
// and they are inserted only when no mesh was still loading.
void build_mesh_colliders(ecs::Query<ecs::Entity, const gltf::SceneSpawned&, ecs::With<CollisionMeshes>, ecs::With<PendingMeshColliders>> roots,
                          ecs::Query<const assets::Mesh3d&> meshes, ecs::Query<const ecs::Children&> children,
                          ecs::Option<ecs::Res<assets::Assets<assets::Mesh>>> mesh_assets, ecs::Commands commands) {
    if (!mesh_assets) return;
    for (auto [root, spawned] : roots) {
        if (spawned.failed) continue;  // no collision scene: the count never starts
        std::vector<std::pair<ecs::Entity, std::shared_ptr<const physics::TriangleMesh>>> built;
        bool waiting = false;
        // An explicit stack for a depth-first walk; it starts with the root, so a mesh on the root
        // itself is found too.
        std::vector<ecs::Entity> open{root};
        while (!open.empty() && !waiting) {
            const ecs::Entity at = open.back();
            open.pop_back();
            if (auto below = children.get(at)) open.insert(open.end(), std::get<0>(*below).entities.begin(), std::get<0>(*below).entities.end());
            auto mesh = meshes.get(at);
            if (!mesh) continue;
            const assets::Mesh* data = (*mesh_assets).get(std::get<0>(*mesh).handle);
            if (!data) {
                // One mesh without data is enough to end the walk through the loop's condition.
                waiting = true;
                continue;
            }
            if (auto triangles = triangle_mesh(*data)) built.emplace_back(at, std::move(triangles));
        }
        // The shapes collected so far are dropped and the root keeps its marker, so the next run
        // starts over with this tree.
        if (waiting) continue;
        for (auto& [entity, triangles] : built) commands.insert(entity, physics::Collider{physics::Mesh{std::move(triangles)}});
        // Takes the root out of this system's query, so its colliders are built once, and lets the
        // readiness count begin. This happens for a scene without any triangles as well.
        commands.remove<PendingMeshColliders>(root);
        quill::log::debug("collision meshes: {} mesh colliders", built.size());
    }
}

}  // namespace map
