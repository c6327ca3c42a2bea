#pragma once
// glTF 2.0 scenes (.gltf with .bin buffers or embedded data, .glb): the loader turns a file into
// plain data with handles to its meshes, materials, skins and clips; the instancer spawns a scene
// below the entity that carries a SceneRoot.
//
// Spawned per node: Name, Transform, Visibility and, when the node has extras, GltfExtras with the
// extras exactly as written in the file (duplicate keys included). Per primitive of the node's
// mesh: one child with Mesh3d, MeshMaterial3d, GltfMaterialExtras (when the material has extras)
// and SkinnedMesh (when the node is skinned). Animated hierarchies get an AnimationPlayer on
// their top node and an AnimationTarget on each animated node. Then the spawning entity receives
// SceneReady. A file that fails to load leaves the entity without children (one warning).
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/anim.hpp"
#include "engine/app/app.hpp"
#include "engine/assets/assets.hpp"
#include "engine/core/result.hpp"
#include "engine/ecs/ecs.hpp"
#include "engine/ecs/transform.hpp"

namespace quill::gltf {

// glTF scenes: meshes normally go to the renderer only; kept ones stay readable by the program too.
struct GltfLoaderSettings {
    bool keep_mesh_data = false;
};

// ---- extras as written -----------------------------------------------------------------------------

// The raw JSON text of every extras member of the file, by the index of the object that holds it.
struct ExtrasIndex {
    std::vector<std::optional<std::string>> nodes;
    std::vector<std::optional<std::string>> materials;
    std::vector<std::optional<std::string>> meshes;
    std::vector<std::optional<std::string>> scenes;
};

// The glTF JSON text of a .gltf file, or the JSON chunk of a .glb (empty view when not a glb).
std::string_view glb_json_chunk(std::span<const std::uint8_t> bytes);
// Reads the extras of a glTF JSON text with the strict reader; the text of each extras value is
// the file's own slice of it. Fails on text that is not strict JSON.
core::Result<ExtrasIndex> read_extras(std::string_view json_text);

// ---- the loaded file ---------------------------------------------------------------------------

struct GltfPrimitive {
    assets::Handle<assets::Mesh> mesh;
    assets::Handle<assets::Material> material;  // the default material when the primitive names none
    std::optional<std::uint32_t> material_index;
};

struct GltfMesh {
    std::string name;
    std::vector<GltfPrimitive> primitives;
    std::optional<std::string> extras;
};

struct GltfNode {
    std::string name;  // "Node{index}" when the file gives none
    ecs::Transform transform;
    std::vector<std::uint32_t> children;
    std::optional<std::uint32_t> mesh;
    std::optional<std::uint32_t> skin;
    std::optional<std::string> extras;
    // Set on nodes that an animation channel drives: the id within the clips.
    std::optional<anim::AnimationTargetId> animation_target;
};

struct GltfSkin {
    std::vector<std::uint32_t> joints;  // node indices
    assets::Handle<assets::SkinnedMeshInverseBindposes> inverse_bindposes;
};

struct GltfScene {
    std::string name;
    std::vector<std::uint32_t> roots;  // node indices
    std::optional<std::string> extras;
};

struct Gltf {
    std::vector<GltfScene> scenes;
    std::optional<std::uint32_t> default_scene;
    std::vector<GltfNode> nodes;
    std::vector<GltfMesh> meshes;
    std::vector<assets::Handle<assets::Material>> materials;
    std::vector<std::optional<std::string>> material_extras;
    std::vector<GltfSkin> skins;
    std::vector<assets::Handle<anim::AnimationClip>> animations;  // by index in the file
    std::vector<std::string> animation_names;
    std::vector<assets::Handle<assets::Image>> images;
    // For each node, the node whose AnimationPlayer drives it (its top ancestor), when animated.
    std::vector<std::optional<std::uint32_t>> animation_roots;
};

// Parts of a file that may be loaded by label before the file arrives:
// server.load<anim::AnimationClip>(animation_label_path("weapons/a/weapon.gltf", 0)).
std::string animation_label(std::uint32_t index);  // "Animation0"
std::string animation_label_path(std::string_view file, std::uint32_t index);

// ---- spawning ----------------------------------------------------------------------------------

// Put on an entity to spawn scene `scene` of the file below it once the file has loaded.
struct SceneRoot {
    assets::Handle<Gltf> gltf;
    std::uint32_t scene = 0;
};

// Added by the instancer once it has handled the entity's SceneRoot (spawned, or failed).
struct SceneSpawned {
    std::vector<ecs::Entity> roots;  // the entities of the scene's root nodes
    bool failed = false;
};

// The observer event: the scene below `entity` is in the world.
struct SceneReady {
    ecs::Entity entity;
};

struct GltfExtras {
    std::string value;
};
struct GltfMaterialExtras {
    std::string value;
};

// Spawns scene `scene` of gltf below parent now; the root nodes' entities. No SceneReady.
std::vector<ecs::Entity> spawn_scene(ecs::World& world, const Gltf& gltf, std::uint32_t scene, ecs::Entity parent);

// PreUpdate after the asset update: handles every SceneRoot whose file finished (or failed),
// then triggers SceneReady on each spawned entity, once.
void spawn_scene_roots(ecs::World& world);

// The glTF loader ("gltf", "glb") and the instancer. Needs AssetsPlugin; adds anim_plugin's types.
void gltf_plugin(app::App& app);

// The loader on its own, for tools: the file's bytes into a Gltf, its parts labelled in ctx.
core::Result<Gltf> load_gltf(assets::LoadContext& ctx);

}  // namespace quill::gltf
