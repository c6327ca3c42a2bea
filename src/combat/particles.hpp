#pragma once
// Particles: emitters on glTF nodes whose extras hold particle settings, muzzle-flash drivers that
// run the emitters below a named node for a short time after each shot, and the particles
// themselves, one entity each (a textured quad with a material of its own). Map emitters marked
// to play on their own start when they appear; all others wait for a Burst message (messages/
// particles.hpp) naming an entity above them.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/app/app.hpp"
#include "engine/assets/assets.hpp"
#include "engine/ecs/transform.hpp"
#include "engine/gltf/gltf.hpp"
#include "engine/json/json.hpp"
#include "engine/render/render.hpp"
#include "match/match_state.hpp"
#include "messages/particles.hpp"
#include "shell/engine.hpp"
#include "shell/module.hpp"
#include "shell/scene_state.hpp"

namespace particles {

// The module's launch options: rows and resource in combat/particles_options.hpp, read once at start-up.
struct ParticleOptions;
extern const launch::ModuleOptions LAUNCH_OPTIONS;

// ---- the data in node extras ----

using Pair = std::array<float, 2>;
using Colour = std::array<float, 4>;  // sRGB with alpha, 1 full

// A timed burst within an emitter cycle.
struct BurstDef {
    float time = 0.0f;  // s after the cycle's start of the first firing
    float min = 0.0f;
    float max = 0.0f;
    std::uint32_t cycles = 1;  // firings per cycle; 0 counts as 1
    float interval = 0.0f;     // s between firings; below 0.01 counts as 0.01
    bool operator==(const BurstDef&) const = default;
};

// A constant extra velocity drawn once per particle.
struct Velocity {
    Pair x{};
    Pair y{};
    Pair z{};
    bool world = false;  // world axes, else the emitter's
    bool operator==(const Velocity&) const = default;
};

enum class Blend : std::uint8_t { Add, Alpha, Multiply };

// The billboard mode and blending; "alpha" and "mul" name blends, any other text is additive.
struct Render {
    std::int32_t mode = 0;  // 1: stretched along the motion; otherwise facing the camera
    float length_scale = 2.0f;
    float velocity_scale = 0.0f;
    std::string blend;
    bool operator==(const Render&) const = default;
};

// Where particles start and which way they fly (the kinds: particles_draws.cpp).
struct Shape {
    std::int32_t type = 0;
    float angle = 0.0f;   // cone half-angle, degrees
    float radius = 0.0f;  // m
    bool operator==(const Shape&) const = default;
};

struct ParticleSettings {
    float life = 0.0f;
    float size = 0.0f;
    Colour color{};
    std::array<std::uint32_t, 2> tiles{};  // columns, rows of the texture sheet
    std::uint32_t row = 0;
    bool single_row = false;
    std::uint32_t v = 0;  // below 2: one fading sprite per start; 2 or more: the full model
    float duration = 0.2f;
    bool looping = false;
    bool play_on_awake = false;
    bool world = false;  // particles move in world space once emitted
    std::optional<Pair> life_range;
    Pair speed_range{};
    std::optional<Pair> size_range;
    Pair rotation_range{};
    Pair spin_range{};
    float gravity = 0.0f;
    std::optional<std::array<Colour, 2>> color_range;
    float rate = 0.0f;
    std::optional<std::vector<BurstDef>> bursts;
    std::optional<Shape> shape;
    std::optional<std::vector<float>> size_curve;
    std::optional<std::vector<Colour>> color_curve;
    std::optional<Velocity> velocity;
    std::optional<std::vector<float>> frames;
    Pair start_frame{};
    float uv_cycles = 1.0f;
    std::optional<Render> render;
    bool operator==(const ParticleSettings&) const = default;
};

// The extras of an emitter node.
struct Extras {
    std::string particle_texture;
    ParticleSettings particle;
};

struct FlashDef {
    float time = 0.0f;  // s
    std::optional<std::string> object;
};

// The extras of a muzzle-flash driver node.
struct FlashExtras {
    FlashDef flash_fire;
};

inline constexpr float MIN_FLASH_TIME = 0.02f;
inline constexpr float MIN_INTERVAL = 0.01f;
inline constexpr float MIN_LIFE = 0.01f;
inline constexpr std::size_t MAX_PARTICLES = 600;
inline constexpr std::string_view MAP_FOLDER_PREFIX = "maps/";

// The node's extras as either record; none when they do not read. Never logs.
std::optional<Extras> read_extras(std::string_view text);
std::optional<FlashExtras> read_flash_extras(std::string_view text);

Blend blend_of(const ParticleSettings& settings);
bool full_model(const ParticleSettings& settings);  // v of 2 or more
// The sheet's (columns, rows), a count of 0 taken as 1.
std::array<std::uint32_t, 2> tile_grid(const ParticleSettings& settings);

// ---- components ----

// On a node with flash_fire extras.
struct FlashFire {
    std::optional<std::string> object;
    std::optional<ecs::Entity> target;  // the resolved node; fixed at the first burst
    float time = MIN_FLASH_TIME;
    float remaining = 0.0f;
    bool started = false;  // by a burst this frame: it runs out at the earliest in the next one
};

// On a node with particle extras.
struct ParticleEmitter {
    std::vector<std::uint32_t> burst_counts;  // firings of each burst in this cycle
    ParticleSettings settings;
    std::optional<float> age;  // s into the cycle; none while idle
    assets::Handle<assets::Image> texture;
    std::optional<ecs::Entity> flash;  // the flash whose burst last reached it
    float emit_carry = 0.0f;
    std::uint32_t rng = 1;  // odd
    bool loop_on = false;
};

// One live particle (a root entity).
struct Particle {
    std::shared_ptr<const ParticleSettings> settings;  // its emitter's, shared by the particles of one emission
    glm::vec4 color{1.0f};  // sRGB start colour
    assets::Handle<assets::Material> material;  // its own, removed when it dies
    std::optional<ecs::Entity> emitter;  // set for particles in the emitter's space
    std::optional<ecs::Entity> flash;
    float age = 0.0f;
    float life = MIN_LIFE;
    glm::vec3 position{0.0f};
    glm::vec3 velocity{0.0f};
    glm::vec3 drift{0.0f};
    float size = 0.0f;
    float rotation = 0.0f;
    float spin = 0.0f;
    float frame_offset = 0.0f;
    bool drift_world = false;
    bool born = true;  // drawn as it starts in its first frame; it ages and moves from the next
};

// ---- the rules, as plain functions ----

// The emitter's generator: one xorshift step, u in [0, 1).
float draw(std::uint32_t& rng);
float draw_between(std::uint32_t& rng, Pair range);
// The system's seed step (a linear congruential generator).
std::uint32_t next_seed(std::uint32_t seed);

// Restarts an emitter for a new cycle.
void restart(ParticleEmitter& emitter, bool loop_on);

// How many particles the emitter asks for in a frame of dt, advancing its clock.
std::uint32_t emission_count(ParticleEmitter& emitter, float dt);

// A new particle's state drawn from the emitter (in the emitter's space; the caller places it).
struct Spawned {
    glm::vec3 offset{0.0f};
    glm::vec3 velocity{0.0f};
    glm::vec3 drift{0.0f};
    float life = MIN_LIFE;
    float size = 0.0f;
    glm::vec4 color{1.0f};
    float rotation = 0.0f;
    float spin = 0.0f;
    float frame_offset = 0.0f;
    bool drift_world = false;
};
Spawned spawn_draws(const ParticleSettings& settings, std::uint32_t& rng);

glm::vec4 colour_vec(const Colour& colour);
// The rotation part of an affine world matrix (its scale divided out).
glm::mat3 world_rotation(const glm::mat4& matrix);

// Sampling a list evenly spread over a life at k.
float sample(const std::vector<float>& list, float k);
glm::vec4 sample(const std::vector<Colour>& list, float k);

// The sheet cell a particle shows at k: column and row.
std::array<std::uint32_t, 2> tile_at(const ParticleSettings& settings, float k, float frame_offset);
// The uv transform that shows that cell.
glm::mat3 tile_transform(const ParticleSettings& settings, std::array<std::uint32_t, 2> cell);

// The index of the flash driver a barrel picks among `count` (two or more).
std::size_t barrel_choice(std::uint64_t barrel, std::size_t count);

// ---- systems ----

using NewExtras = ecs::Query<ecs::Entity, const gltf::GltfExtras&, ecs::Added<gltf::GltfExtras>>;

void attach_particle_emitters(NewExtras nodes, ecs::Query<const ecs::Parent&> parents,
                              ecs::Query<const AssetDir&> folders, ecs::Res<assets::AssetServer> server,
                              ecs::Local<std::uint32_t> seed, ecs::Commands commands);

void burst_emitters(ecs::MessageReader<Burst> bursts, ecs::Query<const ecs::Children&> children,
                    ecs::Query<const Barrel&> barrels, ecs::Query<const ecs::Name&> names,
                    ecs::Query<FlashFire&> flashes, ecs::Query<ParticleEmitter&> emitters);

using ParticleEntities = ecs::Query<ecs::Entity, const Particle&>;

void expire_emitters(ecs::Res<app::GameTime> time, ecs::Query<ecs::Entity, FlashFire&> flashes,
                     ecs::Query<ParticleEmitter&> emitters, ParticleEntities particles,
                     ecs::ResMut<assets::Assets<assets::Material>> materials, ecs::Commands commands);

// The one quad every particle shares, made at the first emission.
struct ParticleQuad {
    std::optional<assets::Handle<assets::Mesh>> mesh;
};

void emit_particles(ecs::Res<app::GameTime> time, ecs::Res<ParticleOptions> options,
                    ecs::Query<ecs::Entity, ParticleEmitter&, const ecs::GlobalTransform&> emitters,
                    ecs::Query<const ecs::Parent&> parents,
                    ecs::Query<const render::RenderLayers&> layers, ecs::Query<const Particle&> existing,
                    ecs::ResMut<assets::Assets<assets::Mesh>> meshes,
                    ecs::ResMut<assets::Assets<assets::Material>> materials,
                    ecs::Local<ParticleQuad> quad, ecs::Commands commands);

using ParticleCameras = ecs::Query<const ecs::GlobalTransform&, ecs::With<camera::PlayerCamera>>;
using PreviewCameras = ecs::Query<const ecs::GlobalTransform&, ecs::With<armory_preview::PreviewCamera>>;

// Faces the first player camera, else the first armory preview camera; without either nothing moves.
// Writes colour and tile into each particle's own material every frame: material values cost no
// upload, the renderer reads them when it extracts the frame.
void update_particles(ecs::Res<app::GameTime> time, ecs::Res<ParticleOptions> options,
                      ParticleCameras cameras, PreviewCameras previews, ecs::Query<const ecs::GlobalTransform&> emitter_globals,
                      ecs::Query<ecs::Entity, Particle&, ecs::Transform&> particles,
                      ecs::ResMut<assets::Assets<assets::Material>> materials, ecs::Commands commands);

using TracedParticles =
    ecs::Query<const Particle&, const ecs::Transform&, const ecs::InheritedVisibility*>;

// About once a second with TRWK_TRACE_FX: the particle count, how many are visible through their
// parents and how many the renderer has something to draw for (visible, a material, a size).
void trace_particle_stats(ecs::Res<app::GameTime> time, ecs::Res<ParticleOptions> options,
                          TracedParticles particles, ecs::Res<assets::Assets<assets::Material>> materials);

// Every scene with particles (a match; the lobby, for the armory preview): the five chained
// systems and the trace beside them.
void add_particle_systems(ecs::World& world);

inline constexpr modules::Module module{.name = "particles", .launch_options = &LAUNCH_OPTIONS,
                                        .add_messages = scene::add_scene_messages<Burst>,
                                        .menu_scene = add_particle_systems,
                                        .game_scene = add_particle_systems};

}  // namespace particles

