/*
 * Turns a weapon's record and slot state into the numbers of one shot: its kind, how many pellets
 * leave, where each goes and what it does on a hit. The functions keep no state: bloom, time and
 * the barrel flag come in as arguments and results go back to the caller. Spread and damage
 * variation are computed from time and pellet index, not drawn from a random generator, so equal
 * input gives equal shots.
 */
#include "combat/weapons_shots.hpp"

#include <algorithm>
#include <cmath>

namespace weapons {
namespace {

constexpr float BASE_BLOOM_CAP = 4.0f;  // degrees; a weapon's own spread counts against it
constexpr float PELLET_SPREAD = 4.0f;   // degrees added for several pellets

// Truncation keeps the sign, so fract(-2.25) is -0.25 and noise can fall on either side of zero.
float fract(float x) { return x - std::trunc(x); }

float noise(float a, float b, float i, float t) { return fract(std::sin(a * i + b * t) * 43758.547f); }

}  // namespace

std::int32_t pellet_count(const WeaponDef& def) {
    return def.isShotGun && def.countShots >= 2 ? std::min(def.countShots, MAX_PELLETS) : 1;
}

float shot_range(const WeaponDef& def) {
    if (!def.isMelee) return HITSCAN_RANGE;
    return def.isRoundMelee ? std::max(def.radiusRoundMelee, MELEE_REACH) : MELEE_REACH;
}

float base_damage(const WeaponDef& def) { return def.damageByTier.empty() ? 1.0f : def.damageByTier.front(); }

float shot_spread(const WeaponDef& def, float bloom, std::int32_t pellets) {
    return (pellets >= 2 ? PELLET_SPREAD : 0.0f) + def.tekKoof + bloom;
}

// The cap covers own spread plus bloom: a weapon with tekKoof 1.5 can bloom to 2.5, and one at 4
// or more not at all.
float bloom_after_shot(const WeaponDef& def, float bloom) {
    return std::min(bloom + def.upKoofFire, std::max(BASE_BLOOM_CAP - def.tekKoof, 0.0f));
}

// The order decides: a found rocket beats the railgun and freezer flags, and a bazooka without one
// ends up as another kind.
ShotKind shot_kind(const WeaponDef& def, bool rocket_found) {
    if (rocket_found) return ShotKind::Rocket;
    if (def.railgun) return ShotKind::Rail;
    if (def.freezer) return ShotKind::FreezeBeam;
    return ShotKind::Pellets;
}

// An interval of 0.3 s gives 0.93 degrees. The 2.5 cap holds for the interval part only; a rocket
// then lifts the result to at least 2.8.
float kick_degrees(float fire_interval, std::int32_t pellets, bool rocket) {
    float degrees = std::min(std::max(0.45f, 0.45f + 1.6f * fire_interval), 2.5f);
    if (pellets >= 2) degrees = std::max(degrees, 2.2f);
    if (rocket) degrees = std::max(degrees, 2.8f);
    return degrees;
}

glm::vec3 spread_sample(glm::quat rotation, float spread_degrees, float time, std::uint32_t index) {
    const auto i = static_cast<float>(index);
    const float u = noise(78.233f, 12.9898f, i, time);
    const float v = noise(12.345f, 4.1414f, i, time);
    const float phi = 6.2831855f * u;
    // The square root spreads pellets evenly over the cone instead of crowding its middle; abs is
    // needed because noise can be negative.
    const float theta = spread_degrees * 0.017453292f * std::sqrt(std::abs(v));
    const glm::vec3 local(std::cos(phi) * std::sin(theta), std::sin(phi) * std::sin(theta), -std::cos(theta));
    const glm::vec3 world = rotation * local;
    const float length = glm::length(world);
    // A result without a usable length, as from a NaN rotation, cannot be normalised, so a fixed
    // -Z direction is returned.
    if (!(length > 0.0f) || !std::isfinite(length)) return {0.0f, 0.0f, -1.0f};
    return world / length;
}

glm::vec3 spread_direction(glm::quat rotation, float spread_degrees, float time) {
    return spread_sample(rotation, spread_degrees, time, 0);
}

float pellet_damage(const WeaponDef& def, std::uint32_t index, float time) {
    // s runs from 0 to 1 across the damage range. With base damage 50, a range of -10 to 10 and s
    // at 0.75, the change is +5 percent, giving 52.5.
    const float s = 0.5f + 0.5f * std::sin(3.3f * static_cast<float>(index) + 91.7f * time);
    const auto [low, high] = def.damageRange;
    return base_damage(def) * (1.0f + (low + s * (high - low)) / 100.0f);
}

std::optional<bots::Slow> slow_payload(const WeaponDef& def) {
    if (!def.isSlowdown) return std::nullopt;
    return bots::Slow{std::min(std::max(def.slowdownCoeff, 0.05f), 1.0f), std::max(def.slowdownTime, 0.1f)};
}

TriggerOutcome pull_trigger(const WeaponSlot& slot) {
    if (slot.def.isMelee || slot.clip > 0) return TriggerOutcome::Shoot;
    return slot.reserve > 0 ? TriggerOutcome::AutoReload : TriggerOutcome::Empty;
}

bool fires_two_barrels(const WeaponSlot& slot) {
    const auto has = [&](std::string_view name) { return std::find(slot.clips.begin(), slot.clips.end(), name) != slot.clips.end(); };
    return slot.def.isDoubleShot || (has("Shoot1") && !has("Shoot"));
}

// old_alt_barrel is the flag before this shot flips it: true stands for Shoot1, false for Shoot2.
// The plain 0 or 1 is returned when the sides are unknown or equal or no flash was found, so it
// need not be a valid index into flash_xs.
std::uint64_t barrel_index(const WeaponSlot& slot, bool old_alt_barrel, std::span<const float> flash_xs) {
    const std::uint64_t by_flag = old_alt_barrel ? 0 : 1;  // the flipped flag
    const auto first = slot.shot_sides.find("Shoot1");
    const auto second = slot.shot_sides.find("Shoot2");
    if (first == slot.shot_sides.end() || second == slot.shot_sides.end() || first->second == second->second) return by_flag;
    const std::string& side = (old_alt_barrel ? first : second)->second;
    if ((side != "left" && side != "right") || flash_xs.empty()) return by_flag;
    // Left is the smallest x: with flash_xs of 0.2 and -0.1, left gives index 1 and right gives
    // index 0.
    const auto chosen = side == "left" ? std::min_element(flash_xs.begin(), flash_xs.end())
                                       : std::max_element(flash_xs.begin(), flash_xs.end());
    return static_cast<std::uint64_t>(chosen - flash_xs.begin());
}

// A startForce of 200 becomes speed 20, and low values are raised to 5. A lifetime of zero or less
// becomes 5 instead.
projectiles::SpawnProjectile rocket_request(const WeaponSlot& slot, const RocketDef& rocket, glm::vec3 start, glm::vec3 dir) {
    const WeaponDef& def = slot.def;
    return projectiles::SpawnProjectile{
        .self_radius = rocket.dontDoSelfDamage ? 0.0f : def.bazookaExplosionRadiusSelf,
        .visual = projectiles::ModelVisual{rocket.model},
        .push_radius = def.bazookaImpulseRadius,
        .push_force = def.impulseForceSelf,
        .start = start,
        .dir = dir,
        .speed = std::max(rocket.startForce * 0.02f / 0.2f, 5.0f),
        .lifetime = rocket.lifeTime > 0.0f ? rocket.lifeTime : 5.0f,
        .damage = base_damage(def),
        .explosion_radius = std::max(def.bazookaExplosionRadius, 1.0f),
        .hostile = false,
        .gravity = rocket.useGravity,
    };
}

glm::quat camera_rotation(const glm::mat4& matrix) {
    glm::mat3 basis(matrix);
    // Scale has to come out of the axes first, since quat_cast expects a pure rotation; a
    // zero-length axis is skipped to avoid dividing by zero.
    for (int column = 0; column < 3; ++column) {
        const float length = glm::length(basis[column]);
        if (length > 0.0f) basis[column] /= length;
    }
    return glm::normalize(glm::quat_cast(basis));
}

// dir must have length 1, or the part along the ray comes out wrong. Points behind the origin or
// at the limit and beyond are skipped, and NO_NEAR_COLLIDER comes back when none is left.
float nearest_to_ray(glm::vec3 origin, glm::vec3 dir, float limit, std::span<const glm::vec3> points) {
    float nearest = NO_NEAR_COLLIDER;
    for (const glm::vec3 point : points) {
        const glm::vec3 offset = point - origin;
        const float along = glm::dot(offset, dir);
        if (!(along > 0.0f && along < limit)) continue;
        nearest = std::min(nearest, glm::length(offset - dir * along));
    }
    return nearest;
}

// Adding in 64 bits before clamping means two 32-bit amounts stop at the 32-bit limits instead of
// wrapping.
std::int32_t clamped_sum(std::int64_t a, std::int64_t b) {
    constexpr std::int64_t low = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t high = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(std::clamp(a + b, low, high));
}

}  // namespace weapons
