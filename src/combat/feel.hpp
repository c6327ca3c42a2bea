#pragma once
// Camera feel and hit feedback: the kick of each shot and the shake after explosions on the player
// camera, a short chromatic-aberration pulse when the player is hurt, the four-corner hit marker,
// sparks where shots strike and a short emissive flash on whatever takes damage. The messages that
// drive them are in messages/feel.hpp; `add_feel_systems` is the module's part of every match.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/app/app.hpp"
#include "engine/assets/assets.hpp"
#include "engine/ecs/transform.hpp"
#include "engine/render/post_effects.hpp"
#include "engine/ui/ui.hpp"
#include "match/match_state.hpp"
#include "messages/bots.hpp"
#include "messages/feel.hpp"
#include "messages/projectiles.hpp"
#include "shell/engine.hpp"
#include "shell/module.hpp"
#include "shell/scene_state.hpp"

namespace feel {

// The module's launch options: rows and resource in combat/feel_options.hpp, read once at start-up.
struct FeelOptions;
extern const launch::ModuleOptions LAUNCH_OPTIONS;

// The camera's kick and shake (a resource, zeroed at every match start so nothing carries over).
struct Kick {
    float shake_yaw = 0.0f;    // rad: the shake's yaw offset now applied
    float shake_pitch = 0.0f;  // rad: the shake's pitch offset now applied
    float kick = 0.0f;         // rad: the target kick, raised per shot, decaying
    float eased_kick = 0.0f;   // rad: the kick now applied, following `kick`
    float trauma = 0.0f;       // 0..1: shake strength
    float time = 0.0f;         // s: the shake pattern's clock
    bool operator==(const Kick&) const = default;
};

inline constexpr float MAX_KICK = 0.13962634f;       // 8 degrees
inline constexpr float TRAUMA_REACH = 25.0f;         // m: explosions farther away shake nothing
inline constexpr float TRAUMA_AT_CAMERA = 0.9f;
inline constexpr float TRAUMA_DECAY = 1.6f;          // per second
inline constexpr float SHAKE_AMPLITUDE = 0.038397245f;  // 2.2 degrees
inline constexpr float PITCH_LIMIT = 1.5607964f;     // pi/2 - 0.01

// The kick after one shot of `degrees`, capped at MAX_KICK.
float kicked(float kick, float degrees);
// The trauma an explosion at `distance` m from the camera adds to `trauma`, at most 1.
float traumatised(float trauma, float distance);

// One frame of the shake: the new values and what the camera turns by.
struct ShakeStep {
    Kick next;
    float kick_delta = 0.0f;   // of the eased kick
    float yaw_delta = 0.0f;    // of the shake
    float pitch_delta = 0.0f;  // of the shake
    bool still() const { return kick_delta == 0.0f && yaw_delta == 0.0f && pitch_delta == 0.0f; }
};
ShakeStep shake_step(const Kick& kick, float dt);
// The camera rotation turned by the deltas in yaw-pitch-roll (YXZ) angles, the pitch clamped.
glm::quat turned(const glm::quat& rotation, float yaw_delta, float pitch_delta);

void apply_shot_kick(ecs::MessageReader<ShotKick> kicks, ecs::Res<FeelOptions> options,
                     ecs::ResMut<Kick> kick);

using CameraPositions = ecs::Query<const ecs::GlobalTransform&, ecs::With<camera::PlayerCamera>>;
using NewExplosions = ecs::Query<const ecs::Transform&, ecs::Added<projectiles::Explosion>>;

void explosion_trauma(NewExplosions explosions, CameraPositions cameras, ecs::ResMut<Kick> kick);

void camera_shake(ecs::Res<app::GameTime> time,
                  ecs::Query<ecs::Transform&, ecs::With<camera::PlayerCamera>> cameras,
                  ecs::ResMut<Kick> kick);

// ---- the hurt pulse ----

inline constexpr float PULSE_LENGTH = 0.35f;  // s
inline constexpr float PULSE_STRENGTH = 0.02f;

struct AberrationPulse {
    float pulse = 0.0f;
    std::optional<float> base;  // the intensity captured when the pulse began
};

void hurt_aberration_pulse(ecs::MessageReader<bots::PlayerHit> hits, ecs::Res<app::GameTime> time,
                           ecs::Query<render::ChromaticAberration&> effects,
                           ecs::Local<AberrationPulse> state);

// ---- the hit marker ----

inline constexpr std::string_view MARKER_IMAGE = "ui/hitmarker/hitmarkerTEST1.png";
inline constexpr std::string_view HEAD_MARKER_IMAGE = "ui/hitmarker/hitmarkerTEST_hs.png";
inline constexpr float MARK_LIFE = 0.35f;  // s
inline constexpr float MARK_SIZE = 28.0f;  // px
inline constexpr float MARK_REACH = 25.0f; // px from the centre to each piece's centre
inline constexpr int MARK_Z = 6;

// The hit marker's images and what it shows (a scene resource, made at every match start).
struct HitMarkerState {
    assets::Handle<assets::Image> normal_image;
    assets::Handle<assets::Image> head_image;
    float timer = 0.0f;       // s the marker still shows
    HitKind kind = HitKind::Hit;
};

// On the four image nodes of the marker.
struct MarkCorner {};

// The marker's look for a kind: the head image and amber for heads, the plain image otherwise,
// white for hits and red for kills (sRGB).
struct MarkLook {
    bool head_image = false;
    glm::vec3 srgb{1.0f};
};
MarkLook mark_look(HitKind kind);
std::string_view kind_name(HitKind kind);

// The shown kind and timer after a frame whose strongest new mark is `arrived` (none: no mark).
struct MarkTiming {
    HitKind kind = HitKind::Hit;
    float timer = 0.0f;
};
MarkTiming next_mark(MarkTiming shown, std::optional<HitKind> arrived, float dt);

void spawn_hit_marker(ecs::Res<assets::AssetServer> server, ecs::Commands commands);

void hit_marks(ecs::MessageReader<HitMark> marks, ecs::Res<app::GameTime> time,
               ecs::Res<FeelOptions> options, ecs::Option<ecs::ResMut<HitMarkerState>> state,
               ecs::Query<ui::ImageNode&, ecs::With<MarkCorner>> corners);

// ---- sparks ----

inline constexpr std::uint32_t SPARKS_PER_IMPACT = 5;
inline constexpr float SPARK_HALF_SIZE = 0.025f;

struct Spark {
    glm::vec3 velocity{0.0f};  // m/s
    float age = 0.0f;
    float life = 0.0f;
};

// The shared spark look and the spark generator's seed (the system's own state).
struct SparkAssets {
    std::optional<assets::Handle<assets::Mesh>> mesh;
    std::optional<assets::Handle<assets::Material>> material;
    std::uint32_t seed = 0;
};

// The next spark from the generator's seed (advanced) for an impact with this normal.
Spark next_spark(std::uint32_t& seed, glm::vec3 normal);
// One frame of a spark's flight; false when it has lived its life.
bool fly_spark(Spark& spark, ecs::Transform& transform, float dt);

using Sparks = ecs::Query<ecs::Entity, Spark&, ecs::Transform&>;

void spawn_sparks(ecs::MessageReader<ShotImpact> impacts, ecs::Res<app::GameTime> time,
                  ecs::Res<FeelOptions> options, ecs::ResMut<assets::Assets<assets::Mesh>> meshes,
                  ecs::ResMut<assets::Assets<assets::Material>> materials, Sparks sparks,
                  ecs::Local<SparkAssets> assets, ecs::Commands commands);

// ---- the damage flash ----

inline constexpr float FLASH_TIME = 0.12f;  // s
inline constexpr float FLASH_WHITEN = 0.55f;
inline constexpr float FLASH_GLOW = 0.6f;

// A mesh below a flashed entity: the mesh, the copy it now shows (owned here, so the copy goes
// with the flash) and the material's values from before the flash.
struct FlashEntry {
    ecs::Entity mesh;
    assets::Handle<assets::Material> copy;
    assets::Material saved;
};

// On a damaged entity. A mesh whose material was still loading at a hit is taken in at a later hit.
struct Flash {
    std::vector<FlashEntry> entries;
    float timer = FLASH_TIME;
};

// The copy's look at flash strength f (0..1) from the saved values.
void flash_material(assets::Material& copy, const assets::Material& saved, float f);

using Flashes = ecs::Query<ecs::Entity, Flash&>;
using FlashMeshes = ecs::Query<const assets::MeshMaterial3d&>;

void hit_flash(ecs::MessageReader<bots::BotDamage> damage, ecs::Res<app::GameTime> time,
               ecs::Query<ecs::Entity> alive, ecs::Query<const ecs::Children&> children,
               Flashes flashes, FlashMeshes meshes, ecs::ResMut<assets::Assets<assets::Material>> materials,
               ecs::Commands commands);

// The match's part: the Kick reset, the marker at the start, the five effect systems every frame.
void add_feel_systems(ecs::World& world);

inline constexpr modules::Module module{.name = "feel", .launch_options = &LAUNCH_OPTIONS,
                                        .add_messages = scene::add_scene_messages<ShotKick, HitMark, ShotImpact>,
                                        .game_scene = add_feel_systems};

}  // namespace feel
