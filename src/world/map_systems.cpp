// The map part of the game scene's build.
#include "engine/window/window.hpp"
#include "match/frame_phases.hpp"
#include "shell/engine.hpp"
#include "shell/scene_state.hpp"
#include "world/lighting.hpp"
#include "world/map.hpp"

namespace map {

void add_map_systems(ecs::World& world) {
    using ecs::chain;
    using ecs::group;
    using ecs::sys;
    world.insert_resource(window::ClearColor{0.45f, 0.65f, 0.9f});
    scene::reset_scene_resource<MapMarkers>(world);
    scene::reset_scene_resource<MapInfo>(world);
    // PreStartup, so that load_map_info runs before the two spawn systems in Startup.
    scene::add_scene_systems(world, scene::PreStartup, sys<load_map_info>);
    scene::add_scene_systems(world, scene::Startup, group(sys<spawn_map_scene>, sys<spawn_map_colliders>));
    scene::reset_scene_resource<CollisionReady>(world);
    // Only the collider build and the ready count are chained, so the count runs after the build
    // in the same frame. The other two systems state no order.
    scene::add_scene_systems(world, scene::Update,
                             phases::input(group(sys<set_new_mesh_visibility>, sys<remove_campaign_teleporter>,
                                                 chain(sys<build_mesh_colliders>, sys<count_collision_ready>))));
    scene::add_scene_systems(world, scene::PreStartup, sys<load_navmesh>);
    // After the lighting's input systems, which ask for the lightmaps and the sky.
    scene::add_scene_systems(world, scene::Update, phases::present(sys<report_map_complete>));
    // Added after report_map_complete, so the order between the two comes from their phases and
    // not from the order of these calls.
    lighting::add_lighting_systems(world);
}

}  // namespace map
