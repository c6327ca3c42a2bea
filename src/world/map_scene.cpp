// The visible map scene: loading it, hiding what belongs to the collision scene, and taking out
// the imported game's campaign exits.
#include <fmt/format.h>

#include "engine/core/log.hpp"
#include "engine/core/shown.hpp"
#include "messages/particles.hpp"
#include "shell/engine.hpp"
#include "shell/scene_state.hpp"
#include "world/map.hpp"

namespace map {

// Gravity is applied before info.json is read, so it takes effect even when that read fails and no
// map resources are inserted.
void load_map_info(Res<paths::DataDir> data_dir, Res<scene::CurrentMap> map, Commands commands) {
    apply_map_gravity(data_dir->path, map->name);
    auto info = read_map_info(data_dir->path, map->name);
    if (!info) return;
    // The markers have to be taken before the next line moves the whole record away.
    scene::insert_scene_resource(commands, MapMarkers{info->markers});
    scene::insert_scene_resource(commands, std::move(*info));
}

void spawn_map_scene(Res<scene::CurrentMap> map, Res<assets::AssetServer> server, Commands commands) {
    const auto path = asset_path({"maps", map->name, "map.gltf"});
    if (!path) return;
    quill::log::info("loading {}", quill::log::shown(*path));
    // The map's particle textures load from its folder, and its emitters may start on their own.
    commands.spawn(ecs::Name{fmt::format("map {}", map->name)}, ecs::Transform{},
                   ecs::Visibility::Inherited, gltf::SceneRoot{server->load<gltf::Gltf>(*path), 0},
                   particles::AssetDir{fmt::format("maps/{}", map->name)}, MapScene{});
}

void report_map_complete(ecs::Local<bool> reported, Res<scene::CurrentMap> map, Res<assets::AssetServer> server,
                         Query<const gltf::SceneSpawned&, With<MapScene>> scenes) {
    // The flag is not cleared again here, so the line is logged once and later runs stop at this
    // test.
    if (*reported) return;
    const auto scene = scenes.single();
    if (!scene || std::get<0>(*scene).failed) return;
    const auto folder = asset_path({"maps", map->name});
    // A spawned scene alone is not enough: loads still running in the map's folder hold the
    // message back, and the test is repeated on the next run.
    if (!folder || server->loading_in(*folder)) return;
    *reported = true;
    quill::log::debug("map complete: {}", quill::log::shown(*folder));
}

// Climbs from each newly added mesh through its parents and hides it when one of them is a
// collision root. The mesh's own entity is not tested, and a chain that ends without such a root
// leaves the visibility as it was.
void set_new_mesh_visibility(Query<Entity, Added<assets::Mesh3d>> meshes, Query<const ecs::Parent&> parents,
                             Query<With<CollisionMeshes>> collision_roots, Commands commands) {
    for (const auto [mesh] : meshes) {
        Entity at = mesh;
        while (const auto link = parents.get(at)) {
            at = std::get<0>(*link).entity;
            // This continues the climb, not the loop over the meshes; the break below ends the
            // climb at the first collision root.
            if (!collision_roots.contains(at)) continue;
            commands.insert(mesh, ecs::Visibility::Hidden);
            break;
        }
    }
}

void remove_campaign_teleporter(Query<Entity, const gltf::GltfExtras&, Added<gltf::GltfExtras>> nodes,
                                Commands commands) {
    for (const auto [node, extras] : nodes) {
        // Searches the extras as raw text. The quotes belong to the pattern, so a longer name that
        // merely contains it does not match; the value behind the key is not looked at.
        if (extras.value.find("\"got_to_next_level\"") == std::string::npos) continue;
        // Takes the node's children with it, so no part of the exit below it stays in the scene.
        commands.despawn_recursive(node);
        quill::log::info("campaign teleporter removed");
    }
}

}  // namespace map
