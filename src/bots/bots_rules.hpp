#pragma once
// The zombies' small rules as plain functions: the sine hashes that stand in for random numbers,
// the spawn and type picks, attack ranges and the floating bob.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include <glm/glm.hpp>

#include "bots/bots.hpp"
#include "world/map.hpp"

namespace bots {

// v minus v truncated toward zero: keeps the sign.
float fract(float v);
// |fract(sin(x) * 43758.547)|, in [0, 1).
float sine_hash(float x);
// floor(n * h) mod n, the product saturated into 64 bits; 0 when n is 0.
std::size_t pick_index(std::size_t n, float h);

// The markers named "EnemyCreationZone..." (else those containing "CreateZone"), keeping those
// farther than 8 m from the player when any is.
std::vector<glm::vec3> spawn_candidates(std::span<const map::Marker> markers, std::optional<glm::vec3> player);
// The type of the next zombie: among the 2 * wave + 2 weakest (stable by health), by sine_hash(3.1 t).
std::size_t pick_type(std::span<const BotType> types, std::uint32_t wave, float t);

// A class containing "Shooting" with a positive shot speed.
bool shoots(const BotDef& def);
// Horizontal reach of an attack: max(range, 3) for a shooter, else max(reach, 1) * 0.8.
float attack_range(const BotDef& def);
// The new wander target around z at time t.
glm::vec3 next_wander_target(glm::vec3 z, float t);
// A floating zombie's height over its base offset: 0.15 sin(index + 2 t), 0 for walkers and corpses.
float bob_height(float base_offset, bool dead, std::uint32_t index, float t);
// The ball radius of a zombie's shot.
float shot_radius(float bullet_size);

// Horizontal (x, z) distance.
float horizontal_distance(glm::vec3 a, glm::vec3 b);

}  // namespace bots
