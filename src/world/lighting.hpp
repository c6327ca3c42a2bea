#pragma once
// The map's light: the lights of info.json, the baked probe volume (probes.json, probes.bin), the
// ambient light, the world camera's exposure, fog and clear colour, and the sky.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/assets/assets.hpp"
#include "engine/ecs/ecs.hpp"
#include "engine/gltf/gltf.hpp"
#include "engine/json/json.hpp"
#include "engine/render/render.hpp"
#include "engine/window/window.hpp"
#include "match/match_state.hpp"
#include "shell/engine.hpp"
#include "shell/paths.hpp"
#include "shell/scene.hpp"
#include "world/map.hpp"

namespace lighting {

// The set of the system that spawns the scene's world camera (camera::fixed_camera_from_env);
// the lighting systems run after it so they find the camera. The lobby has no such system.
struct CameraSpawn : ecs::OptionalSystemSet {};

// Whether the last map or lobby build loaded the map's probe volume.
struct HasProbes {
    bool value = false;
};

// probes.json.
struct ProbeGrid {
    std::array<std::uint32_t, 3> resolution{};
    glm::vec3 min{0.0f};
    glm::vec3 max{0.0f};
};

// The largest side of the probe texture: OpenGL 4.5 promises 3D textures of at least this size
// on every GPU, so a grid within it always uploads.
inline constexpr std::uint32_t MAX_PROBE_TEXTURE_SIZE = 2048;

// The probe texture (RGBA16F, X x 2Y x 3Z) when the grid and the file agree; otherwise logs
// "probes.bin has the wrong size; re-run export_probes.py" and gives none. A zero component, a
// product that does not fit, a file of another size, or a side beyond MAX_PROBE_TEXTURE_SIZE
// all count as a wrong size.
std::optional<assets::Image> probe_image(const ProbeGrid& grid, std::vector<std::uint8_t> bytes);

// Startup: probes (not with TRWK_NOPROBES), HasProbes, the ambient light and the lights (not with
// TRWK_NOSUN).
void setup_map_lights(ecs::Res<map::MapOptions> options, ecs::Res<map::MapInfo> info,
                      ecs::Res<paths::DataDir> data_dir,
                      ecs::Res<scene::CurrentMap> map, ecs::ResMut<assets::Assets<assets::Image>> images,
                      ecs::Commands commands);

// Startup: on the scene's one 3D camera (the armory preview's aside), exposure factor 1 without
// tonemapping and, when the map has fog, distance fog whose colour also becomes the clear colour.
void setup_map_fog(ecs::Res<map::MapInfo> info,
                   ecs::Query<ecs::Entity, ecs::With<render::Camera>, ecs::Without<armory_preview::PreviewCamera>> cameras,
                   ecs::Option<ecs::ResMut<window::ClearColor>> clear, ecs::Commands commands);

// ---- The sky --------------------------------------------------------------------------------

// The `sky` entry of a glTF material's extras.
struct SkyDef {
    float mult = 1.0f;
    std::array<float, 2> scroll{};  // u speed, v speed
    bool fog = false;
};
struct SkyExtras {
    SkyDef sky;
};

// A sky material whose texture coordinates move, with its u and v speeds.
struct ScrollingSkyMaterial {
    assets::Handle<assets::Material> material;
    glm::vec2 scroll{0.0f};
};
// Every scrolling sky material found since the scene build; kept across scene switches until a
// later build finds scrolling sky materials of its own.
struct ScrollingSkyMaterials {
    std::vector<ScrollingSkyMaterial> entries;
};

// The sky's brightness for the map's tint: its luminance (at least 0) to the power 2.2.
float sky_brightness(glm::vec3 tint);
// A turn of the sky about +y by the map's rotation in degrees.
glm::quat sky_rotation(float degrees);
// The texture offset of a scrolling sky after `seconds` of game time: u moves at a twentieth of
// its speed, v at its speed, both wrapped to one turn.
glm::vec2 sky_scroll_offset(glm::vec2 scroll, double seconds);

struct SkyboxProgress {
    bool done = false;
    assets::Handle<assets::Image> image;
};
struct SkyMaterialProgress {
    std::set<std::uint64_t> handled;  // material ids
    std::vector<ScrollingSkyMaterial> scrolling;
};

// Update, once per scene: the map's cube-map sky ("maps/{map}/{png}", a strip of six faces) on
// the one first-person camera, logging "cubemap sky {png} x{brightness:.2}"; a strip that is not
// six square faces logs "skybox {png}: {reason}" and gives no sky.
void setup_skybox(ecs::Local<SkyboxProgress> progress, ecs::Option<ecs::Res<map::MapInfo>> info,
                  ecs::Res<scene::CurrentMap> map, ecs::Res<assets::AssetServer> server,
                  ecs::ResMut<assets::Assets<assets::Image>> images,
                  ecs::Query<ecs::Entity, ecs::With<camera::PlayerCamera>> cameras, ecs::Commands commands);

// Update: hides meshes whose material extras hold a string starting with Skybox/ (the imported
// sky geometry the cube-map sky replaces).
void hide_skybox_meshes(ecs::Query<ecs::Entity, const gltf::GltfMaterialExtras&,
                                          ecs::Changed<gltf::GltfMaterialExtras>> meshes,
                        ecs::Commands commands);

// Update: materials with a `sky` entry become unlit, two-sided sky materials (once per material
// and scene build), logged as "sky material: x{mult} fog={fog} scroll={scroll}".
void setup_sky_material(ecs::Local<SkyMaterialProgress> progress,
                        ecs::Query<const gltf::GltfMaterialExtras&, const assets::MeshMaterial3d&,
                                          ecs::Changed<gltf::GltfMaterialExtras>> meshes,
                        ecs::ResMut<assets::Assets<assets::Material>> materials, ecs::Commands commands);

// Update: the scrolling sky materials' texture offsets on the game clock.
void scroll_material_uvs(ecs::Res<app::GameTime> time, ecs::Option<ecs::Res<ScrollingSkyMaterials>> scrolling,
                         ecs::ResMut<assets::Assets<assets::Material>> materials);

// ---- Lightmaps and material fixes -------------------------------------------------------------

// The one-time corrections the lighting makes to a material asset (Material::corrections bits).
enum MaterialCorrection : std::uint32_t {
    SKY_COLOUR = 1u << 0,  // the sky's colour factor and power
    ALPHA_FIX = 1u << 1,   // the blended alpha rescaled for a blend in gamma space
};

// A lightmapped node's extras: the image in the map folder and two opposite corners of the
// node's rectangle in it.
struct LightmapExtras {
    std::string lightmap;
    std::array<float, 4> lightmap_rect{};
};

// The lightmap rectangle of the extras' two corners: per-axis minimum and maximum.
render::Lightmap lightmap_of(const LightmapExtras& extras, assets::Handle<assets::Image> image);

struct PendingLightmap {
    ecs::Entity entity;
    render::Lightmap lightmap;
};
struct LightmapRefresh {
    ecs::Entity entity;
    int frames_left = 0;
};
struct LightmapProgress {
    std::vector<PendingLightmap> pending;
    std::vector<LightmapRefresh> refresh;
    std::map<std::uint64_t, assets::Handle<assets::Material>> lit_copies;  // by source material id
};

// Frames on which a newly attached lightmap is marked changed, so whatever caches it sees it.
inline constexpr int LIGHTMAP_REFRESH_FRAMES = 60;

// Update: the baked lightmaps of nodes whose extras name one, on the node's mesh and its direct
// children's (not with TRWK_NOLIGHTMAPS); an unlit opaque material of a lightmapped mesh is
// replaced by one lit copy that every mesh of that material shares.
void apply_lightmaps(ecs::Local<LightmapProgress> progress, ecs::Res<map::MapOptions> options,
                     ecs::Res<scene::CurrentMap> map, ecs::Res<assets::AssetServer> server,
                     ecs::ResMut<assets::Assets<assets::Material>> materials,
                     ecs::Query<ecs::Entity, const gltf::GltfExtras&, ecs::Changed<gltf::GltfExtras>> nodes,
                     ecs::Query<const ecs::Children&> children,
                     ecs::Query<const assets::Mesh3d&, const assets::MeshMaterial3d*> meshes,
                     ecs::Query<render::Lightmap&> lightmapped, ecs::Commands commands);

// Update: every new material gets the map's lightmap exposure and no specular reflectance.
void lighting_asset_events(ecs::MessageReader<assets::AssetEvent<assets::Material>> events,
                           ecs::Option<ecs::Res<map::MapInfo>> info,
                           ecs::ResMut<assets::Assets<assets::Material>> materials);

// Update: materials whose extras say "blend": "add" become unlit and additive.
void apply_blend_extras(ecs::Query<const gltf::GltfMaterialExtras&, const assets::MeshMaterial3d&,
                                          ecs::Changed<gltf::GltfMaterialExtras>> meshes,
                        ecs::ResMut<assets::Assets<assets::Material>> materials);

// A blended material's base-colour texture: the alpha-weighted mean luminance (0..1) and the
// mean alpha.
struct AlphaStats {
    float luminance = 1.0f;
    float alpha = 1.0f;
};
// From RGBA8 texels; none when the bytes are no whole texels.
std::optional<AlphaStats> alpha_stats(std::span<const std::uint8_t> rgba);
// What a blended material's alpha is multiplied by so that its blend in linear light looks like
// a blend in gamma space over a background of 0.15; none when it is left alone.
std::optional<float> alpha_fix_factor(glm::vec4 base_color_srgb, AlphaStats stats);

// Update: the alpha fix on every blended material, once per material asset.
void fix_transparent_alpha(ecs::Local<std::set<std::uint64_t>> examined,
                           ecs::Res<assets::Assets<assets::Image>> images,
                           ecs::ResMut<assets::Assets<assets::Material>> materials);

// The sky pair, setup_skybox with hide_skybox_meshes, in the scene's Update.
void add_sky_systems(ecs::World& world);

// The scene part: a fresh HasProbes for this scene, both systems in Startup after CameraSpawn;
// in Update the sky pair and the chain apply_lightmaps, lighting_asset_events,
// apply_blend_extras, setup_sky_material, scroll_material_uvs, fix_transparent_alpha.
void add_lighting_systems(ecs::World& world);

}  // namespace lighting