// ---- readers of the extras records ----

template <>
struct json::Codec<particles::BurstDef> : json::RecordCodec<particles::BurstDef> {
    using R = particles::BurstDef;
    static constexpr std::string_view name = "BurstDef";
    static constexpr auto fields = std::make_tuple(required("time", &R::time), required("min", &R::min), required("max", &R::max),
                                                   field("cycles", &R::cycles), field("interval", &R::interval));
};

template <>
struct json::Codec<particles::Velocity> : json::RecordCodec<particles::Velocity> {
    using R = particles::Velocity;
    static constexpr std::string_view name = "Velocity";
    static constexpr auto fields =
        std::make_tuple(required("x", &R::x), required("y", &R::y), required("z", &R::z), field("world", &R::world));
};

template <>
struct json::Codec<particles::Render> : json::RecordCodec<particles::Render> {
    using R = particles::Render;
    static constexpr std::string_view name = "Render";
    static constexpr auto fields = std::make_tuple(field("mode", &R::mode), field("length_scale", &R::length_scale),
                                                   field("velocity_scale", &R::velocity_scale), field("blend", &R::blend));
};

template <>
struct json::Codec<particles::Shape> : json::RecordCodec<particles::Shape> {
    using R = particles::Shape;
    static constexpr std::string_view name = "Shape";
    static constexpr auto fields = std::make_tuple(required("type", &R::type), field("angle", &R::angle), field("radius", &R::radius));
};

