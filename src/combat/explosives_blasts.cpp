// Props exploding on damage: the bots' blast as a projectile, the player's share here.
#include <algorithm>

#include "combat/explosives.hpp"
#include "combat/projectiles.hpp"
#include "engine/core/glm_format.hpp"
#include "engine/core/log.hpp"
#include "engine/physics/physics.hpp"
#include "match/collision_layers.hpp"
#include "shell/engine.hpp"

namespace explosives {

// Turns damage on a prop into an explosion and later re-arms the prop. The prop's respawn timer
// links the two systems: the explosion sets it above zero, which blocks further hits, and the
// countdown brings the prop back once it runs out.
projectiles::SpawnProjectile prop_blast(const ExplosiveDef& def, glm::vec3 center) {
    // The radius is held to 1..10 and the damage has a floor: 100 percent gives 30, while anything
    // up to 30 percent gives 9. The player's share uses the raw values instead.
    return projectiles::SpawnProjectile{
        .self_radius = std::nullopt,
        .visual = projectiles::BallVisual{0.05f, glm::vec4(1.0f, 0.6f, 0.1f, 1.0f)},
        .push_radius = 0.0f,
        .push_force = 0.0f,
        .start = center,
        .dir = glm::vec3(0.0f, 1.0f, 0.0f),
        .speed = 0.01f,
        .lifetime = 0.0f,
        .damage = std::max(def.damage_percent, 30.0f) * 0.3f,
        .explosion_radius = std::clamp(def.radius, 1.0f, 10.0f),
        .hostile = false,
        .gravity = false,
    };
}

float player_falloff(const ExplosiveDef& def, float d) {
    const float inner = std::max(def.radius_max, 0.0f);
    // Keeps the divisor above zero even if radius is not larger than radius_max. With radius 6 and
    // radius_max 2, a distance of 4 gives 0.5.
    const float outer = std::max(def.radius, inner + 0.01f);
    return 1.0f - std::clamp((d - inner) / (outer - inner), 0.0f, 1.0f);
}

void explosion_damage(ecs::MessageReader<bots::BotDamage> damage, Props props, PlayerPlaces players,
                      ecs::ResMut<player::PlayerState> state, BlastMessages messages, ecs::Commands commands) {
    const auto player = players.single();
    if (!player) return;
    const glm::vec3 player_position(std::get<0>(*player).matrix[3]);
    for (const bots::BotDamage& hit : damage.read()) {
        // Damage whose target is not a prop is skipped here.
        auto prop = props.get(hit.target);
        if (!prop) continue;
        auto& [entity, explosive, place] = *prop;
        if (explosive.read().respawn_timer > 0.0f) continue;
        const ExplosiveDef& def = explosive.read().def;
        // Set before anything else happens, so a second hit in the same batch finds the prop
        // exploded. The default keeps the timer above zero.
        explosive->respawn_timer = def.respawn > 0.0f ? def.respawn : DEFAULT_RESPAWN;
        const glm::vec3 center = glm::vec3(place.matrix[3]) + BLAST_LIFT;
        quill::log::info("TNT exploded at {:.1f}", center);
        messages.projectiles.write(prop_blast(def, center));
        const float d = glm::length(center - player_position);
        const float falloff = player_falloff(def, d);
        // At 50 percent and falloff 0.5 the player is dealt a quarter of full health. Out of
        // reach, damage_player is not called.
        if (falloff > 0.0f && projectiles::damage_player(*state, player::FULL_HEALTH * def.damage_percent / 100.0f * falloff)) {
            quill::log::info("TNT hurt the player {:.1f} m away: {:.0f}% of max health", d, falloff * def.damage_percent);
            messages.hits.write(bots::PlayerHit{center});
        }
        messages.bursts.write(particles::Burst{entity});
        // The prop is hidden, not despawned, because its Explosive component still has to count
        // down.
        commands.insert(entity, ecs::Visibility::Hidden);
        commands.insert(explosive.read().collider, physics::CollisionLayers{collision::NONE, collision::NONE});
    }
}

void respawn_explosives(ecs::Res<app::GameTime> time, ecs::Query<ecs::Entity, Explosive&> props, ecs::Commands commands) {
    const auto dt = static_cast<float>(time->delta);
    for (auto [entity, explosive] : props) {
        if (explosive.read().respawn_timer <= 0.0f) continue;
        explosive->respawn_timer -= dt;
        if (explosive->respawn_timer > 0.0f) continue;
        commands.insert(entity, ecs::Visibility::Inherited);
        // These must match the layers explosive_colliders gives a new collider, or a returned prop
        // would be struck differently.
        commands.insert(explosive->collider, physics::CollisionLayers{collision::HIT_COLLIDER, collision::ALL});
    }
}

}  // namespace explosives
