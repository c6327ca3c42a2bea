#pragma once
// The Team Fight bots in the world: their set-up at the match start, the brain, the movement with
// its obstacle stage, the dead bodies' poses and the recovery, with the rules each one runs on.
// build_tdm_bots (tdm_bots.hpp) registers the systems in a Team Fight with bots.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_set>
#include <vector>

#include <glm/vec3.hpp>

#include "bots/tdm_bots.hpp"
#include "bots/tdm_bots_options.hpp"
#include "engine/app/app.hpp"
#include "engine/assets/assets.hpp"
#include "engine/ecs/ecs.hpp"
#include "engine/ecs/hierarchy.hpp"
#include "engine/ecs/transform.hpp"
#include "engine/physics/physics.hpp"
#include "messages/particles.hpp"
#include "shell/engine.hpp"
#include "shell/launch_options.hpp"
#include "shell/paths.hpp"
#include "world/navmesh.hpp"

namespace tdm_bots {

// ---- set-up ------------------------------------------------------------------------------------

inline constexpr std::uint32_t BLUE_BOTS = 4;
inline constexpr std::uint32_t RED_BOTS = 5;
inline constexpr std::string_view NAME_TAG_FONT = "fonts/RussoOne-Regular.ttf";
inline constexpr std::string_view BODY_SCENE = "characters/player_body/body.gltf";

// The nickname of bot `index`.
std::string_view bot_nickname(std::uint32_t index);

// What a bot's index alone decides: its turn speed, skill, preferred distance and generator.
struct Personality {
    float turn_speed = 0.0f;
    float skill = 0.0f;
    float preferred_distance = 0.0f;
    std::uint32_t rng = 0;
};
Personality bot_personality(std::uint32_t index, const Controller& controller, bool melee);

// Where bot `index` of a team starts: a clear team point picked by the index's hash, else the
// team point farthest from everybody moved 1.5 m aside, else the origin.
glm::vec3 bot_start(std::uint32_t index, std::span<const glm::vec3> team_points, std::span<const glm::vec3> others);

// The skin names of characters/skins/skins.json, or the one name of TRWK_BOT_SKIN; the warning
// "bots: no skins (run export_skins.py)" when none is left.
std::vector<std::string> skin_names(const std::filesystem::path& data_dir, const std::optional<std::string>& forced);
// Fisher-Yates with a 64-bit xorshift (13, 7, 17) from the seed.
void shuffle_skins(std::vector<std::string>& names, std::uint64_t seed);

// Startup, after player_spawn: the team points, tuning and animator, the player at the Blue
// start, the scoreboard rows and the nine bots with their weapons, bodies and name tags; then
// TdmConfig.
void spawn_tdm_bots(ecs::Res<paths::DataDir> data_dir, ecs::Res<assets::AssetServer> server,
                    ecs::Res<TdmBotOptions> options, ecs::Res<map::MapMarkers> markers,
                    ecs::Res<navmesh::NavMesh> nav, ecs::ResMut<TdmScores> scores,
                    ecs::Query<ecs::Transform&, player::Player&> players, ecs::Commands commands);

// ---- the brain ---------------------------------------------------------------------------------

inline constexpr float EYE_HEIGHT = 1.5f;

// Whether the segment is clear of the map's solid colliders (a segment without length is).
bool bot_line_of_sight(const physics::PhysicsWorld& physics, glm::vec3 from, glm::vec3 to);
// Near enough to notice in any direction, or within the notice distance and the field of view.
bool in_view(glm::vec3 from, glm::vec3 facing, const Detector& detector, glm::vec3 candidate);
bool bot_can_see(glm::vec3 from, glm::vec3 facing, const Detector& detector, const physics::PhysicsWorld& physics,
                 glm::vec3 candidate);
// The nearest candidate the bot can see; the earlier one on equal distances.
std::optional<std::size_t> nearest_visible_enemy(glm::vec3 from, glm::vec3 facing, const Detector& detector,
                                                 const physics::PhysicsWorld& physics,
                                                 std::span<const glm::vec3> candidates);

// The angle wrapped into [-pi, pi).
float wrap_angle(float angle);
// yaw turned toward `wanted` by at most max_rate * dt.
float turned_yaw(float yaw, float wanted, float max_rate, float dt);

// 1 + 0.8 min(s / 7, 1.5) of the player's horizontal speed s: how much a running player widens
// the bots' spread.
float spread_factor(glm::vec3 player_velocity);
// The spread of shots at the player, in degrees.
float spread_degrees(float skill, float factor, bool dodging, std::uint32_t pellets);
// The share of `pellets` that land on a 0.9 x 1.8 m target `distance` away, two draws a pellet.
float pellet_hit_fraction(std::uint32_t& rng, std::uint32_t pellets, float spread_deg, float distance);
// The chance of one shot to hit.
float hit_chance(bool melee, float skill, float distance, bool dodging, bool at_player);
// A melee bot strikes only within about 2.45 m horizontally and 1.2 m of height.
bool in_melee_reach(glm::vec3 to_target);
// A shot's cooldown with the burst rule of fast weapons: bursts of 3 to 7 shots, then a pause.
void start_shot(PlayerBot& bot, std::uint32_t& rng);

// FixedUpdate: targets, aim, fire and the hits of every living bot; then their hits on each other.
void tdm_bot_brain(ecs::Res<app::FixedTime> time, ecs::Option<ecs::Res<TdmConfig>> config,
                   ecs::Query<ecs::Entity, const ecs::Transform&, PlayerBot&, BotVitals&> bots,
                   ecs::Query<const ecs::Transform&, const player::Player&> players,
                   ecs::ResMut<player::PlayerState> state, ecs::ResMut<TdmScores> scores,
                   ecs::MessageWriter<bots::PlayerHit> hits, ecs::MessageWriter<particles::Burst> bursts,
                   ecs::Res<physics::PhysicsWorld> physics, ecs::Option<ecs::Res<navmesh::NavMesh>> nav,
                   ecs::Commands commands);

// ---- locomotion --------------------------------------------------------------------------------

inline constexpr float WALK_SPEED = 5.95f;
inline constexpr float FIGHT_SPEED = 4.9f;
inline constexpr float IDLE_TURN_LIMIT = 4.0f;  // rad/s

// The approach factor toward a target d metres away: 1 closes in, -0.6 backs off, 0 holds.
float approach_factor(bool melee, float distance, float preferred_distance);
// The push after one step's decay, and the part of it that moves the bot this step.
struct PushStep {
    glm::vec3 push{0.0f};
    glm::vec3 applied{0.0f};
};
PushStep decay_push(glm::vec3 push, float push_decay, float dt);
// Stuck time after a step that should have moved the bot `expected` metres and moved it `moved`.
float next_stuck_time(float stuck_time, float expected, float moved, float dt);
// The ground 0.05 m above the surface below the point (from 2 m above it, 8 m down).
std::optional<glm::vec3> ground_below(const physics::PhysicsWorld& physics, glm::vec3 point);

// What the obstacle stage needs of one bot's step besides the bot.
struct ObstacleInput {
    glm::vec3 position{0.0f};
    bool path_was_empty = false;
    bool has_target = false;
    float dt = 0.0f;
    std::span<const ecs::Entity> own;  // the bot and its body
    bool nav_loaded = false;
    bool nav_has_polygons = false;
    float gravity = 9.81f;
    bool trace_jump = false;
};
// Gaps, knee-high obstacles, ledges and being stuck: may change the direction (x and z), the
// bot's path, goal, dodge, detour, velocity and grounding; true when it ended in a jump (a gap
// jump launched on the way does not count).
bool obstacle_stage(PlayerBot& bot, BotVitals& vitals, glm::vec3& direction, const ObstacleInput& input, const Movement& movement,
                    const physics::PhysicsWorld& physics, const ecs::Query<const map::Surface&>& surfaces);

// FixedUpdate, after the brain: settles, plans, steers, jumps and slides every living bot.
void tdm_bot_locomotion(
    ecs::Res<app::FixedTime> time, ecs::Option<ecs::Res<TdmConfig>> config,
    ecs::Option<ecs::Res<navmesh::NavMesh>> nav, ecs::Option<ecs::Res<map::CollisionReady>> collision,
    ecs::Res<launch::LaunchOptions> shell_options, ecs::Res<TdmBotOptions> options,
    ecs::Res<physics::PhysicsWorld> physics,
    ecs::Query<ecs::Entity, ecs::Transform&, PlayerBot&, BotVitals&, const ecs::Children&> bots,
    ecs::Query<const physics::Collider&, const ecs::Transform&> colliders,
    ecs::Query<const map::Surface&> surfaces);

// ---- dead bodies and recovery ------------------------------------------------------------------

// The dead body's pose t seconds after death.
ecs::Transform death_pose(glm::vec3 death_pos, float yaw, float death_tilt, float t);

// FixedUpdate, after the movement: dead bots' hit colliders off, one angel per death, the body
// laid down.
void pose_dead_bots(ecs::Query<ecs::Entity, const bots::BotPart&, const physics::ColliderDisabled*> parts,
                    ecs::Query<ecs::Entity, ecs::Transform&, const PlayerBot&, const BotVitals&> bots,
                    ecs::MessageWriter<death_fx::SpawnAngel> angels, ecs::Commands commands,
                    ecs::Local<std::unordered_set<ecs::Entity>> seen_dead);

inline constexpr float STUCK_LIMIT = 6.0f;     // s before a stuck bot is moved
inline constexpr float REVIVED_HOLD_FIRE = 2.3f;

// A chosen point on the ground: below it, else below its nearest point on the mesh, else as it is.
glm::vec3 place_on_ground(const physics::PhysicsWorld& physics, const navmesh::NavMesh* nav, glm::vec3 point);

// Update: revives dead bots at their team's points and moves stuck, long-airborne or dead-zone
// bots there.
void tdm_bot_recover(ecs::Res<app::GameTime> time, ecs::Option<ecs::Res<TdmConfig>> config,
                     ecs::Query<const ecs::Transform&, ecs::With<player::Player>> players,
                     ecs::Option<ecs::Res<navmesh::NavMesh>> nav, ecs::Res<physics::PhysicsWorld> physics,
                     ecs::Query<ecs::Entity, ecs::Transform&, PlayerBot&, BotVitals&> bots,
                     ecs::Commands commands);

}  // namespace tdm_bots
