// The projectiles' part of every match, with the pickups.
#include "combat/pickups.hpp"
#include "combat/projectiles.hpp"
#include "combat/weapons.hpp"
#include "match/frame_phases.hpp"
#include "shell/engine.hpp"
#include "shell/scene.hpp"

namespace projectiles {

void build_projectiles(ecs::World& world) {
    // Chained: a projectile moves in the frame it is spawned, and its explosion gets its sphere there;
    // the player's shots fly in the frame they are fired.
    scene::add_scene_systems(world, scene::Update,
                             phases::act(ecs::chain(ecs::sys<spawn_projectiles>, ecs::sys<projectile_impact>,
                                                           ecs::sys<animate_explosions>)
                                             .after(weapons::WeaponFire{})));
    pickups::add_pickup_systems(world);
}

}  // namespace projectiles
