// The obstacle stage of a bot's step: gaps and trampolines ahead, knee-high and chest-high
// obstacles, ledges up to the next waypoint and being stuck; jumps, detours and giving up.
#include <cmath>
#include <numbers>
#include <string_view>

#include "bots/tdm_bots_systems.hpp"
#include "engine/core/log.hpp"
#include "match/collision_layers.hpp"
#include "shell/engine.hpp"
#include "world/map_collision.hpp"

namespace tdm_bots {

namespace {

// Unit length, so the length passed with it to a ray is a plain distance in metres.
constexpr glm::vec3 DOWN{0.0f, -1.0f, 0.0f};
constexpr float KNEE = 0.35f;
constexpr float CHEST = 1.3f;
// Used twice: as the distance ahead at which gap_check drops its floor ray, and as the length of
// the knee and chest rays in knee_check.
constexpr float LOOK_AHEAD = 0.9f;
constexpr float KNEE_DETOUR_TIME = 0.6f;
constexpr float STUCK_DETOUR_TIME = 0.8f;
constexpr float QUARTER_TURN = 1.57f;
// Tried in this order, so a slight turn wins over a full side step and, at equal size, the
// positive angle wins.
constexpr float DETOUR_ANGLES[] = {0.8f, -0.8f, QUARTER_TURN, -QUARTER_TURN};
constexpr float LEDGE_REACH = 1.6f;
constexpr float CLIMBABLE = 0.3f;
constexpr float TAKE_OFF_SPEED = 5.0f;  // the gap jump's reach test, whatever the tuning's jump speed
constexpr float NEW_GOAL_DISTANCE = 6.0f;

// Turned about +y: (0, 0, 1) by a is (sin a, 0, cos a).
glm::vec3 turned(glm::vec3 v, float a) {
    const float c = std::cos(a);
    const float s = std::sin(a);
    return {v.x * c + v.z * s, v.y, v.z * c - v.x * s};
}

// Bundles what the checks need to cast rays against solid geometry. It holds references to the
// physics world and the surface query, so it must not outlive the obstacle_stage call that builds
// it.
struct Probe {
    const physics::PhysicsWorld& physics;
    const physics::QueryFilter filter;
    const ecs::Query<const map::Surface&>& surfaces;

