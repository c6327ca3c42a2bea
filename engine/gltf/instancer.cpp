// Spawning a loaded scene below an entity, and the plugin that does it for SceneRoot entities.
#include <unordered_map>

#include "engine/core/log.hpp"
#include "engine/core/shown.hpp"
#include "engine/gltf/gltf.hpp"

namespace quill::gltf {
namespace {

// Turns scenes of loaded files into entities. spawn_scene_roots looks for entities whose SceneRoot
// is still unhandled, and once the file is there spawn_scene walks the tree below each root, then
// attaches skins and animation players. One Spawned is shared by all roots of a scene: it maps
// node indices to entities and queues the skinned primitives and animated nodes. The queues wait
// until every tree is spawned, because a joint may come later in the walk than the mesh that uses
// it.
struct Spawned {
    std::unordered_map<std::uint32_t, ecs::Entity> nodes;
    std::vector<std::pair<ecs::Entity, std::uint32_t>> skinned;  // primitive entity, skin
    std::vector<std::pair<std::uint32_t, std::uint32_t>> animated;  // node, scene root it came under
};

// Needs node.mesh to be set. The loader stores only mesh indices that passed index_in, so the
// lookup has no range check of its own.
void spawn_primitives(ecs::World& world, const Gltf& gltf, const GltfNode& node, ecs::Entity entity, Spawned& spawned) {
    const GltfMesh& mesh = gltf.meshes[*node.mesh];
    for (std::size_t p = 0; p < mesh.primitives.size(); ++p) {
        const GltfPrimitive& primitive = mesh.primitives[p];
        const ecs::Entity child = world.spawn(ecs::Name{mesh.name + "." + std::to_string(p)}, ecs::Transform{},
                                              ecs::Visibility::Inherited, assets::Mesh3d{primitive.mesh},
                                              assets::MeshMaterial3d{primitive.material});
        if (primitive.material_index) {
            const auto& extras = gltf.material_extras[*primitive.material_index];
            if (extras) world.insert(child, GltfMaterialExtras{*extras});
        }
        ecs::set_parent(world, child, entity);
        // The skin belongs on the primitive's entity, which carries the mesh. It is only queued
        // here, since its joints may not have entities yet.
        if (node.skin) spawned.skinned.emplace_back(child, *node.skin);
    }
}

// Depth first with an explicit stack, children in file order; the loader made the nodes a forest.
ecs::Entity spawn_tree(ecs::World& world, const Gltf& gltf, std::uint32_t root, ecs::Entity parent, Spawned& spawned) {
    std::vector<std::pair<std::uint32_t, ecs::Entity>> stack{{root, parent}};
    ecs::Entity top;
    while (!stack.empty()) {
        const auto [index, above] = stack.back();
        stack.pop_back();
        // A scene may list a node twice, or list one that also hangs below another root. The first
        // visit wins: with roots {1, 0} and 1 a child of 0, node 1 stays directly under `parent`
        // and is skipped when 0's children are popped.
        if (spawned.nodes.contains(index)) continue;
        const GltfNode& node = gltf.nodes[index];
        const ecs::Entity entity = world.spawn(ecs::Name{node.name}, node.transform, ecs::Visibility::Inherited);
        if (node.extras) world.insert(entity, GltfExtras{*node.extras});
        ecs::set_parent(world, entity, above);
        spawned.nodes.emplace(index, entity);
        if (index == root) top = entity;
        if (node.mesh) spawn_primitives(world, gltf, node, entity, spawned);
        if (node.animation_target) spawned.animated.emplace_back(index, root);
        // Pushed in reverse because the stack pops the last entry first: for children {4, 7}, 7 is
        // pushed before 4, so 4 is spawned first.
        for (auto child = node.children.rbegin(); child != node.children.rend(); ++child) stack.emplace_back(*child, entity);
    }
    return top;
}

void attach_skins(ecs::World& world, const Gltf& gltf, const Spawned& spawned) {
    for (const auto& [entity, skin_index] : spawned.skinned) {
        const GltfSkin& skin = gltf.skins[skin_index];
        assets::SkinnedMesh skinned{skin.inverse_bindposes, {}};
        skinned.joints.reserve(skin.joints.size());
        for (const auto joint : skin.joints) {
            const auto it = spawned.nodes.find(joint);
            // A joint outside this scene gets a default Entity instead of being left out, so the
            // joints after it keep the positions that match their inverse bind matrices.
            skinned.joints.push_back(it == spawned.nodes.end() ? ecs::Entity{} : it->second);
        }
        world.insert(entity, std::move(skinned));
    }
}

// The player sits on the animated node's top ancestor, or on the scene root it was spawned under
// when that ancestor is not part of the scene.
void attach_players(ecs::World& world, const Gltf& gltf, const Spawned& spawned) {
    for (const auto& [node, scene_root] : spawned.animated) {
        const auto top = gltf.animation_roots[node];
        const auto holder = top ? spawned.nodes.find(*top) : spawned.nodes.end();
        // at() finds the scene root because spawn_tree spawns it before any node it queues as
        // animated under that root.
        const ecs::Entity player = holder != spawned.nodes.end() ? holder->second : spawned.nodes.at(scene_root);
        // Animated nodes with the same top share one player; the first creates it and the others
        // only point their targets at it.
        if (!world.has<anim::AnimationPlayer>(player)) world.insert(player, anim::AnimationPlayer{});
        world.insert(spawned.nodes.at(node), anim::AnimationTarget{*gltf.nodes[node].animation_target, player});
    }
}

}  // namespace

std::vector<ecs::Entity> spawn_scene(ecs::World& world, const Gltf& gltf, std::uint32_t scene, ecs::Entity parent) {
    std::vector<ecs::Entity> roots;
    if (scene >= gltf.scenes.size()) return roots;
    Spawned spawned;
    for (const auto root : gltf.scenes[scene].roots) {
        const ecs::Entity top = spawn_tree(world, gltf, root, parent, spawned);
        // A root that had already been spawned leaves spawn_tree's result at its default, and this
        // check keeps that out of the list.
        if (world.alive(top)) roots.push_back(top);
    }
    attach_skins(world, gltf, spawned);
    attach_players(world, gltf, spawned);
    return roots;
}

void spawn_scene_roots(ecs::World& world) {
    const auto* server = world.get_resource<assets::AssetServer>();
    const auto* store = world.get_resource<assets::Assets<Gltf>>();
    if (!server || !store) return;

    std::vector<std::pair<ecs::Entity, SceneRoot>> waiting;
    // Collected first, since the loop below spawns entities and inserts components, which must not
    // happen while the query iterates. Entities with SceneSpawned are passed over, so a root is
    // handled once.
    for (auto [entity, root] : world.query<ecs::Entity, const SceneRoot&, ecs::Without<SceneSpawned>>()) waiting.emplace_back(entity, root);

    std::vector<ecs::Entity> ready;
    for (const auto& [entity, root] : waiting) {
        const Gltf* gltf = store->get(root.gltf);
        if (!gltf) {
            // In other states the file is still on its way: nothing is inserted, so the entity is
            // looked at again on the next run.
            const auto state = server->load_state(root.gltf);
            // The server has logged why the file is missing; the entity stays an empty root.
            if (state == assets::LoadState::Failed || state == assets::LoadState::NotLoaded)
                world.insert(entity, SceneSpawned{{}, true});
            continue;
        }
        if (root.scene >= gltf->scenes.size()) {
            log::warn("{} has no scene {}", quill::log::shown(server->path_of(root.gltf.id().value).value_or("a glTF file")), root.scene);
            world.insert(entity, SceneSpawned{{}, true});
            continue;
        }
        world.insert(entity, SceneSpawned{spawn_scene(world, *gltf, root.scene, entity), false});
        ready.push_back(entity);
    }
    // Triggered after all waiting scenes are spawned. An observer may despawn an entity later in
    // the list, hence the check just before each trigger.
    for (const ecs::Entity entity : ready)
        if (world.alive(entity)) world.trigger(entity, SceneReady{entity});
}

void gltf_plugin(app::App& app) {
    assets::init_asset<anim::AnimationClip>(app);
    assets::init_asset<anim::AnimationGraph>(app);
    assets::init_asset<Gltf>(app);
    app.world().resource_mut<assets::AssetServer>().register_loader<Gltf>({"gltf", "glb"}, load_gltf);
    // Running after the asset update lets a file that arrives in it be spawned in the same
    // PreUpdate.
    app.add_systems(app::PreUpdate, ecs::configure(ecs::sys<spawn_scene_roots>).after(assets::AssetUpdate{}));
}

}  // namespace quill::gltf