template <>
struct json::Codec<particles::ParticleSettings> : json::RecordCodec<particles::ParticleSettings> {
    using R = particles::ParticleSettings;
    static constexpr std::string_view name = "ParticleSettings";
    static constexpr auto fields = std::make_tuple(
        required("life", &R::life), required("size", &R::size), required("color", &R::color), required("tiles", &R::tiles),
        required("row", &R::row), required("single_row", &R::single_row), field("v", &R::v), field("duration", &R::duration),
        field("looping", &R::looping), field("play_on_awake", &R::play_on_awake), field("world", &R::world),
        nullable("life_range", &R::life_range), field("speed_range", &R::speed_range), nullable("size_range", &R::size_range),
        field("rotation_range", &R::rotation_range), field("spin_range", &R::spin_range), field("gravity", &R::gravity),
        nullable("color_range", &R::color_range), field("rate", &R::rate), nullable("bursts", &R::bursts),
        nullable("shape", &R::shape), nullable("size_curve", &R::size_curve), nullable("color_curve", &R::color_curve),
        nullable("velocity", &R::velocity), nullable("frames", &R::frames), field("start_frame", &R::start_frame),
        field("uv_cycles", &R::uv_cycles), nullable("render", &R::render));
};

template <>
struct json::Codec<particles::Extras> : json::RecordCodec<particles::Extras> {
    using R = particles::Extras;
    static constexpr std::string_view name = "Extras";
    static constexpr auto fields = std::make_tuple(required("particle_texture", &R::particle_texture), required("particle", &R::particle));
};

template <>
struct json::Codec<particles::FlashDef> : json::RecordCodec<particles::FlashDef> {
    using R = particles::FlashDef;
    static constexpr std::string_view name = "FlashDef";
    static constexpr auto fields = std::make_tuple(required("time", &R::time), nullable("object", &R::object));
};

template <>
struct json::Codec<particles::FlashExtras> : json::RecordCodec<particles::FlashExtras> {
    using R = particles::FlashExtras;
    static constexpr std::string_view name = "FlashExtras";
    static constexpr auto fields = std::make_tuple(required("flash_fire", &R::flash_fire));
};
