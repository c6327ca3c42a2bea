#pragma once
// The player entity and its state: spawn at the map's spawn marker, the kill checks, the trace
// and the registration of the player's systems in the game scene.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include <glm/glm.hpp>

#include "engine/app/app.hpp"
#include "engine/ecs/ecs.hpp"
#include "engine/ecs/transform.hpp"
#include "engine/physics/physics.hpp"
#include "match/match_state.hpp"
#include "shell/engine.hpp"
#include "shell/launch_options.hpp"
#include "world/map.hpp"
#include "world/map_collision.hpp"

namespace player {

struct PlayerOptions;  // player_options.hpp

// The player's motion state, on the player entity.
struct Player {
    glm::vec3 velocity{0.0f};
    glm::vec3 spawn_point{0.0f};
    float yaw = 0.0f;
    glm::vec3 push{0.0f};  // knockback; every writer keeps its length at most 100
    float push_decay = 5.0f;
    bool grounded = false;
    bool jump_request = false;
    bool touched_deadly = false;
};

// The capsule reaches from 1.0 below the player's origin to 0.8 above it.
inline constexpr float CAPSULE_RADIUS = 0.4f;
inline constexpr float CAPSULE_HALF_SEGMENT = 0.49999997f;
inline constexpr glm::vec3 COLLIDER_OFFSET{0.0f, -0.1f, 0.0f};
inline const physics::Shape PLAYER_SHAPE = physics::Capsule{CAPSULE_HALF_SEGMENT, CAPSULE_RADIUS, physics::Axis::Y};
inline constexpr float KILL_HEIGHT = -200.0f;

// The first marker named like a player spawn (lifted 1 m), else the BonusCreationZone marker
// nearest their mean (lifted 1 m), else (0, 5, 0).
glm::vec3 spawn_position(std::span<const map::Marker> markers);

// The player entity at the position, with its collider child; gives the player entity.
ecs::Entity spawn_player(ecs::Commands& commands, glm::vec3 position);

// Spawns the player at the map's spawn (TRWK_SPAWN overrides it) and logs "player spawn at {}".
void player_spawn(ecs::Res<PlayerOptions> options, ecs::Option<ecs::Res<map::MapMarkers>> markers,
                  ecs::Commands commands);

// Kills a living player on a dead trigger, a deadly surface or a fall below the map; puts a dead
// one back at its spawn point.
void kill_plane(ecs::Query<ecs::Transform&, Player&, const ecs::Children&> players,
                ecs::Query<const physics::CollidingEntities&> contacts, ecs::Query<const map::Trigger&> triggers,
                ecs::Option<ecs::ResMut<PlayerState>> state);

// With TRWK_TRACE: "player pos=[..] vel=[..] grounded=.." every half second of game time.
void trace_player(ecs::Res<launch::LaunchOptions> options, ecs::Res<app::GameTime> time,
                  ecs::Query<const ecs::Transform&, const Player&> players, ecs::Local<double> last);

}  // namespace player
