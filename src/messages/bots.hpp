#pragma once
// Bots: the damage messages between the weapons, the bots, the player and the props, and the
// markers on what the player's shots can damage.
#include <cstdint>

#include <glm/vec3.hpp>
#include <optional>

#include "engine/ecs/entity.hpp"
#include "shell/engine.hpp"

namespace bots {

// A slow-down to put on a zombie.
struct Slow {
    float speed_factor = 1.0f;
    float seconds = 0.0f;
};

// Damage to a bot or an explosive prop (a message). The reader that owns the target's kind applies it; readers
// ignore targets without their component.
struct BotDamage {
    ecs::Entity target;  // always the owning entity, never a collider
    std::optional<Slow> slow;   // only from player weapon fire of a slowing weapon
    float amount = 0.0f;        // final hit points: the writer has applied its multipliers
};

// The player was hit (a message); the writer has already lowered the health. Drives effects only.
struct PlayerHit {
    glm::vec3 from{0.0f};  // where the damage came from
};

// On every hit collider: the entity that takes its damage.
struct BotPart {
    ecs::Entity owner;
};

// On a hit collider that is a head.
struct BotHead {};

// On the root of every zombie and Team Fight bot.
struct BotMarker {};

// The Arena wave state (a scene resource, all zero at every map start; only Arena waves advance it).
struct Wave {
    std::uint32_t wave = 0;      // the current wave; 0 before the first
    std::uint32_t to_spawn = 0;  // zombies of the current wave not spawned yet
    float timer = 0.0f;          // s: countdown to the next wave while no wave runs
    std::uint32_t zombies = 0;   // living zombies plus to_spawn, refreshed every frame
    float elapsed = 0.0f;        // s since the current wave began
};

}  // namespace bots
