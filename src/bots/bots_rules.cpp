/*
 * Works out the zombies' spawn points, type picks, ranges and small motions from its arguments
 * alone, with no stored state. Variation comes from sine_hash over time, position or index, so the
 * same input gives the same answer. The picks feed a hash into pick_index, which turns it into a
 * place in a list.
 */
#include "bots/bots_rules.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numeric>

#include "engine/core/numbers.hpp"
#include "shell/engine.hpp"

namespace bots {

namespace {

constexpr float CLEAR_OF_PLAYER = 8.0f;

// The total order of floats as an integer key (negative NaN first, positive NaN last).
std::int32_t total_order_key(float value) {
    // Flipping the lower 31 bits of a negative value reverses its order, because a larger
    // magnitude must sort lower: -2 then comes before -1, as integers too.
    const auto bits = std::bit_cast<std::int32_t>(value);
    return bits < 0 ? static_cast<std::int32_t>(bits ^ 0x7FFFFFFF) : bits;
}

}  // namespace

float fract(float v) { return v - std::trunc(v); }

float sine_hash(float x) { return std::fabs(fract(std::sin(x) * 43758.547f)); }

std::size_t pick_index(std::size_t n, float h) {
    if (n == 0) return 0;
    // For n = 4 and h = 0.6 the product 2.4 gives index 2. The modulo keeps the index inside the
    // list even if h reaches 1 or more.
    return static_cast<std::size_t>(core::saturating_cast<std::uint64_t>(static_cast<float>(n) * h) % n);
}

std::vector<glm::vec3> spawn_candidates(std::span<const map::Marker> markers, std::optional<glm::vec3> player) {
    std::vector<glm::vec3> named;
    for (const map::Marker& marker : markers)
        if (marker.name.starts_with("EnemyCreationZone")) named.push_back(marker.position);
    if (named.empty())
        for (const map::Marker& marker : markers)
            if (marker.name.find("CreateZone") != std::string::npos) named.push_back(marker.position);
    if (!player) return named;
    std::vector<glm::vec3> clear;
    for (const glm::vec3& point : named)
        if (glm::distance(point, *player) > CLEAR_OF_PLAYER) clear.push_back(point);
    // When every point is too close, a near one is better than none, so the full list is returned.
    return clear.empty() ? named : clear;
}

std::size_t pick_type(std::span<const BotType> types, std::uint32_t wave, float t) {
    std::vector<std::size_t> order(types.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Sorts indices, not types, so the result still fits the caller's list. The integer key gives
    // even NaN healths a proper order, which a plain "<" would not, and std::stable_sort requires
    // one.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return total_order_key(types[a].def.health) < total_order_key(types[b].def.health);
    });
    const std::uint64_t pool = core::saturating_add<std::uint64_t>(core::saturating_mul<std::uint64_t>(wave, 2), 2);
    // Wave 1 draws from the 4 weakest types and wave 2 from the 6 weakest, up to the whole list.
    // An empty list returns 0, which is not a valid index; spawn_waves leaves before that can
    // happen.
    const std::size_t k = std::max<std::size_t>(1, static_cast<std::size_t>(std::min<std::uint64_t>(types.size(), pool)));
    if (order.empty()) return 0;
    return order[pick_index(k, sine_hash(3.1f * t))];
}

bool shoots(const BotDef& def) { return def.class_name.find("Shooting") != std::string::npos && def.speedBullet > 0.0f; }

float attack_range(const BotDef& def) {
    // The lower bounds keep a tiny or zero record value usable: a melee reach of 0.5 counts as 1
    // and gives 0.8.
    return shoots(def) ? std::max(def.rangeShootingDistance, 3.0f) : std::max(def.attackDistance, 1.0f) * 0.8f;
}

glm::vec3 next_wander_target(glm::vec3 z, float t) {
    // Each axis moves by -5 to just under +5 m, and a hash of 0.5 leaves it in place. The height
    // is unchanged.
    return {z.x + (sine_hash(t + z.x) * 10.0f - 5.0f), z.y, z.z + (sine_hash((t + z.x) * 1.3f) * 10.0f - 5.0f)};
}

float bob_height(float base_offset, bool dead, std::uint32_t index, float t) {
    if (!(base_offset > 0.0f) || dead) return 0.0f;
    return 0.15f * std::sin(static_cast<float>(index) + 2.0f * t);
}

// A size of 1 gives 0.18, while 2 would give 0.36 and is held at 0.3.
float shot_radius(float bullet_size) { return std::clamp(std::max(bullet_size, 0.3f) * 0.18f, 0.08f, 0.3f); }

float horizontal_distance(glm::vec3 a, glm::vec3 b) { return glm::length(glm::vec2(a.x - b.x, a.z - b.z)); }

}  // namespace bots
