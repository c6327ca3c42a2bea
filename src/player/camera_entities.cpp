/*
 * Spawns the match's cameras as sets of components. The world camera is made once at startup from
 * the saved settings and the launch options, while the view-model camera is attached to a camera
 * entity that must already exist. Both projections take radians.
 */
#include "player/camera_entities.hpp"

#include "engine/ecs/transform.hpp"
#include "match/match_state.hpp"
#include "player/camera.hpp"
#include "player/player_options.hpp"
#include "shell/engine.hpp"
#include "shell/scene.hpp"
#include "world/lighting.hpp"

namespace camera {

using ecs::Transform;

render::PerspectiveProjection world_projection(float fov_degrees) {
    return render::PerspectiveProjection{fov_degrees * 0.017453292f, 1.0f, WORLD_NEAR, WORLD_FAR};
}

void fixed_camera_from_env(ecs::Res<player::PlayerOptions> options,
                           ecs::Option<ecs::Res<settings::Settings>> settings, ecs::Commands commands) {
    // Without a settings resource the default field of view and sensitivity apply, so a camera is
    // spawned either way.
    const settings::Settings values = settings ? *settings : settings::Settings{};
    const Transform transform = options->camera.numbers ? fixed_view(*options->camera.numbers) : Transform{};
    commands.spawn(render::Camera{}, world_projection(values.fov), render::Exposure{}, render::Tonemapping::None,
                   PlayerCamera{10.0f, look_sensitivity(values.sensitivity)}, transform, ecs::Visibility::Inherited);
}

void add_world_camera(ecs::World& world) {
    scene::add_scene_systems(world, scene::Startup, ecs::configure(ecs::sys<fixed_camera_from_env>).in_set(lighting::CameraSpawn{}));
}

ecs::Entity spawn_view_model_camera(ecs::Commands& commands, ecs::Entity camera) {
    render::Camera view_model;
    view_model.order = 1;
    // Keeping the colour leaves the world's picture in place, and fresh depth keeps nearby walls
    // from cutting into the view model.
    view_model.clear = render::ClearMode::DepthOnly;
    const ecs::Entity child =
        commands.spawn(view_model, render::PerspectiveProjection{VIEW_MODEL_FOV, 1.0f, VIEW_MODEL_NEAR, VIEW_MODEL_FAR},
                       VIEW_MODEL_LAYERS, render::Exposure{}, render::Tonemapping::None, weapons::ViewModelCamera{}, Transform{},
                       ecs::Visibility::Inherited);
    // The child's own Transform is the identity, so it shares the parent's eye point and
    // direction.
    commands.set_parent(child, camera);
    return child;
}

}  // namespace camera
