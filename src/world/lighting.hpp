#pragma once
// The map's light: the lights of info.json, the baked probe volume (probes.json, probes.bin), the
// ambient light, and the world camera's exposure, fog and clear colour.
#include <array>
#include <cstdint>
#include <string_view>

#include <glm/glm.hpp>

#include "engine/assets/assets.hpp"
#include "engine/ecs/ecs.hpp"
#include "engine/json/json.hpp"
#include "engine/render/render.hpp"
#include "engine/window/window.hpp"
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

// The scene part: a fresh HasProbes for this scene, both systems in Startup after CameraSpawn.
void add_lighting_systems(quill::ecs::World& world);

}  // namespace lighting

template <>
struct quill::json::Codec<lighting::ProbeGrid> : quill::json::RecordCodec<lighting::ProbeGrid> {
    using G = lighting::ProbeGrid;
    static constexpr std::string_view name = "ProbeGrid";
    static constexpr auto fields =
        std::make_tuple(required("resolution", &G::resolution), required("min", &G::min), required("max", &G::max));
};
