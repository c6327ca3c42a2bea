#pragma once
// Projectiles: the message that launches one.
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <optional>
#include <string>
#include <variant>

namespace projectiles {

// A glowing sphere.
struct BallVisual {
    float radius = 0.0f;  // m
    glm::vec4 color{1.0f};  // sRGB, straight alpha
};

// The first scene of a glTF file.
struct ModelVisual {
    std::string path;  // asset path relative to the data directory
};

using ProjectileVisual = std::variant<BallVisual, ModelVisual>;

// A projectile to launch (a message).
struct SpawnProjectile {
    // Only for the player's rockets: the radius of the rocket's own blast on the player. Its presence also selects
    // the quadratic blast falloff for bots.
    std::optional<float> self_radius;
    ProjectileVisual visual;
    float push_radius = 0.0f;  // rocket-jump push reach; <= 0 is none
    float push_force = 0.0f;   // rocket-jump push strength; <= 0 is none
    glm::vec3 start{0.0f};     // world space
    glm::vec3 dir{0.0f};       // not normalised by the reader: velocity = dir * speed
    float speed = 0.0f;        // m/s
    float lifetime = 0.0f;     // s; bursts in flight at this age
    float damage = 0.0f;       // full damage of a direct hit
    float explosion_radius = 0.0f;  // > 0 explodes; otherwise direct hits only
    bool hostile = false;      // true: the enemies' projectile, it hurts the player
    bool gravity = false;      // falls under the map's gravity and faces its flight
};

// On an explosion effect; the camera shake reads new ones.
struct Explosion {
    float age = 0.0f;     // s
    float radius = 0.0f;  // m: the blast radius it shows
};

}  // namespace projectiles
