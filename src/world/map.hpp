#pragma once
// The map module: the map's description (info.json) with its markers, paths into the map folder,
// and the visible map scene of the game scene. Gravity lives in map_gravity.hpp, the colliders and
// the collision scene in map_collision.hpp.
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/assets/assets.hpp"
#include "engine/core/result.hpp"
#include "engine/ecs/ecs.hpp"
#include "engine/gltf/gltf.hpp"
#include "shell/engine.hpp"
#include "shell/module.hpp"
#include "shell/paths.hpp"
#include "shell/scene.hpp"
#include "world/map_collision.hpp"
#include "world/map_paths.hpp"

namespace map {

// The module's launch options: rows and resource in world/map_options.hpp, read once at start-up.
struct MapOptions;
extern const launch::ModuleOptions LAUNCH_OPTIONS;

// ---- info.json ---------------------------------------------------------------------------------

// A named point of the map; readers pick markers by name (spawns, waves, zones, pickups).
struct Marker {
    std::string name;
    glm::vec3 position{0.0f};
    friend bool operator==(const Marker&, const Marker&) = default;
};

// The exporter writes the source engine's numeric codes for these; the reader names them, and a
// code it does not list reads as Other (for fog: Exponential).
enum class AmbientMode : std::uint8_t { Skybox, Trilight, Flat, Custom, Other };  // 0, 1, 3, 4
enum class FogMode : std::uint8_t { Linear, Exponential, ExponentialSquared };     // 1, 2, 3; else Exponential
enum class LightType : std::uint8_t { Spot, Directional, Point, Other };           // 0, 1, 2
enum class BakeMode : std::uint8_t { Mixed, Baked, Realtime, Other };              // 1, 2, 4; Other also the file's 0

// Ambient light and fog; none means "not given". A mode left out or null is Skybox or Exponential,
// which is how the game treats a map that gives none.
struct RenderSettings {
    AmbientMode ambient_mode = AmbientMode::Skybox;
    std::optional<glm::vec3> ambient_sky;
    std::optional<float> ambient_intensity;
    bool fog = false;
    std::optional<glm::vec3> fog_color;
    FogMode fog_mode = FogMode::Exponential;
    std::optional<float> fog_start;
    std::optional<float> fog_end;
    std::optional<float> fog_density;
    friend bool operator==(const RenderSettings&, const RenderSettings&) = default;
};

struct LightDef {
    std::string name;
    LightType type = LightType::Spot;
    glm::vec3 color{0.0f};
    float intensity = 0.0f;
    glm::vec3 direction{0.0f};
    glm::vec3 position{0.0f};
    float range = 0.0f;
    std::optional<float> spot_angle;
    BakeMode baked = BakeMode::Other;
    friend bool operator==(const LightDef&, const LightDef&) = default;
};

// A cube-map sky: a vertical strip of six faces in the map folder.
struct SkyboxDef {
    std::string png;
    glm::vec3 tint{0.0f};
    float rotation = 0.0f;
    friend bool operator==(const SkyboxDef&, const SkyboxDef&) = default;
};

// The record of info.json and the resource of the current map. The default is the empty value a
// map has until its file is read: note its lightmap scale 0, where a file without the key gives 1.
struct MapInfo {
    std::vector<Marker> markers;
    float lightmap_scale = 0.0f;
    RenderSettings render;
    std::vector<LightDef> lights;
    std::optional<SkyboxDef> skybox;
    friend bool operator==(const MapInfo&, const MapInfo&) = default;
};

// The current map's markers in file order (a copy of MapInfo::markers).
struct MapMarkers {
    std::vector<Marker> markers;
};

// One info.json text: any error (a key twice, a missing required field, a vector without exactly
// three numbers, a fraction where an integer belongs) rejects the whole text. The error names
// the line and column.
core::Result<MapInfo> parse_map_info(std::string_view text);



// ---- loading ----------------------------------------------------------------------------------

// Sets MAP_GRAVITY to the map's gravity from maps/scenes.json and logs "map gravity {:.2f}
// m/s^2" when it differs from 9.81 by more than 0.01. Gives the gravity.
float apply_map_gravity(const std::filesystem::path& data_dir, std::string_view map);

// Reads maps/<map>/info.json. None, with one error line, when the map name is refused or the file
// cannot be read ("{}: {} (did you export the map?)") or parsed ("{}: {}").
std::optional<MapInfo> read_map_info(const std::filesystem::path& data_dir, std::string_view map);

// ---- game scene systems -------------------------------------------------------------------------

using ecs::Added;
using ecs::Commands;
using ecs::Entity;
using ecs::Query;
using ecs::Res;
using ecs::With;

// PreStartup: the map's gravity, then MapMarkers and MapInfo from info.json (left empty when the
// file is missing or bad).
void load_map_info(Res<paths::DataDir> data_dir, Res<scene::CurrentMap> map, Commands commands);

// The entity of the visible map scene.
struct MapScene {};

// Startup: logs "loading maps/<map>/map.gltf" and spawns "map <map>" with the file's first scene.
void spawn_map_scene(Res<scene::CurrentMap> map, Res<assets::AssetServer> server, Commands commands);

// Every frame until it logs once: the first frame in which the map's scene stands in the world and
// nothing of the map's folder (its textures, the lightmaps and the sky the lighting asked for this
// frame or before) is loading any more draws the whole map; it logs "map complete: maps/<map>" at
// debug level. A map whose scene failed never logs it.
void report_map_complete(ecs::Local<bool> reported, Res<scene::CurrentMap> map, Res<assets::AssetServer> server,
                         Query<const gltf::SceneSpawned&, With<MapScene>> scenes);

// Every frame: meshes spawned under the collision scene are hidden.
void set_new_mesh_visibility(Query<Entity, Added<assets::Mesh3d>> meshes, Query<const ecs::Parent&> parents,
                             Query<With<CollisionMeshes>> collision_roots, Commands commands);

// Every frame: nodes whose extras name "got_to_next_level" (the imported game's campaign exits)
// go with their children; logs "campaign teleporter removed" for each.
void remove_campaign_teleporter(Query<Entity, const gltf::GltfExtras&, Added<gltf::GltfExtras>> nodes,
                                Commands commands);

// PreStartup: the map's navigation mesh (navmesh::NavMesh, empty with a warning when the map has
// none that reads), inserted for the scene's Startup on.
void load_navmesh(Res<paths::DataDir> data_dir, Res<scene::CurrentMap> map, Commands commands);

// The map part of the game scene: clear colour, fresh map resources and the map's systems.
void add_map_systems(ecs::World& world);

inline constexpr modules::Module module{.name = "map", .launch_options = &LAUNCH_OPTIONS, .game_scene = add_map_systems};

}  // namespace map
