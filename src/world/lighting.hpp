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
#include "shell/launch_options.hpp"
#include "shell/paths.hpp"
#include "shell/scene.hpp"
#include "world/map.hpp"

namespace lighting {

// The set of the system that spawns the scene's world camera (camera::fixed_camera_from_env);
// the lighting systems run after it so they find the camera. The lobby has no such system.
struct CameraSpawn : quill::ecs::OptionalSystemSet {};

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
std::optional<quill::assets::Image> probe_image(const ProbeGrid& grid, std::vector<std::uint8_t> bytes);

// Startup: probes (not with TRWK_NOPROBES), HasProbes, the ambient light and the lights (not with
// TRWK_NOSUN).
void setup_map_lights(quill::ecs::Res<launch::LaunchOptions> options, quill::ecs::Res<map::MapInfo> info,
                      quill::ecs::Res<paths::DataDir> data_dir,
                      quill::ecs::Res<scene::CurrentMap> map, quill::ecs::ResMut<quill::assets::Assets<quill::assets::Image>> images,
                      quill::ecs::Commands commands);

// Startup: on the scene's one 3D camera, exposure factor 1 without tonemapping and, when the map
// has fog, distance fog whose colour also becomes the clear colour.
void setup_map_fog(quill::ecs::Res<map::MapInfo> info, quill::ecs::Query<quill::ecs::Entity, quill::ecs::With<quill::render::Camera>> cameras,
                   quill::ecs::Option<quill::ecs::ResMut<quill::window::ClearColor>> clear, quill::ecs::Commands commands);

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
    quill::assets::Handle<quill::assets::Material> material;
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
    quill::assets::Handle<quill::assets::Image> image;
};
struct SkyMaterialProgress {
    std::set<std::uint64_t> handled;  // material ids
    std::vector<ScrollingSkyMaterial> scrolling;
};

// Update, once per scene: the map's cube-map sky ("maps/{map}/{png}", a strip of six faces) on
// the one first-person camera, logging "cubemap sky {png} x{brightness:.2}"; a strip that is not
// six square faces logs "skybox {png}: {reason}" and gives no sky.
void setup_skybox(quill::ecs::Local<SkyboxProgress> progress, quill::ecs::Option<quill::ecs::Res<map::MapInfo>> info,
                  quill::ecs::Res<scene::CurrentMap> map, quill::ecs::Res<quill::assets::AssetServer> server,
                  quill::ecs::ResMut<quill::assets::Assets<quill::assets::Image>> images,
                  quill::ecs::Query<quill::ecs::Entity, quill::ecs::With<camera::PlayerCamera>> cameras, quill::ecs::Commands commands);

// Update: hides meshes whose material extras hold a string starting with Skybox/ (the imported
// sky geometry the cube-map sky replaces).
void hide_skybox_meshes(quill::ecs::Query<quill::ecs::Entity, const quill::gltf::GltfMaterialExtras&,
                                          quill::ecs::Changed<quill::gltf::GltfMaterialExtras>> meshes,
                        quill::ecs::Commands commands);

// Update: materials with a `sky` entry become unlit, two-sided sky materials (once per material
// and scene build), logged as "sky material: x{mult} fog={fog} scroll={scroll}".
void setup_sky_material(quill::ecs::Local<SkyMaterialProgress> progress,
                        quill::ecs::Query<const quill::gltf::GltfMaterialExtras&, const quill::assets::MeshMaterial3d&,
                                          quill::ecs::Changed<quill::gltf::GltfMaterialExtras>> meshes,
                        quill::ecs::ResMut<quill::assets::Assets<quill::assets::Material>> materials, quill::ecs::Commands commands);

// Update: the scrolling sky materials' texture offsets on the game clock.
void scroll_material_uvs(quill::ecs::Res<quill::app::GameTime> time, quill::ecs::Option<quill::ecs::Res<ScrollingSkyMaterials>> scrolling,
                         quill::ecs::ResMut<quill::assets::Assets<quill::assets::Material>> materials);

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
quill::render::Lightmap lightmap_of(const LightmapExtras& extras, quill::assets::Handle<quill::assets::Image> image);

struct PendingLightmap {
    quill::ecs::Entity entity;
    quill::render::Lightmap lightmap;
};
struct LightmapRefresh {
    quill::ecs::Entity entity;
    int frames_left = 0;
};
struct LightmapProgress {
    std::vector<PendingLightmap> pending;
    std::vector<LightmapRefresh> refresh;
    std::map<std::uint64_t, quill::assets::Handle<quill::assets::Material>> lit_copies;  // by source material id
};

