#pragma once
// The rules of one shot as plain functions of the weapon's data, so fire_weapon only casts rays
// and sends what these decide.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string_view>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "combat/weapons.hpp"
#include "messages/bots.hpp"
#include "messages/projectiles.hpp"

namespace weapons {

inline constexpr float HITSCAN_RANGE = 300.0f;
inline constexpr float MELEE_REACH = 3.0f;
inline constexpr float ROCKET_AIM_RANGE = 200.0f;
inline constexpr float RAIL_BEAM_LENGTH = 150.0f;
inline constexpr float FREEZE_SKY_LENGTH = 120.0f;
inline constexpr std::size_t RAIL_MAX_HITS = 64;
inline constexpr std::size_t SPARKING_PELLETS = 3;
inline constexpr float NO_NEAR_COLLIDER = std::numeric_limits<float>::max();

// Camera-space muzzle points while the model gives none.
inline constexpr glm::vec3 DEFAULT_ROCKET_MUZZLE{0.0f, -0.15f, -0.8f};
inline constexpr glm::vec3 DEFAULT_MUZZLE{0.14f, -0.12f, -0.6f};

// A sheet's pellet count beyond this would stall the frame with its rays.
inline constexpr std::int32_t MAX_PELLETS = 256;

// Rocket when the bazooka's rocket was found, else Rail for a railgun, else FreezeBeam for a
// freezer, else Pellets (melee weapons too: their reach is the range).
ShotKind shot_kind(const WeaponDef& def, bool rocket_found);

// countShots (at most MAX_PELLETS) for a shotgun of at least two, else 1.
std::int32_t pellet_count(const WeaponDef& def);
// 300 m; melee 3 m, or radiusRoundMelee (at least 3) for a round melee weapon.
float shot_range(const WeaponDef& def);
// The first damageByTier entry, 1 without one.
float base_damage(const WeaponDef& def);

// The spread of this shot in degrees (4 more for several pellets) and the bloom after it.
float shot_spread(const WeaponDef& def, float bloom, std::int32_t pellets);
float bloom_after_shot(const WeaponDef& def, float bloom);

// The camera kick in degrees of a non-melee shot.
float kick_degrees(float fire_interval, std::int32_t pellets, bool rocket);

// Pellet `index`'s direction for a camera rotation, a spread in degrees and the clock (seconds).
glm::vec3 spread_sample(glm::quat rotation, float spread_degrees, float time, std::uint32_t index);
// The sample of pellet 0: the rail and freeze shots' direction.
glm::vec3 spread_direction(glm::quat rotation, float spread_degrees, float time);

// The damage of pellet `index` on a bot before the head factor: the base with the spread bonus.
float pellet_damage(const WeaponDef& def, std::uint32_t index, float time);
// The slow-down a slowing weapon's hits carry.
std::optional<bots::Slow> slow_payload(const WeaponDef& def);

// What a trigger pull does before any ray.
enum class TriggerOutcome : std::uint8_t {
    Shoot,       // plays "shoot"; a clip round is spent unless melee
    Empty,       // nothing to fire: "empty" on the press only
    AutoReload,  // empty clip, full reserve: a reload starts
};
TriggerOutcome pull_trigger(const WeaponSlot& slot);

// Whether shots alternate between two barrels ("Shoot1"/"Shoot2").
bool fires_two_barrels(const WeaponSlot& slot);
// The barrel of a two-barrel shot: by the shot clip's side ("left": the smallest flash x,
// "right": the largest), else the new side flag.
std::uint64_t barrel_index(const WeaponSlot& slot, bool old_alt_barrel, std::span<const float> flash_xs);

// The rocket request of a shot from start along dir.
projectiles::SpawnProjectile rocket_request(const WeaponSlot& slot, const RocketDef& rocket, glm::vec3 start, glm::vec3 dir);

// The rotation of a camera's world matrix (scale removed).
glm::quat camera_rotation(const glm::mat4& matrix);

// The smallest distance from the ray's line to a point whose projection lies strictly between 0
// and `limit` along the ray; NO_NEAR_COLLIDER when there is none.
float nearest_to_ray(glm::vec3 origin, glm::vec3 dir, float limit, std::span<const glm::vec3> points);

// a - b and a + b of 32-bit counts in 64 bits, clamped back to 32.
std::int32_t clamped_sum(std::int64_t a, std::int64_t b);

}  // namespace weapons
