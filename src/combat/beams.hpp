#pragma once
// Beams: flat glowing strips from a muzzle to a hit point that fade out over their life. The look
// of each beam comes from rays/rays.json by ray key; `load_rays` reads it at every match start,
// `spawn_beams` turns SpawnBeam messages into beam entities, `fade_beams` ages, places and fades
// them, and removes each beam's own material with the beam.
#include <array>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/app/app.hpp"
#include "engine/assets/assets.hpp"
#include "engine/ecs/transform.hpp"
#include "match/match_state.hpp"
#include "shell/engine.hpp"
#include "shell/module.hpp"
#include "shell/paths.hpp"
#include "shell/scene_state.hpp"

namespace beams {

// The module's launch options: rows and resource in combat/beams_options.hpp, read once at start-up.
struct BeamOptions;
extern const launch::ModuleOptions LAUNCH_OPTIONS;

// A beam that follows the camera: its start is the camera's transform applied to `offset` (camera space), its end
// the camera position plus forward times `length`.
struct BeamFollow {
    glm::vec3 offset{0.0f};
    float length = 0.0f;
};

// A beam to draw (a message).
struct SpawnBeam {
    std::string ray;                    // key in rays/rays.json; an unknown key spawns nothing
    std::optional<float> life;          // seconds; replaces the ray's own life
    std::optional<BeamFollow> follow;
    glm::vec3 from{0.0f};               // world space
    glm::vec3 to{0.0f};                 // world space
};

inline constexpr std::string_view RAYS_FOLDER = "rays";
inline constexpr std::string_view RAYS_FILE = "rays/rays.json";

// The look of one ray, as rays/rays.json gives it.
struct RayDef {
    float life = 0.0f;                         // seconds
    std::optional<float> freezer_life;         // kept, unused
    float width = 0.0f;                        // metres before the width curve
    std::vector<std::array<float, 2>> width_curve;  // (t, factor) pairs, t from 0 at the start to 1 at the end
    std::optional<std::string> texture;        // file name under rays/
    bool operator==(const RayDef&) const = default;
};

// rays/rays.json by ray key; empty when the file is missing or bad (a scene resource).
struct Rays {
    std::map<std::string, RayDef> defs;
};

// One live beam.
struct Beam {
    assets::Handle<assets::Material> material;  // its own, faded and removed with it
    float age = 0.0f;   // seconds
    float life = 0.0f;  // seconds, fixed at spawn
    glm::vec3 from{0.0f};
    glm::vec3 to{0.0f};
    std::optional<BeamFollow> follow;
};

inline constexpr float MIN_WIDTH = 0.01f;
inline constexpr float MIN_LIFE = 0.05f;

// The rays of a rays.json text, or none when it does not parse. Never logs.
std::optional<std::map<std::string, RayDef>> parse_rays(std::string_view text);
// The data directory's rays/rays.json, or none when it cannot be read or does not parse.
std::optional<std::map<std::string, RayDef>> read_rays(const std::filesystem::path& data_dir);

// The strip's width at its start and at its end, in metres.
struct StripWidths {
    float start = 0.0f;
    float end = 0.0f;
    bool operator==(const StripWidths&) const = default;
};

// The width factor at x along the beam (0 the start, 1 the end).
float width_factor(const std::vector<std::array<float, 2>>& curve, float x);
StripWidths strip_widths(const RayDef& ray);

// The launch option overrides the message, the message the ray; never below MIN_LIFE (NaN gives it).
float beam_life(std::optional<float> launch_life, std::optional<float> message_life, float ray_life);

// Where a beam from `from` to `to` stands, seen from `eye`: at `from`, its +Z along the beam and
// scaled to its length, its flat side turned to the eye. None when the two ends do not give a
// direction (they coincide or are not finite).
std::optional<ecs::Transform> beam_pose(glm::vec3 from, glm::vec3 to, glm::vec3 eye);

void load_rays(ecs::Res<paths::DataDir> data_dir, ecs::Commands commands);

// The strip meshes (and textures) of the match by ray key, built at the key's first beam.
struct StripCache {
    struct Entry {
        assets::Handle<assets::Mesh> mesh;
        assets::Handle<assets::Image> texture;  // empty for a ray without one
    };
    std::map<std::string, Entry> by_ray;
};

void spawn_beams(ecs::MessageReader<SpawnBeam> requests, ecs::Option<ecs::Res<Rays>> rays,
                 ecs::Res<BeamOptions> options, ecs::Res<assets::AssetServer> server,
                 ecs::ResMut<assets::Assets<assets::Mesh>> meshes,
                 ecs::ResMut<assets::Assets<assets::Material>> materials,
                 ecs::Local<StripCache> strips, ecs::Commands commands);

void fade_beams(ecs::Res<app::GameTime> time,
                ecs::Query<const ecs::GlobalTransform&, ecs::With<camera::PlayerCamera>> cameras,
                ecs::Query<ecs::Entity, Beam&, ecs::Transform&> beams,
                ecs::ResMut<assets::Assets<assets::Material>> materials, ecs::Commands commands);

// The match's part: load_rays at the start, then spawn_beams and fade_beams chained every frame.
void add_beam_systems(ecs::World& world);

inline constexpr modules::Module module{
    .name = "beams",
    .launch_options = &LAUNCH_OPTIONS,
    .add_messages = scene::add_scene_messages<SpawnBeam>,
    .game_scene = add_beam_systems};

}  // namespace beams