// Frames on which a newly attached lightmap is marked changed, so whatever caches it sees it.
inline constexpr int LIGHTMAP_REFRESH_FRAMES = 60;

// Update: the baked lightmaps of nodes whose extras name one, on the node's mesh and its direct
// children's (not with TRWK_NOLIGHTMAPS); an unlit opaque material of a lightmapped mesh is
// replaced by one lit copy that every mesh of that material shares.
void apply_lightmaps(quill::ecs::Local<LightmapProgress> progress, quill::ecs::Res<launch::LaunchOptions> options,
                     quill::ecs::Res<scene::CurrentMap> map, quill::ecs::Res<quill::assets::AssetServer> server,
                     quill::ecs::ResMut<quill::assets::Assets<quill::assets::Material>> materials,
                     quill::ecs::Query<quill::ecs::Entity, const quill::gltf::GltfExtras&, quill::ecs::Changed<quill::gltf::GltfExtras>> nodes,
                     quill::ecs::Query<const quill::ecs::Children&> children,
                     quill::ecs::Query<const quill::assets::Mesh3d&, const quill::assets::MeshMaterial3d*> meshes,
                     quill::ecs::Query<quill::render::Lightmap&> lightmapped, quill::ecs::Commands commands);

// Update: every new material gets the map's lightmap exposure and no specular reflectance.
void lighting_asset_events(quill::ecs::MessageReader<quill::assets::AssetEvent<quill::assets::Material>> events,
                           quill::ecs::Option<quill::ecs::Res<map::MapInfo>> info,
                           quill::ecs::ResMut<quill::assets::Assets<quill::assets::Material>> materials);

// Update: materials whose extras say "blend": "add" become unlit and additive.
void apply_blend_extras(quill::ecs::Query<const quill::gltf::GltfMaterialExtras&, const quill::assets::MeshMaterial3d&,
                                          quill::ecs::Changed<quill::gltf::GltfMaterialExtras>> meshes,
                        quill::ecs::ResMut<quill::assets::Assets<quill::assets::Material>> materials);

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
void fix_transparent_alpha(quill::ecs::Local<std::set<std::uint64_t>> examined,
                           quill::ecs::Res<quill::assets::Assets<quill::assets::Image>> images,
                           quill::ecs::ResMut<quill::assets::Assets<quill::assets::Material>> materials);

// The sky pair, setup_skybox with hide_skybox_meshes, in the scene's Update.
void add_sky_systems(quill::ecs::World& world);

// The scene part: a fresh HasProbes for this scene, both systems in Startup after CameraSpawn;
// in Update the sky pair and the chain apply_lightmaps, lighting_asset_events,
// apply_blend_extras, setup_sky_material, scroll_material_uvs, fix_transparent_alpha.
void add_lighting_systems(quill::ecs::World& world);

}  // namespace lighting

template <>
struct quill::json::Codec<lighting::LightmapExtras> : quill::json::RecordCodec<lighting::LightmapExtras> {
    using L = lighting::LightmapExtras;
    static constexpr std::string_view name = "LightmapExtras";
    static constexpr auto fields = std::make_tuple(required("lightmap", &L::lightmap), required("lightmap_rect", &L::lightmap_rect));
};

template <>
struct quill::json::Codec<lighting::SkyDef> : quill::json::RecordCodec<lighting::SkyDef> {
    using D = lighting::SkyDef;
    static constexpr std::string_view name = "SkyDef";
    static constexpr auto fields =
        std::make_tuple(required("mult", &D::mult), required("scroll", &D::scroll), required("fog", &D::fog));
};

template <>
struct quill::json::Codec<lighting::SkyExtras> : quill::json::RecordCodec<lighting::SkyExtras> {
    using E = lighting::SkyExtras;
    static constexpr std::string_view name = "SkyExtras";
    static constexpr auto fields = std::make_tuple(required("sky", &E::sky));
};

template <>
struct quill::json::Codec<lighting::ProbeGrid> : quill::json::RecordCodec<lighting::ProbeGrid> {
    using G = lighting::ProbeGrid;
    static constexpr std::string_view name = "ProbeGrid";
    static constexpr auto fields =
        std::make_tuple(required("resolution", &G::resolution), required("min", &G::min), required("max", &G::max));
};
