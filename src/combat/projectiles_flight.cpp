// Flight, direct hits and blasts: one ray per projectile and frame, exactly as long as its step.
#include <glm/gtx/norm.hpp>

#include "combat/projectiles.hpp"
#include "engine/core/log.hpp"
#include "match/collision_layers.hpp"
#include "shell/engine.hpp"
#include "world/map_gravity.hpp"

namespace projectiles {

namespace {

// Moves each projectile by one frame and settles what it meets. projectile_impact asks advance for
// the step, casts a ray along it and passes the outcome to Flight, which bundles the player, the
// bots and the message writers. A spec with a blast radius ends in burst, one without in
// direct_hit. Damage to bots leaves as messages, while the player's health is lowered at once.
constexpr glm::vec3 CHEST{0.0f, 1.0f, 0.0f};  // where a blast pushes and hurts the player from

// What one frame's projectiles may touch.
struct Flight {
    glm::vec3 player_position;
    ecs::Mut<player::Player>& player;  // marked changed only by a push
    ecs::ResMut<player::PlayerState>& state;  // likewise, only by damage
    const Bots& bots;
    ecs::MessageWriter<bots::BotDamage>& damage;
    ecs::MessageWriter<bots::PlayerHit>& hits;
    ecs::Commands& commands;

    void hurt_player(float amount, glm::vec3 from) {
        if (damage_player(*state, amount)) hits.write(bots::PlayerHit{from});
    }

    void hostile_blast(const SpawnProjectile& spec, glm::vec3 p) {
        // With a radius of 8 m and the player 4 m away the share is 1 - 0.7 * 0.5 = 0.65, so a
        // damage of 10 costs 6.5.
        const float falloff = hostile_falloff(glm::length(player_position - p), spec.explosion_radius);
        if (falloff > 0.0f) hurt_player(spec.damage * falloff, p);
    }

    void player_blast(const SpawnProjectile& spec, glm::vec3 p) {
        const glm::vec3 chest = player_position + CHEST;
        const float d = glm::length(chest - p);
        // Starts from the current push, so a second blast in the same frame builds on the result
        // of the first.
        if (const auto pushed = rocket_push(player.read().push, chest, p, spec.push_radius, spec.push_force)) {
            player->push = *pushed;
            quill::log::info("rocket jump: {:.1f} m from the blast, push {:.1f}", d, glm::length(*pushed));
        }
        // Only a rocket carries a self radius. Without one the blast spares the player's health,
        // and the bots below get the hostile falloff instead of the quadratic one.
        if (spec.self_radius) {
            const float factor = self_damage_factor(d, *spec.self_radius);
            if (factor > 0.0f) {
                hurt_player(spec.damage * factor, p);
                quill::log::info("rocket self damage: {:.1f} m, {:.2f} (health {:.2f})", d, spec.damage * factor, state.read().health);
            }
        }
        for (auto [bot, place] : bots) {
            const float falloff = bot_falloff(bot_distance(glm::vec3(place.matrix[3]), p), spec.explosion_radius, spec.self_radius.has_value());
            if (falloff > 0.0f) damage.write(bots::BotDamage{bot, std::nullopt, spec.damage * falloff});
        }
    }

    void burst(const SpawnProjectile& spec, glm::vec3 p) {
        // A projectile without a blast radius that runs out of lifetime ends here, with no damage
        // and no sphere.
        if (!(spec.explosion_radius > 0.0f)) return;
        spec.hostile ? hostile_blast(spec, p) : player_blast(spec, p);
        commands.spawn(ecs::Name{"explosion"}, Explosion{0.0f, spec.explosion_radius}, ecs::Transform{p}, ecs::Visibility::Inherited);
    }

    void direct_hit(const SpawnProjectile& spec, glm::vec3 p, glm::vec3 direction, std::optional<ecs::Entity> owner) {
        if (spec.hostile) {
            // The ray may have stopped on something other than the player, so the distance to the
            // player decides. The reported origin lies 10 m back along the flight, which makes the
            // hit point toward where the shot came from: flying along -Z into (0, 1, 0) gives (0,
            // 1, 10).
            if (glm::length(p - player_position) < HOSTILE_HIT_REACH) hurt_player(spec.damage, p - 10.0f * direction);
            return;
        }
        // No owner means the collider is not part of a bot, and the shot ends without effect.
        if (owner) damage.write(bots::BotDamage{*owner, std::nullopt, spec.damage});
    }
};

std::optional<ecs::Entity> owner_of(const ecs::Query<const bots::BotPart&>& parts, ecs::Entity collider) {
    const auto part = parts.get(collider);
    if (!part) return std::nullopt;
    return std::get<0>(*part).owner;
}

}  // namespace

void projectile_impact(ecs::Res<app::GameTime> time, ecs::Res<physics::PhysicsWorld> physics,
                       ecs::Query<ecs::Entity, Projectile&, ecs::Transform&> flying, ecs::Query<const bots::BotPart&> parts,
                       Bots bots, Players players, ecs::ResMut<player::PlayerState> state,
                       ecs::MessageWriter<bots::BotDamage> damage, ecs::MessageWriter<bots::PlayerHit> hits, ecs::Commands commands) {
    auto player = players.single();
    if (!player) return;
    auto& [player_place, player_entity] = *player;
    Flight flight{player_place.translation, player_entity, state, bots, damage, hits, commands};
    const auto dt = static_cast<float>(time->delta);
    const float gravity = map::MAP_GRAVITY.load();
    for (auto [entity, projectile, transform] : flying) {
        const SpawnProjectile& spec = projectile->spec;
        const glm::vec3 position = transform.read().translation;
        const Step step = advance(*projectile, position, dt, gravity);
        if (step.kind == StepKind::Wait) continue;
        if (step.kind == StepKind::Cast) {
            const float length = glm::length(step.step);
            // The division relies on advance returning Cast only for a usable step, one with a
            // length above zero.
            const glm::vec3 direction = step.step / length;
            const std::uint32_t mask = spec.hostile ? collision::HOSTILE_PROJECTILE_MASK : collision::PLAYER_PROJECTILE_MASK;
            const auto hit = physics::cast_ray(*physics, position, direction, length, physics::RayKind::Solid, {.mask = mask});
            if (hit) {
                const glm::vec3 p = position + direction * hit->distance;
                // Blast and direct hit exclude each other: a rocket that strikes a bot hurts it
                // through the falloff alone.
                if (spec.explosion_radius > 0.0f) flight.burst(spec, p);
                else flight.direct_hit(spec, p, direction, owner_of(parts, hit->entity));
                commands.despawn_recursive(entity);
                continue;
            }
            // Tested after the ray, so a projectile can still hit during its last frame. Once its
            // lifetime is over it does not take the step and bursts where the frame began.
            if (projectile->age < spec.lifetime) {
                transform->translation += step.step;
                // Without gravity the velocity keeps its direction, so the rotation needs no
                // update.
                if (spec.gravity) transform->rotation = facing(step.step);
                continue;
            }
        }
        if (step.kind != StepKind::Remove) flight.burst(spec, position);
        commands.despawn_recursive(entity);
    }
}

}  // namespace projectiles
