#pragma once
// The player's fixed-step movement: the jump request, then one collision-aware move of the capsule
// with walking, gravity, knockback, the step-up, trampolines, deadly surfaces and the ceiling rule.
#include <vector>

#include "engine/app/app.hpp"
#include "engine/ecs/ecs.hpp"
#include "engine/ecs/transform.hpp"
#include "engine/physics/physics.hpp"
#include "player/action_input.hpp"
#include "player/camera.hpp"
#include "player/player.hpp"
#include "shell/engine.hpp"
#include "world/map_collision.hpp"

namespace player {

inline constexpr float WALK_SPEED = 7.0f;
inline constexpr float JUMP_SPEED = 4.4616f;
inline constexpr float GROUND_HOLD = -2.0f;
inline constexpr float FALL_FACTOR = 1.2f;
inline constexpr float MIN_VERTICAL_SPEED = -17.0f;
inline constexpr float MAX_VERTICAL_SPEED = 20.0f;
inline constexpr float PUSH_FLOOR = 0.2f;
inline constexpr float PUSH_DECAY_SCALE = 0.7f;
inline constexpr float PUSH_SHARE = 0.7f;
inline constexpr float UPWARD_PUSH = 0.5f;
inline constexpr float DEFAULT_PUSH_DECAY = 5.0f;
inline constexpr float WALKABLE_SLOPE = 0.17364822f;  // normal y of an 80 degree slope
inline constexpr float STEP_PROBE_HEIGHT = 0.6f;
inline constexpr float STEP_PROBE_MARGIN = 0.05f;
inline constexpr float STEP_TRIGGER = 0.9f;
inline constexpr float STEP_ACCEPTANCE = 0.001f;
inline constexpr float LEAST_MOVE = 0.0001f;
inline constexpr float TRAMPOLINE_NORMAL = 0.5f;
inline constexpr float TRAMPOLINE_LIMIT = 63.25f;
inline constexpr float TRAMPOLINE_IMPULSE = 126.5f;
inline constexpr float PUSH_LIMIT = 100.0f;
inline constexpr float TRAMPOLINE_DECAY = 3.0f;
inline constexpr float CEILING_TOLERANCE = 0.001f;

// Only the map's solids block the player, never the player's own entities.
physics::QueryFilter movement_filter(std::span<const ecs::Entity, 2> player_and_collider);

// What the actions ask of this step, after the dead, fly and automatic-walk rules.
struct MoveIntent {
    float forward = 0.0f;
    float strafe = 0.0f;
    bool may_jump = true;
};
struct HeldMoves {
    bool forward = false, back = false, left = false, right = false;
};
// Also sets the player's jump request on the automatic walk's jump steps and drops it while dead.
MoveIntent move_intent(const HeldMoves& held, bool autowalk, bool autowalk_jump_step, bool dead, camera::CameraMode mode, Player& player);

// A touched surface of one step.
struct MoveHit {
    ecs::Entity entity;
    glm::vec3 normal{0.0f};
};

// The engine's slide with the player's hit rule: a walkable surface grounds unless moving up.
struct SlideOutcome {
    physics::SlideResult result;
    bool grounded = false;
};
SlideOutcome player_move_and_slide(const physics::PhysicsWorld& world, glm::vec3 start, glm::vec3 velocity, float dt,
                                   const physics::QueryFilter& filter, bool moving_up, std::vector<MoveHit>& hits);

// One fixed step of the player; surfaces tells the surface kind of a touched collider.
void move_player(const physics::PhysicsWorld& world, const physics::QueryFilter& filter,
                 const ecs::Query<const map::Surface&>& surfaces, const MoveIntent& intent, float dt, float gravity,
                 Player& player, ecs::Transform& transform);

// Holding the jump binding requests a jump in every step; only the move clears the request.
void jump_input(controls::ActionInput input, ecs::Query<Player&> players);

// One fixed step of the player's move (nothing without a collider child).
void player_move(controls::ActionInput input, ecs::Res<PlayerOptions> options,
                 ecs::Res<app::FixedTime> time, ecs::Option<ecs::Res<camera::CameraMode>> mode, ecs::Option<ecs::Res<PlayerState>> state,
                 ecs::Res<physics::PhysicsWorld> physics,
                 ecs::Query<ecs::Entity, ecs::Transform&, Player&, const ecs::Children&> players,
                 ecs::Query<const physics::Collider&> colliders, ecs::Query<const map::Surface&> surfaces);

}  // namespace player
