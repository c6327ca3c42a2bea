// One fixed step of the player's movement around the engine's kinematic slide.
#include <algorithm>
#include <cmath>

#include "match/collision_layers.hpp"
#include "player/movement.hpp"
#include "shell/engine.hpp"

namespace player {

namespace {

// Turns one step's intent into a velocity, slides the capsule with it, and settles the player's
// state from what the slide touched. Gravity comes first, then the knockback, which may lift the
// player off the ground again. A walk that falls short is tried once more as a step up, and both
// slides collect their contacts in one list. The surfaces in that list then decide about deadly
// contact and trampolines. Velocity, knockback and the grounded flag stay in Player and feed the
// next step.
const physics::MoveAndSlideConfig SLIDE_CONFIG{};
constexpr glm::quat NO_ROTATION{1.0f, 0.0f, 0.0f, 0.0f};

float horizontal_distance(glm::vec3 a, glm::vec3 b) { return glm::length(glm::vec2(a.x - b.x, a.z - b.z)); }

// Gives the x and z speed. Dividing by the length makes a diagonal as fast as a straight walk, so
// the size of the intent has no effect. At yaw 0, forward 1 gives (0, -7), which is towards
// negative z.
glm::vec2 walk_velocity(const MoveIntent& intent, float yaw) {
    float s = intent.strafe;
    float b = -intent.forward;
    const float length = std::hypot(s, b);
    // No input must leave here, as the division below would be by zero; the negated test also
    // catches a length that is not a number.
    if (!(length > 0.0f) || !std::isfinite(length)) return glm::vec2(0.0f);
    s /= length;
    b /= length;
    return WALK_SPEED * glm::vec2(s * std::cos(yaw) + b * std::sin(yaw), b * std::cos(yaw) - s * std::sin(yaw));
}

void apply_gravity(Player& player, const MoveIntent& intent, float dt, float gravity) {
    if (player.grounded) {
        if (player.jump_request && intent.may_jump) {
            player.velocity.y = JUMP_SPEED;
            player.grounded = false;
        } else {
            // A small downward speed keeps the capsule pressed on the floor, so that the slide
            // touches it and grounds the player again.
            player.velocity.y = GROUND_HOLD;
        }
        player.jump_request = false;
        return;
    }
    // A request made in the air is dropped instead of waiting for the landing.
    player.jump_request = false;
    // Falling is pulled harder than rising: with gravity 10 and a step of 0.02 s, a rise loses 0.2
    // and a fall gains 0.24.
    player.velocity.y -= (player.velocity.y < 0.0f ? FALL_FACTOR * gravity : gravity) * dt;
    player.velocity.y = std::clamp(player.velocity.y, MIN_VERTICAL_SPEED, MAX_VERTICAL_SPEED);
}

// Decays the knockback and gives the part applied in this step.
glm::vec3 apply_push(Player& player, float dt) {
    if (glm::length(player.push) <= PUSH_FLOOR) {
        player.push = glm::vec3(0.0f);
        player.push_decay = DEFAULT_PUSH_DECAY;
        return glm::vec3(0.0f);
    }
    // With decay 5 and a step of 0.02 s this is 0.07, so a push of 10 shrinks to 9.3 and 6.51 of
    // it is applied. The clamp keeps a long step from reversing the push.
    const float k = std::clamp(player.push_decay * dt * PUSH_DECAY_SCALE, 0.0f, 1.0f);
    player.push *= 1.0f - k;
    const glm::vec3 applied = PUSH_SHARE * player.push;
    // Clears the downward hold speed set by apply_gravity, which would otherwise eat into the
    // lift.
    if (applied.y > UPWARD_PUSH && player.grounded) {
        player.velocity.y = std::max(player.velocity.y, 0.0f);
        player.grounded = false;
    }
    return applied;
}

struct Landing {
    glm::vec3 position;
};

// Lifts the capsule as far as the space above allows (at most the probe height), slides it
// horizontally and puts it down again: the landing when it got farther than the plain slide.
std::optional<Landing> step_up(const physics::PhysicsWorld& world, const physics::QueryFilter& filter, glm::vec3 start,
                               glm::vec3 walk, float dt, float achieved, std::vector<MoveHit>& hits) {
    const auto above = physics::cast_shape(world, PLAYER_SHAPE, NO_ROTATION, start, glm::vec3(0, 1, 0), STEP_PROBE_HEIGHT, filter);
    const float lift = above ? above->distance : STEP_PROBE_HEIGHT;
    // The contacts of this slide stay in hits even when the step is refused below.
    const auto raised = player_move_and_slide(world, start + glm::vec3(0.0f, lift, 0.0f), walk, dt, filter, false, hits);
    const glm::vec3 over = raised.result.position;
    const auto below = physics::cast_shape(world, PLAYER_SHAPE, NO_ROTATION, over, glm::vec3(0, -1, 0), lift + STEP_PROBE_MARGIN, filter);
    if (!below || std::abs(below->normal.y) < WALKABLE_SLOPE) return std::nullopt;
    const glm::vec3 landing = over - glm::vec3(0.0f, below->distance, 0.0f);
    // The step must gain more than a millimetre over the plain slide, else the plain result
    // stands.
    if (horizontal_distance(start, landing) <= achieved + STEP_ACCEPTANCE) return std::nullopt;
    return Landing{landing};
}

}  // namespace

physics::QueryFilter movement_filter(std::span<const ecs::Entity, 2> player_and_collider) {
    return physics::QueryFilter{collision::SOLID, player_and_collider};
}

MoveIntent move_intent(const HeldMoves& held, bool autowalk, bool autowalk_jump_step, bool dead, camera::CameraMode mode, Player& player) {
    MoveIntent intent;
    if (autowalk) {
        intent.forward = 1.0f;
        if (autowalk_jump_step) player.jump_request = true;
    }
    // Comes after the automatic walk so that its jump request is dropped too.
    if (dead) {
        player.jump_request = false;
        return MoveIntent{0.0f, 0.0f, false};
    }
    // The held keys do not move the player in fly mode; only the automatic walk does.
    if (mode == camera::CameraMode::Fly) return MoveIntent{intent.forward, 0.0f, false};
    intent.forward += (held.forward ? 1.0f : 0.0f) - (held.back ? 1.0f : 0.0f);
    intent.strafe = (held.right ? 1.0f : 0.0f) - (held.left ? 1.0f : 0.0f);
    return intent;
}

SlideOutcome player_move_and_slide(const physics::PhysicsWorld& world, glm::vec3 start, glm::vec3 velocity, float dt,
                                   const physics::QueryFilter& filter, bool moving_up, std::vector<MoveHit>& hits) {
    SlideOutcome outcome;
    auto on_hit = [&](const physics::SlideHit& hit) {
        if (!moving_up && hit.normal.y >= WALKABLE_SLOPE) outcome.grounded = true;
        hits.push_back(MoveHit{hit.entity, hit.normal});
    };
    outcome.result = physics::move_and_slide(world, PLAYER_SHAPE, NO_ROTATION, start, velocity, dt, filter, SLIDE_CONFIG, on_hit);
    return outcome;
}

void move_player(const physics::PhysicsWorld& world, const physics::QueryFilter& filter, const ecs::Query<const map::Surface&>& surfaces,
                 const MoveIntent& intent, float dt, float gravity, Player& player, ecs::Transform& transform) {
    const glm::vec2 walk = walk_velocity(intent, player.yaw);
    player.velocity.x = walk.x;
    player.velocity.z = walk.y;
    apply_gravity(player, intent, dt, gravity);
    const glm::vec3 applied = apply_push(player, dt);
    // Computed after gravity and push, because both can start a rise in this step.
    const bool moving_up = player.velocity.y > 0.0f || applied.y > UPWARD_PUSH;

    std::vector<MoveHit> hits;
    const glm::vec3 start = transform.translation + COLLIDER_OFFSET;
    const auto first = player_move_and_slide(world, start, player.velocity + applied, dt, filter, moving_up, hits);
    glm::vec3 end = first.result.position;
    float q = first.result.velocity.y;
    bool grounded = first.grounded;

    // player.grounded still tells of the step before, minus a jump or lift begun just now; the
    // local flag tells of this slide.
    if (player.grounded && !moving_up) {
        const glm::vec3 horizontal(player.velocity.x, 0.0f, player.velocity.z);
        const float requested = glm::length(horizontal) * dt;
        const float achieved = horizontal_distance(start, end);
        // At full speed and 0.02 s the request is 0.14 m, so a step up is tried below 0.126 m.
        if (requested > LEAST_MOVE && STEP_TRIGGER * requested > achieved) {
            if (auto landing = step_up(world, filter, start, horizontal, dt, achieved, hits)) {
                end = landing->position;
                q = 0.0f;
                grounded = true;
            }
        }
    }
    transform.translation = end - COLLIDER_OFFSET;

    for (const MoveHit& hit : hits) {
        auto surface = surfaces.get(hit.entity);
        if (!surface) continue;
        if (std::get<0>(*surface).kind != map::Surface::TRAMPOLINE) {
            player.touched_deadly = true;
            continue;
        }
        // Also stops a second contact from adding up: from rest, a hit on a flat trampoline leaves
        // an upward push of 100, which is over the limit.
        if (hit.normal.y <= TRAMPOLINE_NORMAL || player.push.y >= TRAMPOLINE_LIMIT) continue;
        player.push += hit.normal * TRAMPOLINE_IMPULSE;
        if (glm::length(player.push) > PUSH_LIMIT) player.push = glm::normalize(player.push) * PUSH_LIMIT;
        player.push_decay = TRAMPOLINE_DECAY;
        player.velocity.y = 0.0f;
        grounded = false;
    }

    const float v = player.velocity.y;
    // The slide returned less upward speed than was asked for, so something overhead blocked it. A
    // rise of 4 that comes back as 0 is stopped; a falling speed is kept.
    if ((!grounded || v > 0.0f) && applied.y + v > q + CEILING_TOLERANCE) {
        player.velocity.y = std::min(v, 0.0f);
        if (applied.y > 0.0f) player.push.y = 0.0f;
    }
    player.grounded = grounded;
}

}  // namespace player
