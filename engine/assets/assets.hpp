#pragma once
// The public face of engine/assets: handles, stores, the server, the asset types the renderer
// draws (images, meshes, materials, skins), sound clips, and the plugin that wires them into an app.
//
//   app.add_plugin(assets::AssetsPlugin{data_dir});
//   auto crate = server.load<assets::Image>("maps/arena/crate.png");
//   if (server.load_state(crate) == assets::LoadState::Loaded) images.get(crate)->width ...
#include <filesystem>
#include <vector>

#include <glm/glm.hpp>

#include "engine/app/app.hpp"
#include "engine/assets/audio_clip.hpp"
#include "engine/assets/handle.hpp"
#include "engine/assets/image.hpp"
#include "engine/assets/material.hpp"
#include "engine/assets/mesh.hpp"
#include "engine/assets/primitives.hpp"
#include "engine/assets/server.hpp"
#include "engine/assets/store.hpp"
#include "engine/ecs/ecs.hpp"

namespace quill::assets {

// ---- components of drawn entities --------------------------------------------------------------

struct Mesh3d {
    Handle<Mesh> handle;
};
struct MeshMaterial3d {
    Handle<Material> handle;
};

// The inverse bind matrices of one skin, shared by its meshes.
struct SkinnedMeshInverseBindposes {
    std::vector<glm::mat4> matrices;
};
// On a skinned mesh entity: joint i of the mesh's vertices follows joints[i].
struct SkinnedMesh {
    Handle<SkinnedMeshInverseBindposes> inverse_bindposes;
    std::vector<ecs::Entity> joints;
};

// ---- app wiring ---------------------------------------------------------------------------------

// PreUpdate: the finished loads are stored first, then each store writes its events.
struct AssetUpdate : ecs::SystemSet {};

// Stores the values of loads finished since the last frame (an exclusive system).
void finish_asset_loads(ecs::World& world);

// Removes values whose handles are all gone and writes the store's events as messages.
template <class T>
void update_assets(ecs::ResMut<Assets<T>> store, ecs::Res<AssetServer> server, ecs::MessageWriter<AssetEvent<T>> events) {
    const std::vector<std::uint64_t> dropped = store->drop_queue()->take();
    for (const std::uint64_t id : dropped) store->remove(AssetId<T>{id});
    server->forget(dropped);
    for (const AssetEvent<T>& event : store->take_events()) events.write(event);
}

// Registers an asset type: its store, its events and their update. Needs the AssetServer.
template <class T>
void init_asset(app::App& app) {
    auto& world = app.world();
    if (world.contains_resource<Assets<T>>()) return;
    const auto& store = world.init_resource<Assets<T>>();
    world.resource_mut<AssetServer>().register_asset(store);
    app.add_message<AssetEvent<T>>();
    app.add_systems(app::PreUpdate, ecs::configure(ecs::sys<update_assets<T>>).in_set(AssetUpdate{}).after(ecs::sys<finish_asset_loads>));
}

// The server on the data directory, the engine's asset types, and the PNG and sound loaders
// ("png"; "wav", "ogg", "flac").
struct AssetsPlugin : app::Plugin {
    explicit AssetsPlugin(std::filesystem::path data_dir, unsigned worker_count = 0)
        : root(std::move(data_dir)), workers(worker_count) {}
    void build(app::App& app) override;

    std::filesystem::path root;
    unsigned workers;
};

}  // namespace quill::assets
