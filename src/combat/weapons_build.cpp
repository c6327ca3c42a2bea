// The weapons' part of a match.
#include "combat/crosshair.hpp"
#include "combat/particles_options.hpp"
#include "combat/weapons_systems.hpp"
#include "combat/weapons_options.hpp"
#include "match/frame_phases.hpp"
#include "shell/engine.hpp"
#include "shell/scene.hpp"

namespace weapons {

void add_weapon_systems(ecs::World& world) {
    scene::add_scene_systems(world, scene::Startup, ecs::group(ecs::sys<load_weapons>, ecs::sys<spawn_crosshair_root>));
    // The player view waits for the stage after Startup, so load_weapons has had its turn.
    scene::add_scene_systems(world, scene::PostStartup, ecs::sys<spawn_player_view>);
    // Switching comes before WeaponFire, so a shot uses the slot picked in the same frame. The
    // muzzle flash runs between the two, and the loadout's sounds are published after firing. The
    // systems listed without before or after get no order from this list, so none of them should
    // count on another having run.
    scene::add_scene_systems(world, scene::Update,
                             phases::act(ecs::group(ecs::configure(ecs::sys<switch_weapon>).before(WeaponFire{}),
                                                    ecs::group(ecs::sys<fire_weapon>, ecs::sys<reload_weapon>).in_set(WeaponFire{}),
                                                    ecs::sys<gun_glow>, ecs::sys<drive_view_model_clips>, ecs::sys<despawn_impacts>,
                                                    ecs::sys<zoom_weapon>,
                                                    ecs::configure(ecs::sys<muzzle_flash>).after(ecs::sys<switch_weapon>).before(WeaponFire{}),
                                                    ecs::sys<refill_weapons>, ecs::sys<update_crosshair>,
                                                    ecs::configure(ecs::sys<publish_loadout_sounds>).after(WeaponFire{}))));
}

}  // namespace weapons
