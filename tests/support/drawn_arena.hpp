#pragma once
// The demo arena drawn in a window as a match draws it, from a fixed camera, with its sky,
// lightmaps, material fixes, lights and fog. Shared by the golden-frame tests and the frame benches.
#include <filesystem>

#include "engine/app/app.hpp"
#include "engine/assets/assets.hpp"
#include "engine/gltf/gltf.hpp"
#include "engine/render/render.hpp"
#include "player/camera.hpp"
#include "player/camera_entities.hpp"
#include "shell/scene.hpp"
#include "world/graphics.hpp"
#include "world/lighting.hpp"
#include "world/map.hpp"
#include "world/map_options.hpp"

namespace drawn {

inline std::filesystem::path demo_export() { return std::filesystem::path(QUILL_BINARY_DIR) / "demo-export"; }

// The camera the arena is seen from.
inline const glm::vec3 ARENA_EYE{0.0f, 6.0f, 14.0f}, ARENA_TARGET{0.0f, 1.0f, 0.0f};

// The profile's effects on every world camera, applied as the game applies them (no frame cap).
inline void add_graphics_profile(quill::app::App& app) {
    namespace ecs = quill::ecs;
    app.add_systems(quill::app::Update, ecs::configure(ecs::sys<graphics::apply_graphics_profile>).after(ecs::sys<scene::run_scene_update>));
}

struct Arena {
    quill::ecs::Entity map_root, camera;
};

// The arena in an app that has its window, assets, glTF and render plugins: the map, the camera
// and the map's sky, lightmaps, material fixes, lights and fog, as a match scene has them.
inline Arena add_arena(quill::app::App& app, const std::filesystem::path& data_dir) {
    namespace ecs = quill::ecs;
    ecs::World& world = app.world();
    world.insert_resource(launch::LaunchOptions{});
    world.insert_resource(map::MapOptions{});
    world.insert_resource(paths::DataDir{data_dir});
    world.insert_resource(scene::CurrentMap{"arena"});
    world.insert_resource(map::read_map_info(data_dir, "arena").value_or(map::MapInfo{}));
    const auto map_file = world.resource<quill::assets::AssetServer>().load<quill::gltf::Gltf>("maps/arena/map.gltf");
    Arena arena;
    arena.map_root = world.spawn(quill::gltf::SceneRoot{map_file, 0}, ecs::Transform{}, ecs::Visibility::Inherited);
    arena.camera = world.spawn(quill::render::Camera{}, camera::world_projection(80.0f), camera::look_from(ARENA_EYE, ARENA_TARGET),
                               ecs::Visibility::Inherited, camera::PlayerCamera{});
    app.add_systems(quill::app::Update, ecs::group(ecs::sys<lighting::setup_skybox>, ecs::sys<lighting::hide_skybox_meshes>));
    app.add_systems(quill::app::Update, ecs::chain(ecs::sys<lighting::apply_lightmaps>, ecs::sys<lighting::lighting_asset_events>,
                                                   ecs::sys<lighting::apply_blend_extras>, ecs::sys<lighting::setup_sky_material>,
                                                   ecs::sys<lighting::fix_transparent_alpha>));
    ecs::Schedule lighting_setup("lighting");
    lighting_setup.add(ecs::group(ecs::sys<lighting::setup_map_lights>, ecs::sys<lighting::setup_map_fog>));
    lighting_setup.run(world);
    return arena;
}

}  // namespace drawn
