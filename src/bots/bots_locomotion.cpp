// The zombies' movement, once per fixed step: goal, path, steering, the move-and-slide, the
// floating height and the side-step out of a place they are stuck in.
#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "bots/bots.hpp"
#include "bots/bots_rules.hpp"
#include "bots/slide_body.hpp"
#include "match/collision_layers.hpp"
#include "shell/engine.hpp"
#include "world/map_gravity.hpp"

namespace bots {

namespace {

constexpr float SINK_SPEED = 6.0f;  // m/s: a corpse's floating height goes
constexpr float SLOWEST_WALK = 0.5f;
constexpr float REPATH_INTERVAL = 0.5f;
constexpr float WAYPOINT_REACHED = 0.4f;
// Share of the remaining turn made per second: at a step of 1/60 s each step closes about 13% of
// it.
constexpr float TURN_RATE = 8.0f;
// A standing zombie keeps this small downward speed so that the next slide touches the floor
// again; with zero it would lose its ground contact.
constexpr float GROUNDED_FALL = -2.0f;
constexpr float FASTEST_FALL = -17.0f;
// The normal's y is the cosine of the slope, so surfaces less than 60 degrees from level count as
// ground.
constexpr float GROUND_NORMAL_Y = 0.5f;
// Covering less than this share of the intended distance in a step counts as stuck.
constexpr float STUCK_PROGRESS = 0.33f;
constexpr float STUCK_BEFORE_SIDESTEP = 0.4f;
constexpr float OUT_OF_WORLD = -100.0f;
const physics::MoveAndSlideConfig SLIDE_CONFIG{};

struct Stride {
    glm::vec3 goal;
    float speed;
};

// Picks where a zombie heads and how fast. An attacker has speed 0 but keeps the player as goal,
// so it goes on turning to face them. A corpse gets its own position, which gives no direction to
// turn to. Idle walks at half speed: a notAttackingSpeed of 0.2 is raised to 0.5 and gives 0.25.
Stride stride(const Bot& bot, const BotDef& def, glm::vec3 own, glm::vec3 player) {
    switch (bot.state) {
        case BotState::Idle: return {bot.wander_target, std::max(def.notAttackingSpeed, SLOWEST_WALK) * 0.5f};
        case BotState::Chase: return {player, std::max(def.attackingSpeed, SLOWEST_WALK)};
        case BotState::Attack: return {player, 0.0f};
        case BotState::Dead: break;
    }
    return {own, 0.0f};
}

// The next point to walk to. The path is searched again only every REPATH_INTERVAL, and between
// searches the reached waypoints are dropped from its front. With no path the zombie heads
// straight for the goal. The mesh must not be null.
glm::vec3 steering_point(Bot& bot, const navmesh::NavMesh* nav, glm::vec3 from, glm::vec3 goal, float dt) {
    bot.repath_time -= dt;
    if (bot.repath_time <= 0.0f) {
        bot.repath_time = REPATH_INTERVAL;
        bot.path = navmesh::find_path(*nav, from, goal).value_or(std::vector<glm::vec3>{});
    }
    auto first = bot.path.begin();
    while (first != bot.path.end() && std::next(first) != bot.path.end() && horizontal_distance(*first, from) < WAYPOINT_REACHED) ++first;
    // The loop stops at the last waypoint even when it is reached, so trimming never empties a
    // path.
    bot.path.erase(bot.path.begin(), first);
    return bot.path.empty() ? goal : bot.path.front();
}

// The result is a unit vector whose x is world x and whose y is world z, or zero when there is
// nowhere to go. A running side-step overrides the target.
glm::vec2 heading(Bot& bot, glm::vec3 from, glm::vec3 toward, float dt) {
    if (bot.sidestep_time > 0.0f) {
        bot.sidestep_time -= dt;
        return {bot.sidestep_dir.x, bot.sidestep_dir.z};
    }
    const glm::vec2 flat(toward.x - from.x, toward.z - from.z);
    const float length = glm::length(flat);
    // Written so that zero, NaN and infinite lengths all give no direction instead of a division
    // that spoils the velocity.
    if (!(length > 0.0f) || !std::isfinite(length)) return glm::vec2(0.0f);
    return flat / length;
}

glm::quat turned_toward(glm::quat rotation, glm::vec2 dir, float dt) {
    // The shortest arc from +Z to a horizontal direction turns about the vertical axis.
    const glm::quat wanted = glm::angleAxis(std::atan2(dir.x, dir.y), glm::vec3(0.0f, 1.0f, 0.0f));
    // Capped at 1 so that a step longer than 1/8 s ends on the wanted rotation instead of turning
    // past it.
    return glm::normalize(glm::slerp(rotation, wanted, std::min(TURN_RATE * dt, 1.0f)));
}

// Turns the blocked direction by 1.2 to 1.9 radians, roughly 69 to 109 degrees, to either side and
// holds it for 1 to 2 seconds. The entity index is part of the hash input, so zombies stuck at the
// same moment choose differently.
void start_sidestep(Bot& bot, glm::vec2 dir, std::uint32_t index, float t) {
    const float a = static_cast<float>(index) + 7.3f * t;
    const float r1 = sine_hash(a);
    const float r2 = sine_hash(2.1f * a);
    const float angle = (1.2f + 0.7f * r2) * (r1 >= 0.5f ? -1.0f : 1.0f);
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    bot.sidestep_dir = glm::vec3(dir.x * c + dir.y * s, 0.0f, -dir.x * s + dir.y * c);
    bot.sidestep_time = 1.0f + sine_hash(3.7f * a);
}

}  // namespace

void bot_locomotion(ecs::Res<app::FixedTime> time, ecs::Option<ecs::Res<BotDefs>> defs, ecs::Option<ecs::Res<navmesh::NavMesh>> nav,
                    ecs::Res<physics::PhysicsWorld> physics, PlayerQuery players,
                    ecs::Query<ecs::Entity, ecs::Transform&, Bot&, const ecs::Children&> zombies,
                    ecs::Query<const physics::Collider&, const ecs::Transform&> colliders) {
    if (!defs) return;
    const float dt = static_cast<float>(time->timestep);
    const float t = static_cast<float>(time->elapsed);
    const float gravity = map::MAP_GRAVITY.load();
    const auto player = players.single();
    const navmesh::NavMesh* mesh = nav && !(*nav).polygons.empty() ? &*nav : nullptr;
    for (auto [entity, transform, bot, children] : zombies) {
        // A zombie without a slide body among its children is not moved at all.
        const auto body = first_slide_body(children, colliders);
        if (!body || bot.read().bot_type >= defs->types.size()) continue;
        const BotDef& def = defs->types[bot.read().bot_type].def;
        Bot& b = *bot;
        ecs::Transform& pose = *transform;
        const bool dead = !alive(b);
        // The position without the floating height and bob, which are added back after the slide,
        // so the bob never builds up in the movement. It must be taken before a corpse's
        // base_offset shrinks below, because the pose still contains the old value.
        glm::vec3 from = pose.translation - glm::vec3(0.0f, b.base_offset + b.bob, 0.0f);
        if (dead) b.base_offset = std::max(b.base_offset - SINK_SPEED * dt, 0.0f);

        auto [goal, speed] = stride(b, def, from, player ? std::get<0>(*player).translation : from);
        b.slow_time = std::max(b.slow_time - dt, 0.0f);
        if (b.slow_time > 0.0f) speed *= b.slow_factor;
        const glm::vec3 toward = speed > 0.0f && mesh ? steering_point(b, mesh, from, goal, dt) : goal;
        const glm::vec2 dir = heading(b, from, toward, dt);
        if (dir != glm::vec2(0.0f)) pose.rotation = turned_toward(pose.rotation, dir, dt);

        b.velocity.x = speed * dir.x;
        b.velocity.z = speed * dir.y;
        b.velocity.y = b.grounded ? GROUNDED_FALL : std::max(b.velocity.y - gravity * dt, FASTEST_FALL);

        // The zombie and its own body collider are left out of the sweep, or it would collide with
        // itself.
        const ecs::Entity own[2] = {entity, body->entity};
        bool grounded = false;
        auto on_hit = [&grounded](const physics::SlideHit& hit) { grounded = grounded || hit.normal.y > GROUND_NORMAL_Y; };
        // The collider sits off the zombie's origin, so the slide runs from the turned offset, and
        // the same offset is taken away again from the result.
        const glm::vec3 offset = pose.rotation * body->offset;
        const physics::SlideResult moved = physics::move_and_slide(*physics, *body->shape, pose.rotation, from + offset, b.velocity, dt,
                                                                   physics::QueryFilter{collision::ALL, own}, SLIDE_CONFIG, on_hit);
        const glm::vec3 to = moved.position - offset;
        b.grounded = grounded;
        b.bob = bob_height(b.base_offset, dead, entity.index, t);
        pose.translation = to + glm::vec3(0.0f, b.base_offset + b.bob, 0.0f);

        // At speed 3 and a step of 1/60 s the zombie should cover 0.05 m; less than about 0.0165 m
        // counts as stuck. Standing still on purpose, with speed 0, does not.
        const bool stuck = speed > 0.0f && horizontal_distance(to, from) < speed * dt * STUCK_PROGRESS;
        b.stuck_time = stuck ? b.stuck_time + dt : 0.0f;
        // A side-step already under way is left to finish before another can start.
        if (b.stuck_time > STUCK_BEFORE_SIDESTEP && b.sidestep_time <= 0.0f) {
            start_sidestep(b, dir, entity.index, t);
            b.stuck_time = 0.0f;
        }
        // Only the health is set here; remove_dead_zombies turns the zombie into a corpse and
        // removes it.
        if (pose.translation.y < OUT_OF_WORLD) b.health = 0.0f;
    }
}

}  // namespace bots