template <>
struct json::Codec<lighting::LightmapExtras> : json::RecordCodec<lighting::LightmapExtras> {
    using L = lighting::LightmapExtras;
    static constexpr std::string_view name = "LightmapExtras";
    static constexpr auto fields = std::make_tuple(required("lightmap", &L::lightmap), required("lightmap_rect", &L::lightmap_rect));
};

template <>
struct json::Codec<lighting::SkyDef> : json::RecordCodec<lighting::SkyDef> {
    using D = lighting::SkyDef;
    static constexpr std::string_view name = "SkyDef";
    static constexpr auto fields =
        std::make_tuple(required("mult", &D::mult), required("scroll", &D::scroll), required("fog", &D::fog));
};

template <>
struct json::Codec<lighting::SkyExtras> : json::RecordCodec<lighting::SkyExtras> {
    using E = lighting::SkyExtras;
    static constexpr std::string_view name = "SkyExtras";
    static constexpr auto fields = std::make_tuple(required("sky", &E::sky));
};

template <>
struct json::Codec<lighting::ProbeGrid> : json::RecordCodec<lighting::ProbeGrid> {
    using G = lighting::ProbeGrid;
    static constexpr std::string_view name = "ProbeGrid";
    static constexpr auto fields =
        std::make_tuple(required("resolution", &G::resolution), required("min", &G::min), required("max", &G::max));
};
