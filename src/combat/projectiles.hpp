#pragma once
// Projectiles: the message that launches one.
#include "shell/module.hpp"
#include "shell/scene_state.hpp"

namespace projectiles {

// A projectile to launch (a message); its contents arrive with the weapons.
struct SpawnProjectile {};

inline constexpr modules::Module module{.name = "projectiles", .add_messages = scene::add_scene_messages<SpawnProjectile>};

}  // namespace projectiles