    std::optional<physics::RayHit> ray(glm::vec3 from, glm::vec3 direction, float length) const {
        return physics::cast_ray(physics, from, direction, length, physics::RayKind::Solid, filter);
    }
    bool clear(glm::vec3 from, glm::vec3 direction, float length) const { return !ray(from, direction, length); }
    // An entity without a map::Surface counts as ordinary ground, so missing surface data never
    // stops a bot.
    bool trampoline(const physics::RayHit& hit) const {
        const auto surface = surfaces.get(hit.entity);
        return surface && std::get<0>(*surface).kind == map::Surface::TRAMPOLINE;
    }
};

// Ends a running dodge and flips its side. A second call during the same stop finds the timer at
// zero and returns, so the side flips once per dodge and not at each step.
void cancel_dodge(BotVitals& vitals) {
    if (vitals.dodge_timer <= 0.0f) return;
    vitals.dodge_timer = 0.0f;
    vitals.dodge_sign = -vitals.dodge_sign;
}

// With the goal on the bot's own position and no waypoints left, nothing pulls it back toward the
// edge it stopped at.
void give_up(PlayerBot& bot, glm::vec3 position) {
    bot.path.clear();
    bot.goal = position;
}

// The hole or trampoline ahead: jumped over toward the next waypoint, or stopped at.
void gap_check(PlayerBot& bot, BotVitals& vitals, glm::vec3& direction, const ObstacleInput& input, const Movement& movement,
               const Probe& probe) {
    const glm::vec3 position = input.position;
    // The ray starts 0.5 m up and is 4.5 m long, so it finds floor down to 4 m below the bot. A
    // drop within that range counts as floor and is simply walked off.
    const auto floor = probe.ray(position + direction * LOOK_AHEAD + glm::vec3(0.0f, 0.5f, 0.0f), DOWN, 4.5f);
    const bool onto_trampoline = floor && probe.trampoline(*floor);
    if (floor && !onto_trampoline) return;
    if (!bot.path.empty()) {
        const glm::vec3 p = bot.path.front();
        // A waypoint is only worth jumping to if there is solid ground from 1 m above it to 1.5 m
        // below it.
        const auto landing = probe.ray(p + glm::vec3(0.0f, 1.0f, 0.0f), DOWN, 2.5f);
        // Jump height equation solved for the waypoint's height; negative means that a 5 m/s
        // take-off can't rise that far. With gravity 10, a waypoint 1 m up gives 25 - 20 = 5 and
        // one 2 m up gives -15, which rules the jump out.
        const float disc = TAKE_OFF_SPEED * TAKE_OFF_SPEED - 2.0f * input.gravity * (p.y - position.y);
        // Flight time until the bot comes down to the waypoint's height, times walking speed. With
        // gravity 10 and a level waypoint the flight lasts (5 + 5) / 10 = 1 s, so the reach is one
        // second of WALK_SPEED.
        const float reach = disc >= 0.0f ? (std::sqrt(disc) + TAKE_OFF_SPEED) * WALK_SPEED / input.gravity : 0.0f;
        if (disc >= 0.0f && reach >= glm::length(glm::vec2(p.x - position.x, p.z - position.z)) && landing && !probe.trampoline(*landing)) {
            bot.velocity = glm::vec3(direction.x * WALK_SPEED, movement.jumpSpeed, direction.z * WALK_SPEED);
            // Leaving the ground here also keeps obstacle_stage from starting a second jump on top
            // of this one in the same step.
            bot.grounded = false;
            if (input.trace_jump) quill::log::info("bot jump: gap");
            return;
        }
    }
    // The bot is heading on without waypoints although a mesh exists. With a target it stops at
    // the edge; without one it gives up its goal at a hole, but walks on over a trampoline.
    if (input.path_was_empty && input.nav_has_polygons) {
        if (input.has_target) {
            cancel_dodge(vitals);
            direction = glm::vec3(0.0f);
        } else if (!onto_trampoline) {
            cancel_dodge(vitals);
            give_up(bot, position);
            direction = glm::vec3(0.0f);
        }
        return;
    }
    cancel_dodge(vitals);
    direction = glm::vec3(0.0f);
    // A bot with a target only stops and keeps its path and goal; one without a target drops both.
    if (!input.has_target) give_up(bot, position);
}

// A knee-high obstacle is jumped; a chest-high one is walked round by the first free side step.
std::string_view knee_check(PlayerBot& bot, glm::vec3 direction, glm::vec3 position, const Probe& probe) {
    // Two parallel rays tell the cases apart: hit at 0.35 m but free at 1.3 m means the obstacle
    // can be jumped.
    const bool low_blocked = !probe.clear(position + glm::vec3(0.0f, KNEE, 0.0f), direction, LOOK_AHEAD);
    const bool high_blocked = !probe.clear(position + glm::vec3(0.0f, CHEST, 0.0f), direction, LOOK_AHEAD);
    if (low_blocked && !high_blocked) return "knee";
    // A detour that is already running is kept, otherwise the bot would choose a new side at each
    // step and jitter before the wall.
    if (!high_blocked || bot.detour_timer > 0.0f) return {};
    for (const float a : DETOUR_ANGLES) {
        const glm::vec3 d = turned(direction, a);
        // A side step needs 1.5 m free at chest height and 1 m at knee height. If none of the four
        // angles passes, no detour starts and the stuck handling in obstacle_stage has to free the
        // bot.
        if (!probe.clear(position + glm::vec3(0.0f, CHEST, 0.0f), d, 1.5f) || !probe.clear(position + glm::vec3(0.0f, KNEE, 0.0f), d, 1.0f))
            continue;
        bot.detour_dir = d;
        bot.detour_timer = KNEE_DETOUR_TIME;
        break;
    }
    return {};
}

}  // namespace

// Runs the checks in order and returns true when it starts a jump itself; a jump made by gap_check
// is not reported. The direction is both input and output: gap_check may zero it and a detour may
// replace it.
bool obstacle_stage(PlayerBot& bot, BotVitals& vitals, glm::vec3& direction, const ObstacleInput& input, const Movement& movement,
                    const physics::PhysicsWorld& physics, const ecs::Query<const map::Surface&>& surfaces) {
    const Probe probe{physics, physics::QueryFilter{collision::SOLID, input.own}, surfaces};
    const glm::vec3 position = input.position;
    if (input.nav_loaded && bot.grounded && direction != glm::vec3(0.0f)) gap_check(bot, vitals, direction, input, movement, probe);

    std::string_view jump;
    if (direction != glm::vec3(0.0f))
        if (const auto kind = knee_check(bot, direction, position, probe); !kind.empty()) jump = kind;
    if (!bot.path.empty()) {
        const glm::vec3 p = bot.path.front();
        // The height difference only counts within 1.6 m of the waypoint on the ground plane;
        // farther off it is taken as 0, so the bot doesn't hop long before the ledge.
        const float dy = glm::length(glm::vec2(p.x - position.x, p.z - position.z)) < LEDGE_REACH ? p.y - position.y : 0.0f;
        // Above jumpNeededDeltaHeight the jump is certain. Between 0.3 m and that height it is
        // drawn, with the chance as percent per second: 50 at a step of 0.02 s gives 1 percent per
        // step.
        if (dy > movement.jumpNeededDeltaHeight)
            jump = "ledge";
        else if (dy > CLIMBABLE && next_draw(vitals.rng) * 100.0f < movement.jumpWhenPossibleChance * input.dt)
            jump = "ledge";
    }
    // Replaces an earlier kind. The kind only matters for the log and for being non-empty; the
    // jump itself is the same.
    if (bot.stuck_time > 0.3f) jump = "stuck";
    if (bot.stuck_time > 1.0f && bot.detour_timer <= 0.0f) {
        const float side = next_draw(vitals.rng) < 0.5f ? QUARTER_TURN : -QUARTER_TURN;
        // A bot that stands still has no heading to turn, so +z serves as the base for its side
        // step.
        bot.detour_dir = turned(direction != glm::vec3(0.0f) ? direction : glm::vec3(0.0f, 0.0f, 1.0f), side);
        bot.detour_timer = STUCK_DETOUR_TIME;
    }
    // The window is one and a half steps wide. A stuck time growing by one step each time
    // therefore lands in it at least once and at most twice, instead of drawing a new goal at each
    // later step.
    if (bot.stuck_time > 2.5f && bot.stuck_time < 2.5f + 1.5f * input.dt) {
        bot.path.clear();
        const float t = 2.0f * std::numbers::pi_v<float> * next_draw(vitals.rng);
        bot.goal = position + glm::vec3(NEW_GOAL_DISTANCE * std::sin(t), 0.0f, NEW_GOAL_DISTANCE * std::cos(t));
        bot.repath_timer = 0.0f;
    }
    if (bot.detour_timer > 0.0f) {
        bot.detour_timer -= input.dt;
        direction.x = bot.detour_dir.x;
        direction.z = bot.detour_dir.z;
    }
    if (jump.empty()) return false;
    // A bot hanging on an edge is neither grounded nor falling. The stuck time tells it from the
    // top of an ordinary jump, where the vertical speed is also close to zero.
    const bool caught = !bot.grounded && std::abs(bot.velocity.y) < 0.5f && bot.stuck_time > 0.2f;
    if (!bot.grounded && !caught) return false;
    if (input.trace_jump) quill::log::info("bot jump: {} up={:.2f}", jump, bot.path.empty() ? 0.0f : bot.path.front().y - position.y);
    // Only the vertical speed is set here; unlike the gap jump, the horizontal velocity stays as
    // it is.
    bot.velocity.y = movement.jumpSpeed;
    bot.grounded = false;
    return true;
}

}  // namespace tdm_bots
