// The projectile rules: flight steps, blast shares, the rocket jump and the explosion's look.
#include <algorithm>
#include <cmath>

#include "combat/projectiles.hpp"
#include "engine/assets/primitives.hpp"
#include "shell/engine.hpp"

namespace projectiles {

namespace {

bool finite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

// Returns false and leaves health alone while protection lasts or once health is at or below 0.
// Health is not clamped: 10 less 25 leaves -15 and returns true.
bool damage_player(player::PlayerState& state, float amount) {
    if (state.protection > 0.0f || state.health <= 0.0f) return false;
    state.health -= amount;
    return true;
}

glm::quat facing(glm::vec3 dir) {
    const float length = glm::length(dir);
    // The negated test also catches NaN; a direction without a usable length gives the identity
    // rotation.
    if (!(length > 0.0f) || !std::isfinite(length)) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    const glm::vec3 forward = dir / length;
    const glm::vec3 up_hint{0.0f, 1.0f, 0.0f};
    // Straight up or down, the usual up hint is parallel to forward and their cross product
    // vanishes, so quatLookAt needs another hint.
    const bool vertical = glm::length(glm::cross(forward, up_hint)) < 1e-6f;
    return glm::quatLookAt(forward, vertical ? glm::vec3(0.0f, 0.0f, 1.0f) : up_hint);
}

// Gravity changes the velocity before the step is taken, so this frame's fall already counts. The
// lifetime is tested only when there is no step to cast.
Step advance(Projectile& projectile, glm::vec3 position, float dt, float gravity) {
    projectile.age += dt;
    if (projectile.spec.gravity) projectile.velocity.y -= gravity * dt;
    if (!finite(position)) return {StepKind::Remove};
    const glm::vec3 step = projectile.velocity * dt;
    const float length = glm::length(step);
    if (length > 0.0f && std::isfinite(length)) return {StepKind::Cast, step};
    // Without a usable step the lifetime still runs out, or the projectile would stay for good.
    return {projectile.age >= projectile.spec.lifetime ? StepKind::Expire : StepKind::Wait};
}

// Falls linearly from 1 at the centre to HOSTILE_EDGE_SHARE at the radius, edge included; beyond
// it, or with a NaN distance, the share is 0.
float hostile_falloff(float d, float radius) {
    if (!(d <= radius) || !(radius > 0.0f)) return 0.0f;
    return 1.0f - (1.0f - HOSTILE_EDGE_SHARE) * d / radius;
}

// Rockets fall off with the square of the distance: half the radius still gives 0.75, and the edge
// gives 0.
float bot_falloff(float d, float radius, bool rocket) {
    if (!rocket) return hostile_falloff(d, radius);
    if (!(d < radius)) return 0.0f;
    return 1.0f - d * d / (radius * radius);
}

float bot_distance(glm::vec3 bot, glm::vec3 blast) {
    return std::fmin(glm::length(bot - blast), glm::length(bot + glm::vec3(0.0f, 1.0f, 0.0f) - blast));
}

// Halfway out k is 0.5, which adds 0.35 of push_force to the earlier push; the cap applies to the
// sum. The absolute y makes a blast above the chest lift too.
std::optional<glm::vec3> rocket_push(glm::vec3 push, glm::vec3 chest, glm::vec3 blast, float push_radius, float push_force) {
    const glm::vec3 away = chest - blast;
    const float d = glm::length(away);
    if (!(push_radius > 0.0f) || !(push_force > 0.0f) || !(d < push_radius)) return std::nullopt;
    const glm::vec3 n = d > 0.0f && std::isfinite(d) ? away / d : glm::vec3(0.0f, 1.0f, 0.0f);
    const float k = std::max(1.0f - d / push_radius, 0.0f);
    glm::vec3 pushed = push + 0.7f * push_force * k * glm::vec3(n.x, std::abs(n.y), n.z);
    const float length = glm::length(pushed);
    if (length > MAX_PUSH) pushed *= MAX_PUSH / length;
    return pushed;
}

float self_damage_factor(float d, float self_radius) {
    if (!(self_radius > 0.0f) || !(d < self_radius)) return 0.0f;
    return (1.0f - d * d / (self_radius * self_radius)) * 0.7f;
}

ExplosionLook explosion_look(float age, float radius) {
    const float t = std::min(age / EXPLOSION_LIFE, 1.0f);
    return {(0.3f + 0.7f * t) * radius, (1.0f - t) * 0.9f};
}

// Keyed by the exact float, so equal radii share one mesh.
assets::Handle<assets::Mesh> sphere_mesh(SphereMeshes& spheres, assets::Assets<assets::Mesh>& meshes, float radius) {
    if (const auto found = spheres.by_radius.find(radius); found != spheres.by_radius.end()) return found->second;
    return spheres.by_radius.emplace(radius, meshes.add(assets::icosphere(radius, SPHERE_SUBDIVISIONS))).first->second;
}

}  // namespace projectiles
