// Pickups turning in place, taken by a living player within reach, and coming back.
#include <cmath>

#include "combat/pickups.hpp"
#include "combat/projectiles_options.hpp"
#include "engine/core/log.hpp"
#include "engine/core/shown.hpp"
#include "match/frame_phases.hpp"
#include "shell/engine.hpp"
#include "shell/scene.hpp"

namespace pickups {

// Runs a pickup's life once it is spawned: the turning and bobbing, the taking by a living player,
// and the return. The timer links the last two: collect_pickups sets it and hides the entity,
// respawn_pickups counts it down and shows the entity again. Rotation and height come straight
// from the elapsed time and home, so no drift builds up and the pickups move in step.
void spin_pickups(ecs::Res<app::GameTime> time, ecs::Query<const Pickup&, ecs::Transform&> pickups) {
    const auto t = static_cast<float>(time->elapsed);
    const glm::quat turn = glm::angleAxis(1.5f * t, glm::vec3(0.0f, 1.0f, 0.0f));
    for (auto [pickup, transform] : pickups) {
        transform->rotation = turn;
        transform->translation = pickup.home + glm::vec3(0.0f, 0.15f * std::sin(2.0f * t), 0.0f);
    }
}

void collect_pickups(PlayerPlaces players, PickupPlaces pickups, ecs::Option<ecs::Res<PickupSounds>> sounds,
                     ecs::ResMut<player::PlayerState> state, ecs::Option<ecs::ResMut<weapons::ActiveLoadout>> loadout,
                     ecs::ResMut<wallet::Wallet> wallet, ecs::Commands commands) {
    const auto player = players.single();
    if (!player || state.read().health <= 0.0f) return;
    const glm::vec3 at = std::get<0>(*player).translation;
    for (auto [entity, pickup, transform] : pickups) {
        // Written as a negated <= so that a distance that is not a number is skipped too. The
        // distance runs to the bobbing position, so the height at that moment counts.
        if (pickup.read().timer > 0.0f || !(glm::length(transform.translation - at) <= PICKUP_REACH)) continue;
        const PickupKind kind = pickup.read().kind;
        // A false from take_health, or from take_ammo below, means nothing was gained: the pickup
        // stays visible and available.
        if (kind == PickupKind::Health && !take_health(*state)) continue;
        if (kind == PickupKind::Ammo && !(loadout && take_ammo(*loadout))) continue;
        pickup->timer = PICKUP_RESPAWN;
        commands.insert(entity, ecs::Visibility::Hidden);
        if (kind == PickupKind::Coin) {
            add_coin(*wallet);
            wallet::save_wallet(*wallet);
            // A coin has no way back: it is removed, while health and ammunition stay hidden until
            // their timer ends.
            commands.despawn_recursive(entity);
        }
        const KindInfo info = kind_info(kind);
        if (sounds) sound::play_sound(commands, sounds->clips[info.sound], {}, PICKUP_VOLUME, sound::SPATIAL_SCALE);
        quill::log::info("picked up {}", quill::log::shown(info.name));
    }
}

void respawn_pickups(ecs::Res<app::GameTime> time, ecs::Query<ecs::Entity, Pickup&> pickups, ecs::Commands commands) {
    const auto dt = static_cast<float>(time->delta);
    for (auto [entity, pickup] : pickups) {
        if (pickup.read().timer <= 0.0f) continue;
        pickup->timer -= dt;
        if (pickup->timer > 0.0f) continue;
        // The last step can overshoot, as in 0.010 - 0.016 = -0.006, so the timer is put back to
        // exactly 0, the value for available.
        pickup->timer = 0.0f;
        commands.insert(entity, ecs::Visibility::Inherited);
    }
}

void add_pickup_systems(ecs::World& world) {
    scene::add_scene_systems(world, scene::Startup, ecs::sys<spawn_pickups>);
    // The prize follows the wave the frame cleared.
    scene::add_scene_systems(world, scene::Update,
                             ecs::group(phases::act(ecs::group(ecs::sys<collect_pickups>, ecs::sys<respawn_pickups>)),
                                        phases::present(ecs::group(ecs::sys<spin_pickups>, ecs::sys<wave_prize>))));
}

}  // namespace pickups
