#pragma once
// Projectiles: the message that launches one.

namespace projectiles {

// A projectile to launch (a message); its contents arrive with the weapons.
struct SpawnProjectile {};

}  // namespace projectiles
