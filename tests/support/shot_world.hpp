#pragma once
// What fire_weapon reads beside the physics world, the loadout and the camera: the shot message
// queues, the input resources, the launch options (autofire as given) and a living player.
#include "combat/weapons_systems.hpp"
#include "combat/weapons_options.hpp"
#include "engine/app/app.hpp"

namespace support {

inline void add_shot_resources(quill::app::App& app, bool autofire) {
    app.add_message<feel::ShotKick>();
    app.add_message<feel::HitMark>();
    app.add_message<feel::ShotImpact>();
    app.add_message<particles::Burst>();
    app.add_message<beams::SpawnBeam>();
    app.add_message<projectiles::SpawnProjectile>();
    app.add_message<bots::BotDamage>();
    weapons::WeaponOptions options;
    options.autofire = autofire;
    auto& world = app.world();
    world.insert_resource(options);
    world.insert_resource(player::PlayerState{});
    world.insert_resource(quill::window::KeyboardInput{});
    world.insert_resource(quill::window::MouseButtonInput{});
    world.insert_resource(controls::Controls{});
}

}  // namespace support
