#pragma once
// Projectiles: everything that flies instead of hitting at once (the player's rockets, the
// shooting zombies' balls, the blast of an exploding prop). `spawn_projectiles` turns each
// SpawnProjectile into an entity, `projectile_impact` moves it by one ray per frame covering exactly
// that frame's step and applies direct hits, blasts, the rocket jump and rocket self damage, and
// `animate_explosions` grows and fades the blast spheres. The rules are plain functions below.
#include <cstdint>
#include <map>
#include <optional>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/app/app.hpp"
#include "engine/assets/assets.hpp"
#include "engine/ecs/ecs.hpp"
#include "engine/ecs/transform.hpp"
#include "engine/physics/physics.hpp"
#include "match/match_state.hpp"
#include "messages/bots.hpp"
#include "messages/projectiles.hpp"
#include "player/player.hpp"
#include "shell/engine.hpp"
#include "shell/module.hpp"
#include "shell/scene_state.hpp"

namespace projectiles {

// The module's launch options: rows and resource in combat/projectiles_options.hpp, read once at start-up.
struct ProjectileOptions;
extern const launch::ModuleOptions LAUNCH_OPTIONS;

// A flying projectile. BallVisual::color is sRGB with straight alpha.
struct Projectile {
    SpawnProjectile spec;
    glm::vec3 velocity{0.0f};  // m/s; only gravity changes it
    float age = 0.0f;          // s
};

inline constexpr float HOSTILE_HIT_REACH = 1.5f;   // m from the player's origin
inline constexpr float HOSTILE_EDGE_SHARE = 0.3f;  // what a hostile blast still does at its edge
inline constexpr float MAX_PUSH = 100.0f;
inline constexpr float EXPLOSION_LIFE = 0.35f;     // s
inline constexpr std::uint32_t SPHERE_SUBDIVISIONS = 5;

// Lowers the health by amount when protection has run out and the player lives; true when it did
// (the caller then sends PlayerHit).
bool damage_player(player::PlayerState& state, float amount);

// The rotation that turns local -Z toward dir with +Y as the up hint (any perpendicular up for a
// vertical dir); identity for a dir without direction.
glm::quat facing(glm::vec3 dir);

// What a frame of flight does to a projectile at `position`.
enum class StepKind : std::uint8_t {
    Cast,    // cast a ray along `step`
    Wait,    // no usable step and its lifetime still runs: stays where it is
    Expire,  // no usable step and its lifetime is over: bursts where it is
    Remove,  // its position is not finite: removed without a blast
};
struct Step {
    StepKind kind = StepKind::Cast;
    glm::vec3 step{0.0f};
};
// Ages the projectile by dt, lets gravity act and says what the frame does.
Step advance(Projectile& projectile, glm::vec3 position, float dt, float gravity);

// The share of a hostile blast's damage at distance d of radius r: 1 - 0.7 d / r up to r, then 0.
float hostile_falloff(float d, float radius);
// The share of a player's blast on a bot at distance d: quadratic and nothing at the radius for a
// rocket (self radius present), else as a hostile blast.
float bot_falloff(float d, float radius, bool rocket);
// The nearer of a bot's origin and the point 1 m above it; a distance that is not a number gives
// way to the other.
float bot_distance(glm::vec3 bot, glm::vec3 blast);
// The knockback after a rocket jump from a blast at `blast` on a player whose chest is at `chest`
// (origin + 1 m), or none when the push is off or out of reach. Capped at MAX_PUSH.
std::optional<glm::vec3> rocket_push(glm::vec3 push, glm::vec3 chest, glm::vec3 blast, float push_radius, float push_force);
// The share of a rocket's damage that its own blast does to the player at distance d; 0 outside.
float self_damage_factor(float d, float self_radius);

// The explosion sphere's scale and alpha at an age.
struct ExplosionLook {
    float scale = 1.0f;
    float alpha = 0.9f;
};
ExplosionLook explosion_look(float age, float radius);

// The match's sphere meshes by radius: many effects share one shape, each keeps its own material.
struct SphereMeshes {
    std::map<float, assets::Handle<assets::Mesh>> by_radius;
};
assets::Handle<assets::Mesh> sphere_mesh(SphereMeshes& spheres, assets::Assets<assets::Mesh>& meshes,
                                                       float radius);

void spawn_projectiles(ecs::MessageReader<SpawnProjectile> requests, ecs::Res<assets::AssetServer> server,
                       ecs::ResMut<assets::Assets<assets::Mesh>> meshes,
                       ecs::ResMut<assets::Assets<assets::Material>> materials,
                       ecs::Local<SphereMeshes> spheres, ecs::Commands commands);

using Players = ecs::Query<const ecs::Transform&, player::Player&, ecs::Without<Projectile>>;
using Bots = ecs::Query<ecs::Entity, const ecs::GlobalTransform&, ecs::With<bots::BotMarker>>;

// Skipped (projectiles stand still) unless exactly one player entity exists.
void projectile_impact(ecs::Res<app::GameTime> time, ecs::Res<physics::PhysicsWorld> physics,
                       ecs::Query<ecs::Entity, Projectile&, ecs::Transform&> flying,
                       ecs::Query<const bots::BotPart&> parts, Bots bots, Players players,
                       ecs::ResMut<player::PlayerState> state, ecs::MessageWriter<bots::BotDamage> damage,
                       ecs::MessageWriter<bots::PlayerHit> hits, ecs::Commands commands);

// Gives a new explosion its sphere and additive material; then grows it from 0.3 to 1 of its radius
// while fading it out over EXPLOSION_LIFE, and despawns it.
void animate_explosions(ecs::Res<app::GameTime> time,
                        ecs::Query<ecs::Entity, Explosion&, ecs::Transform&, const assets::MeshMaterial3d*> explosions,
                        ecs::ResMut<assets::Assets<assets::Mesh>> meshes,
                        ecs::ResMut<assets::Assets<assets::Material>> materials,
                        ecs::Local<SphereMeshes> spheres, ecs::Commands commands);

// The match's part: the three systems chained, then the pickups.
void build_projectiles(ecs::World& world);

inline constexpr modules::Module module{
    .name = "projectiles",
    .launch_options = &LAUNCH_OPTIONS,
    .add_messages = scene::add_scene_messages<SpawnProjectile>,
    .game_scene = build_projectiles};

}  // namespace projectiles
