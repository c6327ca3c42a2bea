// The movement systems: the actions and clocks feeding one step of move_player.
#include <cmath>

#include "player/movement.hpp"
#include "player/player_options.hpp"
#include "shell/engine.hpp"
#include "world/map_gravity.hpp"

namespace player {

using controls::InputAction;

// Gathers input, options and clock into one call of move_player per player. The jump request
// travels through the Player component: jump_input sets it, and player_move consumes it in the
// same step when it runs afterwards.
void jump_input(controls::ActionInput input, ecs::Query<Player&> players) {
    if (!input.action_pressed(InputAction::Jump)) return;
    for (auto [p] : players) p->jump_request = true;
}

void player_move(controls::ActionInput input, ecs::Res<PlayerOptions> options, ecs::Res<app::FixedTime> time,
                 ecs::Option<ecs::Res<camera::CameraMode>> mode, ecs::Option<ecs::Res<PlayerState>> state, ecs::Res<physics::PhysicsWorld> physics,
                 ecs::Query<ecs::Entity, ecs::Transform&, Player&, const ecs::Children&> players,
                 ecs::Query<const physics::Collider&> colliders, ecs::Query<const map::Surface&> surfaces) {
    const float dt = static_cast<float>(time->timestep);
    const bool autowalk = options->autowalk;
    // True in the first step of every two seconds: with a step of 0.02 s, an elapsed time of 4.01
    // leaves 0.01 and passes, while 4.03 leaves 0.03 and does not.
    const bool jump_step = time->timestep > std::fmod(time->elapsed, 2.0);
    // Without a PlayerState the player counts as alive.
    const bool dead = state && state->health <= 0.0f;
    const camera::CameraMode camera_mode = mode ? *mode : camera::CameraMode::Walk;
    const HeldMoves held{input.action_pressed(InputAction::Forward), input.action_pressed(InputAction::Back),
                         input.action_pressed(InputAction::Left), input.action_pressed(InputAction::Right)};
    for (auto [entity, transform, p, children] : players) {
        const ecs::Entity* collider = nullptr;
        // The first child with a collider is taken as the capsule to exclude from the player's own
        // queries.
        for (const ecs::Entity& child : children.entities)
            if (colliders.contains(child)) {
                collider = &child;
                break;
            }
        if (!collider) continue;
        const ecs::Entity own[2] = {entity, *collider};
        // Must precede the move, since it may set or drop the jump request that the move reads.
        const MoveIntent intent = move_intent(held, autowalk, jump_step, dead, camera_mode, *p);
        move_player(*physics, movement_filter(own), surfaces, intent, dt, map::MAP_GRAVITY.load(), *p, *transform);
    }
}

}  // namespace player
