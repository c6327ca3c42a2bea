// The Team Fight bots' movement, once per fixed step: settling on the ground, the path, steering,
// the obstacle stage, the move-and-slide and what it touched.
#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "bots/slide_body.hpp"
#include "bots/tdm_bots_systems.hpp"
#include "engine/core/glm_format.hpp"
#include "engine/core/log.hpp"
#include "match/collision_layers.hpp"
#include "shell/engine.hpp"
#include "world/map_collision.hpp"
#include "world/map_gravity.hpp"

namespace tdm_bots {

namespace {

// Moves each living bot by one fixed step. A new bot first settles on the ground; after that its
// path is renewed on a timer, steer picks direction and speed, obstacle_stage reports a jump, and
// accelerate turns all this into velocity. The slide carries out velocity plus push, and land
// judges its contacts. The order matters: steering and acceleration use the grounded state of the
// step before, and land needs the push that was really applied.
constexpr float PROBE_LIFT = 2.0f;
// Counted from the lifted start, so ground is found from 2 above the point down to 6 below it.
constexpr float PROBE_REACH = 8.0f;
constexpr float GROUND_GAP = 0.05f;
constexpr std::uint32_t COLLISION_FRAMES_BEFORE_SETTLING = 3;
constexpr float REPATH_INTERVAL = 0.5f;
constexpr float WAYPOINT_REACHED = 1.0f;
constexpr float BACK_OFF = -0.6f;
constexpr float DODGE_SPEED_LIMIT = 4.55f;
constexpr float GROUND_ACCELERATION = 22.0f;
constexpr float AIR_ACCELERATION = 6.6f;
// A standing bot keeps pressing down, so the slide goes on touching the floor and reporting it.
constexpr float GROUNDED_FALL = -2.0f;
constexpr float FASTEST_FALL = -17.0f;
constexpr float PUSH_DROPPED = 0.2f;
constexpr float PUSH_SHARE = 0.7f;
constexpr float TRAMPOLINE_LIMIT = 63.25f;
constexpr float TRAMPOLINE_KICK = 126.5f;
constexpr float LONGEST_PUSH = 100.0f;
constexpr float TRAMPOLINE_DECAY = 3.0f;
constexpr float STUCK_PROGRESS = 0.33f;
constexpr float OUT_OF_WORLD = -100.0f;
const physics::MoveAndSlideConfig SLIDE_CONFIG{4, 0.01f, 16, 0.0001f, 0.5f, 0.0001f, 20, 0.9961947f};

// A zero vector stands for "no direction", also when the input is vertical or not finite; steer
// tests for it before turning.
glm::vec3 flat_unit(glm::vec3 v) {
    const glm::vec3 flat(v.x, 0.0f, v.z);
    const float length = glm::length(flat);
    if (!(length > 0.0f) || !std::isfinite(length)) return glm::vec3(0.0f);
    return flat / length;
}

// Height is left out, so a waypoint on a slope or a step counts as reached even when its height
// differs from the bot's.
float flat_distance(glm::vec3 a, glm::vec3 b) { return glm::length(glm::vec2(a.x - b.x, a.z - b.z)); }

// Until the collision is in and the ground found below (or, after a second, on the mesh). False
// while the bot must wait.
bool settle(PlayerBot& bot, glm::vec3& position, float dt, std::uint32_t collision_frames, const physics::PhysicsWorld& physics,
            const navmesh::NavMesh* nav) {
    // The settle timer does not run during these first frames, so late collision does not use up
    // the time for finding ground.
    if (collision_frames < COLLISION_FRAMES_BEFORE_SETTLING) return false;
    bot.settle_timer -= dt;
    const auto hit = physics::cast_ray(physics, position + glm::vec3(0.0f, PROBE_LIFT, 0.0f), glm::vec3(0.0f, -1.0f, 0.0f), PROBE_REACH,
                                       physics::RayKind::Hollow, physics::QueryFilter{collision::SOLID});
    if (hit) {
        // With the floor 1 below the position, the hit is at 3 and y changes by 2 - 3 + 0.05 =
        // -0.95, which leaves the feet 0.05 above it.
        position.y += PROBE_LIFT - hit->distance + GROUND_GAP;
    } else {
        // Ground may still turn up while the timer runs. After that the nearest mesh point is
        // taken, lowered to the ground if there is some; without one the bot starts where it is.
        if (bot.settle_timer > 0.0f) return false;
        if (const auto snapped = nav ? navmesh::snap_to_navmesh(*nav, position) : std::nullopt)
            position = ground_below(physics, *snapped).value_or(*snapped);
    }
    bot.velocity = glm::vec3(0.0f);
    // Zero marks the bot as settled, since the caller comes here only while the timer is above
    // zero.
    bot.settle_timer = 0.0f;
    return true;
}

void trace_ground(const PlayerBot& bot, const BotVitals& vitals, glm::vec3 position, const physics::PhysicsWorld& physics) {
    const auto hit = physics::cast_ray(physics, position + glm::vec3(0.0f, 3.0f, 0.0f), glm::vec3(0.0f, -1.0f, 0.0f), 10.0f,
                                       physics::RayKind::Hollow, physics::QueryFilter{collision::SOLID});
    // The ray starts 3 above the feet, so that is taken off again; a negative number means feet
    // below the floor.
    const std::string height = hit ? fmt::format("Some({})", hit->distance - 3.0f) : "None";
    quill::log::info("ground bot {}: feet {:.2} above floor {} grounded={} path={} goal={:.1f} target={}", vitals.row, position, height,
              bot.grounded, bot.path.size(), glm::distance(position, bot.goal), bot.target.has_value());
}

std::string target_text(const std::optional<Target>& target) {
    if (!target) return "None";
    if (std::holds_alternative<ThePlayer>(*target)) return "Some(player)";
    return fmt::format("Some({})", ecs::to_string(std::get<ecs::Entity>(*target)));
}

void trace_bot(const PlayerBot& bot, const BotVitals& vitals, glm::vec3 position) {
    quill::log::info("tdm bot {} pos={:.1} goal={:.1} path={} grounded={} target={} vel={:.1}", team_name(vitals.team), position, bot.goal,
              bot.path.size(), bot.grounded, target_text(bot.target), bot.velocity);
}

struct Steering {
    glm::vec3 direction{0.0f};
    float speed = 0.0f;
    bool path_was_empty = false;
};

// Toward the next waypoint, or keeping the distance to a target and strafing while dodging.
Steering steer(PlayerBot& bot, const BotVitals& vitals, glm::vec3 position, const Controller& controller, float dt) {
    while (bot.path.size() > 1 && flat_distance(bot.path.front(), position) < WAYPOINT_REACHED) bot.path.erase(bot.path.begin());
    Steering out;
    // The loop above leaves the last waypoint in place, so an empty path means that there is none,
    // not that the bot has arrived.
    out.path_was_empty = bot.path.empty();
    // Without a path the bot heads straight for its goal.
    const glm::vec3 aim = bot.path.empty() ? bot.goal : bot.path.front();
    out.direction = flat_unit(aim - position);
    const bool arrived = flat_distance(aim, position) < WAYPOINT_REACHED && bot.path.size() <= 1;
    if (!bot.target) {
        // A zero direction would give an angle of 0 and turn a standing bot toward +z, so its yaw
        // is left alone.
        if (out.direction != glm::vec3(0.0f))
            bot.yaw = turned_yaw(bot.yaw, std::atan2(out.direction.x, out.direction.z), std::min(bot.turn_speed, IDLE_TURN_LIMIT), dt);
        out.speed = WALK_SPEED;
        if (arrived) out.direction = glm::vec3(0.0f);
        return out;
    }
    const glm::vec3 toward = flat_unit(bot.goal - position);
    const float f = approach_factor(bot.melee, flat_distance(bot.goal, position), bot.preferred_distance);
    // At a factor of 1 the direction along the path stays. At 0 it vanishes, and at -0.6 the bot
    // backs straight away from the goal at 0.6 of its speed, because the length of the direction
    // scales the speed.
    if (!(f > 0.0f)) out.direction = toward * f;
    if (vitals.dodge_timer > 0.0f) {
        // The second part is the direction to the goal turned by 90 degrees, and dodge_sign picks
        // the side. A bot that holds its distance strafes purely sideways; one that approaches or
        // retreats moves at a slant. The sum is made a unit again, so dodging always has its full
        // speed.
        out.direction = flat_unit(0.4f * out.direction + vitals.dodge_sign * glm::vec3(toward.z, 0.0f, -toward.x));
        out.speed = std::min(0.8f * controller.dodgingSpeed, DODGE_SPEED_LIMIT);
        return out;
    }
    out.speed = FIGHT_SPEED;
    if (f == 0.0f) out.direction = glm::vec3(0.0f);
    return out;
}

void accelerate(PlayerBot& bot, const Steering& steering, bool jumped, bool nav_loaded, float gravity, float dt) {
    // A jump counts as air at once, although grounded is still set. A bot thrown up by a push
    // keeps the stronger rate while a mesh is loaded, so it can steer in flight.
    const float rate = (bot.grounded && !jumped) || (nav_loaded && bot.push.y > 1.0f) ? GROUND_ACCELERATION : AIR_ACCELERATION;
    glm::vec2 change(steering.direction.x * steering.speed - bot.velocity.x, steering.direction.z * steering.speed - bot.velocity.z);
    const float length = glm::length(change);
    // Limits the change and not the speed: at 22 and a step of 0.02 s, the velocity moves by at
    // most 0.44 toward the wished one, without overshooting.
    if (length > rate * dt) change *= rate * dt / length;
    bot.velocity.x += change.x;
    bot.velocity.z += change.y;
    // An upward speed takes the other branch even while the bot is grounded, so a jump is not
    // pressed back down.
    if (bot.grounded && bot.velocity.y <= 0.0f)
        bot.velocity.y = GROUNDED_FALL;
    else
        bot.velocity.y = std::max(bot.velocity.y - gravity * dt, FASTEST_FALL);
}

// After the slide: a trampoline's kick, the touches, and whether the bot stands on ground.
void land(PlayerBot& bot, const BotContacts& contacts, glm::vec3 applied_push, glm::vec3 position, float dt,
          const physics::PhysicsWorld& physics, const physics::QueryFilter& own) {
    // The limit stops one bounce from kicking in step after step: a flat trampoline gives 126.5,
    // cut to 100, and no new kick follows until the upward push has fallen below 63.25.
    if (contacts.trampoline_normal && bot.push.y < TRAMPOLINE_LIMIT) {
        bot.push += *contacts.trampoline_normal * TRAMPOLINE_KICK;
        const float length = glm::length(bot.push);
        // Scaled as a whole, so the push keeps its direction.
        if (length > LONGEST_PUSH) bot.push *= LONGEST_PUSH / length;
        bot.push_decay = TRAMPOLINE_DECAY;
        bot.velocity.y = 0.0f;
    }
    // A bot that is being lifted may still touch the floor in this step; it does not count as
    // standing.
    const bool ground = contacts.grounded && !(applied_push.y > 0.5f);
    // Only set here, so a touch is not lost in a later step without one.
    if (contacts.deadly) bot.touched_deadly = true;
    if (ground) {
        bot.grounded = true;
    } else if (bot.velocity.y > 0.5f) {
        bot.grounded = false;
    } else {
        // Looks from 0.3 above the feet to 0.15 below them, so a small gap between bot and floor
        // does not count as air. The filter leaves out the bot itself, which the ray would
        // otherwise start in.
        bot.grounded = physics::cast_ray(physics, position + glm::vec3(0.0f, 0.3f, 0.0f), glm::vec3(0.0f, -1.0f, 0.0f), 0.45f,
                                         physics::RayKind::Solid, own)
                           .has_value();
    }
    bot.air_time = bot.grounded ? 0.0f : bot.air_time + dt;
}

}  // namespace

// With a preferred distance of 10, a bot comes closer beyond 13, backs off below 6 and holds in
// between; the wide band stops it from swinging back and forth. A melee bot does not back off.
float approach_factor(bool melee, float distance, float preferred_distance) {
    if (melee) return distance > preferred_distance ? 1.0f : 0.0f;
    if (distance > preferred_distance + 3.0f) return 1.0f;
    if (distance < preferred_distance - 4.0f) return BACK_OFF;
    return 0.0f;
}

PushStep decay_push(glm::vec3 push, float push_decay, float dt) {
    if (!(glm::length(push) > PUSH_DROPPED)) return {};
    // Without the upper limit a long step could turn the push around.
    const float k = std::clamp(push_decay * dt * PUSH_SHARE, 0.0f, 1.0f);
    const glm::vec3 left = push * (1.0f - k);
    return {left, left * PUSH_SHARE};
}

// A bot that should move 0.1 but moves less than 0.033 gains a step of stuck time. Otherwise the
// time falls twice as fast as it grew, and a bot that hardly wants to move does not count as
// stuck.
float next_stuck_time(float stuck_time, float expected, float moved, float dt) {
    if (expected > 0.01f && moved < STUCK_PROGRESS * expected) return stuck_time + dt;
    return std::max(stuck_time - 2.0f * dt, 0.0f);
}

// Changes only the height, by the same sum as settle; nothing found within the reach gives no
// point, and the caller picks the fallback.
std::optional<glm::vec3> ground_below(const physics::PhysicsWorld& physics, glm::vec3 point) {
    const auto hit = physics::cast_ray(physics, point + glm::vec3(0.0f, PROBE_LIFT, 0.0f), glm::vec3(0.0f, -1.0f, 0.0f), PROBE_REACH,
                                       physics::RayKind::Hollow, physics::QueryFilter{collision::SOLID});
    if (!hit) return std::nullopt;
    return glm::vec3(point.x, point.y + PROBE_LIFT - hit->distance + GROUND_GAP, point.z);
}

void tdm_bot_locomotion(ecs::Res<app::FixedTime> time, ecs::Option<ecs::Res<TdmConfig>> config, ecs::Option<ecs::Res<navmesh::NavMesh>> nav,
                        ecs::Option<ecs::Res<map::CollisionReady>> collision, ecs::Res<launch::LaunchOptions> shell_options,
                        ecs::Res<TdmBotOptions> options,
                        ecs::Res<physics::PhysicsWorld> physics,
                        ecs::Query<ecs::Entity, ecs::Transform&, PlayerBot&, BotVitals&, const ecs::Children&> bots,
                        ecs::Query<const physics::Collider&, const ecs::Transform&> colliders, ecs::Query<const map::Surface&> surfaces) {
    if (!config) return;
    const float dt = static_cast<float>(time->timestep);
    const double elapsed = time->elapsed;
    const float gravity = map::MAP_GRAVITY.load();
    const navmesh::NavMesh* mesh = nav ? &*nav : nullptr;
    const bool nav_loaded = mesh && mesh->loaded;
    const bool nav_polygons = mesh && !mesh->polygons.empty();
    const std::uint32_t collision_frames = collision ? collision->frames : 0;
    const Tuning& tuning = config->tuning;
    for (auto [entity, transform, bot_mut, vitals_mut, children] : bots) {
        if (vitals_mut.read().health <= 0.0f) continue;
        // A bot without a slide body among its children has nothing to move, so it is left out of
        // this step.
        const auto body = bots::first_slide_body(children, colliders);
        if (!body) continue;
        if (options->bot_freeze) {
            // Frozen bots are left as they are; the trace still shows where they stand.
            if (shell_options->trace && std::fmod(elapsed, 3.0) < dt) trace_bot(bot_mut.read(), vitals_mut.read(), transform.read().translation);
            continue;
        }
        PlayerBot& bot = *bot_mut;
        BotVitals& vitals = *vitals_mut;
        glm::vec3 position = transform.read().translation;
        // A waiting bot skips the whole rest of the step, so it neither falls nor steers before
        // there is ground.
        if (bot.settle_timer > 0.0f) {
            if (!settle(bot, position, dt, collision_frames, *physics, mesh)) continue;
            transform->translation = position;
        }
        // The remainder is below dt for about one step in every two seconds, which spaces the
        // trace without a timer of its own.
        if (options->trace_ground && std::fmod(elapsed, 2.0) < dt) trace_ground(bot, vitals, position, *physics);

        bot.repath_timer -= dt;
        // Without polygons the timer stays below zero, so the search starts in the first step that
        // has them. A failed search empties the path, and steer then goes straight for the goal.
        if (bot.repath_timer <= 0.0f && nav_polygons) {
            bot.repath_timer = REPATH_INTERVAL;
            bot.path = navmesh::find_path(*mesh, position, bot.goal).value_or(std::vector<glm::vec3>{});
        }
        Steering steering = steer(bot, vitals, position, tuning.AIBotController, dt);

        // The bot and its collider are left out, or its own rays and slide would hit it.
        const ecs::Entity own_entities[2] = {entity, body->entity};
        const physics::QueryFilter own{collision::SOLID, own_entities};
        const ObstacleInput input{position, steering.path_was_empty, bot.target.has_value(), dt, own_entities, nav_loaded,
                                  nav_polygons, gravity, options->trace_jump};
        const bool jumped = obstacle_stage(bot, vitals, steering.direction, input, tuning.PlayerBotMovement, *physics, surfaces);
        accelerate(bot, steering, jumped, nav_loaded, gravity, dt);
        // Velocity and push stay apart: steering does not brake the push, and the push fades at
        // its own rate.
        const PushStep push = decay_push(bot.push, bot.push_decay, dt);
        bot.push = push.push;

        // Fresh for each bot and step, because on_bot_contact does not clear anything.
        BotContacts contacts;
        auto on_hit = [&](const physics::SlideHit& hit) {
            const auto surface = surfaces.get(hit.entity);
            on_bot_contact(contacts, surface ? &std::get<0>(*surface) : nullptr, hit.normal);
        };
        // The shape is moved and not the feet, so the offset is added here and taken off the
        // result below. It keeps an identity rotation, so turning the bot cannot press it into a
        // wall.
        const physics::SlideResult moved = physics::move_and_slide(*physics, *body->shape, glm::quat(1.0f, 0.0f, 0.0f, 0.0f),
                                                                   position + body->offset, bot.velocity + push.applied, dt, own,
                                                                   SLIDE_CONFIG, on_hit);
        const glm::vec3 to = moved.position - body->offset;
        land(bot, contacts, push.applied, to, dt, *physics, own);
        // Compares the way the bot's own velocity should have carried it with the way it really
        // went, so a bot running against a wall gathers stuck time. The push is not part of the
        // expected way.
        bot.stuck_time = next_stuck_time(bot.stuck_time, glm::length(glm::vec2(bot.velocity.x, bot.velocity.z)) * dt,
                                         flat_distance(position, to), dt);
        // Comes after land, which needs the falling speed; accelerate sets the small downward
        // speed again in the next step.
        if (bot.grounded && bot.velocity.y < 0.0f) bot.velocity.y = 0.0f;
        transform->translation = to;
        transform->rotation = glm::angleAxis(bot.yaw, glm::vec3(0.0f, 1.0f, 0.0f));
        if (shell_options->trace && std::fmod(elapsed, 3.0) < dt) trace_bot(bot, vitals, to);
        // Zero health makes the loop skip this bot from the next step on, so the fall is handled
        // once.
        if (to.y < OUT_OF_WORLD) {
            // A fall is nobody's kill; the body lies where it fell, untilted.
            vitals.health = 0.0f;
            vitals.respawn_timer = BOT_RESPAWN_TIME;
            vitals.death_pos = to;
            vitals.death_tilt = 0.0f;
        }
    }
}

}  // namespace tdm_bots
