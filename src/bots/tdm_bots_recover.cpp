// Dead Team Fight bots: their bodies laid down with their hit colliders off, then revived at a
// team point; living bots that are stuck, too long in the air or on a dead zone moved there.
#include <algorithm>
#include <cmath>
#include <numbers>

#include <glm/gtc/quaternion.hpp>

#include "bots/tdm_bots_systems.hpp"
#include "shell/engine.hpp"
#include "world/map_gravity.hpp"

namespace tdm_bots {

namespace {

// A death runs on one clock: the body falls until 0.45 s, lies still until 1.4 s and sinks until
// 1.4 + 1.6 = 3.0 s.
constexpr float FALL_TIME = 0.45f;
constexpr float SINK_START = 1.4f;
constexpr float SINK_TIME = 1.6f;
constexpr float LIFT = 0.12f;
constexpr float SINK = 0.7f;
constexpr float LIE_DOWN = -1.5009831f;  // -86 degrees
constexpr float AIR_LIMIT_SPEED = 39.24f;  // m/s: a bot falling longer than this speed takes is lost
const glm::vec3 UP{0.0f, 1.0f, 0.0f};

// A team point for the bot by its two draws, or none without team points.
std::optional<glm::vec3> team_point(BotVitals& vitals, const TdmConfig& config, std::span<const glm::vec3> others) {
    // Both draws are made before the points are looked at, so the bot's random sequence moves on
    // by two whether or not a point is found.
    const float u1 = next_draw(vitals.rng);
    const float u2 = next_draw(vitals.rng);
    const auto& points = vitals.team == Team::Blue ? config.blue_points : config.red_points;
    return choose_spawn_point(points, others, u1, 2.0f * std::numbers::pi_v<float> * u2);
}

}  // namespace

// Depends only on its arguments, with t in seconds since death, so a pose can be computed for any
// moment without stepping. The rotations apply from right to left: lie back, lean sideways, then
// turn to the yaw the bot had.
ecs::Transform death_pose(glm::vec3 death_pos, float yaw, float death_tilt, float t) {
    const float a = std::clamp(t / FALL_TIME, 0.0f, 1.0f);
    const float b = std::clamp((t - SINK_START) / SINK_TIME, 0.0f, 1.0f);
    // Squared so that the fall starts slowly and speeds up. At t = 0.225, a is 0.5 and fall 0.25,
    // which tips the body by 21.5 of its 86 degrees.
    const float fall = a * a;
    ecs::Transform pose;
    pose.rotation = glm::angleAxis(yaw, UP) * glm::angleAxis(0.5f * death_tilt * fall, glm::vec3(0.0f, 0.0f, 1.0f)) *
                    glm::angleAxis(LIE_DOWN * fall, glm::vec3(1.0f, 0.0f, 0.0f));
    // The lift grows with the fall and the sinking comes later. At t = 2.2, b is 0.5 and the
    // height is 0.12 - 0.35 = -0.23 m from the place of death.
    pose.translation = death_pos + glm::vec3(0.0f, LIFT * fall - SINK * b, 0.0f);
    return pose;
}

void pose_dead_bots(ecs::Query<ecs::Entity, const bots::BotPart&, const physics::ColliderDisabled*> parts,
                    ecs::Query<ecs::Entity, ecs::Transform&, const PlayerBot&, const BotVitals&> bots,
                    ecs::MessageWriter<death_fx::SpawnAngel> angels, ecs::Commands commands,
                    ecs::Local<std::unordered_set<ecs::Entity>> seen_dead) {
    for (auto [entity, part, disabled] : parts) {
        const auto owner = bots.get(part.owner);
        // A part whose owner is not among the bots counts as not dead, so its collider is switched
        // back on.
        const bool dead = owner && std::get<3>(*owner).health <= 0.0f;
        // Both changes are guarded by the present state, so a command is issued only when the
        // collider has to change.
        if (dead && !disabled) commands.insert(entity, physics::ColliderDisabled{});
        if (!dead && disabled) commands.remove<physics::ColliderDisabled>(entity);
    }
    for (auto [entity, transform, bot, vitals] : bots) {
        if (vitals.health > 0.0f) {
            // Forgetting a living bot lets its next death send an angel again.
            seen_dead->erase(entity);
            continue;
        }
        // insert reports true only the first time, which gives one angel per death although this
        // loop runs for as long as the body lies there.
        if (seen_dead->insert(entity).second) angels.write({vitals.death_pos, bot.yaw});
        // damage_tdm_bot sets the timer to the full respawn time and tdm_bot_recover counts it
        // down, so the difference is the time since death.
        const ecs::Transform pose = death_pose(vitals.death_pos, bot.yaw, vitals.death_tilt, BOT_RESPAWN_TIME - vitals.respawn_timer);
        transform->translation = pose.translation;
        transform->rotation = pose.rotation;
    }
}

// Tries the ground below the point, then the ground below the nearest place on the mesh, then that
// place itself. Without a mesh or a snapped place the point comes back unchanged.
glm::vec3 place_on_ground(const physics::PhysicsWorld& physics, const navmesh::NavMesh* nav, glm::vec3 point) {
    if (const auto ground = ground_below(physics, point)) return *ground;
    const auto snapped = nav ? navmesh::snap_to_navmesh(*nav, point) : std::nullopt;
    if (!snapped) return point;
    return ground_below(physics, *snapped).value_or(*snapped);
}

void tdm_bot_recover(ecs::Res<app::GameTime> time, ecs::Option<ecs::Res<TdmConfig>> config,
                     ecs::Query<const ecs::Transform&, ecs::With<player::Player>> players, ecs::Option<ecs::Res<navmesh::NavMesh>> nav,
                     ecs::Res<physics::PhysicsWorld> physics, ecs::Query<ecs::Entity, ecs::Transform&, PlayerBot&, BotVitals&> bots,
                     ecs::Commands commands) {
    if (!config) return;
    const float dt = static_cast<float>(time->delta);
    const navmesh::NavMesh* mesh = nav ? &*nav : nullptr;
    // Positions that a spawn should keep away from: players and living bots. Dead bots are left
    // out, and each bot placed below is appended, so that two bots moved in the same step take
    // each other into account.
    std::vector<glm::vec3> others;
    for (auto [transform] : players) others.push_back(transform.translation);
    for (auto [entity, transform, bot, vitals] : bots)
        if (vitals.read().health > 0.0f) others.push_back(transform.read().translation);
    // Time to reach the limit speed in free fall: with gravity 9.81 it is 39.24 / 9.81 = 4 s.
    // Weaker gravity allows a longer flight.
    const float air_limit = AIR_LIMIT_SPEED / map::MAP_GRAVITY.load();

    for (auto [entity, transform, bot_mut, vitals_mut] : bots) {
        BotVitals& vitals = *vitals_mut;
        if (vitals.health > 0.0f) {
            const PlayerBot& seen = bot_mut.read();
            if (!(seen.stuck_time > STUCK_LIMIT || seen.air_time > air_limit || seen.touched_deadly)) continue;
            PlayerBot& bot = *bot_mut;
            // These are cleared even when no team point is found; the bot then stays in place and
            // gets a fresh count instead of meeting the same condition at the next step.
            bot.touched_deadly = false;
            bot.air_time = 0.0f;
            if (const auto point = team_point(vitals, *config, others)) {
                transform->translation = others.emplace_back(place_on_ground(*physics, mesh, *point));
                bot.settle_timer = 1.0f;
            }
            bot.stuck_time = 0.0f;
            // The old waypoints start from the place the bot has just left.
            bot.path.clear();
            continue;
        }
        vitals.respawn_timer -= dt;
        if (vitals.respawn_timer > 0.0f) continue;
        PlayerBot& bot = *bot_mut;
        // Without a team point the bot is revived where its body is.
        const glm::vec3 point = team_point(vitals, *config, others).value_or(transform.read().translation);
        transform->translation = others.emplace_back(place_on_ground(*physics, mesh, point));
        // Yaw alone, which removes the lying and leaning that pose_dead_bots put into the
        // rotation.
        transform->rotation = glm::angleAxis(bot.yaw, UP);
        bot.settle_timer = 1.0f;
        // From here the bot counts as living: pose_dead_bots stops posing it, switches its
        // colliders back on and forgets its death.
        vitals.health = player::FULL_HEALTH;
        bot.velocity = glm::vec3(0.0f);
        bot.target.reset();
        bot.path.clear();
        // Keeps a revived bot from shooting the moment it appears.
        bot.fire_cooldown = REVIVED_HOLD_FIRE;
        commands.insert(entity, ecs::Visibility::Inherited);
    }
}

}  // namespace tdm_bots
