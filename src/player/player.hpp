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
#include "shell/launch_options.hpp"
#include "world/map.hpp"
#include "world/map_collision.hpp"

namespace player {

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
inline const quill::physics::Shape PLAYER_SHAPE = quill::physics::Capsule{CAPSULE_HALF_SEGMENT, CAPSULE_RADIUS, quill::physics::Axis::Y};
inline constexpr float KILL_HEIGHT = -200.0f;

// The first marker named like a player spawn (lifted 1 m), else the BonusCreationZone marker
// nearest their mean (lifted 1 m), else (0, 5, 0).
glm::vec3 spawn_position(std::span<const map::Marker> markers);

// The player entity at the position, with its collider child; gives the player entity.
quill::ecs::Entity spawn_player(quill::ecs::Commands& commands, glm::vec3 position);

// Spawns the player at the map's spawn (TRWK_SPAWN overrides it) and logs "player spawn at {}".
void player_spawn(quill::ecs::Res<launch::LaunchOptions> options, quill::ecs::Option<quill::ecs::Res<map::MapMarkers>> markers,
                  quill::ecs::Commands commands);

// Kills a living player on a dead trigger, a deadly surface or a fall below the map; puts a dead
// one back at its spawn point.
void kill_plane(quill::ecs::Query<quill::ecs::Transform&, Player&, const quill::ecs::Children&> players,
                quill::ecs::Query<const quill::physics::CollidingEntities&> contacts, quill::ecs::Query<const map::Trigger&> triggers,
                quill::ecs::Option<quill::ecs::ResMut<PlayerState>> state);

// With TRWK_TRACE: "player pos=[..] vel=[..] grounded=.." every half second of game time.
void trace_player(quill::ecs::Res<launch::LaunchOptions> options, quill::ecs::Res<quill::app::GameTime> time,
                  quill::ecs::Query<const quill::ecs::Transform&, const Player&> players, quill::ecs::Local<double> last);

}  // namespace player
