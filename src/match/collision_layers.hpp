#pragma once
// The physics layers of a match, one bit each, and the masks its queries use. A query sees a
// collider when the collider's membership and the query's mask share a bit.
#include <cstdint>

namespace collision {

inline constexpr std::uint32_t NONE = 0;
inline constexpr std::uint32_t SOLID = 1;         // the map's solids and collision meshes
inline constexpr std::uint32_t TRIGGER = 2;       // the map's triggers
inline constexpr std::uint32_t HIT_COLLIDER = 4;  // what shots damage: zombies, Team Fight bots, explosive props
inline constexpr std::uint32_t PLAYER = 8;        // the player's capsule
// The Blue bots' hit colliders: the trigger bit, which no shot's mask holds, so the player's
// shots pass their teammates.
inline constexpr std::uint32_t TEAMMATE = TRIGGER;
inline constexpr std::uint32_t ALL = 0xFFFFFFFF;

inline constexpr std::uint32_t SHOT_MASK = SOLID | HIT_COLLIDER;  // hitscan, melee and rocket aim
inline constexpr std::uint32_t RAIL_MASK = HIT_COLLIDER;          // a rail goes through walls
inline constexpr std::uint32_t PLAYER_PROJECTILE_MASK = SOLID | HIT_COLLIDER;
inline constexpr std::uint32_t HOSTILE_PROJECTILE_MASK = SOLID | PLAYER;

}  // namespace collision
